/*
 * Shows one person's card periods in an editable grid and the change log in a read-only one, and
 * writes edited, added and deleted periods back. openLists reads both lists for UID, so UID has to
 * be set first. m_rows holds the periods as loaded, and its index is the grid row. m_editRow marks
 * the one row with unposted changes, -1 for none, while m_filling makes the signal handlers ignore
 * changes the code makes itself. An edit goes through rowOf, which turns cells into a period, and
 * postRowAt, which checks and stores it; fillHist then reads the list again and clears the mark.
 */
#include "employees/cardeditor/TFViewHist.h"

#include "core/base/bookwindow.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/session.h"
#include "shared/actionbutton.h"
#include "shared/db.h"
#include "shared/gridcolumns.h"
#include "shared/help.h"
#include "shared/messages.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace
{

// The order is shared by the titles from cardhist::periodTitles and the cells list in fillRow,
// which is indexed by these values; a column added here needs its place in both.
enum Col { cCliN, cDec, cHex, cNum, cSts, cStart, cEnd, cReason, cOper, cOperEnd, cCount };

// A cell chosen from a list of names.
class ListDelegate : public QStyledItemDelegate
{
public:
    ListDelegate(QStringList items, QObject* parent) : QStyledItemDelegate(parent), m_items(std::move(items))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The view passes its own parent widget here and destroys the editor when the edit ends,
        // so the delegate keeps no pointer to it.
        auto* box = new QComboBox(parent);
        box->addItems(m_items);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The box is not editable, so a text missing from the list selects nothing new and the box
        // stays on its first item.
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }

private:
    QStringList m_items;
};

QToolButton* navButton(const QString& text, const QString& hint, QWidget* parent, QHBoxLayout* row)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    row->addWidget(b);
    return b;
}

// "Код карты|dec": "dec" under "Код карты", shared with its neighbour.
QString twoRows(const QString& title)
{
    return QString(title).replace(QLatin1Char('|'), QLatin1Char('\n'));
}

// The work page's description takes the width the other columns leave.
constexpr int WorkDescription = 2;

} // namespace

