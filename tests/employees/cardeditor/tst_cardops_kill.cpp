// A child program makes random card changes of every kind and is killed
// with SIGKILL at random moments, many times; after each kill the database
// holds every change wholly or not at all: no card twice in PERSONNEL, a
// held card names its holder and has one open period in the holder's status,
// a free card none, and each card's command rows match its journal rows.

#include "cardissuesupport.h"

#include "support/cardinvariants.h"
#include "support/killrounds.h"

#include <QTest>

using namespace issuetest;

class TstCardOpsKill : public QObject
{
    Q_OBJECT

private slots:
    void killedAtRandomMoments();

private:
    void checkInvariants(db::Database& d, int round);
};

void TstCardOpsKill::checkInvariants(db::Database& d, int round)
{
    const QString at = QStringLiteral("after kill %1").arg(round);
    const QStringList broken = testsupport::cardChangeBreaches(d);
    QVERIFY2(broken.isEmpty(), qPrintable(at + QLatin1Char('\n') + broken.join(QLatin1Char('\n'))));
    // Each committed change of a card left one command row and one journal
    // row of its kind (issue, loss or replacement, return, block).
    QVERIFY2(
        count(d, QStringLiteral("select count(*) from CLITAB c where (select count(*) from DBCMDS where RECN "
                                "= c.N) <> (select count(*) from HIST_USER u where u.NUM_KD = c.NUM_KD and "
                                "u.COD_EVENT in (5, 9, 10, 11))")) == 0,
        qPrintable(at));
}

void TstCardOpsKill::killedAtRandomMoments()
{
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    {
        std::unique_ptr<db::Database> d = t->connect();
        exec(*d, QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (1, "
                                "'Сотрудник', '1', 'С')"));
        for (int n : {1, 2, 3})
            exec(*d, QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
                 {n, QStringLiteral("Турникет %1").arg(n)});
        for (int uid = 1; uid <= 10; ++uid)
            addPerson(*d, uid, QStringLiteral("1"), 1, QStringLiteral("Иванов%1").arg(uid));
        for (int n = 1; n <= 25; ++n)
            addCard(*d, n, 0x1000 + n);
    }
    constexpr int Kills = 40;
    QByteArray silent;
    const int changes = testsupport::killRounds(
        QStringLiteral(CARDOPS_CHILD), t->path(), 20251214, Kills,
        [&](int round) {
            std::unique_ptr<db::Database> d = t->connect();
            checkInvariants(*d, round);
            return !QTest::currentTestFailed();
        },
        &silent);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(changes >= 0, silent.constData());
    QVERIFY(changes >= Kills);
}

QTEST_MAIN(TstCardOpsKill)
#include "tst_cardops_kill.moc"
