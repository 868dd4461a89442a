/*
 * Lets the operator put a vehicle on the black list with a reason, or change the reason of an
 * existing entry. The constructor loads the vehicles into the combo box, and setEdit, called
 * afterwards, switches the dialog to editing and locks the vehicle choice. InsMod tells
 * BBSaveClick which of the two writes to run. The combo rows and m_vehicles share one order, which
 * saving relies on.
 */
#include "vehicles/blacklist/TFAddAutoBlack.h"

#include "core/data/session.h"
#include "shared/bookbox.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/formposition.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "vehicles/books/TFSpr_Auto.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

constexpr int ReasonLength = 255;
const QString Section = QStringLiteral("FAddAutoBlack");

} // namespace

// execBook runs the vehicle book modally by default and can be replaced, so BBBookClick need not
// open a real window.
TFAddAutoBlack::TFAddAutoBlack(db::Database& database, const TOperatorSession& session, IMessages& messages,
                               IErrorReporter& errors, const IClock& clock, QWidget* parent)
    : QDialog(parent), execBook([](TFSpr_Auto& w) { return w.exec(); }), m_db(database), m_session(session),
      m_messages(messages), m_errors(errors), m_clock(clock)
{
    setObjectName(QStringLiteral("FAddAutoBlack"));
    setWindowTitle(QStringLiteral("Добавление в черный список"));
    help::setHelpContext(this, 153);
    resize(560, 320);
    GBAuto = new QGroupBox(QStringLiteral("Выберите транспортное средство"), this);
    ComboAuto = bookBox(GBAuto);
    ComboAuto->setObjectName(QStringLiteral("ComboAuto"));
    ComboAuto->setMaxVisibleItems(8);
    BBBook = new QPushButton(QStringLiteral("Справочник автомобилей"), GBAuto);
    BBBook->setObjectName(QStringLiteral("BBBook"));
    auto* g = new QHBoxLayout(GBAuto);
    g->addWidget(ComboAuto, 1);
    g->addWidget(BBBook);
    auto* reason = new QGroupBox(QStringLiteral("Укажите причину занесения в черный список"), this);
    RERes = new QPlainTextEdit(reason);
    RERes->setObjectName(QStringLiteral("RERes"));
    RERes->setTabChangesFocus(true);
    auto* r = new QVBoxLayout(reason);
    r->addWidget(RERes);
    BBSave = new QPushButton(QStringLiteral("Записать"), this);
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBSave);
    buttons->addWidget(BBCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GBAuto);
    layout->addWidget(reason, 1);
    layout->addLayout(buttons);
    // The reason holds at most its column, typed or pasted.
    connect(RERes, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText fires textChanged again, but the second pass finds exactly 255 characters
        // and stops. It also puts the cursor at the start, hence the move to the end. The tail is
        // what gets lost: 300 pasted characters keep their first 255.
        const QString text = RERes->toPlainText();
        if (text.size() > ReasonLength) {
            RERes->setPlainText(text.left(ReasonLength));
            RERes->moveCursor(QTextCursor::End);
        }
    });
    connect(BBBook, &QPushButton::clicked, this, &TFAddAutoBlack::BBBookClick);
    connect(BBSave, &QPushButton::clicked, this, &TFAddAutoBlack::BBSaveClick);
    connect(BBCancel, &QPushButton::clicked, this, &TFAddAutoBlack::reject);
    // -1 leaves no vehicle selected, so a new entry needs a deliberate choice.
    fillVehicles(-1);
    formposition::restore(this, m_session.Ini, Section);
}

// accept() and reject() both come through done(), so the window position is saved however the
// dialog is closed.
void TFAddAutoBlack::done(int result)
{
    formposition::save(this, m_session.Ini, Section);
    QDialog::done(result);
}

// Reloads the list and selects the vehicle with code keepCode; a negative value selects none. When
// loading throws, the error is reported and the combo box is refilled from the list held before.
void TFAddAutoBlack::fillVehicles(int keepCode)
{
    try {
        m_vehicles = autoblack::vehicles(m_db);
    } catch (const std::exception& e) {
        m_errors.report(e);
    }
    ComboAuto->clear();
    // Row i must stay m_vehicles[i], because BBSaveClick indexes the list by the combo row.
    for (const autoblack::Vehicle& v : m_vehicles)
        ComboAuto->addItem(v.shown(), v.code);
    // findData gives -1 for a code that is not in the list, which also clears the selection.
    ComboAuto->setCurrentIndex(keepCode < 0 ? -1 : ComboAuto->findData(keepCode));
}

void TFAddAutoBlack::setEdit(const autoblack::Entry& entry)
{
    InsMod = false;
    CB = entry.code;
    // An entry without a vehicle, or with one missing from the list, shows an empty box; editing
    // can still be saved, since it goes by CB.
    ComboAuto->setCurrentIndex(entry.codAuto ? ComboAuto->findData(*entry.codAuto) : -1);
    // Disabling the group box disables the combo box and the book button inside it together.
    GBAuto->setEnabled(false);
    setWindowTitle(QStringLiteral("Редактирование записи в черном списке"));
    // A NULL reason is passed as an invalid QVariant, which keeps it distinct from an empty text.
    m_loaded.load(RERes, QStringLiteral("COMM"), entry.commNull ? QVariant() : QVariant(entry.comm),
                  fieldtext::Lines::Multi);
}

void TFAddAutoBlack::BBBookClick()
{
    TFSpr_Auto book(m_db, m_session, m_messages, m_errors, m_clock, this);
    if (execBook(book) != QDialog::Accepted)
        return;
    // The list is read again because the book may have added the chosen vehicle after the combo
    // box was filled.
    fillVehicles(book.CA());
}

void TFAddAutoBlack::BBSaveClick()
{
    const int i = ComboAuto->currentIndex();
    // This check also guards the m_vehicles[i] accesses below, as the index is -1 when nothing is
    // selected.
    if (InsMod && (i < 0 || i >= m_vehicles.size())) {
        m_messages.error(QStringLiteral("Выберите автомобиль из выпадающего списка!"));
        return;
    }
    const QString reason = RERes->toPlainText();
    try {
        if (InsMod) {
            NM = m_vehicles[i].num;
            autoblack::enter(m_db, m_vehicles[i], m_session.OperFio, m_clock.now(), reason);
        } else {
            autoblack::editReason(m_db, CB, reason, m_loaded.kept());
        }
    } catch (const Refusal& r) {
        // A refusal leaves the dialog open with the typed reason, ready to be corrected.
        m_messages.error(r.text());
        RERes->setFocus();
        return;
    } catch (const db::Error& e) {
        if (e.isConnectionLost()) {
            m_errors.report(e);
            return;
        }
        m_messages.error(InsMod ? autoblack::enterErrorText(e.text()) : autoblack::editErrorText(e.text()));
    }
    accept();
}
