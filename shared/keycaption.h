#pragma once
// The caption of a button that names the key of the command it stands for
// ("Найти далее - F3"): the command's text and its action's own key, so the
// key is never typed a second time.

#include <QAction>
#include <QKeySequence>
#include <QString>

inline QString keyCaption(const QString& text, const QAction* action)
{
    return text + QStringLiteral(" - ") + action->shortcut().toString(QKeySequence::NativeText);
}

inline QString keyCaption(const QAction* action)
{
    return keyCaption(action->text(), action);
}
