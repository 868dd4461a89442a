// The desk by the visitor list and the desk by request, each on its own
// connection and thread, issue one guest card at the same moment: every
// round one of them wins with one open journal row, one command row and one
// notice; the other is refused with nothing of its own written (no visitor
// registered, the request unused). The card carries a pass number or has
// none and is still out on an earlier issue.

#include "guestdesksupport.h"

#include "support/together.h"
#include "visitors/desk/listdesk.h"

#include <QTest>

using namespace guesttest;

namespace
{

// Repeats a race between listdesk::issue() and guestdesk::issueByRequest() and checks the database
// after each round. A round clears the tables, sets up one card and one unused request, and lets
// both stations read the card before either thread starts. together() then runs the two issues,
// and the two results decide which station is examined as winner and which as loser. The rounds
// are many because thread timing decides the order, and one round shows only one of the possible
// orders.
constexpr int Rounds = 200;

using testsupport::together;

} // namespace

class TstListDeskConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listAndRequestOnOneCard_data();
    void listAndRequestOnOneCard();

private:
    // The stations share this one database and are declared after it, so they are destroyed before
    // it.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<Station> m_list, m_req;
};

void TstListDeskConcurrency::initTestCase()
{
    m_t = coretest::schemaDb();
    m_list = std::make_unique<Station>(*m_t, QStringLiteral("bp-1"));
    m_req = std::make_unique<Station>(*m_t, QStringLiteral("bp-2"));
    m_list->session.OperPriv = QStringLiteral("DL");
    // Done through one station; the other works on the same database.
    prepare(m_list->d());
}

void TstListDeskConcurrency::listAndRequestOnOneCard_data()
{
    QTest::addColumn<bool>("numbered");
    QTest::newRow("pass number") << true;
    QTest::newRow("no pass number") << false;
}

// Each result flag is written by one thread and read after together() returns, so the flags need
// no lock.
void TstListDeskConcurrency::listAndRequestOnOneCard()
{
    QFETCH(bool, numbered);
    db::Database& d = m_list->d();
    const listdesk::Context context =
        listdesk::context(m_list->session, ScopedStatement{opersql::QFindList(), 0}, true, QString());
    for (int round = 0; round < Rounds; ++round) {
        // Cleared in each round, since the winner of the last one has left its card, journal and
        // command rows behind.
        for (const char* table : {"CARDLOG", "DBCMDS", "LOGTAB", "CLI_EXPIRE", "CLIDOORACCESS", "CLIGRPIN",
                                  "BP_REQUEST", "VISITORS", "PHOTOTAB", "CLITAB"})
            exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
        addCard(d, 1);
        if (!numbered) {
            exec(d, QStringLiteral("update CLITAB set NUMBER_=null"));
            // Row 900 has no DT_RETURN, so the card starts the round as still out. The winner has
            // to close this row as well as add its own.
            exec(d, QStringLiteral("insert into CARDLOG (N, DT, CARDCODE, REASON, REASON_ID) values (900, "
                                   "'2025-03-14 09:00', 10, 2, 99)"));
        }
        addRequest(d, {.n = 101});
        for (Station* s : {m_list.get(), m_req.get()}) {
            s->messages.clear();
            s->sent.clear();
            s->sentCommitted.clear();
        }
        listdesk::Typed typed;
        typed.f = QStringLiteral("Сидоров");
        typed.s = QStringLiteral("Семен");
        typed.org = QStringLiteral("Лютик");
        typed.dest = {listvisitor::DestKind::Department, Department};
        typed.plant = Plant;
        typed.endDate = QDate(2025, 3, 15);
        typed.endTime = QTime(19, 0);
        // Both desks take their view of the card here, before the threads start. Read inside the
        // threads, the later desk could see the earlier issue and act on fresh data, and the round
        // would no longer be a conflict.
        const guestdesk::HeldCard card = m_list->held(1);
        const guestdesk::RequestIssue inReq = m_req->input(1, 101);
        CardDesk deskList = m_list->env();
        CardDesk deskReq = m_req->env();
        const guestdesk::Photo photo{guestdesk::Photo::Store, QByteArray("jpeg")};
        bool l = false, r = false;
        // No question callbacks are passed: VISITORS is empty, so there is nobody similar to
        // offer.
        together([&] { l = listdesk::issue(deskList, context, card, typed, photo, {}); },
                 [&] { r = guestdesk::issueByRequest(deskReq, inReq, {}); });
        // Fails both when the two issues succeed and when each is refused.
        QVERIFY2(l != r, qPrintable(QStringLiteral("round %1: %2 %3").arg(round).arg(l).arg(r)));
        Station& loser = l ? *m_req : *m_list;
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG where DT_RETURN is null")), 1);
        // Row 900 is left out so that the value comes from the winner: 1 for the list, 2 for the
        // request.
        QCOMPARE(value(d, QStringLiteral("select REASON from CARDLOG where N<>900")).toInt(), l ? 1 : 2);
        // Without a pass number the closed row 900 stays in the journal beside the new one, which
        // makes 2.
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG")), numbered ? 1 : 2);
        QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 1);
        QCOMPARE((l ? m_list : m_req)->sentCommitted, QList<int>{1});
        QVERIFY(loser.sent.isEmpty());
        QCOMPARE(loser.messages.shown.size(), 1);
        // Losing the race is reported as a warning, not as the error shown for a database failure.
        QCOMPARE(loser.messages.shown[0].kind, IMessages::Kind::Warning);
        QCOMPARE(count(d, QStringLiteral("select count(*) from VISITORS")), l ? 1 : 0);
        QCOMPARE(count(d, QStringLiteral("select count(*) from PHOTOTAB where TAB_ID=1")), l ? 1 : 0);
        // The request is marked used exactly when the desk by request won.
        QCOMPARE(value(d, QStringLiteral("select USE_DT from BP_REQUEST where N=101")).isNull(), l);
        // The card must name the same winner as the journal: PURPOSE starts with the reason.
        QVERIFY(value(d, QStringLiteral("select PURPOSE from CLITAB where N=1"))
                    .toString()
                    .startsWith(l ? u'1' : u'2'));
    }
}

QTEST_GUILESS_MAIN(TstListDeskConcurrency)
#include "tst_listdesk_concurrency.moc"
