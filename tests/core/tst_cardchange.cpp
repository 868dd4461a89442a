// The card-change unit on a real database with the listener on loopback:
// a failure after command and journal rows leaves nothing and sends
// nothing; notices go out only after the commit, in order; two connections
// changing one card never both commit.

#include "acslistener.h"
#include "coresupport.h"
#include "support/cardinvariants.h"

#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/serverlink.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QTest>

using coretest::AcsListener;

namespace
{

QVariant sqlValue(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return db::scalar(d, sql, params);
}

// A null or missing result converts to 0.
int count(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return sqlValue(d, sql, params).toInt();
}

} // namespace

class TstCardChange : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void initTestCase();
    void init();

    void failureAfterCommandAndJournalRowsLeavesNothing();
    void noticesOnlyAfterTheCommitInOrder();
    void unitNotCommittedSendsNothing();
    void busyCardIsRefused();
    void changedSinceShownIsRefused();
    void twoConnectionsNeverBothCommit();
    void twoHoldersAreRefused();
    void commandRowsWrittenBeforeTheCommit();

private:
    // Gives card cliN to person uid in the change: holder, status, period.
    void issue(CardChange& change, int cliN, int uid);
    void addCard(int n, int code);
    void addPerson(int uid);

    // Declared before the two connections, so it is destroyed after them.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Database> m_other; // a second workstation
    TOperatorSession m_session;
    // Time does not move during a test, so periods opened by issue() and the rows of SetDoors()
    // get the same moment on each run.
    FixedClock m_clock{QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))};
};

// Runs once: all tests share the schema and the two connections, and init() resets the rows
// between them.
void TstCardChange::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_other = m_t->connect();
    // The exception and the trigger stay in the database for the whole run, so card number 666 is
    // reserved in every test for a command row that must fail.
    m_db->execute(QStringLiteral("create exception E_CMD_REFUSED 'command refused'"));
    // The command row of card 666 fails: the end of a change that wrote
    // its other rows already.
    m_db->execute(QStringLiteral("create trigger T_DBCMDS_REFUSE for DBCMDS active before insert as "
                                 "begin if (new.RECN = 666) then exception E_CMD_REFUSED; end"));
    m_session.OperFio = QStringLiteral("Петров П.П.");
    m_session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
}

// Runs before each test, after cleanup() has checked what the previous one left. The change tables
// are emptied and three turnstiles are put back, so the row counts in a test cover only its own
// work.
void TstCardChange::init()
{
    // A table name cannot be a bound parameter, so it is put into the text; the names come only
    // from this fixed list.
    for (const char* t :
         {"DBCMDS", "HIST_USER", "HIST_PCARD", "PERSONNEL", "CLITAB", "CLIDOORACCESS", "DOORSTAB"})
        m_db->execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    for (int n : {1, 2, 3})
        m_db->execute(QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
                      {n, QStringLiteral("Турникет %1").arg(n)});
}

// Adds a free card: its name is the text of the free state and its level is 32, which issue()
// replaces with the holder's name and 5. The values are bound, and cardcode::toHex() derives
// NUM_KD from the same code.
void TstCardChange::addCard(int n, int code)
{
    m_db->execute(
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, ?, 32)"),
        {n, code, cardcode::toHex(code), CardStateName(CardState::Free)});
}

// CLI_N is not set, so the person starts without a card. The surname carries the id, such as
// Иванов1 for 1, and issue() writes the same text on the card.
void TstCardChange::addPerson(int uid)
{
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, CARD_STS) values (?, "
                       "?, 'Иван', 'Иванович', 0)"),
        {uid, QStringLiteral("Иванов%1").arg(uid)});
}

// Every write goes through the transaction of the change, so it is undone together with it. The
// caller locks the card first. The person, the card and the period are written together to keep
// them consistent, since cleanup() checks the card invariants after the test.
void TstCardChange::issue(CardChange& change, int cliN, int uid)
{
    db::Transaction& tr = change.transaction();
    db::Query q(tr, QStringLiteral("update PERSONNEL set CLI_N=?, CARD_STS=1 where USER_ID=?"));
    q.exec({cliN, uid});
    q.setSql(QStringLiteral("update CLITAB set F_NAME=?, LEVEL_KD=5 where N=?"));
    q.exec({QStringLiteral("Иванов%1").arg(uid), cliN});
    cardperiod::open(tr, {uid, cliN, m_clock.now(), csIssued, m_session.OperFio});
    // Only marks the card. Its command row is written later, by writeCommands() or by commit(),
    // and the notice goes out after the commit.
    change.touch(cliN);
}

