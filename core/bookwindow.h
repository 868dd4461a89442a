#pragma once

class QTableWidget;
class QToolButton;
class QWidget;

// Pieces shared by the book windows that edit a grid row by row.
namespace bookwindow
{

// Makes `row` current, keeping the column; a row outside the grid is ignored.
void setCurrentRow(QTableWidget* grid, int row);

// First, prior, next and last buttons move the grid's current row.
void connectNavigation(QWidget* owner, QTableWidget* grid, QToolButton* first, QToolButton* prior,
                       QToolButton* next, QToolButton* last);

// The edit button opens the current row's cell in `column` for editing.
void connectEdit(QWidget* owner, QTableWidget* grid, QToolButton* edit, int column);

} // namespace bookwindow
