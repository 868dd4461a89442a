// A child program issues guest cards at both desks, on cards with a pass
// number and without one, and is killed with SIGKILL at random moments, many
// times; after each kill every issue is there wholly or not at all: a card
// has at most one open journal row, as many command rows as journal rows, a
// card with an open row the guest level and the PURPOSE of that row, and no
// visitor is registered without the issue that registered it.

#include "guestdesksupport.h"

#include "support/killrounds.h"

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
    constexpr int Kills = 20;
    QByteArray silent;
    const int issues = testsupport::killRounds(
        QStringLiteral(GUESTISSUE_CHILD), t->path(), 20251215, Kills,
        [&](int round) {
            std::unique_ptr<db::Database> d = t->connect();
            checkInvariants(*d, round);
            return !QTest::currentTestFailed();
        },
        &silent);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(issues >= 0, silent.constData());
    QVERIFY(issues >= Kills);
    // The unnumbered cards were issued too, more than once.
    std::unique_ptr<db::Database> d = t->connect();
    QVERIFY(count(*d, QStringLiteral("select count(*) from CARDLOG where CARDNUM is null")) > 1);
}

QTEST_GUILESS_MAIN(TstGuestDeskKill)
#include "tst_guestdesk_kill.moc"
