// A child program issues guest cards at both desks, on cards with a pass
// number and without one, and is killed with SIGKILL at random moments, many
// times; after each kill every issue is there wholly or not at all: a card
// has at most one open journal row, as many command rows as journal rows, a
// card with an open row the guest level and the PURPOSE of that row, and no
// visitor is registered without the issue that registered it.

#include "guestdesksupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

using namespace guesttest;

class TstGuestDeskKill : public QObject
{
    Q_OBJECT

private slots:
    void killedAtRandomMoments();

private:
    void checkInvariants(db::Database& d, int round);
};

void TstGuestDeskKill::checkInvariants(db::Database& d, int round)
{
    const QString at = QStringLiteral("after kill %1: ").arg(round);
    const auto none = [&](const char* what, const char* sql) {
        const QStringList found = dump(d, QString::fromUtf8(sql));
        QVERIFY2(found.isEmpty(), qPrintable(at + QString::fromUtf8(what) + u'\n' + found.join(u'\n')));
    };
    none("two open rows",
         "select CARDCODE from CARDLOG where DT_RETURN is null group by CARDCODE having count(*) > 1");
    none("command rows unlike journal rows",
         "select c.N from CLITAB c where (select count(*) from DBCMDS where RECN = c.N) <> (select "
         "count(*) from CARDLOG l where l.CARDCODE = c.CODE)");
    none("an open row without its card",
         "select c.N from CLITAB c where exists (select 1 from CARDLOG l where l.CARDCODE = c.CODE and "
         "l.DT_RETURN is null) and (c.LEVEL_KD <> 5 or c.PURPOSE <> (select l.REASON || l.REASON_ID from "
         "CARDLOG l where l.CARDCODE = c.CODE and l.DT_RETURN is null))");
    none("an issued card without its open row",
         "select c.N from CLITAB c where c.LEVEL_KD = 5 and not exists (select 1 from CARDLOG l where "
         "l.CARDCODE = c.CODE and l.DT_RETURN is null)");
    none("a visitor without an issue",
         "select v.N from VISITORS v where not exists (select 1 from CARDLOG l where l.REASON = 1 and "
         "l.REASON_ID = v.N)");
}

void TstGuestDeskKill::killedAtRandomMoments()
{
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    {
        std::unique_ptr<db::Database> d = t->connect();
        prepare(*d);
        for (int n = 1; n <= 6; ++n)
            addCard(*d, n);
        exec(*d, QStringLiteral("update CLITAB set NUMBER_=null where N > 3"));
        addRequest(*d, {.n = 101, .repeated = 1});
        addRequest(*d, {.n = 102, .f = QStringLiteral("Сидоров"), .repeated = 1});
    }
    QRandomGenerator random(20251215);
    int issues = 0;
    constexpr int Kills = 20;
    for (int round = 1; round <= Kills; ++round) {
        QProcess child;
        child.start(QStringLiteral(GUESTISSUE_CHILD), {t->path(), QString::number(random.generate())});
        QVERIFY(child.waitForStarted());
        // Killed after a random number of committed issues, in the middle of
        // whatever comes next.
        const int wait = 1 + random.bounded(6);
        int seen = 0;
        while (seen < wait && child.waitForReadyRead(60000))
            while (child.canReadLine()) {
                child.readLine();
                ++seen;
            }
        QVERIFY2(seen >= wait, child.readAllStandardError().constData());
        issues += seen;
        child.kill();
        QVERIFY(child.waitForFinished());
        std::unique_ptr<db::Database> d = t->connect();
        checkInvariants(*d, round);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(issues >= Kills);
    // The unnumbered cards were issued too, more than once.
    std::unique_ptr<db::Database> d = t->connect();
    QVERIFY(count(*d, QStringLiteral("select count(*) from CARDLOG where CARDNUM is null")) > 1);
}

QTEST_GUILESS_MAIN(TstGuestDeskKill)
#include "tst_guestdesk_kill.moc"
