/*
 * Takes a card code from the polled reader or from manual entry and registers it, replaces another
 * card with it, or just tests it. FStart, true while the reader is open, divides the two sources:
 * typed changes are acted on only when it is false, so manual entry closes the reader first. Both
 * sources end in cardShown(), which decides whether saving is available, and BBClearClick() brings
 * the window back to the state without a card. FReg and NCli choose between registering and
 * replacing; setReplaceMode() has to be called before the window runs.
 */
#include "cards/TFRegCard.h"

#include "cards/cardpolling.h"
#include "cards/regcard.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/reader/cardreader.h"
#include "shared/actionbutton.h"
#include "shared/buttonbox.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
constexpr int HelpRegCard = 110;
constexpr int RegTimeout = 500; // this window polls faster than the others

// This text in EHex stands for "no card": saving and testing compare with it, so it must be the
// same wherever the box is filled.
QString noCardText()
{
    return cardreadertext::noCard();
}
} // namespace

TFRegCard::TFRegCard(const CardDesk& desk, CardReader& reader, QWidget* parent)
    : QDialog(parent), m_desk(desk), m_reader(reader)
{
    setWindowTitle(QStringLiteral("Регистрация карт в системе"));
    help::setHelpContext(this, HelpRegCard);

    EHex = new QLineEdit(noCardText(), this);
    EHex->setObjectName(QStringLiteral("EHex"));
    EHex->setEnabled(false);
    EDec = new QLineEdit(this);
    EDec->setObjectName(QStringLiteral("EDec"));
    EDec->setEnabled(false);
    ChManual = new QCheckBox(QStringLiteral("Ручной ввод"), this);
    BBNastr = new QPushButton(QStringLiteral("Настройка"), this);
    BBSave = new QPushButton(QStringLiteral("Записать"), this);
    BBClear = new QPushButton(QStringLiteral("Очистить"), this);
    BBTest = new QPushButton(QStringLiteral("Тест"), this);
    BBClose = new QPushButton(QStringLiteral("Выход"), this);
    // readSettings() also sets Prt, HID and DHold, so this call has to come before Prt is tested
    // below.
    m_polling = new CardPolling(m_reader, m_desk.clock, m_desk.messages, readSettings(),
                                {RegTimeout, true, [this] { return EHex->text(); }}, this);
    // Filling the boxes from code emits no textEdited, so hexEdited() and decEdited() stay out of
    // it and both values are those of the read.
    m_polling->onCard = [this](const CardRead& read) {
        EHex->setText(read.hex);
        EDec->setText(QString::number(read.code));
        DInp = read.moment;
        cardShown(true);
    };
    m_polling->onHoldExpired = [this] { BBClearClick(); };
    Timer1 = m_polling->timer();

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Код карты, hex:"), this), 0, 0);
    grid->addWidget(EHex, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Код карты, dec:"), this), 1, 0);
    grid->addWidget(EDec, 1, 1);
    grid->addWidget(ChManual, 2, 0);
    grid->addWidget(BBNastr, 2, 1);
    auto* buttons = new NoDefaultButtonBox(this);
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBClear->setObjectName(QStringLiteral("BBClear"));
    BBTest->setObjectName(QStringLiteral("BBTest"));
    BBClose->setObjectName(QStringLiteral("BBClose"));
    BBNastr->setObjectName(QStringLiteral("BBNastr"));

    NSave = addCommand(this, QStringLiteral("Записать"), Qt::Key_F9, [this] { BBSaveClick(); });
    NTest = addCommand(this, QStringLiteral("Тест"), Qt::Key_F5, [this] { BBTestClick(); });
    NClear = addCommand(this, QStringLiteral("Очистить"), Qt::Key_F12, [this] { BBClearClick(); });
    NExit = addCommand(this, QStringLiteral("Выход"), Qt::Key_Escape, [this] { reject(); });
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The pop-up lists the commands with a key.
    NNastr = addButtonCommand(this, BBNastr, [this] { BBNastrClick(); });
    removeAction(NNastr);
    followActionWithKey(BBSave, NSave);
    followActionWithKey(BBClear, NClear);
    followActionWithKey(BBTest, NTest);
    followAction(BBClose, NExit);
    for (QPushButton* b : {BBSave, BBClear, BBTest, BBClose}) {
        b->setAutoDefault(false);
        // A caption such as "Записать - F9" keeps a character's room on
        // either side, whatever the font.
        const QFontMetrics fm = b->fontMetrics();
        // With a caption 90 pixels wide and an average character of 7, the button gets at least 90
        // + 28 = 118.
        b->setMinimumWidth(
            std::max(b->sizeHint().width(), fm.horizontalAdvance(b->text()) + 4 * fm.averageCharWidth()));
        buttons->addButton(b, b == BBClose ? QDialogButtonBox::RejectRole : QDialogButtonBox::ActionRole);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(ChManual, &QCheckBox::clicked, this, &TFRegCard::ChManualClick);
    connect(EHex, &QLineEdit::textEdited, this, &TFRegCard::hexEdited);
    connect(EDec, &QLineEdit::textEdited, this, &TFRegCard::decEdited);
    cardcode::setUpBoxes(EHex, EDec);

    // Rights: N the reader settings, K registering; the test needs none.
    m_canSet = m_desk.session.hasRight(QLatin1Char('N'));
    m_canRegister = m_desk.session.hasRight(QLatin1Char('K'));
    updateCommands();

    if (!Prt.isEmpty()) {
        FStart = m_polling->open();
    } else {
        m_desk.messages.error(cardreadertext::noPort() +
                              QStringLiteral(" Выполните настройки или воспользуйтесь ручным вводом."));
        FStart = false;
    }
    FReg = true;
    NCli = 0;
}

TFRegCard::~TFRegCard()
{
    // The reader is only borrowed from the caller and outlives the window, so the polling is
    // stopped here.
    closeReader();
}

void TFRegCard::setReplaceMode(int nCli)
{
    FReg = false;
    NCli = nCli;
    setWindowTitle(QStringLiteral("Замена карты"));
}

ReaderSettings TFRegCard::readSettings()
{
    ReaderSettings s;
    // Without an Ini the defaults of ReaderSettings stand. The copies in Prt, HID and DHold are
    // refreshed on each call, so they match what the polling is given.
    if (m_desk.session.Ini)
        s = ReaderSettings::read(*m_desk.session.Ini, RegTimeout);
    Prt = s.port;
    HID = s.hid;
    DHold = s.holdTime;
    return s;
}

void TFRegCard::closeReader()
{
    m_polling->stop();
    FStart = false;
}

void TFRegCard::Timer1Timer()
{
    m_polling->tick();
}

void TFRegCard::ChManualClick()
{
    // The boxes are emptied first, which also removes the no-card text; closing the reader then
    // clears FStart, without which hexEdited() and decEdited() would ignore the typing.
    if (ChManual->isChecked()) {
        EHex->clear();
        EDec->clear();
        EHex->setEnabled(true);
        EDec->setEnabled(true);
        closeReader();
        return;
    }
    EHex->setEnabled(false);
    EDec->setEnabled(false);
    if (FStart)
        return;
    openReader();
}

void TFRegCard::BBNastrClick()
{
    // The reader is closed before the settings can change, the polling takes the new ones, and
    // only then is the reader opened again; in manual entry it stays closed.
    closeReader();
    if (readerSettings)
        readerSettings();
    m_polling->reload(readSettings());
    if (!ChManual->isChecked())
        openReader();
}

void TFRegCard::openReader()
{
    if (Prt.isEmpty()) {
        m_desk.messages.error(cardreadertext::noPort());
        return;
    }
    FStart = m_polling->open();
}

void TFRegCard::BBClearClick()
{
    // In manual entry the box must be left empty for typing; the no-card text belongs to the
    // reader mode.
    EHex->setText(ChManual->isChecked() ? QString() : noCardText());
    EDec->clear();
    m_polling->clearCode();
    DInp = QDateTime();
    cardShown(false);
}

void TFRegCard::cardShown(bool card)
{
    m_card = card;
    updateCommands();
}

void TFRegCard::updateCommands()
{
    NNastr->setEnabled(m_canSet);
    // Without the right K the command is hidden, not greyed; with it, the presence of a card
    // decides. BBSaveClick() checks the right again for itself.
    NSave->setVisible(m_canRegister);
    NSave->setEnabled(m_canRegister && m_card);
}

void TFRegCard::hexEdited(const QString& text)
{
    if (FStart || m_filling)
        return;
    m_filling = true;
    EDec->setText(text.isEmpty() ? QString() : QString::number(TMainDM::Hex2Dec(text)));
    m_filling = false;
    cardShown(!text.isEmpty());
}

void TFRegCard::decEdited(const QString& text)
{
    if (FStart || m_filling)
        return;
    m_filling = true;
    const cardcode::Decimal d = cardcode::fromDecimal(text);
    // A text that gives no code empties EHex, and with that box empty BBSaveClick() and
    // BBTestClick() return without doing anything.
    EHex->setText(d.code ? cardcode::toHex(*d.code) : QString());
    m_filling = false;
    cardShown(!text.isEmpty());
}

void TFRegCard::BBSaveClick()
{
    if (!m_canRegister)
        return;
    if (EHex->text().isEmpty() || EDec->text().isEmpty() || EHex->text() == noCardText())
        return;
    m_reader.clearCode();
    // Saving is disabled before the database work, so a second press cannot send the same card
    // again.
    cardShown(false);
    bool done = false;
    const cardcode::Decimal d = cardcode::fromDecimal(EDec->text());
    if (!d.code) {
        m_desk.messages.error(d.error);
    } else {
        try {
            // The second value is 0 for registering, otherwise the N of the card to be replaced,
            // as given to setReplaceMode().
            const regcard::Result r = regcard::registerCard(m_desk.database, m_desk.send, m_desk.session,
                                                            m_desk.clock, {*d.code, FReg ? 0 : NCli});
            if (r.outcome == regcard::Outcome::Known)
                m_desk.messages.error(regcard::knownText());
            // Set for Known too: done says that the call returned, and only an unusable code or an
            // exception leaves it false.
            done = true;
        } catch (const Refusal& e) {
            m_desk.messages.error(regcard::failurePrefix() + e.text());
        } catch (const db::Error& e) {
            m_desk.messages.error(regcard::failurePrefix() + e.text());
        }
    }
    // Runs after a failure as well, so the card must be read or typed again. Only a replacement
    // closes the window; registering goes on with the next card.
    BBClearClick();
    if (done && !FReg)
        accept();
}

void TFRegCard::BBTestClick()
{
    // Unlike saving, a test checks no right and leaves the boxes and the save command as they are.
    if (EHex->text().isEmpty() || EDec->text().isEmpty() || EHex->text() == noCardText())
        return;
    m_reader.clearCode();
    const cardcode::Decimal d = cardcode::fromDecimal(EDec->text());
    if (!d.code) {
        m_desk.messages.error(d.error);
        return;
    }
    try {
        db::Transaction tr(m_desk.database, db::Transaction::ReadOnly);
        const QString text = regcard::testCard(tr, *d.code);
        tr.commit();
        m_desk.messages.information(text);
    } catch (const db::Error& e) {
        m_desk.messages.error(e.text());
    }
}
