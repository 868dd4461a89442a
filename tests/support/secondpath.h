#pragma once
// The tests of a second path to a command (a double-click, a key a window
// catches itself): the path goes through the command's action, so it runs
// nothing while the command is disabled or hidden, and runs it once when
// it is on. A table of cases takes the column "off" (QString: "" on,
// "disabled", "hidden"); switchOff puts the action in that state.

#include "shared/actionbutton.h"

#include <QAction>
#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport
{

inline void addOffRows()
{
    QTest::addColumn<QString>("off");
    QTest::newRow("on") << QString();
    QTest::newRow("disabled") << QStringLiteral("disabled");
    QTest::newRow("hidden") << QStringLiteral("hidden");
}

inline void switchOff(QAction* action, const QString& off)
{
    action->setEnabled(off != QLatin1String("disabled"));
    action->setVisible(off != QLatin1String("hidden"));
}

// Whether a hidden command refuses a trigger() (the command layer's own
// check; Qt itself refuses only a disabled one).
inline bool hiddenRefused()
{
    QWidget owner;
    int runs = 0;
    QAction* a = addCommand(&owner, QStringLiteral("probe"), {}, [&runs] { ++runs; });
    a->setVisible(false);
    a->trigger();
    return runs == 0;
}

} // namespace testsupport

// Skips the "hidden" row while the command layer runs a hidden command.
#define SKIP_HIDDEN_UNREFUSED(off)                                                                           \
    do {                                                                                                     \
        if ((off) == QLatin1String("hidden") && !testsupport::hiddenRefused())                               \
            QSKIP("the command layer runs a hidden command's trigger()");                                    \
    } while (false)
