// The start-up pass over blocked cards on a real database and a fixed
// clock: which cards are due, what is written, the progress shown only
// with rows, a failure in a card's last write, and a card another
// workstation holds.

#include "cards/cardregistry.h"
#include "core/coresupport.h"

#include "employees/expiry/checkblock.h"
#include "shared/clock.h"

#include <QTest>

using namespace registrytest;

// The tests share one database and one connection. init() clears the cards before each test,
// blocked() seeds them, and CheckBlock runs under m_clock, which stands still. That is why the end
// of a closed period and the start of the new one can be compared with m_now exactly.
class TstCheckBlock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void cardsDue_data();
    void cardsDue();
    void twoExpiredCardsOfTwoHolders();
    void blockedPeriodKeepsThePassNumber();
    void noRowsShowsNoProgress();
    void openPeriodOfAnotherPersonIsClosed();
    void failureInTheLastWriteLeavesTheCardUntouched();
    void cardHeldElsewhereIsSkipped();

private:
    // Card n of person uid at level 32 with status sts, expiring at exp,
    // with an open period.
    void blocked(int n, int uid, int sts, const QDateTime& exp, int level = 32);

    // Declared before m_db, so the connection is destroyed first and its database after it.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    // Must stay above m_clock: members are initialised in the order of declaration, and m_clock
    // copies or reads this value.
    const QDateTime m_now{QDate(2024, 3, 10), QTime(15, 0)};
    FixedClock m_clock{m_now};
};

void TstCheckBlock::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // The exception has to exist before the trigger that names it. Both are made once for the
    // whole class and outlive the clearing in init().
    m_db->execute(QStringLiteral("create exception E_HIST_REFUSED 'period refused'"));
    // The new period of card 666 fails: the last write of its block.
    m_db->execute(
        QStringLiteral("create trigger T_HIST_REFUSE for HIST_PCARD active before insert as "
                       "begin if (new.CLI_N = 666 and new.CARD_STS = 2) then exception E_HIST_REFUSED; end"));
}

void TstCheckBlock::init()
{
    clearCards(*m_db);
}

void TstCheckBlock::blocked(int n, int uid, int sts, const QDateTime& exp, int level)
{
    addCard(*m_db, n, n * 10, QStringLiteral("Иванов%1").arg(uid), level);
    addExpiry(*m_db, n, exp);
    addPerson(*m_db, uid, n, sts);
    // DATE_END is left out and so stays null, which is what the queries below take for an open
    // period. The period has the same status as the person, as it would before the pass.
    m_db->execute(
        QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER) "
                       "values (gen_id(GEN_HIST_PCARD, 1), ?, ?, ?, ?, 'Оператор')"),
        {uid, n, QDateTime(QDate(2023, 1, 1), QTime(9, 0)), sts});
}

// "read" and "due" are separate because the pass may select a card and still leave it alone. The
// third row is such a case: level 32 and status 3, but one second left.
void TstCheckBlock::cardsDue_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("secondsFromNow"); // the card's expiry
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("due");
    QTest::newRow("issued, expired an hour ago") << 1 << 32 << -3600 << true << true;
    // The bound is inclusive: an expiry equal to the clock's time (0 seconds) is due, one second
    // later is not.
    QTest::newRow("blocked with delay, expiry now") << 3 << 32 << 0 << true << true;
    QTest::newRow("blocked with delay, expiry ahead") << 3 << 32 << 1 << true << false;
    // Status 2 is what the pass writes, so a card already there is not even read, however long ago
    // it expired.
    QTest::newRow("already blocked") << 2 << 32 << -3600 << false << false;
    QTest::newRow("expired but not at level 32") << 1 << 5 << -3600 << false << false;
}

