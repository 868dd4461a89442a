/*
 * Edits the list of card return devices, each a pair of a door number and the event recorded when
 * a card is returned. The rows live in m_rows, which the grid mirrors index by index, and the two
 * boxes below show or change the current one. m_state decides what is allowed: browsing lets the
 * user move, insert, edit or delete, while an insert or edit locks the grid until the row is
 * posted or cancelled. Posting, cancelling and deleting end in reload(), which reads the table
 * again and returns to browsing. Database work runs through guarded(), which turns exceptions into
 * reports.
 */
#include "cards/TFCardHold.h"

#include "core/base/bookwindow.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/messages.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 124;

} // namespace

// The order matters here: the boxes must be filled from the two books before reload(), because
// showing a row looks its numbers up among the box items. The database, messages and reporter are
// kept by reference and must outlive the window.
TFCardHold::TFCardHold(db::Database& database, IMessages& messages, IErrorReporter& reporter, QWidget* parent)
    : QDialog(parent), m_database(database), m_messages(messages), m_reporter(reporter)
{
    setObjectName(QStringLiteral("FCardHold"));
    setWindowTitle(QStringLiteral("Устройства возврата гостевых карт посетителями"));
    setProperty("helpContext", HelpContext);
    auto* layout = new QVBoxLayout(this);
    auto* nav = new QHBoxLayout;
    SBFirst = bookwindow::tool(QStringLiteral("SBFirst"), QStringLiteral("|<"),
                               QStringLiteral("Первая запись"), this);
    SBPrior = bookwindow::tool(QStringLiteral("SBPrior"), QStringLiteral("<"),
                               QStringLiteral("Предыдущая запись"), this);
    SBNext = bookwindow::tool(QStringLiteral("SBNext"), QStringLiteral(">"),
                              QStringLiteral("Следующая запись"), this);
    SBLast = bookwindow::tool(QStringLiteral("SBLast"), QStringLiteral(">|"),
                              QStringLiteral("Последняя запись"), this);
    SBInsert =
        bookwindow::tool(QStringLiteral("SBInsert"), QStringLiteral("+"), QStringLiteral("Добавить"), this);
    SBDelete =
        bookwindow::tool(QStringLiteral("SBDelete"), QStringLiteral("-"), QStringLiteral("Удалить"), this);
    SBEdit =
        bookwindow::tool(QStringLiteral("SBEdit"), QStringLiteral("✎"), QStringLiteral("Изменить"), this);
    SBPost =
        bookwindow::tool(QStringLiteral("SBPost"), QStringLiteral("✓"), QStringLiteral("Сохранить"), this);
    SBCancel =
        bookwindow::tool(QStringLiteral("SBCancel"), QStringLiteral("✗"), QStringLiteral("Отменить"), this);
    for (QToolButton* b : {SBFirst, SBPrior, SBNext, SBLast, SBInsert, SBDelete, SBEdit, SBPost, SBCancel})
        nav->addWidget(b);
    nav->addStretch();
    layout->addLayout(nav);

    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Подобъект, на котором находится устройство"),
                                     QStringLiteral("Событие при возврате карты")});
    // Cells cannot be typed into; a row changes only through the boxes, which keeps m_rows and the
    // grid text together.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    bookwindow::fitTitles(Grid);
    layout->addWidget(Grid, 1);

    auto* edit = new QFormLayout;
    ComboDoor = bookBox(this);
    ComboDoor->setObjectName(QStringLiteral("ComboDoor"));
    ComboEvent = bookBox(this);
    ComboEvent->setObjectName(QStringLiteral("ComboEvent"));
    edit->addRow(QStringLiteral("Подобъект, на котором находится устройство"), ComboDoor);
    edit->addRow(QStringLiteral("Событие при возврате карты"), ComboEvent);
    layout->addLayout(edit);

    auto* buttons = new QDialogButtonBox(this);
    BBExit = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    BBExit->setObjectName(QStringLiteral("BBExit"));
    layout->addWidget(buttons);

    // The result of postRow() is dropped here, since a refused row simply stays under edit.
    // reject() is the caller that needs it.
    bookwindow::connectRecords(
        this, Grid, {SBFirst, SBPrior, SBNext, SBLast, SBInsert, SBDelete, SBEdit, SBPost, SBCancel},
        {.insert = {[this] { insertRow(); }},
         .remove = {[this] { deleteRow(); }},
         .post = {[this] { postRow(); }},
         .cancel = {[this] { cancelRow(); }},
         .edit = [this] { editRow(); }});
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // activated fires for the user's choice but not for setCurrentIndex(), so showing a row in the
    // boxes does not write back into m_rows.
    connect(ComboDoor, &QComboBox::activated, this, &TFCardHold::editedChanged);
    connect(ComboEvent, &QComboBox::activated, this, &TFCardHold::editedChanged);
    // Silent during an insert or edit, so that a change of the current row, as when reload()
    // rebuilds the grid, does not overwrite the boxes.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_state == State::Browse)
            showRow(row);
    });

    // If a book cannot be read, the error is reported and the window still opens, with the box of
    // that book empty.
    guarded([this] {
        m_doors = cardhold::doors(m_database);
        m_events = cardhold::events(m_database);
        return true;
    });
    // The number goes in as item data: showRow() finds the item by it and editedChanged() reads it
    // back.
    for (const cardhold::Entry& d : m_doors)
        ComboDoor->addItem(d.text, d.n);
    for (const cardhold::Entry& e : m_events)
        ComboEvent->addItem(e.text, e.n);
    reload();
}

