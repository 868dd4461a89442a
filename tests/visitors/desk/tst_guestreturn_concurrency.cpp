// Two workstations at the same moment, each on its own connection and
// thread, both acting on what they showed before: two withdrawals of one
// pass, a card's and a paper one (the withdrawal against a desk's issue is
// tst_guestreturn_deskrace). Every round ends whole: one winner, the other
// refused with no row of its own; an open card row exactly while the card
// opens doors; one command row per change.

#include "../guestcardsupport.h"

#include "support/together.h"
#include "visitors/desk/withdrawal.h"

#include <QTest>

using namespace guesttest;

namespace
{

constexpr int Rounds = 200;
constexpr int Card = 1;
constexpr qint32 Code = 3340110;
constexpr qint32 Paper = 51;
const QDateTime Issued(QDate(2025, 3, 15), QTime(9, 0));

using testsupport::together;

// A card issued with one open row and a paper pass out, nothing else.
void resetRound(db::Database& d)
{
    for (const char* t : {"DBCMDS", "CARDLOG", "PHOTOS", "PHOTOS_BIG"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    exec(d, QStringLiteral("update CLITAB set LEVEL_KD=32, F_NAME='Гостевая' where N=?"), {Card});
    issued(d, Card, Code, Issued);
    addRow(d, {.dt = Issued, .cardNum = QStringLiteral("NoCard"), .cardCode = Paper});
}

bool done(cards::Outcome o)
{
    return o == cards::Outcome::Done;
}

} // namespace

class TstGuestReturnConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twoWithdrawalsOfACard();
    void twoWithdrawalsOfAPaperPass();

private:
    // The card opens doors exactly while its last row is open; one command
    // row per change made.
    void checkWhole(int changes);
    void clearRecords();

    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<Station> m_a;
    std::unique_ptr<Station> m_b;
};

void TstGuestReturnConcurrency::initTestCase()
{
    m_t = coretest::schemaDb();
    m_a = std::make_unique<Station>(*m_t);
    m_b = std::make_unique<Station>(*m_t);
    m_b->session.OperFio = QStringLiteral("Сидоров С.С.");
    prepare(*m_a->d);
    addCard(*m_a->d, Card, Code);
}

void TstGuestReturnConcurrency::clearRecords()
{
    for (Station* s : {m_a.get(), m_b.get()}) {
        s->messages.clear();
        s->sent.clear();
        s->sentCommitted.clear();
    }
}

void TstGuestReturnConcurrency::checkWhole(int changes)
{
    db::Database& d = *m_a->d;
    const int open = count(
        d, QStringLiteral("select count(*) from CARDLOG where CARDCODE=? and DT_RETURN is null"), {Code});
    const int level = value(d, QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {Card}).toInt();
    QCOMPARE(open > 0, level != 32);
    QVERIFY(open <= 1);
    QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), changes);
    QCOMPARE(m_a->sent.size() + m_b->sent.size(), changes);
}

void TstGuestReturnConcurrency::twoWithdrawalsOfACard()
{
    db::Database& d = *m_a->d;
    for (int round = 0; round < Rounds; ++round) {
        resetRound(d);
        clearRecords();
        CardDesk a = m_a->desk();
        CardDesk b = m_b->desk();
        const guestreturn::Shown shownA = guestreturn::findPass(a, Code, true);
        const guestreturn::Shown shownB = guestreturn::findPass(b, Code, false);
        cards::Outcome ra = cards::Outcome::Cancelled;
        cards::Outcome rb = cards::Outcome::Cancelled;
        together(
            [&] {
                ra = guestreturn::returnPass(a, shownA, Code, {}, QTime(0, 0), QStringLiteral("Г")).outcome;
            },
            [&] {
                rb = guestreturn::returnPass(b, shownB, Code, {}, QTime(0, 0), QStringLiteral("Г")).outcome;
            });
        QVERIFY2(done(ra) != done(rb), qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(done(ra) ? rb : ra, cards::Outcome::Refused);
        checkWhole(1);
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG where CARDCODE=?"), {Code}), 1);
        QCOMPARE(value(d, QStringLiteral("select FIO_OPER_RETURN from CARDLOG where CARDCODE=?"), {Code})
                     .toString(),
                 done(ra) ? QStringLiteral("Петрова А.А.") : QStringLiteral("Сидоров С.С."));
    }
}

void TstGuestReturnConcurrency::twoWithdrawalsOfAPaperPass()
{
    db::Database& d = *m_a->d;
    for (int round = 0; round < Rounds; ++round) {
        resetRound(d);
        clearRecords();
        CardDesk a = m_a->desk();
        CardDesk b = m_b->desk();
        const guestreturn::Shown shownA = guestreturn::findPass(a, Paper, false);
        const guestreturn::Shown shownB = guestreturn::findPass(b, Paper, false);
        cards::Outcome ra = cards::Outcome::Cancelled;
        cards::Outcome rb = cards::Outcome::Cancelled;
        together(
            [&] {
                ra = guestreturn::returnPass(a, shownA, Paper, {}, QTime(0, 0), QStringLiteral("Г")).outcome;
            },
            [&] {
                rb = guestreturn::returnPass(b, shownB, Paper, {}, QTime(0, 0), QStringLiteral("Г")).outcome;
            });
        QVERIFY2(done(ra) != done(rb), qPrintable(QStringLiteral("round %1").arg(round)));
        const ScriptedMessages& loser = done(ra) ? m_b->messages : m_a->messages;
        QVERIFY2(loser.last() == guestreturn::alreadyText() || loser.last() == CardChange::busyText(),
                 qPrintable(loser.last()));
        checkWhole(0);
        QCOMPARE(value(d, QStringLiteral("select FIO_OPER_RETURN from CARDLOG where CARDCODE=?"), {Paper})
                     .toString(),
                 done(ra) ? QStringLiteral("Петрова А.А.") : QStringLiteral("Сидоров С.С."));
    }
}

QTEST_GUILESS_MAIN(TstGuestReturnConcurrency)
#include "tst_guestreturn_concurrency.moc"
