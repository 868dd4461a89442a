// The passage reader on a real database: the cards a person held, each
// clipped to the period and to its holding; exact bounds at both ends.

#include "core/coresupport.h"
#include "passages/passagefixture.h"

#include "reports/passages/passages.h"

#include <QTest>

using namespace passagetest;

namespace
{

// A hold written without an end leaves it invalid, which holding() stores as null: the card is
// still held.
struct Hold {
    int user;
    int card;
    QDateTime start;
    QDateTime end;
};
struct Ev {
    int card;
    QDateTime dt;
    int event;
};

} // namespace

// QTest's columns carry these lists as QVariant, which needs the metatype declared at global scope
// before its first use.
Q_DECLARE_METATYPE(QList<Hold>)
Q_DECLARE_METATYPE(QList<Ev>)

class TstPassages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reads_data();
    void reads();
    void oneStatementAPerson();
    void scanKeepsTheListedCards_data();
    void scanKeepsTheListedCards();

private:
    // Members are destroyed in reverse order, so the connection goes before the database it
    // belongs to.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
};

void TstPassages::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    person(*m_db, 1, QStringLiteral("Иванов"));
    person(*m_db, 2, QStringLiteral("Петров"));
}

void TstPassages::reads_data()
{
    QTest::addColumn<QList<Hold>>("holds");
    QTest::addColumn<QList<Ev>>("events");
    QTest::addColumn<QDate>("d1");
    QTest::addColumn<QDate>("d2");
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<QStringList>("expected"); // "dd.MM hh:mm:ss ev" of person 1

    const QDate d1(2024, 3, 1);
    const QDate d2(2024, 3, 31);
    // Card 10 ends at 09:00 and card 11 starts at 10:00 on 10 March, so the event at 09:30 falls
    // between them. The events are inserted out of order to show that the result is sorted by time
    // across both cards.
    QTest::newRow("two cards in sequence, merged by time")
        << QList<Hold>{{1, 10, at(2024, 2, 1), at(2024, 3, 10, 9)}, {1, 11, at(2024, 3, 10, 10)}}
        << QList<Ev>{{10, at(2024, 3, 5, 8), 7},
                     {11, at(2024, 3, 12, 8), 7},
                     {10, at(2024, 3, 10, 8, 59), 8},
                     {10, at(2024, 3, 11, 8), 7},     // card 10 no longer his
                     {11, at(2024, 3, 10, 9, 30), 7}} // card 11 not yet his
        << d1 << d2 << false << QStringList{"05.03 08:00:00 7", "10.03 08:59:00 8", "12.03 08:00:00 7"};
    // The event at 10:15:12 lies exactly on the end of person 2's holding and before person 1's
    // start at 10:15:42, so only the one at 10:15:50 is his.
    QTest::newRow("card passed on: the other holder's passage 30 s before is not his")
        << QList<Hold>{{2, 12, at(2024, 1, 1), at(2024, 3, 15, 10, 15, 12)},
                       {1, 12, at(2024, 3, 15, 10, 15, 42)}}
        << QList<Ev>{{12, at(2024, 3, 15, 10, 15, 12), 8}, {12, at(2024, 3, 15, 10, 15, 50), 7}} << d1 << d2
        << false << QStringList{"15.03 10:15:50 7"};
    // The period takes in its first midnight and leaves out the one after its last day. The
    // expected text has no milliseconds, so the events at .500 and .999 both read 23:59:59.
    QTest::newRow("the last day's last second; the next midnight is out")
        << QList<Hold>{{1, 13, at(2024, 1, 1)}}
        << QList<Ev>{{13, at(2024, 3, 31, 23, 59, 59, 500), 8},
                     {13, at(2024, 3, 31, 23, 59, 59, 999), 8},
                     {13, at(2024, 4, 1, 0, 0), 7},
                     {13, at(2024, 2, 29, 23, 59, 59, 999), 8},
                     {13, at(2024, 3, 1, 0, 0), 7}}
        << d1 << d2 << false << QStringList{"01.03 00:00:00 7", "31.03 23:59:59 8", "31.03 23:59:59 8"};
    QTest::newRow("one-day period covers the whole day")
        << QList<Hold>{{1, 14, at(2024, 1, 1)}}
        << QList<Ev>{{14, at(2024, 3, 7, 0, 0, 0), 7},
                     {14, at(2024, 3, 7, 23, 59, 59, 900), 8},
                     {14, at(2024, 3, 6, 23, 0), 8},
                     {14, at(2024, 3, 8, 0, 0, 1), 7}}
        << QDate(2024, 3, 7) << QDate(2024, 3, 7) << false
        << QStringList{"07.03 00:00:00 7", "07.03 23:59:59 8"};
    // One list serves both rows below: events 9 and 10 appear only when permitted ones are asked
    // for, and 131 in neither.
    const QList<Ev> kinds{{15, at(2024, 3, 2, 8), 7},    {15, at(2024, 3, 2, 9), 9},
                          {15, at(2024, 3, 2, 10), 10},  {15, at(2024, 3, 2, 11), 166},
                          {15, at(2024, 3, 2, 12), 167}, {15, at(2024, 3, 2, 13), 8},
                          {15, at(2024, 3, 2, 14), 131}};
    QTest::newRow("passages only") << QList<Hold>{{1, 15, at(2024, 1, 1)}} << kinds << d1 << d2 << false
                                   << QStringList{"02.03 08:00:00 7", "02.03 11:00:00 166",
                                                  "02.03 12:00:00 167", "02.03 13:00:00 8"};
    QTest::newRow("with permitted entries and exits")
        << QList<Hold>{{1, 15, at(2024, 1, 1)}} << kinds << d1 << d2 << true
        << QStringList{"02.03 08:00:00 7",   "02.03 09:00:00 9",   "02.03 10:00:00 10",
                       "02.03 11:00:00 166", "02.03 12:00:00 167", "02.03 13:00:00 8"};
    // The event itself lies inside the period, so only the end of the holding on 10 February can
    // keep it out.
    QTest::newRow("a holding closed before the period is not read")
        << QList<Hold>{{1, 16, at(2024, 1, 1), at(2024, 2, 10)}} << QList<Ev>{{16, at(2024, 3, 2, 8), 7}}
        << d1 << d2 << false << QStringList{};
}