// Builds both pages and wires the commands but loads no list, because UID is set by the caller
// after construction.
TFViewHist::TFViewHist(db::Database& database, const TOperatorSession& session, IMessages& messages,
                       QWidget* parent)
    : QDialog(parent), m_db(database), m_session(session), m_messages(messages)
{
    setWindowTitle(QStringLiteral("История карт сотрудника"));
    help::setHelpContext(this, 127);
    resize(900, 500);
    PageControl1 = new QTabWidget(this);

    auto* histPage = new QWidget(PageControl1);
    auto* histNav = new QHBoxLayout;
    NavFirst = navButton(QStringLiteral("|<"), QStringLiteral("Первая запись"), histPage, histNav);
    NavPrior = navButton(QStringLiteral("<"), QStringLiteral("Предыдущая запись"), histPage, histNav);
    NavNext = navButton(QStringLiteral(">"), QStringLiteral("Следующая запись"), histPage, histNav);
    NavLast = navButton(QStringLiteral(">|"), QStringLiteral("Последняя запись"), histPage, histNav);
    NavPost = navButton(QStringLiteral("✓"), QStringLiteral("Сохранить изменения"), histPage, histNav);
    NavCancel = navButton(QStringLiteral("✗"), QStringLiteral("Отменить изменения"), histPage, histNav);
    histNav->addStretch();
    GridHist = new QTableWidget(0, cCount, histPage);
    GridHist->setHorizontalHeader(new GridHeader(GridHist));
    QStringList titles;
    for (const QString& t : cardhist::periodTitles())
        titles << twoRows(t);
    GridHist->setHorizontalHeaderLabels(titles);
    GridHist->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridHist->setSelectionMode(QAbstractItemView::SingleSelection);
    // A view does not take ownership of its delegates, so the grid is given as parent to delete
    // them with itself.
    GridHist->setItemDelegateForColumn(cSts, new ListDelegate(cardhist::statusNames(), GridHist));
    // The blank first item lets a reason be cleared, and a period without a reason opens on the
    // blank instead of on the first real reason.
    GridHist->setItemDelegateForColumn(
        cReason, new ListDelegate(QStringList{QString()} + cardhist::reasonNames(), GridHist));
    auto* histLayout = new QVBoxLayout(histPage);
    histLayout->addLayout(histNav);
    histLayout->addWidget(GridHist);
    PageControl1->addTab(histPage, QStringLiteral("История карт сотрудника"));

    auto* workPage = new QWidget(PageControl1);
    auto* workNav = new QHBoxLayout;
    NavWorkFirst = navButton(QStringLiteral("|<"), QStringLiteral("Первая запись"), workPage, workNav);
    NavWorkPrior = navButton(QStringLiteral("<"), QStringLiteral("Предыдущая запись"), workPage, workNav);
    NavWorkNext = navButton(QStringLiteral(">"), QStringLiteral("Следующая запись"), workPage, workNav);
    NavWorkLast = navButton(QStringLiteral(">|"), QStringLiteral("Последняя запись"), workPage, workNav);
    workNav->addStretch();
    GridWork = new QTableWidget(0, cardhist::workTitles().size(), workPage);
    GridWork->setHorizontalHeader(new GridHeader(GridWork));
    GridWork->setHorizontalHeaderLabels(cardhist::workTitles());
    GridWork->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridWork->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* workLayout = new QVBoxLayout(workPage);
    workLayout->addLayout(workNav);
    workLayout->addWidget(GridWork);
    PageControl1->addTab(workPage, QStringLiteral("Протокол изменений"));

    SBExit = new QToolButton(this);
    SBExit->setText(QStringLiteral("Выход"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(SBExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(bottom);

    // Only the built-in administrator changes periods.
    GridHist->setEditTriggers(cardhist::mayEdit(m_session)
                                  ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed
                                  : QAbstractItemView::NoEditTriggers);

    // These buttons change the current cell just as a click does, so stepping off an edited row
    // posts it through the currentCellChanged handler below. The row numbers may run past either
    // end, since move clamps them.
    addButtonCommand(this, NavFirst, [this] { move(GridHist, 0); });
    addButtonCommand(this, NavPrior, [this] { move(GridHist, GridHist->currentRow() - 1); });
    addButtonCommand(this, NavNext, [this] { move(GridHist, GridHist->currentRow() + 1); });
    addButtonCommand(this, NavLast, [this] { move(GridHist, GridHist->rowCount() - 1); });
    m_post = addButtonCommand(this, NavPost, [this] { postRow(); });
    m_cancel = addButtonCommand(this, NavCancel, [this] { cancelRow(); });
    addButtonCommand(this, NavWorkFirst, [this] { move(GridWork, 0); });
    addButtonCommand(this, NavWorkPrior, [this] { move(GridWork, GridWork->currentRow() - 1); });
    addButtonCommand(this, NavWorkNext, [this] { move(GridWork, GridWork->currentRow() + 1); });
    addButtonCommand(this, NavWorkLast, [this] { move(GridWork, GridWork->rowCount() - 1); });
    addButtonCommand(this, SBExit, [this] { close(); });
    // The grid's keys: Insert adds a row and Ctrl+Del deletes one, as in the
    // grid of any editable list.
    m_insert = addCommand(
        GridHist, QStringLiteral("Добавить запись"), Qt::Key_Insert, [this] { insertRow(); },
        Qt::WidgetShortcut);
    m_insert->setObjectName(QStringLiteral("actInsert"));
    m_delete = addCommand(
        GridHist, QStringLiteral("Удалить запись"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
        [this] { deleteRow(); }, Qt::WidgetShortcut);
    m_delete->setObjectName(QStringLiteral("actDelete"));
    updateCommands();

    connect(GridHist, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // The signal also fires when cells are filled by code; without the flag, each reload would
        // mark a row as edited.
        if (!m_filling)
            m_editRow = item->row();
    });
    // Leaving an edited row posts it; a refused post stays on it.
    connect(GridHist, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // Moving between columns of the same row keeps the edit open. Only leaving the marked row
        // posts it, and the reloads, which move the current cell themselves, are skipped.
        if (m_filling || m_editRow < 0 || previous != m_editRow || row == previous)
            return;
        // Taken before the post, because a successful one reloads m_rows and the row number may
        // then belong to another period. The id is 0 for a row not stored yet, and then no row is
        // looked for.
        const int target = m_rows.value(row).histId;
        const bool posted = postRowAt(previous);
        // The grid is still in the middle of changing its current cell here, so the final move
        // waits in the event queue until that is over. With the window as context, the call is
        // dropped if the window is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, posted, previous, target] {
                if (!posted) {
                    move(GridHist, previous);
                    return;
                }
                for (int r = 0; r < m_rows.size(); ++r)
                    if (target && m_rows[r].histId == target)
                        move(GridHist, r);
            },
            Qt::QueuedConnection);
    });
}