// A number missing from the book gives an empty text, so its row still appears in the grid, with a
// blank cell.
QString TFCardHold::doorText(int snsn) const
{
    for (const cardhold::Entry& d : m_doors)
        if (d.n == snsn)
            return d.text;
    return {};
}

QString TFCardHold::eventText(int evN) const
{
    for (const cardhold::Entry& e : m_events)
        if (e.n == evN)
            return e.text;
    return {};
}

// False means either that the action refused or that it threw; only the exception is reported
// here. Exceptions not derived from std::exception pass through.
bool TFCardHold::guarded(const std::function<bool()>& action)
{
    try {
        return action();
    } catch (const std::exception& e) {
        m_reporter.report(e);
        return false;
    }
}

// Selects the row whose door number is current, or the first row when none is given or found; an
// empty list selects nothing. With doors 3, 5 and 7 and current 7, row 2 is selected. If the read
// fails, m_rows keeps what it held and the grid is filled from that.
void TFCardHold::reload(std::optional<int> current)
{
    guarded([this] {
        m_rows = cardhold::read(m_database);
        return true;
    });
    Grid->setRowCount(0);
    Grid->setRowCount(static_cast<int>(m_rows.size()));
    int select = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        Grid->setItem(i, 0, new QTableWidgetItem(doorText(m_rows[i].snsn)));
        Grid->setItem(i, 1, new QTableWidgetItem(eventText(m_rows[i].evN)));
        if (current && m_rows[i].snsn == *current)
            select = i;
    }
    // Browse comes before the selection, because the grid's handler shows a row only in that
    // state.
    setState(State::Browse);
    if (select >= 0)
        Grid->selectRow(select);
    // Called directly as well, since selectRow() gives no signal when the row is already current,
    // and an empty list has to clear the boxes.
    showRow(select);
}

void TFCardHold::showRow(int row)
{
    // The grid can report a row while it is being rebuilt and m_rows already has another length,
    // so the range is checked. An index of -1 leaves a box blank, which is also what findData()
    // gives for a number not in the book.
    const bool has = row >= 0 && row < m_rows.size();
    ComboDoor->setCurrentIndex(has ? ComboDoor->findData(m_rows[row].snsn) : -1);
    ComboEvent->setCurrentIndex(has ? ComboEvent->findData(m_rows[row].evN) : -1);
}

// The grid is disabled during an insert or edit so that the user cannot leave the row:
// editedChanged() and postRow() take the row to change from currentRow().
void TFCardHold::setState(State state)
{
    m_state = state;
    const bool browse = state == State::Browse;
    ComboDoor->setEnabled(!browse);
    ComboEvent->setEnabled(!browse);
    Grid->setEnabled(browse);
    updateCommands();
}