// Reads for person 1 only; person 2 is there to own cards whose events must not leak into his
// list.
void TstPassages::reads()
{
    QFETCH(QList<Hold>, holds);
    QFETCH(QList<Ev>, events);
    QFETCH(QDate, d1);
    QFETCH(QDate, d2);
    QFETCH(bool, permitted);
    QFETCH(QStringList, expected);

    // Rows of the previous case would otherwise add up: card 15, for one, is used by two cases.
    clearPassages(*m_db);
    for (const Hold& h : holds)
        holding(*m_db, h.user, h.card, h.start, h.end);
    for (const Ev& e : events)
        logEvent(*m_db, e.card, e.dt, e.event);

    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const passages::Period period = passages::days(d1, d2);
    // The same period goes to both calls, first to pick the holdings that touch it, then to clip
    // their events.
    const QList<passages::Passage> got =
        passages::read(tr, passages::cardsHeld(tr, 1, period), period, permitted);
    QStringList texts;
    for (const passages::Passage& p : got)
        texts << p.dt.toString(QStringLiteral("dd.MM hh:mm:ss ")) + QString::number(p.event);
    QCOMPARE(texts, expected);
}

// Checks the statement's text and its parameters without running it. More cards only lengthen the
// condition, so a person needs one statement however many cards he held.
void TstPassages::oneStatementAPerson()
{
    const QString one = passages::statement(1, false);
    const QString three = passages::statement(3, false);
    QCOMPARE(three.count(QStringLiteral("CLI_N=?")), 3);
    // No quote marks means that no date or text is written into the statement as a literal.
    QVERIFY(!three.contains(QLatin1Char('\'')));
    // Everything before the first card condition must be the same for one card and for three.
    QCOMPARE(one.left(one.indexOf(QStringLiteral("((CLI_N"))),
             three.left(three.indexOf(QStringLiteral("((CLI_N"))));
    const passages::Period period = passages::days(QDate(2024, 3, 1), QDate(2024, 3, 1));
    QCOMPARE(period.last(), at(2024, 3, 1, 23, 59, 59, 999));
    // last() stops at the millisecond, .999, while lastExact() reaches the last value the database
    // can store that day, .9999.
    QCOMPARE(period.lastExact(), exact(at(2024, 3, 1, 23, 59, 59, 999), 9));
    const auto ts = [](const QDateTime& t, int tenths = 0) { return QVariant::fromValue(exact(t, tenths)); };
    // The holdings' bounds go in as stored, to 1/10000 s.
    const QVariantList p = passages::params({{7, exact(at(2024, 2, 1), 0), exact(at(2024, 3, 1, 10), 7)},
                                             {8, exact(at(2024, 3, 1, 10, 0, 30), 3), {}}},
                                            period);
    // Four values a card: its number, the clipped start, the clipped end and the midnight after
    // the period. Card 7 starts in February, so its start moves to 1 March 00:00, while its end
    // 10:00:00.0007 stays. Card 8 keeps its start 10:00:30.0003 and, still being held, ends at 2
    // March 00:00.
    QCOMPARE(
        p, (QVariantList{7, ts(at(2024, 3, 1, 0, 0)), ts(at(2024, 3, 1, 10), 7), at(2024, 3, 2, 0, 0), 8,
                         ts(at(2024, 3, 1, 10, 0, 30), 3), ts(at(2024, 3, 2, 0, 0)), at(2024, 3, 2, 0, 0)}));
}