// Runs one card through the pass and compares the counters, the person's status and the whole
// period history, then runs the pass again to show that it does nothing twice.
void TstCheckBlock::cardsDue()
{
    QFETCH(int, status);
    QFETCH(int, level);
    QFETCH(int, secondsFromNow);
    QFETCH(bool, read);
    QFETCH(bool, due);
    blocked(10, 1, status, m_now.addSecs(secondsFromNow), level);
    const checkblock::Outcome out = checkblock::CheckBlock(*m_db, m_clock);
    // With a single card seeded, each counter can be just 0 or 1.
    QCOMPARE(out.read, read ? 1 : 0);
    QCOMPARE(out.blocked, due ? 1 : 0);
    QCOMPARE(value(*m_db, QStringLiteral("select CARD_STS from PERSONNEL where USER_ID=1")).toInt(),
             due ? 2 : status);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<QVariantList> periods = db::selectAll(
        tr, QStringLiteral("select CARD_STS, DATE_START, DATE_END, REASON, FIO_OPER, FIO_OPER_END "
                           "from HIST_PCARD order by HIST_ID"));
    tr.commit();
    const QDateTime start(QDate(2023, 1, 1), QTime(9, 0));
    // The pass signs with this text in place of an operator's name, both where it closes the old
    // period and where it opens the new one.
    const QString oper = QStringLiteral("истечение срока действия");
    // For the first row, status 1 gives {1, 1 Jan 2023 09:00 to m_now} and {2, from m_now, open}.
    // The two periods meet at the same instant, so the history has no gap, and REASON stays null
    // in both.
    if (due)
        QCOMPARE(periods,
                 (QList<QVariantList>{{status, start, m_now, QVariant(), QStringLiteral("Оператор"), oper},
                                      {2, m_now, QVariant(), QVariant(), oper, QVariant()}}));
    else
        QCOMPARE(periods.size(), 1);
    // Nothing in the ACS tables changes.
    QCOMPARE(value(*m_db, QStringLiteral("select LEVEL_KD from CLITAB where N=10")).toInt(), level);
    // The pass queues no command for the controllers, unlike the extension of a card, which adds a
    // DBCMDS row.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS")), 0);
    // A card done leaves the selection.
    QCOMPARE(checkblock::CheckBlock(*m_db, m_clock).blocked, 0);
}

void TstCheckBlock::twoExpiredCardsOfTwoHolders()
{
    // Cards 10 and 11 are past their expiry with statuses 1 and 3; card 12 has a day left. The
    // pass reads all three but blocks two.
    blocked(10, 1, 1, m_now.addDays(-1));
    blocked(11, 2, 3, m_now.addDays(-2));
    blocked(12, 3, 1, m_now.addDays(1));
    QStringList seen;
    Progress p;
    // The callbacks write into one list, so the comparison below checks their order as well as
    // their number.
    p.caption = [&](const QString& caption) { seen << caption; };
    p.start = [&](qint64 maximum) { seen << QString::number(maximum); };
    p.step = [&] { seen << QStringLiteral("step"); };
    p.end = [&] { seen << QStringLiteral("end"); };
    const checkblock::Outcome out = checkblock::CheckBlock(*m_db, m_clock, p);
    QCOMPARE(out.blocked, 2);
    // The maximum and the steps count the cards read, not the cards blocked: 3 and three steps
    // here, although card 12 is left as it was.
    QCOMPARE(seen, (QStringList{QStringLiteral("Идет проверка на истечение срока действия карт ..."),
                                QStringLiteral("3"), QStringLiteral("step"), QStringLiteral("step"),
                                QStringLiteral("step"), QStringLiteral("end")}));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CARD_STS=2")), 2);
    // m_now as the end marks the periods closed by this run; blocked() leaves every seeded period
    // open.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where DATE_END=?"), {m_now}), 2);
    QCOMPARE(
        count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where CARD_STS=2 and DATE_END is null")),
        2);
    // One row is the seeded period alone: nothing was opened for the card that is not due.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where CLI_N=12")), 1);
}

// The blocked period carries the holder's pass number, as every period the
// card changes open: a later change of the number finds it.
void TstCheckBlock::blockedPeriodKeepsThePassNumber()
{
    // The number is put on the person and on the open period alike, so the test holds whichever of
    // the two the new period takes it from.
    blocked(10, 1, 1, m_now.addDays(-1));
    m_db->execute(QStringLiteral("update PERSONNEL set CELLPOSITION='С0007' where USER_ID=1"));
    m_db->execute(QStringLiteral("update HIST_PCARD set CELLPOSITION='С0007'"));
    QCOMPARE(checkblock::CheckBlock(*m_db, m_clock).blocked, 1);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<QVariantList> periods = db::selectAll(
        tr, QStringLiteral("select CARD_STS, DATE_END, CELLPOSITION from HIST_PCARD order by HIST_ID"));
    tr.commit();
    QCOMPARE(periods, (QList<QVariantList>{{1, m_now, QStringLiteral("С0007")},
                                           {2, QVariant(), QStringLiteral("С0007")}}));
}

void TstCheckBlock::noRowsShowsNoProgress()
{
    // Status 2 keeps the card out of the selection, which leaves the pass with no rows despite the
    // past expiry.
    blocked(10, 1, 2, m_now.addDays(-1));
    bool shown = false;
    Progress p;
    p.caption = [&](const QString&) { shown = true; };
    p.start = [&](qint64) { shown = true; };
    p.end = [&] { shown = true; };
    QCOMPARE(checkblock::CheckBlock(*m_db, m_clock, p).read, 0);
    QVERIFY(!shown);
}

