// Two workstations issue at the same moment, each on its own connection and
// thread: one card to two people, and two cards to one person. Every round
// ends with exactly one issue done, whole, and the other refused with a
// clear message and no row of its own.

#include "cardissuesupport.h"
#include "cards/holder.h"
#include "support/cardinvariants.h"

#include "core/cardchange/cardchange.h"

#include <QTest>

#include <latch>
#include <thread>

using namespace issuetest;

namespace
{

// Races two Office workstations against one test database and then reads the tables through a
// separate connection, m_db. initTestCase() sets up the schema and both offices once; each test
// slot then loops over rounds that insert new cards and people, hand them to race() and compare
// the rows left behind. race() joins both threads before it returns, so the checks see a finished
// state. Rows of earlier rounds stay in the database, so the number ranges must not overlap
// between rounds or slots.
const QDateTime Now(QDate(2025, 3, 15), QTime(10, 20, 30));

// One workstation's side of a race: its own thread writes res, while texts is filled only after
// both threads are joined.
struct Outcome {
    cardissue::IssueResult res;
    QStringList texts;
};

// Runs both issues at once; each workstation answers "Нет" to a question.
std::pair<Outcome, Outcome> race(Office& a, Office& b, const cardissue::IssuePerson& pa, qint32 ca,
                                 const cardissue::IssuePerson& pb, qint32 cb)
{
    // The offices live through all rounds, so texts left from the round before would break the
    // exact list checks and the size check in toldClearly().
    a.messages.clear();
    b.messages.clear();
    a.messages.defaultAnswer = IMessages::Answer::No;
    b.messages.defaultAnswer = IMessages::Answer::No;
    // Neither thread gets past the latch until both have arrived. Without it the first could
    // finish its issue before the second had even started, and the round would test no overlap.
    std::latch go(2);
    Outcome oa, ob;
    // The lambdas capture locals by reference, which holds because both threads are joined before
    // those locals die. Each thread writes to its own office and Outcome, so no lock is needed
    // here.
    std::thread ta([&] {
        go.arrive_and_wait();
        oa.res = a.issue(pa, typed(ca));
    });
    std::thread tb([&] {
        go.arrive_and_wait();
        ob.res = b.issue(pb, typed(cb));
    });
    ta.join();
    tb.join();
    // Read only after the joins, as the threads may still be adding messages before that.
    oa.texts = a.messages.texts();
    ob.texts = b.messages.texts();
    return {oa, ob};
}

// The loser was told why: the card or person was busy or changed, or the
// card was found held by the winner.
bool toldClearly(const QStringList& texts)
{
    // A silent refusal (no text) fails as well as two texts, and first() below is never reached
    // with an empty list.
    if (texts.size() != 1)
        return false;
    const QString& t = texts.first();
    // The first two texts must match in full; the third is compared by its start, because the
    // employee named after it differs from round to round.
    return t == CardChange::busyText() || t == cards::staleText() ||
           t.startsWith(QStringLiteral("Эта карта числится выданной сотруднику "));
}

} // namespace

class TstCardIssueConcurrency : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls cleanup() after each test, initTestCase() before the first and
    // cleanupTestCase() after the last, wherever they are declared.
    void cleanup();
    void initTestCase();
    void oneCardToTwoPeople();
    void twoCardsToOnePerson();
    void cleanupTestCase();

private:
    // Members are destroyed in reverse order, so m_t must stay first: the connections have to go
    // before the database they were opened on.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<Office> m_a;
    std::unique_ptr<Office> m_b;
};

void TstCardIssueConcurrency::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    exec(*m_db, QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (1, "
                               "'Сотрудник', '1', 'С')"));
    for (int n : {1, 2})
        exec(*m_db, QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
             {n, QStringLiteral("Турникет %1").arg(n)});
    m_a = std::make_unique<Office>(*m_t, Now);
    m_b = std::make_unique<Office>(*m_t, Now);
}

void TstCardIssueConcurrency::cleanupTestCase()
{
    m_a.reset();
    m_b.reset();
}

