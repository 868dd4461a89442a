#pragma once
// The table test of a window's commands: one row per command, with its key,
// the button that stands for it and the action's text. Each row checks that
// the key, the button and the action are one thing: the button follows the
// action, is disabled and hidden with it, and the key runs nothing while
// the action is disabled or hidden. Nothing a command does is run.

#include "shared/actionbutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QWidget>

namespace testsupport
{

// The columns: action (QString: the action's text without "&"), key
// (QKeySequence: empty for a command without one) and button (QString: the
// object name of its button; empty for a command without one).
inline void addCommandColumns()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("button");
}

// The action of `window` named `text`, or null.
inline QAction* findCommand(const QWidget* window, const QString& text)
{
    for (QAction* a : window->findChildren<QAction*>())
        if (a->text().remove(QLatin1Char('&')) == text)
            return a;
    return nullptr;
}

// Checks one row against `window`, which must be shown and active, with the
// focus where the key is meant to work (the key goes to the focus widget).
// The command's state is left as it was.
inline void checkCommand(QWidget* window, const QString& text, const QKeySequence& key,
                         const QString& buttonName)
{
    QAction* action = findCommand(window, text);
    QVERIFY2(action, qPrintable(QStringLiteral("no action \"%1\"").arg(text)));
    QCOMPARE(action->shortcut(), key);
    QAbstractButton* button = nullptr;
    if (!buttonName.isEmpty()) {
        button = window->findChild<QAbstractButton*>(buttonName);
        QVERIFY2(button, qPrintable(QStringLiteral("no button %1").arg(buttonName)));
        QCOMPARE(buttonAction(button), action);
    }
    const auto agree = [&] {
        if (!button)
            return true;
        return button->isEnabled() == action->isEnabled() && button->isHidden() == !action->isVisible();
    };
    QVERIFY2(agree(), qPrintable(QStringLiteral("button %1 and action \"%2\" differ").arg(buttonName, text)));

    const bool enabled = action->isEnabled();
    const bool visible = action->isVisible();
    int runs = 0;
    const auto counted = QObject::connect(action, &QAction::triggered, window, [&runs] { ++runs; });
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    // A dialog takes Esc and Enter itself when no command does.
    const bool dialogKey = key == QKeySequence(Qt::Key_Escape) || key == QKeySequence(Qt::Key_Return) ||
                           key == QKeySequence(Qt::Key_Enter);
    const auto tryAll = [&] {
        if (!key.isEmpty() && !dialogKey)
            QTest::keySequence(focus, key);
        if (button)
            button->click();
    };

    action->setEnabled(false);
    QVERIFY(agree());
    tryAll();
    action->setEnabled(enabled);
    action->setVisible(false);
    QVERIFY(agree());
    if (button)
        QVERIFY(button->isHidden());
    tryAll();
    action->setVisible(visible);
    QObject::disconnect(counted);
    QCOMPARE(runs, 0);
    QVERIFY(agree());
    QCOMPARE(action->isEnabled(), enabled);
}

} // namespace testsupport
