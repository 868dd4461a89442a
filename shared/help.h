#pragma once
// F1 help in every window of a program. A window, or a control in it, names
// its help page by a help context number. One application-wide event filter
// takes F1 wherever it is pressed and hands the program's help opener the
// number of the nearest widget that has one, from the focused widget up to
// its window; 0 when none has (the opener then shows the contents).

#include <QObject>

#include <functional>

class QWidget;

namespace help
{

// Sets the widget's help context number (0 or less: none of its own). A
// menu item carries its number in the same "helpContext" property.
void setHelpContext(QWidget* widget, int context);
// The widget's own help context number, 0 when it has none.
int helpContext(const QWidget* widget);
// The number F1 opens for a key pressed in widget (in an open menu, its
// highlighted item's number first).
int contextFor(const QWidget* widget);

class F1Filter : public QObject
{
public:
    explicit F1Filter(std::function<void(int context)> open, QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(int context)> m_open;
};

// Installs the filter on the running application for the lifetime of owner.
void installF1(std::function<void(int context)> open, QObject* owner);

} // namespace help
