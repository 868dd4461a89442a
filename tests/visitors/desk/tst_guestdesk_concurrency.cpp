// Two guest desks at the same moment, each on its own connection and
// thread: one guest card to two requests, and one single-use request on two
// cards, each with cards that carry a pass number and cards without one
// (whose earlier open row has no CARDNUM). Every round ends whole: one issue
// with one open journal row, one command row and one notice; the other desk
// refused with nothing of its own written, told what stopped it.

#include "guestdesksupport.h"
#include "support/together.h"

#include <QTest>

using namespace guesttest;
using namespace guestdesk;

namespace
{

constexpr int Rounds = 200;

using testsupport::together;

// The cards, numbered or not; an unnumbered card 1 is still out on an
// earlier issue (its row without CARDNUM).
void reset(db::Database& d, bool numbered)
{
    for (const char* table :
         {"CARDLOG", "DBCMDS", "LOGTAB", "CLI_EXPIRE", "CLIDOORACCESS", "CLIGRPIN", "BP_REQUEST", "CLITAB"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    addCard(d, 1);
    addCard(d, 2);
    if (!numbered) {
        exec(d, QStringLiteral("update CLITAB set NUMBER_=null"));
        exec(d, QStringLiteral("insert into CARDLOG (N, DT, CARDCODE, REASON, REASON_ID) values (900, "
                               "'2025-03-14 09:00', 10, 2, 99)"));
    }
    addRequest(d, {.n = 101});
    addRequest(d, {.n = 102, .f = QStringLiteral("Сидоров")});
}

} // namespace

class TstGuestDeskConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oneCardToTwoRequests_data();
    void oneCardToTwoRequests();
    void oneRequestOnTwoCards_data();
    void oneRequestOnTwoCards();

private:
    void clearStations();
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<Station> m_a, m_b;
};

void TstGuestDeskConcurrency::initTestCase()
{
    m_t = coretest::schemaDb();
    m_a = std::make_unique<Station>(*m_t, QStringLiteral("bp-1"));
    m_b = std::make_unique<Station>(*m_t, QStringLiteral("bp-2"));
    prepare(m_a->d());
}

void TstGuestDeskConcurrency::clearStations()
{
    for (Station* s : {m_a.get(), m_b.get()}) {
        s->messages.clear();
        s->sent.clear();
        s->sentCommitted.clear();
    }
}

void TstGuestDeskConcurrency::oneCardToTwoRequests_data()
{
    QTest::addColumn<bool>("numbered");
    QTest::newRow("pass number") << true;
    QTest::newRow("no pass number") << false;
}

void TstGuestDeskConcurrency::oneCardToTwoRequests()
{
    QFETCH(bool, numbered);
    db::Database& d = m_a->d();
    const int earlier = numbered ? 0 : 1;
    for (int round = 0; round < Rounds; ++round) {
        reset(d, numbered);
        clearStations();
        const RequestIssue inA = m_a->input(1, 101);
        const RequestIssue inB = m_b->input(1, 102);
        CardDesk deskA = m_a->env();
        CardDesk deskB = m_b->env();
        bool a = false, b = false;
        together([&] { a = issueByRequest(deskA, inA, {}); }, [&] { b = issueByRequest(deskB, inB, {}); });
        QVERIFY2(a != b, qPrintable(QStringLiteral("round %1: %2 %3").arg(round).arg(a).arg(b)));
        Station& loser = a ? *m_b : *m_a;
        const int lost = a ? 102 : 101;
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG")), 1 + earlier);
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG where DT_RETURN is null")), 1);
        QCOMPARE(count(d,
                       QStringLiteral("select count(*) from CARDLOG where DT_RETURN is null and REASON_ID=?"),
                       {a ? 101 : 102}),
                 1);
        QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 1);
        QCOMPARE(m_a->sent.size() + m_b->sent.size(), 1);
        QCOMPARE((a ? m_a : m_b)->sentCommitted, QList<int>{1});
        QVERIFY(loser.sent.isEmpty());
        QCOMPARE(loser.messages.shown.size(), 1);
        QCOMPARE(loser.messages.shown[0].kind, IMessages::Kind::Warning);
        QVERIFY(value(d, QStringLiteral("select USE_DT from BP_REQUEST where N=?"), {lost}).isNull());
        QCOMPARE(value(d, QStringLiteral("select PURPOSE from CLITAB where N=1")).toString(),
                 QStringLiteral("2%1").arg(a ? 101 : 102));
    }
}

void TstGuestDeskConcurrency::oneRequestOnTwoCards_data()
{
    oneCardToTwoRequests_data();
}

void TstGuestDeskConcurrency::oneRequestOnTwoCards()
{
    QFETCH(bool, numbered);
    db::Database& d = m_a->d();
    for (int round = 0; round < Rounds; ++round) {
        reset(d, numbered);
        clearStations();
        const RequestIssue inA = m_a->input(1, 101);
        const RequestIssue inB = m_b->input(2, 101);
        CardDesk deskA = m_a->env();
        CardDesk deskB = m_b->env();
        bool a = false, b = false;
        together([&] { a = issueByRequest(deskA, inA, {}); }, [&] { b = issueByRequest(deskB, inB, {}); });
        QVERIFY2(a != b, qPrintable(QStringLiteral("round %1: %2 %3").arg(round).arg(a).arg(b)));
        const int won = a ? 1 : 2, lost = a ? 2 : 1;
        Station& loser = a ? *m_b : *m_a;
        QCOMPARE(dump(d, QStringLiteral("select CARDCODE, REASON_ID from CARDLOG where REASON_ID=101")),
                 QStringList{QStringLiteral("%1|101").arg(won * 10)});
        // the earlier row of an unnumbered card 1 closed only when card 1 won
        if (!numbered)
            QCOMPARE(value(d, QStringLiteral("select DT_RETURN from CARDLOG where N=900")).isNull(), !a);
        QCOMPARE(dump(d, QStringLiteral("select RECN from DBCMDS")), QStringList{QString::number(won)});
        QCOMPARE(value(d, QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {lost}).toInt(), 32);
        QCOMPARE(count(d, QStringLiteral("select count(*) from CLI_EXPIRE where CLI_N=?"), {lost}), 0);
        QVERIFY(loser.sent.isEmpty());
        QCOMPARE(loser.messages.shown.size(), 1);
        QCOMPARE(loser.messages.shown[0].kind, IMessages::Kind::Warning);
        // Nobody touched the loser's card: it is told about the request.
        QVERIFY2(loser.messages.last() == usedText() || loser.messages.last() == requestBusyText(),
                 qPrintable(loser.messages.last()));
    }
}

QTEST_GUILESS_MAIN(TstGuestDeskConcurrency)
#include "tst_guestdesk_concurrency.moc"
