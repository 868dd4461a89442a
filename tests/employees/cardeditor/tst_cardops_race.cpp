// Two workstations change one card at the same moment, many rounds: one
// change commits with its command and journal rows, the other ends with a
// message and leaves no row; never a card held by two.

#include "cardopsfixture.h"
#include "cards/holder.h"
#include "support/cardinvariants.h"

#include "core/cardchange/cardchange.h"

#include <QTest>

#include <latch>
#include <thread>

using namespace cardopstest;
using cardops::Outcome;

// Races pairs of card operations against each other on one test database. Each test hands race two
// cardops functions and a check; race seeds the holders, starts both functions on separate threads
// from the same ShownCard and, once both have ended, passes their outcomes to the check. Each
// thread works through its own Workstation, while m_other belongs to the main thread, which seeds,
// reads and checks with it. The database lives for the whole run, so race clears the data first.
class TstCardOpsRace : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void initTestCase();
    void annulmentAgainstBlocking();
    void lossAgainstAnnulment();

private:
    // Runs a and b at once on card 100 + round held by person round, for
    // each round; checks each round with check(round, a's, b's outcome).
    void race(const std::function<cardops::Result(CardDesk&, const cardops::ShownCard&)>& a,
              const std::function<cardops::Result(CardDesk&, const cardops::ShownCard&)>& b,
              const std::function<void(int, Outcome, Outcome)>& check);

    // Declared before m_other, so the connection is destroyed before the database it came from.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_other;
};

void TstCardOpsRace::initTestCase()
{
    m_t = coretest::schemaDb();
    m_other = m_t->connect();
    prepareSchema(*m_other);
}

void TstCardOpsRace::race(const std::function<cardops::Result(CardDesk&, const cardops::ShownCard&)>& a,
                          const std::function<cardops::Result(CardDesk&, const cardops::ShownCard&)>& b,
                          const std::function<void(int, Outcome, Outcome)>& check)
{
    clearData(*m_other);
    constexpr int Rounds = 100;
    for (int round = 1; round <= Rounds; ++round) {
        addCard(*m_other, 100 + round);
        addPerson(*m_other, round, 100 + round, csIssued, 5, {}, StaffType,
                  QStringLiteral("AB%1").arg(round));
    }
    Workstation wa(*m_t, 2, QStringLiteral("VZЗ"));
    Workstation wb(*m_t, 2, QStringLiteral("VZЗ"));
    CardDesk ea = wa.env([](int) { return 1; });
    CardDesk eb = wb.env([](int) { return 1; });
    for (int round = 1; round <= Rounds; ++round) {
        // Both sides get the state read before either starts, so the one that comes second no
        // longer finds the card as shown.
        const cardops::ShownCard shown = shownOf(*m_other, round);
        Outcome oa = Outcome::Cancelled;
        Outcome ob = Outcome::Cancelled;
        // A latch is single use, so each round has its own; neither operation begins until both
        // threads have arrived.
        std::latch start(2);
        std::thread ta([&] {
            start.arrive_and_wait();
            oa = a(ea, shown).outcome;
        });
        std::thread tb([&] {
            start.arrive_and_wait();
            ob = b(eb, shown).outcome;
        });
        ta.join();
        tb.join();
        check(round, oa, ob);
        // A failing QCOMPARE inside check returns only from that lambda, so the loop has to ask
        // and stop.
        if (QTest::currentTestFailed())
            return;
    }
    // Never a card held by two.
    QCOMPARE(
        count(*m_other, QStringLiteral("select count(*) from (select CLI_N from PERSONNEL where CLI_N is not "
                                       "null group by CLI_N having count(*) > 1)")),
        0);
    // Messages pile up over the rounds because both workstations outlive the loop; apart from
    // questions, only the two texts a lost race may produce are accepted.
    for (const ScriptedMessages::Shown& m : wa.messages.shown + wb.messages.shown)
        if (m.kind != IMessages::Kind::Question)
            QVERIFY2(m.text == cards::staleText() || m.text == CardChange::busyText(), qPrintable(m.text));
}

void TstCardOpsRace::annulmentAgainstBlocking()
{
    race(cardops::annul, cardops::block, [&](int round, Outcome oa, Outcome ob) {
        const int card = 100 + round;
        // The != works as exclusive or: it fails when both operations commit and when neither
        // does.
        QVERIFY2((oa == Outcome::Done) != (ob == Outcome::Done), qPrintable(QString::number(round)));
        QVERIFY((oa == Outcome::Done ? ob : oa) == Outcome::Refused);
        QCOMPARE(count(*m_other, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {card}), 1);
        // A winning annulment takes the card from the person, with event 11 and level 32; a
        // winning blocking leaves it held, with CARD_STS 2 and event 5. Comparing the whole list
        // of journal rows also catches a row left by the loser.
        if (oa == Outcome::Done) {
            QCOMPARE(count(*m_other, QStringLiteral("select count(*) from PERSONNEL where CLI_N=?"), {card}),
                     0);
            QCOMPARE(
                rows(*m_other, QStringLiteral("select COD_EVENT from HIST_USER where USER_ID=?"), {round}),
                (QList<QVariantList>{{11}}));
            QCOMPARE(count(*m_other, QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {card}), 32);
        } else {
            QCOMPARE(count(*m_other, QStringLiteral("select CARD_STS from PERSONNEL where CLI_N=?"), {card}),
                     2);
            QCOMPARE(
                rows(*m_other, QStringLiteral("select COD_EVENT from HIST_USER where USER_ID=?"), {round}),
                (QList<QVariantList>{{5}}));
        }
    });
}

void TstCardOpsRace::lossAgainstAnnulment()
{
    race(cardops::loss, cardops::annul, [&](int round, Outcome oa, Outcome ob) {
        const int card = 100 + round;
        QVERIFY2((oa == Outcome::Done) != (ob == Outcome::Done), qPrintable(QString::number(round)));
        QVERIFY((oa == Outcome::Done ? ob : oa) == Outcome::Refused);
        QCOMPARE(count(*m_other, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {card}), 1);
        QCOMPARE(count(*m_other, QStringLiteral("select count(*) from PERSONNEL where CLI_N=?"), {card}), 0);
        // Either winner detaches the holder, so the journal code and the name on the card tell
        // them apart: 10 and Lost for a loss, 11 and Free for an annulment.
        QCOMPARE(rows(*m_other, QStringLiteral("select COD_EVENT from HIST_USER where USER_ID=?"), {round}),
                 (QList<QVariantList>{{oa == Outcome::Done ? 10 : 11}}));
        QCOMPARE(value(*m_other, QStringLiteral("select F_NAME from CLITAB where N=?"), {card}).toString(),
                 CardStateName(oa == Outcome::Done ? CardState::Lost : CardState::Free));
    });
}

void TstCardOpsRace::cleanup()
{
    // Qt Test calls this after each test, a failed one included.
    testsupport::verifyCardInvariants(*m_other);
}

QTEST_MAIN(TstCardOpsRace)
#include "tst_cardops_race.moc"
