// A child process copying 100,000 events is killed with SIGKILL in the
// middle of a window: every window is in the target whole or not at all; the
// numbering trigger stays off, so the ACS's own inserts are refused, until
// Yselde, started again, offers to finish the copy and then its end step,
// which switches it on (the workstation's start warns a superadmin
// meanwhile); the ACS then logs past the old database's numbers, and the
// next run copies exactly the rest beneath.

#include "core/mainwindow/startup.h"
#include "shared/messages.h"
#include "support/testdb.h"
#include "support/workstationstart.h"
#include "tools/yselde/TFMain.h"
#include "tools/yselde/logmove.h"
#include "yselde/logmovesupport.h"

#include <QProcess>
#include <QtTest>

using namespace logmovetest;

namespace
{

// An event as the ACS logs it: the trigger gives its number. Rolled back.
void tryAsTheAcs(db::Database& target)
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
    testsupport::WorkstationStart ws(database);
    if (!ws.startup.connectDatabase())
        return {QStringLiteral("no connection")};
    ws.session.IsSuperAdmin = true;
    ws.startup.warnLogNumberingOff();
    return ws.messages.texts();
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
    QVERIFY_THROWS_EXCEPTION(db::Error, tryAsTheAcs(*target));
    target.reset();
    QCOMPARE(workstationWarnings(targetDb.path()), QStringList{logNumberingOffText()});
    // It leads to finishing the copy first, and says what each way does
    // to the ACS's logging.
    QCOMPARE(logNumberingOffText(),
             QStringLiteral(
                 "Триггер TR_LOGTAB_N журнала событий СКД (таблица LOGTAB) выключен: перенос журнала "
                 "программой Yselde не был завершён. Пока триггер выключен, СКД не может записывать "
                 "события проходов.\nЗапустите Yselde и завершите перенос кнопкой \"Выполнить\": в "
                 "его конце триггер будет восстановлен, до тех пор СКД не записывает события. Если ждать "
                 "нельзя, нажмите \"Восстановить триггер\": СКД сразу сможет записывать события, а "
                 "остальные события можно будет перенести позже кнопкой \"Выполнить\", не прерывая "
                 "записи событий СКД."));
    target = targetDb.connect();

    // Yselde started again offers to finish the copy; "Нет", then "Да" to
    // the end step alone, which switches the trigger on.
    const qint64 copied = count(*target, QStringLiteral("select max(N) from LOGTAB"));
    {
        ScriptedMessages asked;
        asked.answers = {IMessages::Answer::No, IMessages::Answer::Yes};
        yselde::TFMain window(*target, *source, asked);
        window.checkTriggerAtStart();
        QCOMPARE(asked.texts(), (QStringList{yselde::unfinishedText(copied, 100000),
                                             yselde::restoreOnlyText(), "Выполнено."}));
        QCOMPARE(asked.shown.first().kind, IMessages::Kind::Question);
        QCOMPARE(asked.shown[1].kind, IMessages::Kind::Question);
    }
    QCOMPARE(triggerInactive(*target), 0);
    tryAsTheAcs(*target);
    // A passage the ACS logs and commits takes a number the old database
    // does not hold.
    const QList<QVariantList> before = rows(*target);
    const qint64 acs = logAsTheAcs(*target);
    QVERIFY2(acs > 100000, qPrintable(QString::number(acs)));
    const QList<QVariantList> own = rows(*target, QStringLiteral("where N = ?"), {acs});
    QCOMPARE(own.size(), 1);
    QCOMPARE(rows(*target, QStringLiteral("where N <> ?"), {acs}), before);
    target.reset();
    QVERIFY(workstationWarnings(targetDb.path()).isEmpty());
    target = targetDb.connect();

    // "Выполнить": every old event once, the ACS's own kept with its number.
    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*target, *source, messages), yselde::MoveResult::Done);
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QCOMPARE(checksum(*target, QStringLiteral("where N <> ?"), {acs}),
             checksum(*source, QStringLiteral("where EV_N in (7,8,9,10)")));
    QCOMPARE(rows(*target, QStringLiteral("where N <> ?"), {acs}), movable(*source));
    QCOMPARE(rows(*target, QStringLiteral("where N = ?"), {acs}), own);
    QCOMPARE(triggerInactive(*target), 0);
    // The rest was copied with the trigger on, as the restore's question
    // says: it numbered each copied row before the row took its own.
    QCOMPARE(generator(*target),
             acs + count(*source,
                         QStringLiteral("select count(*) from LOGTAB where N > ? and EV_N in (7,8,9,10)"),
                         {copied}));
}

QTEST_MAIN(TstLogMoveKill)
#include "tst_logmove_kill.moc"
