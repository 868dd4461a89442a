#pragma once
// The table test of a window's commands: one row per command, named by its
// action's object name, with its key, its caption and the button that
// stands for it. Each row checks that the key, the button and the action are
// one thing, and that they run the command and nothing else: with the
// command enabled and shown its key and its button each run it once;
// disabled, then hidden, neither runs anything. While a row presses keys, a
// run of another command, a window or dialog that opens (closed at once) or
// a message the window shows fails the row: that is a second path that
// bypasses the action. In each of the three states every other key of
// otherKeys() that no row of the table names is pressed once too: a command
// it runs (one no row names, or a named one by a key not its own), a window
// it opens or a message it shows fails the row. Runs go to commandprobe's
// observer, so nothing a command does is run. An action not made by
// addCommand cannot be run that way: it is tried disabled and hidden only,
// its runs counted by its signal, and a warning names it.

#include "shared/actionbutton.h"
#include "shared/messages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <initializer_list>

namespace testsupport
{

// The keys a table presses besides its rows' own: F2-F12 alone and with
// Ctrl, Shift and Alt; Insert, Ctrl+Del, Return, Esc, Ctrl+F, Ctrl+P and
// Ctrl+S.
inline const QList<QKeyCombination>& otherKeys()
{
    static const QList<QKeyCombination> keys = [] {
        QList<QKeyCombination> k;
        for (int f = Qt::Key_F2; f <= Qt::Key_F12; ++f)
            for (const Qt::KeyboardModifier m :
                 {Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier})
                k << QKeyCombination(m, Qt::Key(f));
        k << QKeyCombination(Qt::Key_Insert) << QKeyCombination(Qt::ControlModifier, Qt::Key_Delete)
          << QKeyCombination(Qt::ControlModifier, Qt::Key_F)
          << QKeyCombination(Qt::ControlModifier, Qt::Key_P)
          << QKeyCombination(Qt::ControlModifier, Qt::Key_S) << QKeyCombination(Qt::Key_Return)
          << QKeyCombination(Qt::Key_Escape);
        return k;
    }();
    return keys;
}

namespace detail
{
// The rows of the table being run: the actions and keys they name. Made
// anew by addCommandColumns, grown by each row added, and valid for the
// test function whose table it is; checkCommands adds its list while it
// runs.
struct NamedRows {
    QString function;
    QStringList actions;
    QList<QKeySequence> keys;
};
inline NamedRows& namedRows()
{
    static NamedRows rows;
    return rows;
}
inline QString testFunction()
{
    QString f = QString::fromLatin1(QTest::currentTestFunction());
    if (f.endsWith(QLatin1String("_data")))
        f.chop(5);
    return f;
}
inline void nameRow(const QString& action, const QKeySequence& key)
{
    NamedRows& r = namedRows();
    if (r.function != testFunction())
        r = {testFunction(), {}, {}};
    r.actions << action;
    if (!key.isEmpty())
        r.keys << key;
}
} // namespace detail

// The columns: action (QString: the action's object name), key
// (QKeySequence: empty for a command without one), caption (QString: the
// action's text without "&") and button (QString: the object name of its
// button; empty for a command without one).
inline void addCommandColumns()
{
    detail::namedRows() = {detail::testFunction(), {}, {}};
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("button");
}

// A row of the columns above, tagged by the action's name (after `mode`
// when given); further columns follow with <<.
inline QTestData& addCommandRow(const char* action, const QKeySequence& key, const char* caption,
                                const char* button = "", const char* mode = nullptr)
{
    QTestData& row = mode ? QTest::addRow("%s: %s", mode, action) : QTest::addRow("%s", action);
    detail::nameRow(QString::fromLatin1(action), key);
    return row << QString::fromLatin1(action) << key << QString::fromUtf8(caption)
               << QString::fromLatin1(button);
}

// A row as data: the columns above, UTF-8 caption.
struct Command {
    const char* action;
    QKeySequence key;
    const char* caption;
    const char* button = "";
};

// The rows of `commands`, each tagged by its action (after `mode` when
// given), followed by the values `more` of the table's further columns.
template <class... More>
void addCommandRows(std::initializer_list<Command> commands, const char* mode = nullptr, const More&... more)
{
    for (const Command& c : commands)
        (addCommandRow(c.action, c.key, c.caption, c.button, mode) << ... << more);
}

// The action of `window` with the object name `name`, or null.
inline QAction* findCommand(const QWidget* window, const QString& name)
{
    return window->findChild<QAction*>(name);
}

namespace detail
{
// What runs and opens while a row presses keys: every run of a command (to
// the observer, not the command), every window shown and closed again, every
// message added to `messages`.
class CommandWatch : public QObject
{
public:
    explicit CommandWatch(const ScriptedMessages* messages) : m_messages(messages)
    {
        commandprobe::setObserver([this](QAction* a) { runs.append(a); });
        qApp->installEventFilter(this);
        clear();
    }
    ~CommandWatch() override
    {
        qApp->removeEventFilter(this);
        commandprobe::setObserver({});
    }
    void clear()
    {
        runs.clear();
        signalled = 0;
        opened.clear();
        m_said = m_messages ? m_messages->shown.size() : 0;
    }
    QStringList said() const
    {
        QStringList t;
        for (qsizetype i = m_said; m_messages && i < m_messages->shown.size(); ++i)
            t << m_messages->shown.at(i).text;
        return t;
    }
    // What went wrong when `action` was to run `expected` times; empty when
    // nothing did.
    QString fault(const QAction* action, int expected) const
    {
        QStringList f;
        const auto ran = runs.count(action) + signalled;
        if (ran != expected)
            f << QStringLiteral("ran %1 times, not %2").arg(ran).arg(expected);
        for (const QAction* a : runs)
            if (a != action)
                f << QStringLiteral("ran %1 (\"%2\")").arg(a->objectName(), a->text());
        for (const QString& w : opened)
            f << QStringLiteral("opened %1").arg(w);
        for (const QString& s : said())
            f << QStringLiteral("showed \"%1\"").arg(s);
        return f.join(QStringLiteral("; "));
    }

