#pragma once
// A button's caption that names its command's key, "Записать - F9": the key
// is the command's own (its action's shortcut), written as the desktop
// writes keys, so the caption follows the key and is never typed twice.

#include "shared/actionbutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QString>

// The key as the desktop writes it.
inline QString keyText(const QKeySequence& key)
{
    return key.toString(QKeySequence::NativeText);
}

// text, " - " and the key.
inline QString keyCaption(const QString& text, const QKeySequence& key)
{
    return text + QStringLiteral(" - ") + keyText(key);
}

// text with the key of action.
inline QString keyCaption(const QString& text, const QAction* action)
{
    return keyCaption(text, action->shortcut());
}

// The action's own text with its key.
inline QString keyCaption(const QAction* action)
{
    return keyCaption(action->text(), action);
}

// followAction, the button's caption then naming the action's key.
inline void followActionWithKey(QAbstractButton* button, QAction* action)
{
    button->setText(keyCaption(button->text(), action));
    followAction(button, action);
}

// A command of `owner` named by the button's text and run by `key` within
// `context`, which `button` follows, its caption naming the key.
inline QAction* addKeyButtonCommand(QWidget* owner, QAbstractButton* button, const QKeySequence& key,
                                    const std::function<void()>& run,
                                    Qt::ShortcutContext context = Qt::WindowShortcut)
{
    QAction* action = addCommand(owner, button->text(), key, run, context);
    followActionWithKey(button, action);
    return action;
}