void TstCheckBlock::openPeriodOfAnotherPersonIsClosed()
{
    // Periods close by card, whoever holds them.
    blocked(10, 1, 1, m_now.addDays(-1));
    blocked(11, 2, 1, m_now.addDays(-1));
    // Person 3 holds no card now, but the period inserted next is still open on card 10.
    addPerson(*m_db, 3, 0, 0);
    m_db->execute(
        QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER) "
                       "values (gen_id(GEN_HIST_PCARD, 1), 3, 10, ?, 1, 'Оператор')"),
        {m_now.addDays(-30)});
    // Two cards are blocked while three old periods close: card 10 had two open ones, of persons 1
    // and 3. Just one new period is opened per card, hence the 2 at the end.
    QCOMPARE(checkblock::CheckBlock(*m_db, m_clock).blocked, 2);
    QCOMPARE(count(*m_db,
                   QStringLiteral("select count(*) from HIST_PCARD where DATE_END is null and CARD_STS<>2")),
             0);
    QCOMPARE(value(*m_db, QStringLiteral("select FIO_OPER_END from HIST_PCARD where USER_ID=3")).toString(),
             QStringLiteral("истечение срока действия"));
    QCOMPARE(
        count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where CARD_STS=2 and DATE_END is null")),
        2);
}

void TstCheckBlock::failureInTheLastWriteLeavesTheCardUntouched()
{
    blocked(10, 1, 1, m_now.addDays(-1));
    blocked(666, 2, 1, m_now.addDays(-1));
    blocked(12, 3, 1, m_now.addDays(-1));
    bool ended = false;
    // caption and step are left as Progress sets them up, so the pass must cope with callbacks the
    // caller did not supply.
    Progress p;
    p.end = [&] { ended = true; };
    p.start = [](qint64) {};
    try {
        checkblock::CheckBlock(*m_db, m_clock, p);
        // QFAIL returns from the test, so a pass that swallows the error goes no further.
        QFAIL("the failed write was not reported");
    } catch (const db::Error& e) {
        QVERIFY2(e.text().contains(QLatin1String("period refused")), qPrintable(e.text()));
    }
    // The progress is ended even when the error leaves the pass, or its display would stay on the
    // screen.
    QVERIFY(ended);
    // Card 666: status and its open period as they were.
    QCOMPARE(value(*m_db, QStringLiteral("select CARD_STS from PERSONNEL where USER_ID=2")).toInt(), 1);
    QCOMPARE(
        count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where CLI_N=666 and DATE_END is null")),
        1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where CLI_N=666")), 1);
    // The cards before it stay done; the walk stopped there.
    const int done = count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CARD_STS=2"));
    QVERIFY(done <= 2);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where CARD_STS=2")), done);
    // Without the fault the next start finishes the rest.
    m_db->execute(QStringLiteral("alter trigger T_HIST_REFUSE inactive"));
    auto fresh = m_t->connect();
    // If card 666 came second, done is 1 and this run blocks the other two.
    QCOMPARE(checkblock::CheckBlock(*fresh, m_clock).blocked, 3 - done);
    // The trigger belongs to the shared database, so it is switched on again for the tests that
    // follow.
    m_db->execute(QStringLiteral("alter trigger T_HIST_REFUSE active"));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CARD_STS=2")), 3);
}

void TstCheckBlock::cardHeldElsewhereIsSkipped()
{
    blocked(10, 1, 1, m_now.addDays(-1));
    blocked(11, 2, 1, m_now.addDays(-1));
    auto other = m_t->connect();
    // The update stays uncommitted, so this transaction keeps the row of person 2 locked while the
    // pass runs on the other connection.
    db::Transaction hold(*other);
    db::Query q(hold, QStringLiteral("update PERSONNEL set JOB='x' where USER_ID=2"));
    q.exec();
    const checkblock::Outcome out = checkblock::CheckBlock(*m_db, m_clock);
    QCOMPARE(out.blocked, 1);
    // A locked row is counted and passed over, not thrown as an error as the refused write is, and
    // card 10 is still blocked.
    QCOMPARE(out.skipped, 1);
    // Frees the row and drops the change of JOB; the next pass can then take card 11, the one card
    // left to block.
    hold.rollback();
    QCOMPARE(value(*m_db, QStringLiteral("select CARD_STS from PERSONNEL where USER_ID=2")).toInt(), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where CLI_N=11")), 1);
    QCOMPARE(checkblock::CheckBlock(*m_db, m_clock).blocked, 1);
}

// The pass is tested without windows, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TstCheckBlock)
#include "tst_checkblock.moc"