// Both workstations get the same card but different people. Either may win, so the test first
// finds out who did and then maps the ids to winner and loser.
void TstCardIssueConcurrency::oneCardToTwoPeople()
{
    int wonA = 0;
    for (int round = 0; round < 200; ++round) {
        // Each round needs unused keys. Round 3 takes card 1003, code 0x10003 and people 10006 and
        // 10007; the last round ends at person 10399, well below the 50000 where
        // twoCardsToOnePerson() starts.
        const int n = 1000 + round;
        const qint32 code = 0x10000 + round;
        const int ua = 10000 + 2 * round;
        const int ub = ua + 1;
        addCard(*m_db, n, code);
        addPerson(*m_db, ua, QStringLiteral("1"), 1, QStringLiteral("Первый%1").arg(round));
        addPerson(*m_db, ub, QStringLiteral("1"), 1, QStringLiteral("Второй%1").arg(round));
        const auto [oa, ob] = race(*m_a, *m_b, staff(ua, QStringLiteral("Первый%1").arg(round), 1), code,
                                   staff(ub, QStringLiteral("Второй%1").arg(round), 1), code);
        const QString where = QStringLiteral("round %1: %2 / %3")
                                  .arg(round)
                                  .arg(oa.texts.join(QLatin1Char('|')), ob.texts.join(QLatin1Char('|')));
        // Unequal flags mean exactly one issue: the check fails when both succeeded and also when
        // neither did.
        QVERIFY2(oa.res.issued != ob.res.issued, qPrintable(where));
        const Outcome& winner = oa.res.issued ? oa : ob;
        const Outcome& loser = oa.res.issued ? ob : oa;
        const int winnerId = oa.res.issued ? ua : ub;
        const int loserId = oa.res.issued ? ub : ua;
        wonA += oa.res.issued ? 1 : 0;
        QVERIFY2(winner.texts == QStringList{QStringLiteral("Карта выдана.")}, qPrintable(where));
        QVERIFY2(toldClearly(loser.texts), qPrintable(where));
        // Comparing the whole list checks the number of holders too, since a second one would add
        // a row.
        QCOMPARE(rows(*m_db, QStringLiteral("select USER_ID from PERSONNEL where CLI_N=?"), {n}),
                 (QList<QVariantList>{{winnerId}}));
        QCOMPARE(count(*m_db,
                       QStringLiteral("select count(*) from HIST_PCARD where CLI_N=? and DATE_END is null"),
                       {n}),
                 1);
        // This row is looked up by the card code as hex text, not by the number n. The code is new
        // in each round, so a count of 1 covers the attempts of both workstations.
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER where COD_EVENT=9 and NUM_KD=?"),
                       {cardcode::toHex(code)}),
                 1);
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n}), 1);
        // The loser was created in this round, so any history row under that id could only come
        // from the refused attempt.
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER where USER_ID=?"), {loserId}),
                 0);
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where USER_ID=?"), {loserId}),
                 0);
    }
    // Looks over the whole table, so it also catches a card given out again in a later round.
    // Nulls are left out because the losers hold no card and would otherwise form one large group.
    QCOMPARE(
        count(*m_db, QStringLiteral("select count(*) from (select CLI_N from PERSONNEL where CLI_N is not "
                                    "null group by CLI_N having count(*) > 1)")),
        0);
    // A pass number is never given twice, also when both drew at once.
    QCOMPARE(
        count(*m_db, QStringLiteral("select count(*) - count(distinct CELLPOSITION) from PERSONNEL where "
                                    "CELLPOSITION is not null")),
        0);
    // Printed but not checked, because the split depends on thread scheduling.
    qInfo("the first workstation won %d of 200 rounds", wonA);
}

// Here the person is the contested thing and the cards differ. Round 2 takes cards 5004 and 5005,
// codes 0x50004 and 0x50005, and person 50002.
void TstCardIssueConcurrency::twoCardsToOnePerson()
{
    for (int round = 0; round < 50; ++round) {
        const int x = 5000 + 2 * round;
        const int y = x + 1;
        const qint32 cx = 0x50000 + 2 * round;
        const qint32 cy = cx + 1;
        const int uid = 50000 + round;
        addCard(*m_db, x, cx);
        addCard(*m_db, y, cy);
        addPerson(*m_db, uid, QStringLiteral("1"), 1, QStringLiteral("Один%1").arg(round));
        const cardissue::IssuePerson p = staff(uid, QStringLiteral("Один%1").arg(round), 1);
        const auto [oa, ob] = race(*m_a, *m_b, p, cx, p, cy);
        const QString where = QStringLiteral("round %1: %2 / %3")
                                  .arg(round)
                                  .arg(oa.texts.join(QLatin1Char('|')), ob.texts.join(QLatin1Char('|')));
        QVERIFY2(oa.res.issued != ob.res.issued, qPrintable(where));
        // Workstation a always tries x and b always tries y, so the one flag tells which card was
        // given out and which must have stayed free.
        const int held = oa.res.issued ? x : y;
        const int free = oa.res.issued ? y : x;
        QVERIFY2(toldClearly(oa.res.issued ? ob.texts : oa.texts), qPrintable(where));
        QCOMPARE(value(*m_db, QStringLiteral("select CLI_N from PERSONNEL where USER_ID=?"), {uid}).toInt(),
                 held);
        // From here to the CLI_EXPIRE check the refused card must read as free and have no
        // history, command or expiry row, so a half-done issue would show up.
        QCOMPARE(value(*m_db, QStringLiteral("select F_NAME from CLITAB where N=?"), {free}).toString(),
                 CardStateName(CardState::Free));
        QCOMPARE(value(*m_db, QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {free}).toInt(), 32);
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where CLI_N=?"), {free}), 0);
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {free}), 0);
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLI_EXPIRE where CLI_N=?"), {free}), 0);
        // Counted by person, so a history row for either card is included and only the winner's
        // may exist.
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where USER_ID=?"), {uid}), 1);
    }
}

// Checks the database with the rows of all rounds so far, after each slot rather than after each
// round.
void TstCardIssueConcurrency::cleanup()
{
    testsupport::verifyCardInvariants(*m_db);
}

QTEST_GUILESS_MAIN(TstCardIssueConcurrency)
#include "tst_cardissue_concurrency.moc"