void TstCardChange::failureAfterCommandAndJournalRowsLeavesNothing()
{
    addCard(10, 0x1A2B);
    addCard(666, 0x666);
    addPerson(1);
    AcsListener listener;
    QVERIFY(listener.start());
    TcpServerLink link(listener.port(), {2000, 2000});
    QCOMPARE(ConnectServer(link, m_session), 1);
    ScriptedMessages messages;
    int sent = 0;
    {
        // Counts each notice before sending it, so an attempt shows up even if the send fails.
        CardChange change(*m_db, [&](int n) {
            ++sent;
            return ipnsend(link, m_session, messages, n);
        });
        change.lock(10);
        change.lock(666);
        issue(change, 10, 1);
        // Adds door rights to the change, so the rollback has to cover CLIDOORACCESS as well as
        // the holder, period and journal rows.
        DoorCheckList doors;
        doors.buildList(change.transaction(), m_session);
        doors.loadCard(change.transaction(), 10);
        doors.BBCheckClick();
        doors.SetDoors(change, m_session, m_clock, 10,
                       {1, QStringLiteral("00001A2B"), QStringLiteral("И"), {}});
        // This card is touched without being issued. Its command row sets off the trigger when
        // commit() writes it.
        change.touch(666);
        // Command rows follow this order, so the row of card 10 has already been inserted when the
        // one for 666 is refused; the failure comes as late as possible.
        QCOMPARE(change.touched(), (QList<int>{10, 666}));
        QVERIFY_THROWS_EXCEPTION(db::Error, change.commit());
    }
    // Checked after the block, when the change object is gone and its transaction with it. No
    // notice was attempted, and none of the tables keeps a row or a holder from the failed change.
    QCOMPARE(sent, 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLIDOORACCESS")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CLI_N is not null")), 0);
    // A notice of this test would have come first.
    QCOMPARE(ipnsend(link, m_session, messages, 5), 1);
    // The listener hands out cards in the order they arrive, so getting 5 first proves that
    // neither 10 nor 666 reached the server.
    QCOMPARE(listener.nextCard(), QStringLiteral("5"));
}

void TstCardChange::noticesOnlyAfterTheCommitInOrder()
{
    addCard(21, 0x21);
    addCard(20, 0x20);
    addPerson(1);
    addPerson(2);
    AcsListener listener;
    QVERIFY(listener.start());
    TcpServerLink link(listener.port(), {2000, 2000});
    QCOMPARE(ConnectServer(link, m_session), 1);
    ScriptedMessages messages;
    QStringList seen; // what the other workstation found at each notice
    // Reads through the second connection, which cannot see uncommitted rows. Each entry is the
    // card, its number of command rows and the card number found at its holder: 21:1:21 after the
    // commit, but 21:0:0 if the notice went out too early.
    CardChange change(*m_db, [&](int n) {
        seen << QStringLiteral("%1:%2:%3")
                    .arg(n)
                    .arg(count(*m_other, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n}))
                    .arg(sqlValue(*m_other, QStringLiteral("select CLI_N from PERSONNEL where CLI_N=?"), {n})
                             .toInt());
        return ipnsend(link, m_session, messages, n);
    });
    // 21 is locked and issued before 20, so an order sorted by number would differ from the order
    // in which the cards were touched.
    change.lock(21);
    change.lock(20);
    issue(change, 21, 1);
    DoorCheckList doors;
    doors.buildList(change.transaction(), m_session);
    doors.loadCard(change.transaction(), 20);
    doors.BBCheckClick();
    issue(change, 20, 2);
    doors.SetDoors(change, m_session, m_clock, 20, {2, {}, {}, {}});
    // One value for each notice, in the order sent: the callback returned 1 from ipnsend() both
    // times.
    QCOMPARE(change.commit(), (QList<int>{1, 1}));
    QCOMPARE(seen, (QStringList{"21:1:21", "20:1:20"}));
    QCOMPARE(listener.nextCard(), QStringLiteral("21"));
    QCOMPARE(listener.nextCard(), QStringLiteral("20"));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER where COD_EVENT=4")), 4);
    // ipnsend() was given these messages, and two successful notices must not show the operator
    // anything.
    QCOMPARE(messages.texts(), QStringList());
}

