#include "cards/listbar.h"

#include <QAction>
#include <QToolBar>

namespace listbar
{

QToolBar* make(QWidget* owner, const QList<QAction*>& commands, Navigator& navigator, const Moves& moves,
               const QList<QAction*>& more, QAction* exit)
{
    const auto step = [owner](const QString& text, const QString& hint) {
        auto* a = new QAction(text, owner);
        a->setToolTip(hint);
        return a;
    };
    navigator = {step(QStringLiteral("|<"), QStringLiteral("Первая запись")),
                 step(QStringLiteral("<"), QStringLiteral("Предыдущая запись")),
                 step(QStringLiteral(">"), QStringLiteral("Следующая запись")),
                 step(QStringLiteral(">|"), QStringLiteral("Последняя запись"))};
    QObject::connect(navigator.first, &QAction::triggered, owner, [moves] { moves.to(0); });
    QObject::connect(navigator.prior, &QAction::triggered, owner, [moves] { moves.to(moves.current() - 1); });
    QObject::connect(navigator.next, &QAction::triggered, owner, [moves] { moves.to(moves.current() + 1); });
    QObject::connect(navigator.last, &QAction::triggered, owner, [moves] { moves.to(moves.last()); });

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
