// Card registration on a real database: a new card, a known code, the reuse
// of the lowest-coded lost card, replace mode, the command row and notice
// after the commit, a refused command row leaving nothing, and two
// workstations registering at once.

#include "cards/cardregistry.h"
#include "core/coresupport.h"
#include "support/cardinvariants.h"

#include "cards/regcard.h"
#include "core/cardchange/cardchange.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/refusal.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace registrytest;

// Runs regcard::registerCard and regcard::testCard against one schema database shared by the whole
// class and compares the rows they leave. m_db does the work. m_other is read from inside the
// notice callback, so what it reports had already been committed by then. init() empties the card
// tables and m_seen before a test or data row, and cleanup() checks the card invariants
// afterwards, so a test has to end with consistent rows. The clock stands still at a leap day, and
// a trigger installed at the start makes the command row of one chosen code fail.
class TstRegCard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: initTestCase() runs once, init() and cleanup() run around
    // each test function and each data row.
    void cleanup();
    void initTestCase();
    void init();

    void newCardOnLeapDay();
    void knownCodeWritesNothing_data();
    void knownCodeWritesNothing();
    void lowestLostCardAtLevel32IsReused();
    void replaceModeRewritesTheFaultyCard();
    void replaceModeRefusesACardNoLongerLost();
    void heldLostCardIsNotReused();
    void refusedCommandRowLeavesNothing_data();
    void refusedCommandRowLeavesNothing();
    void typedHexIsStoredWithEightDigits();
    void zeroCodeIsRefused();
    void twoWorkstationsAtOnce();
    void testAnswers_data();
    void testAnswers();

private:
    // What the other connection saw at each notice: card N, its code and
    // command rows committed.
    NoticeSender recorder();

    // Declared before the connections, so it is destroyed after them: members go in reverse order,
    // and the database must outlive what is connected to it.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    // Separate from m_db on purpose: a connection sees its own uncommitted rows, so m_db could not
    // show whether a notice came before or after the commit.
    std::unique_ptr<db::Database> m_other;
    TOperatorSession m_session;
    // 29 February has no counterpart a year later, which makes the expiry date of a new card a
    // real edge case.
    FixedClock m_clock{QDateTime(QDate(2024, 2, 29), QTime(13, 45))};
    // One "N:CODE:rows" entry for each notice, in the order sent. An empty list means that no
    // notice went out.
    QStringList m_seen;
};

void TstRegCard::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_other = m_t->connect();
    // The exception has to exist before the trigger that names it. The trigger looks the card up
    // by RECN, so it fires only if the card row with code 4242 was already written in the same
    // transaction.
    m_db->execute(QStringLiteral("create exception E_CMD_REFUSED 'command refused'"));
    // The command row of the card coded 4242 fails: the last write of a
    // registration that wrote everything else.
    m_db->execute(QStringLiteral("create trigger T_DBCMDS_REFUSE for DBCMDS active before insert as "
                                 "begin if (exists(select 1 from CLITAB where N = new.RECN and CODE = 4242)) "
                                 "then exception E_CMD_REFUSED; end"));
    // Expected again in FIO_OPER of the history row.
    m_session.OperFio = QStringLiteral("Петров П.П.");
}

// The tests count whole tables and use fixed card numbers, 50 even in two of them, so rows left by
// an earlier test would upset both. The refusing trigger is not touched and stays for the whole
// run.
void TstRegCard::init()
{
    clearCards(*m_db);
    m_seen.clear();
}

// The returned function reads the database at the moment of the notice, not afterwards. For card
// 21 given code 0x77 it records "21:119:1". A notice sent before the commit would still find the
// old code 5 and no command row, giving "21:5:0".
NoticeSender TstRegCard::recorder()
{
    return [this](int n) {
        m_seen << QStringLiteral("%1:%2:%3")
                      .arg(n)
                      .arg(value(*m_other, QStringLiteral("select CODE from CLITAB where N=?"), {n}).toInt())
                      .arg(count(*m_other, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n}));
        return 1;
    };
}

