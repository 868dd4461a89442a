#pragma once
// A window's commands: each tool button runs the menu item named beside it.

#include "support/commandtable.h"

#include <QAction>
#include <QList>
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

// The record commands of a book window's navigator after `own`, each with
// its button; without insert and delete where the window has its own.
inline QList<testsupport::Command> bookRecordCommands(const QList<testsupport::Command>& own,
                                                      bool insertDelete = true)
{
    using testsupport::Command;
    QList<Command> rows = own;
    rows << Command{"NavFirst", {}, "Перейти к первой записи", "NavFirst"}
         << Command{"NavPrior", {}, "Перейти к предыдущей записи", "NavPrior"}
         << Command{"NavNext", {}, "Перейти к следующей записи", "NavNext"}
         << Command{"NavLast", {}, "Перейти к последней записи", "NavLast"};
    if (insertDelete)
        rows << Command{"NavInsert", {}, "Добавить новую запись", "NavInsert"}
             << Command{"NavDelete", {}, "Удалить запись", "NavDelete"};
    rows << Command{"NavEdit", {}, "Редактировать запись", "NavEdit"}
         << Command{"NavPost", {}, "Сохранить изменения", "NavPost"}
         << Command{"NavCancel", {}, "Отменить изменения", "NavCancel"};
    return rows;
}

} // namespace coretest