void TFCardHold::updateCommands()
{
    const bool browse = m_state == State::Browse;
    for (QToolButton* b : {SBFirst, SBPrior, SBNext, SBLast, SBInsert, SBDelete, SBEdit})
        buttonAction(b)->setEnabled(browse);
    buttonAction(SBPost)->setEnabled(!browse);
    buttonAction(SBCancel)->setEnabled(!browse);
}

// Copies both boxes into the current row and its cells. A box with nothing chosen is stored as 0,
// which does not reach the database because postRow() checks the boxes first.
void TFCardHold::editedChanged()
{
    const int row = Grid->currentRow();
    if (m_state == State::Browse || row < 0)
        return;
    m_rows[row].snsn = ComboDoor->currentIndex() >= 0 ? ComboDoor->currentData().toInt() : 0;
    m_rows[row].evN = ComboEvent->currentIndex() >= 0 ? ComboEvent->currentData().toInt() : 0;
    Grid->item(row, 0)->setText(ComboDoor->currentText());
    Grid->item(row, 1)->setText(ComboEvent->currentText());
}

// The new row is added to m_rows before the grid, so both have the same index when selecting it
// makes the grid's handler look it up. It exists only in memory until postRow().
void TFCardHold::insertRow()
{
    if (editing())
        return;
    const int row = Grid->rowCount();
    m_rows.append(cardhold::Collector{});
    Grid->setRowCount(row + 1);
    Grid->setItem(row, 0, new QTableWidgetItem);
    Grid->setItem(row, 1, new QTableWidgetItem(eventText(cardhold::NewEvent)));
    Grid->selectRow(row);
    // An empty m_oldSnsn goes to cardhold::post for a new row; an edited row brings the door
    // number it had before.
    m_oldSnsn.reset();
    setState(State::Insert);
    // Set after the selection, which still happens while browsing and so fills the boxes from the
    // blank row. The event then starts at NewEvent and the door must be chosen.
    ComboDoor->setCurrentIndex(-1);
    ComboEvent->setCurrentIndex(ComboEvent->findData(cardhold::NewEvent));
}

void TFCardHold::editRow()
{
    const int row = Grid->currentRow();
    if (editing() || row < 0)
        return;
    // The door number can itself be edited and editedChanged() overwrites it in m_rows, so the
    // stored one is kept here for the post and for cancelling.
    m_oldSnsn = m_rows[row].snsn;
    setState(State::Edit);
}

// Returns true only once the row is stored and the list read again. On a missing choice, a refusal
// or an error the state is left alone, so the user can correct the row and post again.
bool TFCardHold::postRow()
{
    const int row = Grid->currentRow();
    if (!editing() || row < 0)
        return false;
    // The row takes what the boxes show, however it was chosen.
    editedChanged();
    // A copy, because reload() replaces m_rows and the door number is needed to select the posted
    // row.
    const cardhold::Collector c = m_rows[row];
    if (ComboDoor->currentIndex() < 0) {
        m_messages.information(QStringLiteral("Укажите подобъект, на котором находится устройство!"));
        return false;
    }
    if (ComboEvent->currentIndex() < 0) {
        m_messages.information(QStringLiteral("Укажите событие при возврате карты!"));
        return false;
    }
    if (!guarded([&] { return cardhold::post(m_database, m_messages, m_oldSnsn, c); }))
        return false;
    reload(c.snsn);
    return true;
}

// The exit button and Esc both arrive here. After a successful post the state is back to browsing
// and the window closes.
void TFCardHold::reject()
{
    // Leaving posts the row under edit, as the organisation books do; a
    // refused row keeps the window open.
    if (editing() && !postRow())
        return;
    QDialog::reject();
}

// Reading the table again discards the changes made in m_rows. A cancelled edit returns to its row
// by the old door number; a cancelled insert has none and lands on the first row.
void TFCardHold::cancelRow()
{
    const std::optional<int> keep = m_oldSnsn;
    reload(keep);
}

void TFCardHold::deleteRow()
{
    const int row = Grid->currentRow();
    if (editing() || row < 0)
        return;
    const int snsn = m_rows[row].snsn;
    // The list is read again only if the row was removed, and the first row is then selected.
    // After a refusal or an error the selection stays where it was.
    if (guarded([&] { return cardhold::remove(m_database, m_messages, snsn); }))
        reload();
}
