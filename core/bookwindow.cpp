/*
 * Moves a grid's current row from navigation buttons and opens a cell of that row for editing. The
 * row handlers compute a target and leave the range check to setCurrentRow.
 */
#include "core/bookwindow.h"

#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace bookwindow
{

void setCurrentRow(QTableWidget* grid, int row)
{
    // With no current cell currentColumn() is -1, so the column falls back to 0.
    if (row >= 0 && row < grid->rowCount())
        grid->setCurrentCell(row, std::max(0, grid->currentColumn()));
}

void connectNavigation(QWidget* owner, QTableWidget* grid, QToolButton* first, QToolButton* prior,
                       QToolButton* next, QToolButton* last)
{
    QObject::connect(first, &QToolButton::clicked, owner, [grid] { setCurrentRow(grid, 0); });
    QObject::connect(prior, &QToolButton::clicked, owner,
                     [grid] { setCurrentRow(grid, std::max(0, grid->currentRow() - 1)); });
    // On the last of 5 rows this asks for row 5, which is ignored; with no current row, -1 + 1
    // picks row 0.
    QObject::connect(next, &QToolButton::clicked, owner,
                     [grid] { setCurrentRow(grid, grid->currentRow() + 1); });
    QObject::connect(last, &QToolButton::clicked, owner,
                     [grid] { setCurrentRow(grid, grid->rowCount() - 1); });
}

void connectEdit(QWidget* owner, QTableWidget* grid, QToolButton* edit, int column)
{
    QObject::connect(edit, &QToolButton::clicked, owner, [grid, column] {
        const int row = grid->currentRow();
        if (row >= 0)
            grid->editItem(grid->item(row, column));
    });
}

} // namespace bookwindow