    QList<const QAction*> runs;
    int signalled = 0; // triggered, of an action not made by addCommand
    QStringList opened;
    bool paused = false; // a window shown meanwhile is the test's own

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (paused || e->type() != QEvent::Show || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || w->windowType() == Qt::ToolTip)
            return false;
        opened << QStringLiteral("%1 \"%2\"")
                      .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
        // Closed once its own loop runs, so a modal one returns.
        QMetaObject::invokeMethod(
            w,
            [w] {
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->done(QDialog::Rejected);
                else
                    w->close();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    const ScriptedMessages* m_messages;
    qsizetype m_said = 0;
};

// One press and release of `key` on `widget`, shortcuts first, as a
// keyboard gives it; silent when nothing takes it.
inline void pressKey(QWidget* widget, QKeyCombination key)
{
    const Qt::Key k = key.key();
    const Qt::KeyboardModifiers m = key.keyboardModifiers();
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, k, m);
        QSpontaneKeyEvent::setSpontaneous(&e);
        if (type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(widget, e.timestamp(), k, m))
            continue;
        QApplication::sendEvent(widget, &e);
    }
}

// While it lives, a dialog's own Esc and Return (closing it, its default
// button) do not reach it: they are no commands, and the window stays open
// for the keys after them. Whatever takes the key before the dialog, a
// shortcut, the focus widget or its parents, still does.
class DialogKeysHeld : public QObject
{
public:
    explicit DialogKeysHeld(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~DialogKeysHeld() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_window->window() || !qobject_cast<QDialog*>(o) || e->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        return k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter;
    }

private:
    QWidget* m_window;
};

// Puts back an action's state on leaving, a failed check included.
struct KeepState {
    QAction* action;
    bool enabled = action->isEnabled();
    bool visible = action->isVisible();
    ~KeepState()
    {
        action->setEnabled(enabled);
        action->setVisible(visible);
    }
};
} // namespace detail

// Checks one row against `window`, which must be shown and active, with the
// focus where the key is meant to work (the key goes to the focus widget).
// `messages`, when given, is the window's message double: it must stay
// silent. The command's state is left as it was.
inline void checkCommand(QWidget* window, const QString& name, const QKeySequence& key,
                         const QString& caption, const QString& buttonName,
                         const ScriptedMessages* messages = nullptr)
{
    const QList<QAction*> named = window->findChildren<QAction*>(name);
    QVERIFY2(named.size() == 1,
             qPrintable(QStringLiteral("%1 actions named %2").arg(named.size()).arg(name)));
    QAction* action = named.first();
    QCOMPARE(action->text().remove(QLatin1Char('&')), caption);
    QCOMPARE(action->shortcut(), key);
    QAbstractButton* button = nullptr;
    if (!buttonName.isEmpty()) {
        button = window->findChild<QAbstractButton*>(buttonName);
        QVERIFY2(button, qPrintable(QStringLiteral("no button %1").arg(buttonName)));
        QCOMPARE(buttonAction(button), action);
    }
    const auto agree = [&] {
        return !button ||
               (button->isEnabled() == action->isEnabled() && button->isHidden() == !action->isVisible());
    };
    QVERIFY2(agree(), qPrintable(QStringLiteral("button %1 and action %2 differ").arg(buttonName, name)));

    const detail::KeepState kept{action};
    detail::CommandWatch watch(messages);
    const bool observed = commandprobe::isCommand(action);
    QMetaObject::Connection counted;
    if (!observed) {
        qWarning("%s is not made by addCommand: tried disabled and hidden only", qPrintable(name));
        counted = QObject::connect(action, &QAction::triggered, window, [&watch] { ++watch.signalled; });
    }
    const auto uncount = qScopeGuard([&counted] { QObject::disconnect(counted); });
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    // A dialog takes Esc and Enter itself when no command does.
    const bool dialogKey = key == QKeySequence(Qt::Key_Escape) || key == QKeySequence(Qt::Key_Return) ||
                           key == QKeySequence(Qt::Key_Enter);
    // The keys no row names, this one's included when it is not in a table.
    const detail::NamedRows& rows = detail::namedRows();
    const bool inTable = rows.function == detail::testFunction() && rows.actions.contains(name);
    const QStringList namedActions = inTable ? rows.actions : QStringList{name};
    const QList<QKeySequence> namedKeys = inTable ? rows.keys : QList<QKeySequence>{key};
    QList<QKeyCombination> others;
    for (const QKeyCombination k : otherKeys())
        if (!namedKeys.contains(QKeySequence(k)))
            others << k;
    const auto pressOthers = [&](const char* state) {
        const detail::DialogKeysHeld held(window);
        for (const QKeyCombination k : others) {
            watch.clear();
            detail::pressKey(focus, k);
            // A pop-up of the focus widget's own (a list, a calendar) is no
            // command; it is closed before the next key.
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            // A dialog's own Return or Esc (its field's, its default
            // button's) may close it: no command; it is opened again.
            QWidget* top = window->window();
            if (!top->isVisible()) {
                watch.paused = true;
                top->show();
                top->activateWindow();
                const bool active = QTest::qWaitForWindowActive(top);
                watch.paused = false;
                QVERIFY(active);
                focus->setFocus();
            }
            const QKeySequence pressed(k);
            // Return on a button with the focus clicks it.
            const auto* focusButton = qobject_cast<const QAbstractButton*>(focus);
            const bool clicks = focusButton && (k == QKeyCombination(Qt::Key_Return));
            const auto ownKey = [&](const QAction* a) {
                return a->shortcuts().contains(pressed) || (clicks && buttonAction(focusButton) == a);
            };
            QStringList f;
            for (const QAction* a : watch.runs)
                if (!namedActions.contains(a->objectName()))
                    f << QStringLiteral("ran %1 (\"%2\"), which no row names")
                             .arg(a->objectName(), a->text());
                else if (!ownKey(a))
                    f << QStringLiteral("ran %1 (\"%2\"), not its key").arg(a->objectName(), a->text());
            if (watch.signalled && !ownKey(action))
                f << QStringLiteral("ran %1 (\"%2\"), not its key").arg(name, action->text());
            for (const QString& w : watch.opened)
                if (!w.startsWith(QLatin1String("QCalendarWidget")) &&
                    !w.startsWith(QLatin1String("QComboBoxPrivateContainer")))
                    f << QStringLiteral("opened %1").arg(w);
            for (const QString& t : watch.said())
                f << QStringLiteral("showed \"%1\"").arg(t);
            QVERIFY2(f.isEmpty(), qPrintable(QStringLiteral("%1 with %2 %3: %4")
                                                 .arg(pressed.toString(), name, QString::fromLatin1(state),
                                                      f.join(QStringLiteral("; ")))));
        }
    };
    const auto tryAll = [&](const char* state, int expected) {
        pressOthers(state);
        if (QTest::currentTestFailed())
            return;
        if (!key.isEmpty() && (expected > 0 || !dialogKey)) {
            watch.clear();
            QTest::keySequence(focus, key);
            const QString f = watch.fault(action, expected);
            QVERIFY2(f.isEmpty(), qPrintable(QStringLiteral("%1 with %2 %3: %4")
                                                 .arg(key.toString(), name, QString::fromLatin1(state), f)));
        }
        if (button) {
            watch.clear();
            button->click();
            const QString f = watch.fault(action, expected);
            QVERIFY2(f.isEmpty(), qPrintable(QStringLiteral("button %1 with %2 %3: %4")
                                                 .arg(buttonName, name, QString::fromLatin1(state), f)));
        }
    };

    action->setEnabled(true);
    action->setVisible(true);
    QVERIFY(agree());
    if (observed)
        tryAll("enabled", 1);
    if (QTest::currentTestFailed())
        return;
    action->setEnabled(false);
    QVERIFY(agree());
    tryAll("disabled", 0);
    if (QTest::currentTestFailed())
        return;
    action->setEnabled(true);
    action->setVisible(false);
    QVERIFY(agree());
    if (button)
        QVERIFY(button->isHidden());
    tryAll("hidden", 0);
}

// Names `commands` as rows of the current test function's table, for
// checks made without one: their keys are not pressed as other keys, and
// their runs by their own keys are no fault.
inline void nameCommands(const QList<Command>& commands)
{
    for (const Command& c : commands)
        detail::nameRow(QString::fromLatin1(c.action), c.key);
}

// Checks each of `commands` against `window` in turn (as checkCommand),
// stopping at the first that fails.
inline void checkCommands(QWidget* window, const QList<Command>& commands,
                          const ScriptedMessages* messages = nullptr)
{
    const detail::NamedRows before = detail::namedRows();
    const auto restore = qScopeGuard([before] { detail::namedRows() = before; });
    nameCommands(commands);
    for (const Command& c : commands) {
        checkCommand(window, QString::fromLatin1(c.action), c.key, QString::fromUtf8(c.caption),
                     QString::fromLatin1(c.button), messages);
        if (QTest::currentTestFailed())
            return;
    }
}

// The body of a table test: shows `window`, waits until it is active, puts
// the focus on `focus` (when given) and checks the current row (the columns
// of addCommandColumns) with checkCommand.
inline void checkCommandRow(QWidget* window, QWidget* focus = nullptr,
                            const ScriptedMessages* messages = nullptr)
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, key);
    QFETCH(QString, caption);
    QFETCH(QString, button);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    if (focus) {
        focus->setFocus();
        QTRY_VERIFY(focus->hasFocus());
    }
    checkCommand(window, action, key, caption, button, messages);
}