void TstCardChange::unitNotCommittedSendsNothing()
{
    addCard(30, 0x30);
    addPerson(1);
    int sent = 0;
    {
        // The block ends without commit(), so destroying the change must roll back the issue and
        // call the sender for none of the touched cards.
        CardChange change(*m_db, [&](int) { return ++sent; });
        change.lock(30);
        issue(change, 30, 1);
    }
    QCOMPARE(sent, 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CLI_N=30")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS")), 0);
}

void TstCardChange::busyCardIsRefused()
{
    addCard(40, 0x40);
    addPerson(1);
    // An empty sender is allowed; this change sends no notices. It stays open to the end of the
    // test and so keeps the card locked.
    CardChange first(*m_db, {});
    first.lock(40);
    CardChange second(*m_other, {});
    try {
        // The second connection must be refused while the first still holds the card. Refusal
        // carries a text for the operator; a plain database error would not be caught here and
        // would fail the test.
        second.lock(40);
        QFAIL("the card was locked twice");
    } catch (const Refusal& r) {
        QCOMPARE(r.text(),
                 QStringLiteral("Карта сейчас изменяется на другом рабочем месте! Повторите операцию."));
    }
}

void TstCardChange::changedSinceShownIsRefused()
{
    addCard(50, 0x50);
    addPerson(1);
    // A short read transaction, ended before the change starts, as when a window shows a card and
    // holds no lock on it. Only the snapshot is kept for the later comparison.
    db::Transaction read(*m_other, db::Transaction::ReadOnly);
    const CardSnapshot shown = readCardSnapshot(read, 50);
    read.commit();
    QCOMPARE(shown.fName, QStringLiteral("Свободная карта"));
    {
        CardChange change(*m_db, [](int) { return 1; });
        // Locking with a snapshot compares it with the card as it is now and returns the current
        // state. Nothing has changed yet, so the two are equal.
        QCOMPARE(change.lock(shown), shown);
        issue(change, 50, 1);
        change.commit();
    }
    CardChange late(*m_other, {});
    try {
        // The lock itself is free again, but the card has a holder since the snapshot was taken,
        // so the comparison refuses it.
        late.lock(shown);
        QFAIL("a change since shown was not seen");
    } catch (const Refusal& r) {
        QCOMPARE(r.text(), CardChange::changedText());
    }
    // Locking by number skips the comparison, and the refused change can still be used for it: it
    // reads the present state, with person 1 as the holder.
    QCOMPARE(late.lock(50).holderId, 1);
}

void TstCardChange::twoConnectionsNeverBothCommit()
{
    addCard(60, 0x60);
    addPerson(1);
    addPerson(2);
    db::Transaction read(*m_db, db::Transaction::ReadOnly);
    const CardSnapshot shown = readCardSnapshot(read, 60);
    read.commit();

    // Both workstations show the free card and issue it to different people.
    int committed = 0;
    QStringList refusals;
    // One full attempt at issuing the card. A refusal from lock() or commit() skips the counter,
    // so committed counts only changes that went through.
    auto attempt = [&](CardChange& change, int uid) {
        try {
            change.lock(shown);
            issue(change, 60, uid);
            change.commit();
            ++committed;
        } catch (const Refusal& r) {
            refusals << r.text();
        }
    };
    {
        CardChange a(*m_db, {});
        CardChange b(*m_other, {});
        // Called outside attempt(), so a refusal of the first workstation would fail the test
        // instead of being collected.
        a.lock(shown);
        attempt(b, 2); // while a holds the card
        issue(a, 60, 1);
        a.commit();
        ++committed;
        // A new change, begun after the commit of a. It gets the lock but finds the card different
        // from the snapshot, so the second refusal has another text than the first.
        CardChange c(*m_other, {});
        attempt(c, 2); // after a committed
    }
    QCOMPARE(committed, 1);
    QCOMPARE(refusals, (QStringList{CardChange::busyText(), CardChange::changedText()}));
    // The losing attempts left nothing behind: the card has one holder and one command row, both
    // from a.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CLI_N=60")), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS where RECN=60")), 1);
}

