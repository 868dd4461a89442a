/*
 * Ties buttons to QAction objects, so that one action decides whether a command runs and how its
 * buttons look. addCommand makes the action and routes its triggered signal to the command, or to
 * the observer while one is set; followAction and takeAction then attach buttons to it. A followed
 * action is remembered in a property of the button, a taken one is the tool button's default
 * action, and buttonAction reads back either.
 */
#include "shared/actionbutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolButton>
#include <QWidget>

namespace
{
constexpr const char* kAction = "velcoraCommand";
constexpr const char* kCommand = "velcoraRun";

std::function<void(QAction*)>& observer()
{
    static std::function<void(QAction*)> o;
    return o;
}

void takeName(QAction* action, const QAbstractButton* button)
{
    // The first name stays: an action from addNamedCommand keeps its own, and of several buttons
    // on an unnamed action the first named one gives it.
    if (action->objectName().isEmpty())
        action->setObjectName(button->objectName());
}
} // namespace

void commandprobe::setObserver(std::function<void(QAction*)> o)
{
    observer() = std::move(o);
}

bool commandprobe::isCommand(const QAction* action)
{
    return action->property(kCommand).toBool();
}

QAction* addCommand(QWidget* owner, const QString& text, const QKeySequence& key,
                    const std::function<void()>& run, Qt::ShortcutContext context)
{
    auto* action = new QAction(text, owner);
    action->setShortcut(key);
    action->setShortcutContext(context);
    action->setProperty(kCommand, true);
    owner->addAction(action);
    QObject::connect(action, &QAction::triggered, owner, [action, run] {
        if (!action->isEnabled() || !action->isVisible())
            return;
        // Looked up at each run, so an observer also catches commands that were made before it was
        // set.
        if (observer())
            observer()(action);
        else
            run();
    });
    return action;
}

QAction* addNamedCommand(QWidget* owner, const char* name, const QString& text, const QKeySequence& key,
                         const std::function<void()>& run)
{
    QAction* action = addCommand(owner, text, key, run);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction* addMenuCommand(QWidget* owner, QWidget* menu, const char* name, const QString& text,
                        const QKeySequence& key, const std::function<void()>& run)
{
    QAction* action = addNamedCommand(owner, name, text, key, run);
    menu->addAction(action);
    return action;
}

void followAction(QAbstractButton* button, QAction* action)
{
    takeName(action, button);
    // Stored as QObject* because buttonAction reads the property back as that type and then casts
    // it to QAction.
    button->setProperty(kAction, QVariant::fromValue(static_cast<QObject*>(action)));
    button->setEnabled(action->isEnabled());
    if (!action->isVisible())
        button->hide();
    // Shown or hidden only when the action's visibility changes: a button
    // built before its window is shown is left to the window.
    QObject::connect(action, &QAction::changed, button,
                     [button, action, shown = action->isVisible()]() mutable {
                         // changed also comes for a new text, icon or enabled state. shown holds
                         // the last visibility seen, so the button is touched only when that
                         // flips, say from true to false.
                         button->setEnabled(action->isEnabled());
                         if (shown != action->isVisible()) {
                             shown = action->isVisible();
                             button->setVisible(shown);
                         }
                     });
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
}

void takeAction(QToolButton* button, QAction* action)
{
    takeName(action, button);
    // setDefaultAction makes the button show the action's icon text, icon and hint, so the
    // button's own must be copied to the action first.
    action->setIconText(button->text());
    if (action->icon().isNull())
        action->setIcon(button->icon());
    action->setToolTip(button->toolTip());
    button->setDefaultAction(action);
    if (!action->isVisible())
        button->hide();
    QObject::connect(action, &QAction::changed, button,
                     [button, action, shown = action->isVisible()]() mutable {
                         if (shown != action->isVisible()) {
                             shown = action->isVisible();
                             button->setVisible(shown);
                         }
                     });
}

QAction* addButtonCommand(QWidget* owner, QAbstractButton* button, const std::function<void()>& run)
{
    if (auto* tool = qobject_cast<QToolButton*>(button)) {
        // The hint becomes the action's text, while takeAction sets the button's text as the icon
        // text, so the face of the button does not change.
        QAction* action =
            addCommand(owner, tool->toolTip().isEmpty() ? tool->text() : tool->toolTip(), {}, run);
        takeAction(tool, action);
        return action;
    }
    QAction* action = addCommand(owner, button->text(), {}, run);
    followAction(button, action);
    return action;
}

QAction* buttonAction(const QAbstractButton* button)
{
    // Without a default action the property decides; when it was never set, the value is a null
    // pointer and the cast returns null.
    if (const auto* tool = qobject_cast<const QToolButton*>(button); tool && tool->defaultAction())
        return tool->defaultAction();
    return qobject_cast<QAction*>(button->property(kAction).value<QObject*>());
}
