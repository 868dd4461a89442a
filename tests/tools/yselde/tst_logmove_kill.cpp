// A child process copying 100,000 events is killed with SIGKILL in the
// middle of a window: every window is in the target whole or not at all, and
// the next run copies exactly the rest.

#include "shared/messages.h"
#include "support/testdb.h"
#include "tools/yselde/logmove.h"
#include "yselde/logmovesupport.h"

#include <QProcess>
#include <QtTest>

using namespace logmovetest;

class TstLogMoveKill : public QObject
{
    Q_OBJECT

private slots:
    void killedMidCopy();
};

void TstLogMoveKill::killedMidCopy()
{
    testsupport::TestDb targetDb;
    testsupport::TestDb sourceDb;
    {
        std::unique_ptr<db::Database> source = sourceDb.connect();
        addEvents(*source, 1, 100000, true);
    }
    QProcess child;
    child.start(QStringLiteral(LOGMOVE_CHILD), {targetDb.path(), sourceDb.path()});
    QVERIFY(child.waitForStarted());
    // Killed once three windows are committed: the fourth is being written.
    int seen = 0;
    while (seen < 3 && child.waitForReadyRead(120000))
        while (child.canReadLine() && seen < 3)
            if (child.readLine().startsWith("committed"))
                ++seen;
    QVERIFY2(seen == 3, child.readAllStandardError().constData());
    child.kill();
    QVERIFY(child.waitForFinished());

    std::unique_ptr<db::Database> target = targetDb.connect();
    std::unique_ptr<db::Database> source = sourceDb.connect();
    for (qint64 p = 0; p < 100000; p += yselde::kWindow) {
        const QString range = QStringLiteral("where N > ? and N <= ?");
        const QList<QVariantList> got = rows(*target, range, {p, p + yselde::kWindow});
        QVERIFY2(got.isEmpty() || got == rows(*source, range + QStringLiteral(" and EV_N in (7,8,9,10)"),
                                              {p, p + yselde::kWindow}),
                 qPrintable(QStringLiteral("window from %1: %2 rows").arg(p).arg(got.size())));
    }
    QVERIFY(count(*target, QStringLiteral("select count(*) from LOGTAB")) > 0);

    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*target, *source, messages), yselde::MoveResult::Done);
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    const QList<QVariantList> moved = movable(*source);
    QCOMPARE(rows(*target), moved);
    QCOMPARE(triggerInactive(*target), 0);
    QCOMPARE(generator(*target), moved.last().first().toLongLong());
}

QTEST_MAIN(TstLogMoveKill)
#include "tst_logmove_kill.moc"
