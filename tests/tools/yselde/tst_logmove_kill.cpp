// A child process copying 100,000 events is killed with SIGKILL in the
// middle of a window: every window is in the target whole or not at all; the
// numbering trigger stays off, so the ACS's own inserts are refused, until
// Yselde, started again, tells so and its end step switches it on (the
// workstation's start warns a superadmin meanwhile); and the next run copies
// exactly the rest.

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/appexception.h"
#include "core/mainwindow/startup.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "support/testdb.h"
#include "tools/yselde/TFMain.h"
#include "tools/yselde/logmove.h"
#include "yselde/logmovesupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace logmovetest;

namespace
{

// An event as the ACS logs it: the trigger gives its number. Rolled back.
void logAsTheAcs(db::Database& target)
{
    db::Transaction tr(target);
    tr.start();
    db::Query q(tr, QStringLiteral("insert into LOGTAB (DT, LOGTYPE, EV_N, OBJ_N, CLI_N) "
                                   "values (current_timestamp, 'I', 8, 1, 5)"));
    q.exec();
    tr.rollback();
}

// The warnings the workstation's start gives a superadmin on database.
QStringList workstationWarnings(const QString& database)
{
    QTemporaryDir dir;
    const QString exeDir = dir.path() + QLatin1Char('/');
    {
        IniFile ini(exeDir + settings::fileName());
        settings::writeConnection(ini, {database, QStringLiteral("SYSDBA"), QString()});
    }
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    TMainDM dm(session, messages, launcher, clock);
    TAppException errors(messages, &dm);
    TStartup startup(dm, session, messages, launcher, errors);
    startup.openSettings(exeDir);
    if (!startup.connectDatabase())
        return {QStringLiteral("no connection")};
    session.IsSuperAdmin = true;
    startup.warnLogNumberingOff();
    return messages.texts();
}

} // namespace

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

    // The trigger stayed off: what the ACS logs is refused.
    QCOMPARE(triggerInactive(*target), 1);
    QVERIFY_THROWS_EXCEPTION(db::Error, logAsTheAcs(*target));
    target.reset();
    QCOMPARE(workstationWarnings(targetDb.path()), QStringList{logNumberingOffText()});
    target = targetDb.connect();

    // Yselde started again says so; its end step switches the trigger on.
    {
        ScriptedMessages asked;
        yselde::TFMain window(*target, *source, asked);
        window.checkTriggerAtStart();
        QCOMPARE(asked.texts(), (QStringList{yselde::triggerOffText(), "Выполнено."}));
        QCOMPARE(asked.shown.first().kind, IMessages::Kind::Question);
    }
    QCOMPARE(triggerInactive(*target), 0);
    logAsTheAcs(*target);
    target.reset();
    QVERIFY(workstationWarnings(targetDb.path()).isEmpty());
    target = targetDb.connect();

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
