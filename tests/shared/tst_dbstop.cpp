// A stop request cancels a statement the engine is still working on: a
// select that would count for minutes before its one row ends within a
// second of the request, as StopRequested, and the connection serves the
// next statement.

#include "shared/db.h"
#include "shared/dbstop.h"
#include "shared/termination.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <thread>

class TstDbStop : public QObject
{
    Q_OBJECT

private slots:
    void cancelsTheRunningStatement();
    void otherErrorsPass();
    void watchWithAnEndLetsWorkThatEndsInTimeFinish();
    void keptStepRunsAndTheNextIsCancelled();
    void cleanup() { clearTerminationRequest(); }
};

void TstDbStop::cancelsTheRunningStatement()
{
    testsupport::TestDb fixture;
    auto d = fixture.connect();
    db::Transaction tr(*d, db::Transaction::ReadOnly);
    tr.start();
    QElapsedTimer sinceStop;
    bool stopped = false;
    std::thread stopper;
    try {
        db::StopWatch watch(*d);
        db::Query q(tr, QStringLiteral("select count(*) from rdb$types a, rdb$types b, rdb$types c, "
                                       "rdb$character_sets e"));
        // The request comes while the engine counts.
        stopper = std::thread([&sinceStop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sinceStop.start();
            requestTermination();
        });
        try {
            q.exec();
            q.next();
        } catch (const db::Error&) {
            db::StopWatch::rethrow();
        }
    } catch (const StopRequested&) {
        stopped = true;
    }
    stopper.join();
    QVERIFY(stopped);
    QVERIFY2(sinceStop.elapsed() < 1000, qPrintable(QString::number(sinceStop.elapsed())));
    tr.rollback();
    clearTerminationRequest();
    QCOMPARE(db::scalar(*d, QStringLiteral("select 1 from rdb$database")).toInt(), 1);
}

void TstDbStop::otherErrorsPass()
{
    testsupport::TestDb fixture;
    auto d = fixture.connect();
    db::Transaction tr(*d, db::Transaction::ReadOnly);
    tr.start();
    bool passed = false;
    try {
        db::StopWatch watch(*d);
        try {
            db::Query q(tr, QStringLiteral("select NOSUCH from rdb$database"));
            q.exec();
        } catch (const db::Error&) {
            db::StopWatch::rethrow();
        }
    } catch (const db::Error&) {
        passed = true;
    }
    QVERIFY(passed);
}

// A watch given an end (the script runner's) cancels as the plain one does;
// work that ends within that end leaves the process running and the end
// hook uncalled. (Work that does not is ended with the process: the script
// runner's stop test.)
void TstDbStop::watchWithAnEndLetsWorkThatEndsInTimeFinish()
{
    testsupport::TestDb fixture;
    auto d = fixture.connect();
    db::Transaction tr(*d, db::Transaction::ReadOnly);
    tr.start();
    std::atomic<bool> ended = false;
    bool stopped = false;
    {
        db::StopWatch watch(*d, std::chrono::milliseconds(3000), [&ended] { ended = true; });
        requestTermination();
        try {
            db::Query q(tr, QStringLiteral("select count(*) from rdb$types a, rdb$types b, rdb$types c, "
                                           "rdb$character_sets e"));
            q.exec();
            q.next();
        } catch (const db::Error&) {
            stopped = terminationRequested();
        }
    }
    QVERIFY(stopped);
    QVERIFY(!ended);
    tr.rollback();
}

// A step kept from a cancel (a run's closing step) runs whole though the
// request came before it; the statement after it is cancelled.
void TstDbStop::keptStepRunsAndTheNextIsCancelled()
{
    testsupport::TestDb fixture;
    auto d = fixture.connect();
    db::Transaction tr(*d, db::Transaction::ReadOnly);
    tr.start();
    const auto count = [&tr](const QString& tables) {
        db::Query q(tr, QStringLiteral("select count(*) from ") + tables);
        q.exec();
        q.next();
        return q.value(0).toLongLong();
    };
    db::StopWatch watch(*d);
    QVariant kept;
    {
        const db::KeepFromCancel keep;
        requestTermination();
        // Long enough for the watch to look at the request several times.
        kept = count(QStringLiteral("rdb$types a, rdb$types b, rdb$character_sets c"));
    }
    QVERIFY(kept.toLongLong() > 0);
    bool cancelled = false;
    try {
        count(QStringLiteral("rdb$types a, rdb$types b, rdb$types c, rdb$character_sets e"));
    } catch (const db::Error&) {
        cancelled = terminationRequested();
    }
    QVERIFY(cancelled);
    tr.rollback();
}

QTEST_GUILESS_MAIN(TstDbStop)
#include "tst_dbstop.moc"
