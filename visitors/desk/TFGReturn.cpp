/*
 * Finds a guest pass by its card number and records its withdrawal. The number comes from the
 * reader through cardRead or from the keyboard through BBFindCardClick, and both end in find,
 * which fills m_shown. showPass displays that state, and BBReturnClick hands it to
 * guestreturn::returnPass, so a withdrawal works on the result of the last search. The constructor
 * fetches the name for withdrawn cards and starts polling when it can, and done stops it.
 */
#include "visitors/desk/TFGReturn.h"

#include "cards/cardpolling.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/session.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/formposition.h"
#include "shared/help.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "shared/timefield.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace
{
constexpr int HelpReturn = 135;
const QString Section = QStringLiteral("TFGReturn");
} // namespace

TFGReturn::TFGReturn(const CardDesk& desk, CardReader* reader, IClock& clock, QWidget* parent)
    : QDialog(parent), m_desk(desk)
{
    setWindowTitle(QStringLiteral("Изъятие гостевого пропуска"));
    help::setHelpContext(this, HelpReturn);

    CEFind = new QLineEdit(this);
    cardcode::setUpBoxes(nullptr, CEFind);
    CEFind->setAlignment(Qt::AlignRight);
    BBFindCard = new QPushButton(QStringLiteral("Найти"), this);
    BBReturn = new QPushButton(QStringLiteral("Изъять"), this);
    BBClose = new QPushButton(QStringLiteral("Выход"), this);
    BBFindCard->setObjectName(QStringLiteral("BBFindCard"));
    BBReturn->setObjectName(QStringLiteral("BBReturn"));
    // QDialog makes its push buttons auto-default, so Enter would press one of them; here Enter in
    // CEFind is tied to NFind instead.
    for (QPushButton* b : {BBFindCard, BBReturn, BBClose})
        b->setAutoDefault(false);
    REFind = new QTextEdit(this);
    REFind->setReadOnly(true);
    REFind->setTabChangesFocus(true);
    REFind->setMinimumSize(420, 180);
    DERet = new DateField(this);
    DERet->today = [this] { return m_desk.clock.now().date(); };
    MERet = new TimeField(this);
    MERet->setTime(m_shown.time);

    NFind = addCommand(this, QStringLiteral("Найти"), QKeySequence(Qt::CTRL | Qt::Key_F),
                       [this] { BBFindCardClick(); });
    NReturn =
        addCommand(this, QStringLiteral("Изъять"), QKeySequence(Qt::Key_F6), [this] { BBReturnClick(); });
    followActionWithKey(BBFindCard, NFind);
    followActionWithKey(BBReturn, NReturn);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Введите номер гостевого пропуска:"), this));
    top->addWidget(CEFind, 1);
    top->addWidget(BBFindCard);
    auto* time = new QHBoxLayout;
    time->addWidget(new QLabel(QStringLiteral("Время изъятия:"), this));
    time->addWidget(DERet);
    time->addWidget(MERet);
    time->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBReturn);
    buttons->addWidget(BBClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(REFind, 1);
    layout->addLayout(time);
    layout->addLayout(buttons);

    connect(BBClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(CEFind, &QLineEdit::returnPressed, NFind, &QAction::trigger);

    formposition::restore(this, m_desk.session.Ini, Section);
    // Assigned before the read below, so NGuest still holds a usable name if the transaction
    // throws.
    NGuest = guestreturn::windowNameFallback();
    cards::run(
        m_desk, [](const QString& text) { return text; },
        [this] {
            db::Transaction tr(m_desk.database, db::Transaction::ReadOnly);
            NGuest = guestreturn::nameGuest(tr, guestreturn::windowNameFallback());
            tr.commit();
            return true;
        });
    // Polling needs both the reader and the settings, which are dereferenced here. Without either,
    // m_polling stays null, which done checks for.
    if (reader && m_desk.session.Ini) {
        m_polling = std::make_unique<CardPolling>(*reader, clock, m_desk.messages, *m_desk.session.Ini);
        m_polling->onCard = [this](const CardRead& read) { cardRead(read.code); };
        m_polling->attach(this);
    }
}

TFGReturn::~TFGReturn() = default;

// Both accept and reject end here, so the position is saved and the polling stopped whichever way
// the dialog is closed.
void TFGReturn::done(int result)
{
    formposition::save(this, m_desk.session.Ini, Section);
    if (m_polling)
        m_polling->stop();
    QDialog::done(result);
}

// The code goes through the box as decimal text and find parses it back, so a card read and a
// number typed take the same path: code 1234 becomes "1234" and is looked up as such.
void TFGReturn::cardRead(qint32 code)
{
    CEFind->setText(QString::number(code));
    find(true);
}

void TFGReturn::BBFindCardClick()
{
    find(false);
}

void TFGReturn::find(bool read)
{
    REFind->clear();
    // The previous pass is dropped before anything can fail; otherwise a search that finds nothing
    // would leave it in m_shown for BBReturnClick to withdraw.
    m_shown = {};
    DERet->setDate(m_shown.date);
    MERet->setTime(m_shown.time);
    const cardcode::Decimal number = cardcode::fromDecimal(CEFind->text().trimmed());
    if (!number.code) {
        REFind->append(guestreturn::notIssuedText());
        return;
    }
    cards::run(
        m_desk, [](const QString& text) { return QStringLiteral("Ошибка поиска пропуска: ") + text; },
        [&] {
            // If findPass throws, the assignment is not reached and m_shown keeps the reset value
            // from above.
            m_shown = guestreturn::findPass(m_desk, *number.code, read);
            return true;
        });
    showPass();
}

void TFGReturn::showPass()
{
    REFind->clear();
    for (const QString& line : m_shown.lines)
        REFind->append(line);
    DERet->setDate(m_shown.date);
    MERet->setTime(m_shown.time);
}

void TFGReturn::BBReturnClick()
{
    // The number is parsed again at the click because the box may have been edited since the
    // search; returnPass receives both it and the pass shown.
    const cardcode::Decimal typed = cardcode::fromDecimal(CEFind->text().trimmed());
    const guestreturn::Returned r =
        guestreturn::returnPass(m_desk, m_shown, typed.code, DERet->text(), MERet->time(), NGuest);
    if (!DERet->acceptable())
        DERet->setFocus();
    if (r.outcome != cards::Outcome::Done)
        return;
    // With no date entered, the fields take the moment returnPass reports, so the window shows the
    // time of the withdrawal.
    if (DERet->isEmpty()) {
        DERet->setDate(r.moment.date());
        MERet->setTime(r.moment.time());
    }
    // Keeps the pass in memory in step with the withdrawal, without a new search. Dereferencing
    // pass relies on Done being returned only for a pass that was found.
    m_shown.found.pass->dtReturn = r.moment;
    REFind->append(guestreturn::withdrawnText());
}
