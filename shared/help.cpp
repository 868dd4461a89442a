/*
 * Maps an F1 press to a help page number and passes it to a callback. F1Filter sees the
 * application's events, picks out plain F1 presses and asks contextFor() for the number, which is
 * read from a dynamic property on menu actions and widgets.
 */
#include "shared/help.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace help
{

namespace
{

constexpr char kProperty[] = "helpContext";

bool isF1(const QEvent* event)
{
    // ShortcutOverride comes before the key press; accepting it makes Qt deliver F1 as an ordinary
    // key instead of firing a shortcut.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier;
}

} // namespace

void setHelpContext(QWidget* widget, int context)
{
    // An invalid QVariant removes the dynamic property altogether.
    widget->setProperty(kProperty, context > 0 ? QVariant(context) : QVariant());
}

int helpContext(const QWidget* widget)
{
    const int context = widget->property(kProperty).toInt();
    return context > 0 ? context : 0;
}

int contextFor(const QWidget* widget)
{
    // An open menu: the page of its highlighted item, when it names one.
    if (const auto* menu = qobject_cast<const QMenu*>(widget))
        if (const QAction* active = menu->activeAction())
            if (const int context = active->property(kProperty).toInt(); context > 0)
                return context;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const int context = helpContext(w))
            return context;
        // Stops after the window's own number, so a dialog without one gives 0 and not the number
        // of the window that owns it.
        if (w->isWindow())
            break;
    }
    return 0;
}

F1Filter::F1Filter(std::function<void(int context)> open, QObject* parent)
    : QObject(parent), m_open(std::move(open))
{
}

bool F1Filter::eventFilter(QObject* watched, QEvent* event)
{
    // Qt hands a key to the window object first, which is no QWidget; it passes here and is taken
    // at the widget.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isF1(event))
        return false;
    // F1 is help in every window: no shortcut of a window takes it.
    event->accept();
    // A held key is swallowed too, but opens help only once.
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
        m_open(contextFor(widget));
    return true;
}

void installF1(std::function<void(int context)> open, QObject* owner)
{
    // The application object must already exist.
    QCoreApplication::instance()->installEventFilter(new F1Filter(std::move(open), owner));
}

} // namespace help
