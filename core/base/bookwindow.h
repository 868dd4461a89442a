#pragma once

#include <array>
#include <exception>
#include <functional>

class QAction;
class QString;
class QTableWidget;
class QToolButton;
class QWidget;

// Pieces shared by the book windows that edit a grid row by row.
namespace bookwindow
{

// A tool button and a menu action with the object name the window's users look it up by.
QToolButton* tool(const QString& name, const QString& text, const QString& hint, QWidget* parent);

// A text tool button that takes a menu command (takeAction); its hint is the command's text.
QToolButton* commandTool(QAction* item, const QString& text, QWidget* parent);

// The record buttons of a book window, in the order they stand on its tool bar.
struct NavButtons {
    QToolButton* first;
    QToolButton* prior;
    QToolButton* next;
    QToolButton* last;
    QToolButton* insert;
    QToolButton* remove;
    QToolButton* edit;
    QToolButton* post;
    QToolButton* cancel;

    std::array<QToolButton*, 9> all() const
    {
        return {first, prior, next, last, insert, remove, edit, post, cancel};
    }
};
NavButtons navButtons(QWidget* parent);

// Makes `row` current, keeping the column; a row outside the grid is ignored.
void setCurrentRow(QTableWidget* grid, int row);

// What a record button runs: `run`, made a command of the button; or `item`, the window's own
// command (its menu item), which the button takes instead.
struct RecordCommand {
    std::function<void()> run;
    QAction* item = nullptr;
};

// The commands of the insert, delete, post and cancel buttons, and the column the edit button
// opens; a window that edits a row outside the grid gives the edit button its own command.
struct RecordCommands {
    RecordCommand insert;
    RecordCommand remove;
    RecordCommand post;
    RecordCommand cancel;
    int editColumn = 0;
    std::function<void()> edit;
};

// The window's commands (made by addCommand) that its insert, delete and post buttons take;
// none where the window has no such command.
struct RecordItems {
    QAction* insert = nullptr;
    QAction* remove = nullptr;
    QAction* post = nullptr;
};

// The record commands of a book window whose members insertRow, deleteRow, post and cancel do
// the work.
template <class Window> RecordCommands recordCommands(Window* w, int editColumn, RecordItems items = {})
{
    const auto either = [](QAction* item, std::function<void()> run) {
        return item ? RecordCommand{{}, item} : RecordCommand{std::move(run)};
    };
    return {.insert = either(items.insert, [w] { w->insertRow(); }),
            .remove = either(items.remove, [w] { w->deleteRow(); }),
            .post = either(items.post, [w] { w->post(); }),
            .cancel = {[w] { w->cancel(); }},
            .editColumn = editColumn};
}

// Wires the moving buttons of `grid`: first, prior, next and last move its current row.
void connectMoves(QWidget* owner, QTableWidget* grid, const NavButtons& nav);

// Wires every record button of `grid`: first, prior, next and last move its current row, edit
// opens the current row's cell in the edit column, the others run their commands.
void connectRecords(QWidget* owner, QTableWidget* grid, const NavButtons& nav,
                    const RecordCommands& commands);

// Raises a window's filling flag for its own lifetime: what changes meanwhile is the window's
// doing, not the operator's.
class Filling
{
public:
    explicit Filling(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Filling() { m_flag = false; }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

    // Runs `work`; a failure goes to `report` with the flag lowered, then filling goes on.
    template <class Work, class Report> void orReport(Work work, Report report)
    {
        try {
            work();
        } catch (const std::exception& e) {
            m_flag = false;
            report(e);
            m_flag = true;
        }
    }

private:
    bool& m_flag;
};

// Gives the grid `count` rows filled by `fill(row)`, which returns the id of the row it filled;
// the row with the id `keep`, else the first, becomes current.
void fillRows(QTableWidget* grid, int count, const std::function<int(int row)>& fill, int keep);

// The same from a list of rows: `fill(row, item)` fills a grid row, `id` names the item's id member.
template <class Rows, class Fill, class Id>
void fillRows(QTableWidget* grid, const Rows& rows, Fill fill, Id id, int keep)
{
    fillRows(
        grid, int(rows.size()),
        [&](int i) {
            fill(i, rows[i]);
            return rows[i].*id;
        },
        keep);
}

// Leaving the row under edit (`editRow`) posts it first; a refused post brings the operator back
// to it. Any other move shows the new current row through `show`. Nothing runs while `filling`.
void connectLeaveRow(QWidget* owner, QTableWidget* grid, const bool& filling, int& editRow,
                     std::function<bool()> post, std::function<void()> show);

// A change of the operator's (none while `filling`) opens the edit of `row` unless one is open.
void startEdit(bool filling, int& editRow, int row);

// Fits the columns to their headers and texts on one line each, none wider than maxWidth. A grid
// fitted before (a reload after a post) keeps its widths, widening a column only for a longer text;
// a stretched last column stays stretched.
void fitColumns(QTableWidget* grid, int maxWidth = 320);

// Widens each column to its title, every line of it, and the grid to show
// all the titles whole; a column already wider keeps its width.
void fitTitles(QTableWidget* grid);

// Closes an open cell editor of the grid, which keeps what was typed in it.
void commitEditor(QTableWidget* grid);

} // namespace bookwindow
