/*
 * Builds the buttons the book windows share and wires them to one QTableWidget, along with its
 * refilling, row editing and column widths. The moving buttons only change the grid's current
 * cell, so a move by button reaches the same currentCellChanged handler as a click, and
 * connectLeaveRow can post the row or bring the operator back. The window owns the filling flag
 * and editRow; the handler holds them by reference, so both must live as long as the connection.
 */
#include "core/base/bookwindow.h"

#include "shared/actionbutton.h"
#include "shared/opencell.h"

#include <QAction>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace bookwindow
{

QToolButton* tool(const QString& name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

QToolButton* commandTool(QAction* item, const QString& text, QWidget* parent)
{
    // The button's name derives from the command's: an action named NReq gives NReqTool. The
    // action therefore needs its object name before this call.
    QToolButton* b = tool(item->objectName() + QStringLiteral("Tool"), text, item->text().trimmed(), parent);
    takeAction(b, item);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

NavButtons navButtons(QWidget* parent)
{
    // The buttons fill NavButtons by position. All members have the same type, so two entries
    // swapped here would still compile and put each button under the other's command.
    return {
        tool(QStringLiteral("NavFirst"), QStringLiteral("|<"), QStringLiteral("Перейти к первой записи"),
             parent),
        tool(QStringLiteral("NavPrior"), QStringLiteral("<"), QStringLiteral("Перейти к предыдущей записи"),
             parent),
        tool(QStringLiteral("NavNext"), QStringLiteral(">"), QStringLiteral("Перейти к следующей записи"),
             parent),
        tool(QStringLiteral("NavLast"), QStringLiteral(">|"), QStringLiteral("Перейти к последней записи"),
             parent),
        tool(QStringLiteral("NavInsert"), QStringLiteral("+"), QStringLiteral("Добавить новую запись"),
             parent),
        tool(QStringLiteral("NavDelete"), QStringLiteral("-"), QStringLiteral("Удалить запись"), parent),
        tool(QStringLiteral("NavEdit"), QStringLiteral("^"), QStringLiteral("Редактировать запись"), parent),
        tool(QStringLiteral("NavPost"), QStringLiteral("✓"), QStringLiteral("Сохранить изменения"), parent),
        tool(QStringLiteral("NavCancel"), QStringLiteral("✗"), QStringLiteral("Отменить изменения"), parent)};
}

void setCurrentRow(QTableWidget* grid, int row)
{
    // currentColumn() is -1 while nothing is current; the max turns that into column 0.
    if (row >= 0 && row < grid->rowCount())
        grid->setCurrentCell(row, std::max(0, grid->currentColumn()));
}

void connectMoves(QWidget* owner, QTableWidget* grid, const NavButtons& nav)
{
    addButtonCommand(owner, nav.first, [grid] { setCurrentRow(grid, 0); });
    // With no current row currentRow() is -1: prior asks for max(0, -2) = 0 and next for 0, so
    // both go to the first row. On the last of 5 rows next asks for row 5, which setCurrentRow
    // ignores.
    addButtonCommand(owner, nav.prior, [grid] { setCurrentRow(grid, std::max(0, grid->currentRow() - 1)); });
    addButtonCommand(owner, nav.next, [grid] { setCurrentRow(grid, grid->currentRow() + 1); });
    addButtonCommand(owner, nav.last, [grid] { setCurrentRow(grid, grid->rowCount() - 1); });
}

void connectRecords(QWidget* owner, QTableWidget* grid, const NavButtons& nav, const RecordCommands& commands)
{
    connectMoves(owner, grid, nav);
    // The column and the function are copied into the lambda, since `commands` is a reference that
    // need not outlive this call.
    addButtonCommand(owner, nav.edit, [grid, column = commands.editColumn, edit = commands.edit] {
        if (edit) {
            edit();
            return;
        }
        const int row = grid->currentRow();
        if (row >= 0)
            grid->editItem(grid->item(row, column));
    });
    // These pointers into `commands` are used only by the loop below, before the call returns.
    const std::pair<QToolButton*, const RecordCommand*> wired[] = {{nav.insert, &commands.insert},
                                                                   {nav.remove, &commands.remove},
                                                                   {nav.post, &commands.post},
                                                                   {nav.cancel, &commands.cancel}};
    for (const auto& [button, command] : wired) {
        if (command->item) {
            takeAction(button, command->item);
        } else {
            addButtonCommand(owner, button, command->run);
        }
    }
}

void fillRows(QTableWidget* grid, int count, const std::function<int(int row)>& fill, int keep)
{
    // Of the ids 7, 9, 12 with keep 9, `at` becomes 1. With no match it stays 0, the first row; if
    // an id repeats, its last row wins. An empty grid gets no current cell.
    grid->setRowCount(count);
    int at = 0;
    for (int i = 0; i < count; ++i)
        if (fill(i) == keep)
            at = i;
    if (count > 0)
        grid->setCurrentCell(at, 0);
}

void connectLeaveRow(QWidget* owner, QTableWidget* grid, const bool& filling, int& editRow,
                     std::function<bool()> post, std::function<void()> show)
{
    QObject::connect(grid, &QTableWidget::currentCellChanged, owner,
                     [=, &filling, &editRow](int row, int, int previous, int) {
                         if (filling)
                             return;
                         // With editRow 3, a move from row 3 to row 5 calls post(), while a move
                         // between the columns of row 3 does not and goes on to show().
                         if (editRow >= 0 && previous == editRow && row != editRow && !post()) {
                             // The move back is queued because the grid is still inside its own
                             // change of the current cell. When it runs, the row being left is not
                             // editRow, so post() is not called again. If editRow has become
                             // negative by then, setCurrentRow ignores it.
                             QMetaObject::invokeMethod(
                                 owner, [grid, &editRow] { setCurrentRow(grid, editRow); },
                                 Qt::QueuedConnection);
                             return;
                         }
                         show();
                     });
}

void startEdit(bool filling, int& editRow, int row)
{
    // A negative editRow means no edit is open. With editRow 2 a change in row 5 leaves it at 2.
    if (!filling && editRow < 0 && row >= 0)
        editRow = row;
}

void fitColumns(QTableWidget* grid, int maxWidth)
{
    // A grid fitted before keeps its widths (the operator's own included):
    // a refill after a post widens a column for a longer text, never
    // narrows it.
    static const char* const Fitted = "bookwindow.fitted";
    const bool refit = grid->property(Fitted).toBool();
    QList<int> was;
    // On the first fit the loop does not run, so `was` stays empty and was.value(c) below gives 0,
    // which has no effect in the max.
    for (int c = 0; refit && c < grid->columnCount(); ++c)
        was << grid->columnWidth(c);
    // Wrapping goes off before the measuring, so that each text is measured on one line.
    grid->setWordWrap(false);
    grid->resizeColumnsToContents();
    // With maxWidth 320, a text needing 400 gets 320 on the first fit. On a refit a column the
    // operator had drawn to 350 stays at 350, since the limit applies to the measured width and
    // not to the kept one.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, std::max(std::min(grid->columnWidth(c), maxWidth), int(was.value(c))));
    grid->resizeRowsToContents();
    grid->setProperty(Fitted, true);
    // Sizing the stretched last column ends its stretch: it takes the
    // room left again.
    if (QHeaderView* header = grid->horizontalHeader(); header->stretchLastSection()) {
        header->setStretchLastSection(false);
        header->setStretchLastSection(true);
    }
}

void fitTitles(QTableWidget* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    int total = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int width = std::max(grid->columnWidth(c), header->sectionSizeHint(c));
        grid->setColumnWidth(c, width);
        total += width;
    }
    if (grid->verticalHeader()->isVisible())
        total += grid->verticalHeader()->sizeHint().width();
    // Room for the vertical scroll bar is counted even while it is hidden, so its appearance does
    // not cover the last title. Columns of 100 and 80, a frame of 1 and a bar of 15 give 180 + 2 +
    // 15 = 197.
    grid->setMinimumWidth(total + 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width());
}

void commitEditor(QTableWidget* grid)
{
    opencell::commit(grid);
}

} // namespace bookwindow
