#pragma once
// The tool bar of the card list windows (TFFreeCard, TFGCards): text
// buttons of the list's commands, the record navigator ("|<", "<", ">",
// ">|" with their hints), the list's further commands, and the exit at the
// right end.

#include <QList>

#include <functional>

class QAction;
class QToolBar;
class QWidget;

namespace listbar
{

struct Navigator {
    QAction* first;
    QAction* prior;
    QAction* next;
    QAction* last;
};

// How the navigator moves: the current row, the last one (the list read to
// its end where it must be) and the move to a row.
struct Moves {
    std::function<int()> current;
    std::function<int()> last;
    std::function<void(int row)> to;
};

// The bar of commands, the navigator (after a separator), more commands
// (after another) and exit.
QToolBar* make(QWidget* owner, const QList<QAction*>& commands, Navigator& navigator, const Moves& moves,
               const QList<QAction*>& more, QAction* exit);

} // namespace listbar
