#pragma once
// The commands of a window. Each command is one QAction that owns its key,
// its enabled state and its visibility; the push buttons, tool buttons and
// pop-up items that stand for it take that action, so a button is disabled
// and hidden with its command and a key never runs a hidden or disabled one.
// The window switches the action, never the button; a second path to a
// command (a double-click, a key of its own) triggers the action.

#include <QKeySequence>
#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QToolButton;
class QWidget;

// A command of `owner` named `text`, run by `key` (none when empty) while the
// focus is within `context` of owner, and by every button that follows it.
// It is added to owner, so owner's pop-up menu lists it where owner shows its
// actions. `run` runs only while the action is enabled and visible, so a
// trigger() from a second path never runs a disabled or hidden command.
QAction* addCommand(QWidget* owner, const QString& text, const QKeySequence& key,
                    const std::function<void()>& run, Qt::ShortcutContext context = Qt::WindowShortcut);

// addCommand, the action named `name` (its object name, by which tests and
// the rights find it).
QAction* addNamedCommand(QWidget* owner, const char* name, const QString& text, const QKeySequence& key,
                         const std::function<void()>& run);

// addNamedCommand, the action listed in `menu` too.
QAction* addMenuCommand(QWidget* owner, QWidget* menu, const char* name, const QString& text,
                        const QKeySequence& key, const std::function<void()>& run);

// A push button that stands for `action`: a click triggers the action, and
// the button is enabled and shown as the action is. An action without an
// object name takes the button's. A tool button takes its action with
// takeAction instead.
void followAction(QAbstractButton* button, QAction* action);

// A tool button that takes `action` as its default action, keeping its own
// text, hint and icon (an action without an icon takes the button's), and
// hidden with it (a default action does not hide its
// button by itself). An action without an object name takes the button's.
void takeAction(QToolButton* button, QAction* action);

// A command of `owner` that only `button` stands for, without a key: a tool
// button takes it (takeAction), named by the button's hint or, without one,
// its text; any other button follows it (followAction), named by its text.
QAction* addButtonCommand(QWidget* owner, QAbstractButton* button, const std::function<void()>& run);

// The action a button stands for: followAction's, or a tool button's
// default action; null for a button that stands for none.
QAction* buttonAction(const QAbstractButton* button);

namespace commandprobe
{
// For tests: while an observer is set, every run of a command made by
// addCommand goes to it (with the command's action) instead of the command,
// so keys and buttons can be tried without running what they do. An empty
// function ends it.
void setObserver(std::function<void(QAction*)> observer);
// Whether `action` was made by addCommand (its runs reach the observer).
bool isCommand(const QAction* action);
} // namespace commandprobe
