#pragma once
// A window's commands: each tool button runs the menu item named beside it.

#include <QAction>
#include <QStringList>
#include <QToolButton>

#include <utility>

namespace coretest
{

// The pairs of `window` whose tool button (by object name) is missing, or
// does not hold its menu item's action as its own.
inline QStringList buttonsWithoutTheirItem(const QWidget& window,
                                           const QList<std::pair<const char*, const char*>>& pairs)
{
    QStringList wrong;
    for (const auto& [button, item] : pairs) {
        const auto* b = window.findChild<QToolButton*>(QString::fromLatin1(button));
        const auto* a = window.findChild<QAction*>(QString::fromLatin1(item));
        if (!b || !a || b->defaultAction() != a)
            wrong << QStringLiteral("%1/%2").arg(QLatin1String(button), QLatin1String(item));
    }
    return wrong;
}

} // namespace coretest
