/*
 * The base class handles the show event first, for its handling may pick the default button
 * cleared afterwards.
 */
#include "shared/buttonbox.h"

#include <QEvent>
#include <QPushButton>

bool NoDefaultButtonBox::event(QEvent* event)
{
    const bool handled = QDialogButtonBox::event(event);
    if (event->type() == QEvent::Show)
        for (QAbstractButton* b : buttons())
            if (auto* push = qobject_cast<QPushButton*>(b))
                push->setDefault(false);
    return handled;
}
