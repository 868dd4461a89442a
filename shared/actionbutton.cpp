#include "shared/actionbutton.h"

#include <QAbstractButton>
#include <QAction>

void followAction(QAbstractButton* button, QAction* action)
{
    button->setEnabled(action->isEnabled());
    if (!action->isVisible())
        button->hide();
    // Shown or hidden only when the action's visibility changes: a button
    // built before its window is shown is left to the window.
    QObject::connect(action, &QAction::changed, button,
                     [button, action, shown = action->isVisible()]() mutable {
                         button->setEnabled(action->isEnabled());
                         if (shown != action->isVisible()) {
                             shown = action->isVisible();
                             button->setVisible(shown);
                         }
                     });
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
}
