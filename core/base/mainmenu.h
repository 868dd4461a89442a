#pragma once
// The main window's menu and tool bar as data: every item with its caption,
// shortcut, help context and the window it opens; the tool buttons with
// their panels and the item each stands for; and the openers registry by
// which the windows of the program are reached from the menu.

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <exception>
#include <functional>

class QMenu;
class QWidget;

namespace mainmenu
{

struct Item {
    constexpr Item(const char* name_, const char* parent_, const char* caption_, int key_ = 0, int help_ = 0,
                   const char* window_ = nullptr, bool separatorBefore_ = false)
        : name(name_), parent(parent_), caption(caption_), key(key_), help(help_), window(window_),
          separatorBefore(separatorBefore_)
    {
    }
    const char* name;     // component name
    const char* parent;   // its top item; nullptr for a top item
    const char* caption;  // UTF-8
    int key;              // shortcut (a Qt::Key), 0 for none
    int help;             // help context, 0 for none
    const char* window;   // the window it opens; nullptr: the main window's own command
    bool separatorBefore; // a separator line above it
};

// Top items and their items, in menu order (each top item before its items).
const QList<Item>& items();
const Item* item(const QString& name);
// The top items that hold items (the rest are commands).
bool isSubmenu(const QString& name);

struct Button {
    const char* name;  // component name
    const char* panel; // tool panel; nullptr for the exit button on the right
    const char* item;  // the menu item it stands for
};
// The tool buttons, panel by panel, the exit button last.
const QList<Button>& buttons();
// The tool panels in order.
QStringList panels();

QString caption(const Item& item);
QKeySequence shortcut(const Item& item);
// The hint of a button: its item's caption without surrounding blanks.
QString hint(const Button& button);

} // namespace mainmenu

// The windows reachable from the menu: the part of the program that brings
// a window registers its opener by the item's component name or by the
// window's class; an item without one opens nothing. The registry opens a
// window only when the operator's rights enable the item and tells a failed
// opening through the error reporter, so the openers do neither.
class MenuOpeners
{
public:
    using Opener = std::function<void(QWidget* owner)>;
    using Allowed = std::function<bool(const QString& item)>;
    using Reporter = std::function<void(const std::exception& error)>;
    MenuOpeners(Allowed allowed, Reporter report) : m_allowed(std::move(allowed)), m_report(std::move(report))
    {
    }
    void set(const QString& name, Opener opener) { m_openers.insert(name, std::move(opener)); }
    bool has(const QString& name) const { return m_openers.contains(name); }
    // The opener of the item, else of its window class, with the right check
    // and the report; null when none.
    Opener find(const QString& item) const;
    // Runs it; false when the item has none.
    bool open(const QString& item, QWidget* owner) const;

private:
    QHash<QString, Opener> m_openers;
    Allowed m_allowed;
    Reporter m_report;
};
