#pragma once
// A window's menu bar as the operator reads it: each shown menu with its
// shown items in order, "-" for a separator.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

inline QStringList menuText(const QMenuBar* bar)
{
    QStringList out;
    for (const QAction* a : bar->actions()) {
        if (!a->isVisible())
            continue;
        QString line = a->text();
        if (const QMenu* m = a->menu()) {
            QStringList items;
            for (const QAction* i : m->actions())
                if (i->isVisible())
                    items << (i->isSeparator() ? QStringLiteral("-") : i->text());
            line += QStringLiteral(": ") + items.join(QStringLiteral(" | "));
        }
        out << line;
    }
    return out;
}

// A picture editor's menu bar: " Файл ", " Правка " ending with the frame
// item `frame`, the window's own menus `own`, then " Выход ".
inline QStringList editorMenus(const QString& frame, const QStringList& own = {})
{
    return QStringList{
               QStringLiteral(" Файл : Открыть файл | Сохранить в файл"),
               QStringLiteral(" Правка : Отменить изменения | Вырезать выделенную часть изображения | "
                              "Повернуть на 90° против часовой стрелки | Повернуть на 180° | "
                              "Повернуть на 90° по часовой стрелке | - | ") +
                   frame} +
           own + QStringList{QStringLiteral(" Выход ")};
}