// Checks a double-click on the first row of `view` (which must hold one) as
// a second path to the command `name` of `window`: disabled, then hidden, it
// runs nothing; enabled and shown, it runs the command once. As with the
// keys, nothing else may run, open or show a message.
inline void checkDoubleClick(QWidget* window, QAbstractItemView* view, const QString& name,
                             const ScriptedMessages* messages = nullptr)
{
    QAction* action = findCommand(window, name);
    QVERIFY2(action, qPrintable(QStringLiteral("no action %1").arg(name)));
    QVERIFY2(view->model() && view->model()->rowCount() > 0, "no row to double-click");
    const QModelIndex first = view->model()->index(0, 0);
    view->scrollTo(first);
    const QPoint at = view->visualRect(first).center();
    // The row is made current first, as the operator's first click does.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);

    const detail::KeepState kept{action};
    detail::CommandWatch watch(messages);
    int clicks = 0;
    const auto counted =
        QObject::connect(view, &QAbstractItemView::doubleClicked, view, [&clicks] { ++clicks; });
    const auto click = [&](const char* state, int expected) {
        watch.clear();
        clicks = 0;
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(clicks, 1);
        const QString f = watch.fault(action, expected);
        QVERIFY2(f.isEmpty(),
                 qPrintable(
                     QStringLiteral("double-click with %1 %2: %3").arg(name, QString::fromLatin1(state), f)));
    };
    action->setVisible(true);
    action->setEnabled(false);
    click("disabled", 0);
    if (QTest::currentTestFailed())
        return;
    action->setEnabled(true);
    action->setVisible(false);
    click("hidden", 0);
    if (QTest::currentTestFailed())
        return;
    action->setVisible(true);
    click("enabled", 1);
    QObject::disconnect(counted);
}

} // namespace testsupport