void TstPassages::scanKeepsTheListedCards_data()
{
    QTest::addColumn<int>("listed");
    QTest::newRow("none: every card") << 0;
    QTest::newRow("a few cards") << 3;
    QTest::newRow("many cards") << 25;
}

// Cards 101..140 pass once each on 5 March; a scan of a list hands over the
// passages of its cards only, however long the list; no list, every card's.
void TstPassages::scanKeepsTheListedCards()
{
    // The size of the list to build, where 0 leaves it empty and the scan unrestricted.
    QFETCH(int, listed);
    const QDateTime day = at(2024, 3, 5, 8);
    m_db->execute(QStringLiteral("delete from LOGTAB"));
    // The card number is also the offset in seconds, so card 101 passes at 08:01:41. Each event
    // can then be checked from its card alone, and time order equals card order.
    for (int card = 101; card <= 140; ++card)
        logEvent(*m_db, card, day.addSecs(card), passages::Entry);
    // Every other card from 102 on, and one that never passed.
    QList<int> cards;
    // The last entry is 999, which has no events. For 3 the list is 102, 104, 999; for 25 it runs
    // on to 148, past the last logged card 140, so 20 cards are expected.
    for (int i = 0; i < listed; ++i)
        cards << (i + 1 == listed ? 999 : 102 + 2 * i);
    db::Transaction tr(*m_db);
    tr.start();
    QList<int> got;
    passages::scan(
        tr, {passages::Entry}, db::Timestamp::fromDateTime(at(2024, 3, 5, 0)),
        db::Timestamp::fromDateTime(at(2024, 3, 6, 0)), true, true,
        [&](const passages::LoggedEvent& e, const db::Timestamp&) {
            // A failed QCOMPARE leaves only the lambda, not the test; the card is then missing
            // from got, and the final comparison fails as well.
            QCOMPARE(e.pobjText, QStringLiteral("Проходная 1"));
            QCOMPARE(e.dt, day.addSecs(e.cliN));
            got << e.cliN;
        },
        cards);
    QList<int> expected;
    for (int card = 101; card <= 140; ++card)
        if (listed == 0 || cards.contains(card))
            expected << card;
    // Both lists ascend by card, so this checks the order of delivery too, and that no event comes
    // twice.
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TstPassages)
#include "tst_passages.moc"