// Tells whether the window may close: true when nothing is pending, the edit is given up or the
// post succeeds; false when the post is refused.
bool TFViewHist::leaveEdit()
{
    // Comes before the test of m_editRow, because a value still open in its cell marks the row
    // only once it is committed.
    bookwindow::commitEditor(GridHist);
    if (m_editRow < 0)
        return true;
    if (!m_messages.question(QStringLiteral("Сохранить изменения?"))) {
        m_editRow = -1; // the edit is dropped
        return true;
    }
    return postRowAt(m_editRow);
}

// QDialog routes Escape and closing a visible window through here, so the exit button's close()
// also asks about a pending edit. When leaveEdit returns false the dialog stays open.
void TFViewHist::reject()
{
    if (leaveEdit())
        QDialog::reject();
}

void TFViewHist::updateCommands()
{
    // Only the built-in administrator changes periods.
    const bool editable = cardhist::mayEdit(m_session);
    for (QAction* a : {m_post, m_cancel, m_insert, m_delete})
        a->setEnabled(editable);
}

// Clamps the target to the existing rows: in a grid of 5 rows, "next" from row 4 asks for 5 and
// stays on 4, and "previous" from row 0 asks for -1 and stays on 0. With no current cell the
// column is -1, which is raised to 0 so that a real cell becomes current.
void TFViewHist::move(QTableWidget* grid, int to)
{
    if (grid->rowCount() == 0)
        return;
    grid->setCurrentCell(std::clamp(to, 0, grid->rowCount() - 1), std::max(grid->currentColumn(), 0));
}

void TFViewHist::openLists()
{
    fillHist();
    const QList<QStringList> work = cardhist::readWork(m_db, UID);
    GridWork->setRowCount(static_cast<int>(work.size()));
    for (int r = 0; r < work.size(); ++r)
        for (int c = 0; c < work[r].size(); ++c)
            GridWork->setItem(r, c, new QTableWidgetItem(work[r][c]));
    fitColumns(GridWork, WorkDescription);
    move(GridWork, GridWork->rowCount() - 1);
}

// Rebuilds the grid from the database and ends on the last row. Whatever was typed but not posted
// is lost, an inserted row included, so callers post first or mean to drop it.
void TFViewHist::fillHist()
{
    m_rows = cardhist::readPeriods(m_db, UID);
    m_editRow = -1;
    // Held until after the final move, so that neither the new cells nor the change of current row
    // is taken for the user's work.
    const bool filling = std::exchange(m_filling, true);
    GridHist->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r)
        fillRow(r, m_rows[r]);
    fitColumns(GridHist);
    move(GridHist, GridHist->rowCount() - 1);
    m_filling = filling;
}

void TFViewHist::fillRow(int row, const cardhist::Period& p)
{
    // The earlier value is put back at the end instead of false: when fillHist or insertRow calls
    // this, the flag has to stay set for the rest of their work.
    const bool filling = std::exchange(m_filling, true);
    const QStringList cells{p.cliN.toString(),
                            p.code.toString(),
                            p.numKd,
                            p.cellPosition,
                            cardStatusHistoryText(p.cardSts),
                            cardhist::dateText(p.dateStart),
                            cardhist::dateText(p.dateEnd),
                            reasonText(p.reason),
                            p.fioOper,
                            p.fioOperEnd};
    for (int c = 0; c < cCount; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        // rowOf does not read these three columns back but keeps their values from the loaded row,
        // so typing in them would have no effect.
        if (c == cDec || c == cHex || c == cNum)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        GridHist->setItem(row, c, item);
    }
    m_filling = filling;
}

cardhist::Period TFViewHist::rowOf(int row) const
{
    // Starting from the loaded period keeps the id and the fields that have no editable cell.
    cardhist::Period p = m_rows.value(row);
    auto text = [&](int c) {
        return GridHist->item(row, c) ? GridHist->item(row, c)->text().trimmed() : QString();
    };
    bool ok = false;
    // An empty or non-numeric text such as "12a" fails the conversion and gives a null value, not
    // card 0.
    const int cli = text(cCliN).toInt(&ok);
    p.cliN = ok ? QVariant(cli) : QVariant();
    // A text not among the names gives -1, which is raised to status 0.
    p.cardSts = std::max(0, static_cast<int>(cardhist::statusNames().indexOf(text(cSts))));
    // A date left as shown keeps its stored seconds.
    const auto date = [&](int c, const QDateTime& was) {
        return text(c) == cardhist::dateText(was) ? was : cardhist::readDate(text(c));
    };
    p.dateStart = date(cStart, p.dateStart);
    p.dateEnd = date(cEnd, p.dateEnd);
    // The reason is stored as its position in the list, written as text: the first name gives "0",
    // the third "2". The blank item is not found, gives -1 and becomes an empty string.
    const qsizetype reason = cardhist::reasonNames().indexOf(text(cReason));
    p.reason = reason < 0 ? QString() : QString::number(reason);
    p.fioOper = text(cOper);
    p.fioOperEnd = text(cOperEnd);
    return p;
}

