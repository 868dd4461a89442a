#pragma once
// The table test of a window's commands: one row per command, named by its
// action's object name, with its key, its caption and the button that
// stands for it. Each row checks that the key, the button and the action are
// one thing, and that they run the command and nothing else: with the
// command enabled and shown its key and its button each run it once;
// disabled, then hidden, neither runs anything. While a row presses keys, a
// run of another command, a window or dialog that opens (closed at once) or
// a message the window shows fails the row: that is a second path that
// bypasses the action. Runs go to commandprobe's observer, so nothing a
// command does is run. An action not made by addCommand cannot be run
// that way: it is tried disabled and hidden only, its runs counted by its
// signal, and a warning names it.

#include "shared/actionbutton.h"
#include "shared/messages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <initializer_list>

namespace testsupport
{

// The columns: action (QString: the action's object name), key
// (QKeySequence: empty for a command without one), caption (QString: the
// action's text without "&") and button (QString: the object name of its
// button; empty for a command without one).
inline void addCommandColumns()
{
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

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType())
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
    const auto tryAll = [&](const char* state, int expected) {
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

// Checks each of `commands` against `window` in turn (as checkCommand),
// stopping at the first that fails.
inline void checkCommands(QWidget* window, const QList<Command>& commands,
                          const ScriptedMessages* messages = nullptr)
{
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