void TstCardChange::twoHoldersAreRefused()
{
    addCard(70, 0x70);
    addPerson(1);
    addPerson(2);
    {
        CardChange change(*m_db, {});
        change.lock(70);
        issue(change, 70, 1);
        change.commit();
    }
    int sent = 0;
    CardChange second(*m_db, [&](int) { return ++sent; });
    second.lock(70); // taken as it is now, without comparing
    // Person 1 still has card 70 in PERSONNEL, so after this update two people hold it. Nothing
    // objects yet; the rule is checked in commit().
    issue(second, 70, 2);
    try {
        second.commit();
        QFAIL("a card with two holders was committed");
    } catch (const Refusal& r) {
        QCOMPARE(r.text(), CardChange::twoHoldersText(70));
    }
    QCOMPARE(sent, 0);
    // The one holder and the one command row left are those of the first change; the refused one
    // added neither.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CLI_N=70")), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS where RECN=70")), 1);
}

// A long change writes the command rows of the cards touched so far while it
// still works: they stay its own until the commit, each card gets one row in
// the order touched, and a later failure takes them back with the rest.
void TstCardChange::commandRowsWrittenBeforeTheCommit()
{
    // The card number serves as its code too. 666 is added for the failure at the end.
    for (int n : {41, 40, 42, 43, 666})
        addCard(n, n);
    for (int uid : {1, 2, 3})
        addPerson(uid);
    // Joins the card numbers into one text. In Firebird rdb$db_key is the physical place of a
    // record, used here to show the order in which the rows were inserted.
    const QString rows =
        QStringLiteral("select list(RECN, ',') from (select RECN from DBCMDS order by rdb$db_key)");
    QStringList sent;
    auto send = [&](int n) {
        sent << QString::number(n);
        return 1;
    };
    {
        CardChange change(*m_db, send);
        change.lock(41);
        issue(change, 41, 1);
        change.lock(40);
        issue(change, 40, 2);
        // Writes the rows of 41 and 40 inside the open transaction; the other connection still
        // counts none.
        change.writeCommands();
        QCOMPARE(count(*m_other, QStringLiteral("select count(*) from DBCMDS")), 0);
        // The row of card 40 is already written, so touching it again must add neither a second
        // row nor a second notice.
        change.touch(40);
        change.lock(42);
        issue(change, 42, 3);
        // Only 42 is new since the last call, so one row is added. The repeated call below finds
        // nothing left to write.
        change.writeCommands();
        change.writeCommands();
        change.touch(41);
        // Three results for five touches: 41 and 40 were touched twice each, and a notice goes out
        // once for each card.
        QCOMPARE(change.commit(), (QList<int>{1, 1, 1}));
    }
    QCOMPARE(sent, (QStringList{"41", "40", "42"}));
    QCOMPARE(sqlValue(*m_db, rows).toString(), QStringLiteral("41,40,42"));

    {
        CardChange change(*m_db, send);
        // Its row is inserted by writeCommands() ahead of the failure, which must remove it as
        // well.
        change.touch(43);
        change.writeCommands();
        change.touch(666); // its row is refused at the commit
        QVERIFY_THROWS_EXCEPTION(db::Error, change.commit());
    }
    // Still the three notices of the first block. Card 43 caused none, and its early row is gone
    // from the table.
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sqlValue(*m_db, rows).toString(), QStringLiteral("41,40,42"));
}

// Runs after each test on the rows it left, so a test that passes its own checks still fails if
// card, holder and period disagree.
void TstCardChange::cleanup()
{
    testsupport::verifyCardInvariants(*m_db);
}

QTEST_MAIN(TstCardChange)
#include "tst_cardchange.moc"