void TFViewHist::insertRow()
{
    if (!cardhist::mayEdit(m_session))
        return;
    if (!m_session.IsSuperAdmin) {
        m_messages.warning(cardhist::insertRefusal());
        return;
    }
    // The row under edit, a value still open in its cell included, is posted first.
    bookwindow::commitEditor(GridHist);
    // A refused post stops the insertion, so at most one row is ever pending. A successful one
    // reloads the grid, which is why the row count is taken only afterwards.
    if (m_editRow >= 0 && !postRowAt(m_editRow))
        return;
    const cardhist::Period p = cardhist::newPeriod(m_session, UID);
    // Appended to m_rows as well as to the grid to keep the indexes equal: with 3 periods loaded,
    // the new one is index 3 in both.
    m_rows.append(p);
    const int row = GridHist->rowCount();
    {
        // Without the flag, filling the new cells would count as typing and moving to the row as
        // leaving another one.
        const bool filling = std::exchange(m_filling, true);
        GridHist->setRowCount(row + 1);
        fillRow(row, p);
        move(GridHist, row);
        m_filling = filling;
    }
    // Set by hand because the handler ignored the filling. The new row is thus pending even if
    // nothing is typed, so leaving it posts it and closing asks about it.
    m_editRow = row;
}

void TFViewHist::deleteRow()
{
    const int row = GridHist->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    // An id of 0 means the row exists only in the grid, so reading the list again is enough to
    // remove it.
    if (m_rows[row].histId == 0) {
        cancelRow();
        return;
    }
    try {
        if (cardhist::remove(m_db, m_session, m_messages, m_rows[row].histId))
            fillHist();
    } catch (const db::Error& e) {
        m_messages.error(e.text());
        // The list is read again after an error, so the grid shows what is actually stored.
        fillHist();
    }
}

void TFViewHist::postRow()
{
    // The text still open in a cell has to reach the grid first, or rowOf would read the old
    // value.
    bookwindow::commitEditor(GridHist);
    postRowAt(GridHist->currentRow());
}

// Returns false when the row was not stored. A row out of range, such as -1 in an empty grid,
// counts as nothing to post and returns true, so callers carry on.
bool TFViewHist::postRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return true;
    // Checked on the cell texts before anything is written. A refusal here does not reload, so the
    // typed values and the edit mark stay for correction, unlike the refusals below, which bring
    // back the stored rows.
    const QString dates =
        cardhist::checkDates(GridHist->item(row, cStart)->text(), GridHist->item(row, cEnd)->text());
    if (!dates.isEmpty()) {
        m_messages.warning(dates);
        return false;
    }
    cardhist::Period p = rowOf(row);
    try {
        // The period as loaded goes along with the edited one, so m_rows must not be reloaded
        // between rowOf and this call.
        if (!cardhist::post(m_db, m_session, m_messages, p, m_rows[row])) {
            // Refused: the rows are shown as they are now (changed elsewhere, or not ours to change).
            fillHist();
            return false;
        }
    } catch (const db::Error& e) {
        // The row returns as stored.
        m_messages.error(e.text());
        fillHist();
        return false;
    }
    fillHist();
    // fillHist left the last row current, so the posted period is looked up by its id; its row
    // number may have changed with the new dates.
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].histId == p.histId)
            move(GridHist, r);
    return true;
}

void TFViewHist::cancelRow()
{
    // Reading the list again undoes typed changes and drops an unsaved new row in one step; the
    // last row becomes current.
    fillHist();
}

// Opens the history for one person; a uid of 0 opens nothing. The lists are filled before run gets
// the window, and the window is destroyed when run returns, so run must finish with it and keep no
// reference.
void showCardHistory(QWidget* owner, db::Database& database, const TOperatorSession& session,
                     IMessages& messages, int uid, const std::function<void(TFViewHist&)>& run)
{
    if (uid == 0)
        return;
    TFViewHist w(database, session, messages, owner);
    w.UID = uid;
    w.openLists();
    run(w);
}
