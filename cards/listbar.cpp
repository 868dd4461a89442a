/*
 * Builds the tool bar of a list window and hands the four navigator actions back through
 * navigator, so the window can reach them after the call. A click asks moves for the current or
 * last row at that moment, then passes the wanted row to moves.to.
 */
#include "cards/listbar.h"

#include "shared/actionbutton.h"

#include <QAction>
#include <QToolBar>

namespace listbar
{

QToolBar* make(QWidget* owner, const QList<QAction*>& commands, Navigator& navigator, const Moves& moves,
               const QList<QAction*>& more, QAction* exit)
{
    const auto step = [owner](const char* name, const QString& text, const QString& hint,
                              const std::function<void()>& run) {
        QAction* a = addNamedCommand(owner, name, text, {}, run);
        a->setToolTip(hint);
        return a;
    };
    // Each action keeps its own copy of moves, since it outlives this call. Rows are not limited
    // here: on row 0 "<" asks for row -1, so moves.to has to cope with rows outside the list.
    navigator = {
        step("NavFirst", QStringLiteral("|<"), QStringLiteral("Первая запись"), [moves] { moves.to(0); }),
        step("NavPrior", QStringLiteral("<"), QStringLiteral("Предыдущая запись"),
             [moves] { moves.to(moves.current() - 1); }),
        step("NavNext", QStringLiteral(">"), QStringLiteral("Следующая запись"),
             [moves] { moves.to(moves.current() + 1); }),
        step("NavLast", QStringLiteral(">|"), QStringLiteral("Последняя запись"),
             [moves] { moves.to(moves.last()); })};

    auto* bar = new QToolBar(owner);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions(commands);
    bar->addSeparator();
    bar->addActions({navigator.first, navigator.prior, navigator.next, navigator.last});
    if (!more.isEmpty()) {
        bar->addSeparator();
        bar->addActions(more);
    }
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    bar->addAction(exit);
    return bar;
}

} // namespace listbar
