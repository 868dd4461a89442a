#pragma once
// The tests of a second path to a command (a double-click, a key a window
// catches itself): the path goes through the command's action, so it runs
// nothing while the command is disabled or hidden, and runs it once when
// it is on. A table of cases takes the column "off" (QString: "" on,
// "disabled", "hidden"); switchOff puts the action in that state.

#include <QAction>
#include <QString>
#include <QTest>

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

} // namespace testsupport