void TstRegCard::newCardOnLeapDay()
{
    // The second number in the braces is the card to replace; 0 leaves the choice between a lost
    // card and a new one to registerCard.
    const regcard::Result r = regcard::registerCard(*m_db, recorder(), m_session, m_clock, {500, 0});
    QCOMPARE(r.outcome, regcard::Outcome::Registered);
    QVERIFY(!r.reused);
    QVERIFY(r.cliN > 0);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    // There is no where clause, so the size check also proves that no second card was written.
    const QList<QVariantList> rows = db::selectAll(
        tr, QStringLiteral(
                "select N, CODE, NUM_KD, LEVEL_KD, BLOCK, F_NAME, DATE_BRS, DATE_KD, ISSUEDAY, CLI_KIND, "
                "FIRM_ID from CLITAB"));
    QCOMPARE(rows.size(), 1);
    // A new card gets this fixed day in all three date columns, not the day of the clock.
    const QDateTime day(QDate(2000, 1, 1), QTime(0, 0));
    // 500 is 1F4 in hexadecimal, padded with zeros to eight digits in NUM_KD.
    QCOMPARE(rows[0], (QVariantList{r.cliN, 500, QStringLiteral("000001F4"), 32, 0,
                                    QStringLiteral("Свободная карта"), day, day, day, 1, 0}));
    // One year after 29 February 2024 falls back to 28 February 2025, and the 13:45 of the clock
    // is dropped to midnight.
    QCOMPARE(db::scalar(tr, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=?"), {r.cliN})
                 .toDateTime(),
             QDateTime(QDate(2025, 2, 28), QTime(0, 0)));
    // The whole list is compared, so exactly one history row is allowed. Its USER_ID is null, as
    // the card has no holder.
    QCOMPARE(
        db::selectAll(tr,
                      QStringLiteral("select COD_EVENT, NUM_KD, EVENT_, USER_ID, FIO_OPER from HIST_USER")),
        (QList<QVariantList>{{13, QStringLiteral("000001F4"), QStringLiteral("регистрация карты в системе"),
                              QVariant(), m_session.OperFio}}));
    // One command row, pointing at the new card through RECN.
    QCOMPARE(db::selectAll(tr, QStringLiteral("select TABN, RECN, ACT from DBCMDS")),
             (QList<QVariantList>{{3, r.cliN, 2}}));
    tr.commit();
    // The card number is generated, so the expected text is built from the result.
    QCOMPARE(m_seen, QStringList{QStringLiteral("%1:500:1").arg(r.cliN)});
}

// Each row describes the card that already holds the code. The outcome must not depend on its
// name, level or kind: even a lost card is reported as known and not brought back into use. The
// last row repeats this with a replacement asked for.
void TstRegCard::knownCodeWritesNothing_data()
{
    QTest::addColumn<QString>("fName");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("replace");
    QTest::newRow("free card") << QStringLiteral("Свободная карта") << 32 << 1 << false;
    QTest::newRow("lost card") << QStringLiteral("Карта утеряна (неисправна)") << 32 << 1 << false;
    QTest::newRow("staff holder") << QStringLiteral("Иванов") << 5 << 1 << false;
    QTest::newRow("blocked guest") << QStringLiteral("Разовый пропуск") << 32 << 4 << false;
    QTest::newRow("replace mode, vehicle") << QStringLiteral("А123ВС") << 3 << 3 << true;
}

void TstRegCard::knownCodeWritesNothing()
{
    QFETCH(QString, fName);
    QFETCH(int, level);
    QFETCH(int, kind);
    QFETCH(bool, replace);
    addCard(*m_db, 10, 777, fName, level, kind);
    // A lost card that could be reused or replaced stands ready, so the test shows that the known
    // code is found before either path touches a card.
    addCard(*m_db, 11, 3, CardStateName(CardState::Lost));
    const regcard::Result r =
        regcard::registerCard(*m_db, recorder(), m_session, m_clock, {777, replace ? 11 : 0});
    QCOMPARE(r.outcome, regcard::Outcome::Known);
    // Two cards before and two after; the next two checks show that neither was rewritten, as a
    // count alone would miss an update.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLITAB")), 2);
    QCOMPARE(value(*m_db, QStringLiteral("select CODE from CLITAB where N=11")).toInt(), 3);
    QCOMPARE(value(*m_db, QStringLiteral("select F_NAME from CLITAB where N=10")).toString(), fName);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLI_EXPIRE")), 0);
    QCOMPARE(m_seen, QStringList());
}

// The choice goes by code, not by card number: 21 with code 5 comes before 20 with code 9. Card 22
// has the lowest code, 1, but its level 7 rules it out.
void TstRegCard::lowestLostCardAtLevel32IsReused()
{
    const QString lost = CardStateName(CardState::Lost);
    addCard(*m_db, 20, 9, lost);
    addCard(*m_db, 21, 5, lost);
    addCard(*m_db, 22, 1, lost, 7); // lost, but not at level 32
    // Fills the fields with values unlike those of a fresh card, to show which ones a reuse resets
    // (S_NAME, JOB, LOST_KD) and which it keeps (both dates, FIRM_ID).
    m_db->execute(
        QStringLiteral("update CLITAB set DATE_KD=?, DATE_BRS=?, FIRM_ID=3, S_NAME='x', JOB='y', LOST_KD='2' "
                       "where N=21"),
        {QDateTime(QDate(2015, 5, 6), QTime(0, 0)), QDateTime(QDate(1980, 1, 2), QTime(0, 0))});
    // 64 bytes with a non-zero first one, so a cleared or rewritten access row would be noticed.
    // The reuse must leave it byte for byte as it was.
    const QByteArray doors = QByteArray::fromHex("13") + QByteArray(63, '\0');
    m_db->execute(QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (21, ?)"), {doors});
    // Later than the one year a new card would get, so the check below shows that a reused card
    // keeps its own expiry and gains no second row.
    addExpiry(*m_db, 21, QDateTime(QDate(2030, 1, 1), QTime(0, 0)));

    const regcard::Result r = regcard::registerCard(*m_db, recorder(), m_session, m_clock, {0x77, 0});
    QCOMPARE(r.outcome, regcard::Outcome::Registered);
    QVERIFY(r.reused);
    QCOMPARE(r.cliN, 21);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QCOMPARE(db::selectAll(
                 tr, QStringLiteral("select CODE, NUM_KD, F_NAME, LEVEL_KD, LOST_KD, S_NAME, JOB, DATE_KD, "
                                    "DATE_BRS, FIRM_ID, CLI_KIND from CLITAB where N=21")),
             (QList<QVariantList>{{0x77, QStringLiteral("00000077"), QStringLiteral("Свободная карта"), 32,
                                   QStringLiteral("0"), QString(), QString(),
                                   QDateTime(QDate(2015, 5, 6), QTime(0, 0)),
                                   QDateTime(QDate(1980, 1, 2), QTime(0, 0)), 3, 1}}));
    // The lost cards that were not chosen keep their code, name and level.
    QCOMPARE(db::selectAll(
                 tr, QStringLiteral("select N, CODE, F_NAME, LEVEL_KD from CLITAB where N<>21 order by N")),
             (QList<QVariantList>{{20, 9, lost, 32}, {22, 1, lost, 7}}));
    QCOMPARE(db::scalar(tr, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=21")).toByteArray(),
             doors);
    QCOMPARE(db::selectAll(tr, QStringLiteral("select CLI_N, EXPDATETIME from CLI_EXPIRE")),
             (QList<QVariantList>{{21, QDateTime(QDate(2030, 1, 1), QTime(0, 0))}}));
    QCOMPARE(db::selectAll(tr, QStringLiteral("select RECN from DBCMDS")), (QList<QVariantList>{{21}}));
    tr.commit();
    // 0x77 is 119, and the other connection already sees one command row.
    QCOMPARE(m_seen, QStringList{QStringLiteral("21:119:1")});

    // The next code takes the next lost card; then a new card is inserted.
    QCOMPARE(regcard::registerCard(*m_db, recorder(), m_session, m_clock, {0x78, 0}).cliN, 20);
    // Card 22 is still lost, but its level keeps it out, so nothing is left to reuse and a row is
    // inserted.
    const regcard::Result third = regcard::registerCard(*m_db, recorder(), m_session, m_clock, {0x79, 0});
    QVERIFY(!third.reused);
    QVERIFY(third.cliN != 22);
    QCOMPARE(value(*m_db, QStringLiteral("select CODE from CLITAB where N=22")).toInt(), 1);
}

// Card 30 has the lower code and would win the automatic choice. Naming 31 overrides that, and 30
// must stay lost.
void TstRegCard::replaceModeRewritesTheFaultyCard()
{
    const QString lost = CardStateName(CardState::Lost);
    addCard(*m_db, 30, 5, lost);
    addCard(*m_db, 31, 9, lost);
    const regcard::Result r = regcard::registerCard(*m_db, recorder(), m_session, m_clock, {0x100, 31});
    QCOMPARE(r.cliN, 31);
    QCOMPARE(value(*m_db, QStringLiteral("select CODE from CLITAB where N=31")).toInt(), 0x100);
    QCOMPARE(value(*m_db, QStringLiteral("select F_NAME from CLITAB where N=30")).toString(), lost);
    // 0x100 is 256.
    QCOMPARE(m_seen, QStringList{QStringLiteral("31:256:1")});
}

// Replacing needs a card that is still lost at the moment of registration. This one is free, so a
// Refusal is thrown and the card keeps code 5, with no history row and no notice.
void TstRegCard::replaceModeRefusesACardNoLongerLost()
{
    addCard(*m_db, 40, 5, CardStateName(CardState::Free));
    QVERIFY_THROWS_EXCEPTION(Refusal,
                             regcard::registerCard(*m_db, recorder(), m_session, m_clock, {0x100, 40}));
    QCOMPARE(value(*m_db, QStringLiteral("select CODE from CLITAB where N=40")).toInt(), 5);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
    QCOMPARE(m_seen, QStringList());
}

void TstRegCard::heldLostCardIsNotReused()
{
    // Old data: the lowest lost card still names its holder; a free lost card beside it.
    const QString lost = CardStateName(CardState::Lost);
    addCard(*m_db, 50, 3, lost);
    addCard(*m_db, 51, 8, lost);
    // This person row alone makes card 50 held: in CLITAB it looks like any other lost card. The
    // search therefore has to look at PERSONNEL too, or it would take 50 for its lower code 3.
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME, CLI_N, CARD_STS) values (500, "
                                 "'Держатель', 50, 1)"));
    const regcard::Result r = regcard::registerCard(*m_db, recorder(), m_session, m_clock, {0x300, 0});
    QCOMPARE(r.outcome, regcard::Outcome::Registered);
    QCOMPARE(r.cliN, 51);
    QCOMPARE(value(*m_db, QStringLiteral("select CODE from CLITAB where N=51")).toInt(), 0x300);
    QCOMPARE(value(*m_db, QStringLiteral("select CODE from CLITAB where N=50")).toInt(), 3);
    // Only the held one left: a new card.
    const regcard::Result next = regcard::registerCard(*m_db, recorder(), m_session, m_clock, {0x301, 0});
    QVERIFY(!next.reused);
    QVERIFY(next.cliN != 50);
    // Replace mode names the holder.
    try {
        regcard::registerCard(*m_db, recorder(), m_session, m_clock, {0x302, 50});
        QFAIL("a held card was replaced");
    } catch (const Refusal& e) {
        QCOMPARE(e.text(), regcard::heldText());
    }
    QCOMPARE(value(*m_db, QStringLiteral("select CODE from CLITAB where N=50")).toInt(), 3);
    // Done before cleanup() runs, so the invariant check no longer meets a person who holds a lost
    // card.
    m_db->execute(QStringLiteral("delete from PERSONNEL where USER_ID=500"));
}

// The two rows take the two ways of writing a card: inserting a new one and updating a lost one.
// Both must be undone in full.
void TstRegCard::refusedCommandRowLeavesNothing_data()
{
    QTest::addColumn<bool>("withLost");
    QTest::newRow("new card") << false;
    QTest::newRow("lost card reused") << true;
}

// The failure comes at the command row, after the card has been written, so the checks prove that
// one transaction covers everything. A database failure arrives as db::Error, not as Refusal.
void TstRegCard::refusedCommandRowLeavesNothing()
{
    QFETCH(bool, withLost);
    if (withLost)
        addCard(*m_db, 50, 5, CardStateName(CardState::Lost));
    try {
        regcard::registerCard(*m_db, recorder(), m_session, m_clock, {4242, 0});
        QFAIL("the refused command row was not reported");
    } catch (const db::Error& e) {
        // The text is the one given to the exception in initTestCase(), which shows that the
        // trigger failed and not some other statement.
        QVERIFY2(e.text().contains(QLatin1String("command refused")), qPrintable(e.text()));
    }
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLITAB where CODE=4242")), 0);
    // With a lost card at the start, one row must remain. Together with the check above, this
    // means it was not given code 4242.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLITAB")), withLost ? 1 : 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLI_EXPIRE")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS")), 0);
    // No commit, so no notice either.
    QCOMPARE(m_seen, QStringList());
}

void TstRegCard::typedHexIsStoredWithEightDigits()
{
    // "1F4" typed in hexadecimal and 500 typed in decimal give one code.
    regcard::registerCard(*m_db, recorder(), m_session, m_clock,
                          {cardcode::fromHex(QStringLiteral("1F4")), 0});
    QCOMPARE(value(*m_db, QStringLiteral("select NUM_KD from CLITAB where CODE=500")).toString(),
             QStringLiteral("000001F4"));
    // The same card again, now from decimal digits: the outcome Known proves that both spellings
    // lead to one stored code.
    QCOMPARE(
        regcard::registerCard(*m_db, recorder(), m_session, m_clock, {*cardcode::fromDecimal("500").code, 0})
            .outcome,
        regcard::Outcome::Known);
    // A code of 80000000 or more is stored negative, its hex unchanged.
    regcard::registerCard(*m_db, recorder(), m_session, m_clock,
                          {*cardcode::fromDecimal("4294967295").code, 0});
    QCOMPARE(value(*m_db, QStringLiteral("select CODE from CLITAB where NUM_KD='FFFFFFFF'")).toInt(), -1);
}

// Zero is refused with an exception before a card is stored, unlike a known code, which comes back
// as an ordinary outcome.
void TstRegCard::zeroCodeIsRefused()
{
    QVERIFY_THROWS_EXCEPTION(Refusal, regcard::registerCard(*m_db, recorder(), m_session, m_clock, {0, 0}));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLITAB")), 0);
}

// One lost card and two different codes, 1000 and 1001. Either both register, one taking the lost
// card and the other a new row, or one of them is told that the other is busy. Which of the two
// happens depends on timing, hence the many rounds.
void TstRegCard::twoWorkstationsAtOnce()
{
    // Each thread works on its own connection; m_db and this one are never used by both at once.
    auto second = m_t->connect();
    int refusedRounds = 0;
    for (int round = 0; round < 100; ++round) {
        clearCards(*m_db);
        addCard(*m_db, 1, 1, CardStateName(CardState::Lost));
        // Holds both threads back until the other has started.
        std::atomic<int> ready{0};
        // Atomic, because notices can come from both threads at the same time.
        std::atomic<int> sent{0};
        const NoticeSender count1 = [&](int) { return ++sent; };
        // Each thread writes its own element and the results are read after both joins, so no lock
        // is needed.
        struct Outcome {
            bool registered = false;
            QString refusal;
            QString error;
        } out[2];
        db::Database* dbs[2] = {m_db.get(), second.get()};
        auto run = [&](int i) {
            ++ready;
            // Spins instead of sleeping, so that both calls start as close together as possible
            // and a conflict becomes likely.
            while (ready.load() < 2) {
            }
            // Exceptions have to be caught here: one that left the thread function would end the
            // whole program. The results are kept and checked later on the main thread.
            try {
                regcard::registerCard(*dbs[i], count1, m_session, m_clock, {1000 + i, 0});
                out[i].registered = true;
            } catch (const Refusal& e) {
                out[i].refusal = e.text();
            } catch (const db::Error& e) {
                out[i].error = e.text();
            }
        };
        std::thread a(run, 0);
        std::thread b(run, 1);
        // Both threads are joined before the first check. A failing check returns from the
        // function, and destroying a thread that is still joinable ends the program.
        a.join();
        b.join();
        // A conflict must come back as a refusal the operator can read, not as a raw database
        // error.
        QVERIFY2(out[0].error.isEmpty() && out[1].error.isEmpty(), qPrintable(out[0].error + out[1].error));
        int registered = 0;
        for (int i = 0; i < 2; ++i) {
            const int rows =
                count(*m_db, QStringLiteral("select count(*) from CLITAB where CODE=?"), {1000 + i});
            // A registration that was refused must not have left its code behind, and one that
            // succeeded must have stored it once.
            QCOMPARE(rows, out[i].registered ? 1 : 0);
            if (out[i].registered)
                ++registered;
            else
                QCOMPARE(out[i].refusal, CardChange::busyText());
        }
        // Both being refused is not accepted: one of the two has to get through.
        QVERIFY(registered >= 1);
        if (registered == 1)
            ++refusedRounds;
        // The lost card went to one of them at most; nothing was overwritten.
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLITAB")), registered == 2 ? 2 : 1);
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS")), registered);
        QCOMPARE(sent.load(), registered);
    }
    // Reported for information and not checked, since the number depends on how the threads were
    // scheduled.
    qInfo("rounds with a conflict: %d of 100", refusedRounds);
}

// The rows cover the different answers for a registered card, with and without a person who holds
// it.
void TstRegCard::testAnswers_data()
{
    QTest::addColumn<QString>("fName");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("holder"); // PERSONNEL.INDICATION of a holder; empty: none
    QTest::addColumn<QString>("answer");
    QTest::newRow("lost") << QStringLiteral("Карта утеряна (неисправна)") << 1 << 32 << QString()
                          << QStringLiteral("Эта карта числится как утерянная (неисправная).");
    QTest::newRow("free") << QStringLiteral("Свободная карта") << 1 << 32 << QString()
                          << QStringLiteral("Это свободная карта.");
    QTest::newRow("blocked guest") << QStringLiteral("Разовый пропуск") << 4 << 32 << QString()
                                   << QStringLiteral("Это гостевая карта.");
    // The number in the answer is the F_NAME of the card itself.
    QTest::newRow("vehicle") << QStringLiteral("А123ВС 77") << 3 << 5 << QString()
                             << QStringLiteral("Карта выдана на транспортное средство номер А123ВС 77");
    // The card says "Карточный" but the answer names person 7: for a staff card the holder's own
    // record counts.
    QTest::newRow("staff holder") << QStringLiteral("Карточный") << 1 << 5 << QStringLiteral("1")
                                  << QStringLiteral("Владелец карты сотрудник Иванов7 Иван Иванович");
    // With no person row, the name is put together from the three name fields of the card; the
    // next row shows that a person, if there is one, comes first.
    QTest::newRow("outside holder without person")
        << QStringLiteral("Петров") << 2 << 5 << QString()
        << QStringLiteral("Владелец карты сотрудник сторонней организации Петров Пётр Петрович");
    QTest::newRow("outside holder")
        << QStringLiteral("Петров") << 2 << 5 << QStringLiteral("0")
        << QStringLiteral("Владелец карты сотрудник сторонней организации Иванов7 Иван Иванович");
}

void TstRegCard::testAnswers()
{
    QFETCH(QString, fName);
    QFETCH(int, kind);
    QFETCH(int, level);
    QFETCH(QString, holder);
    QFETCH(QString, answer);
    // 0x1F4 is the 500 asked for below.
    addCard(*m_db, 60, 0x1F4, fName, level, kind);
    // Set for all rows, so answers that should not contain these names are tested with them
    // present.
    m_db->execute(QStringLiteral("update CLITAB set S_NAME='Пётр', M_NAME='Петрович' where N=60"));
    if (!holder.isEmpty()) {
        addPerson(*m_db, 7, 60, 1, holder);
        m_db->execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) "
                                     "values (gen_id(GEN_HIST_PCARD, 1), 7, 60, '01.01.2024', 1)"));
    }
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QCOMPARE(regcard::testCard(tr, 500), answer);
    // Code 501 was never added, so each row also checks the answer for an unknown card.
    QCOMPARE(regcard::testCard(tr, 501), QStringLiteral("Карта не зарегистрирована в системе."));
    tr.commit();
}

// Runs after failed tests as well, on whatever rows the test left, and before the next init()
// clears them.
void TstRegCard::cleanup()
{
    testsupport::verifyCardInvariants(*m_db);
}

// No widgets are used here, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TstRegCard)
#include "tst_regcard.moc"
