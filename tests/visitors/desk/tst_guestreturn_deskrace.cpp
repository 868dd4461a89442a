// The withdrawal of a guest card's pass against a desk giving the same card
// to the next visitor, each on its own connection and thread, both acting
// on what they showed before. The desk is the real one: the desk by request
// and the desk by the visitor list take turns. Every round: one winner, the
// other refused with nothing of its own written; never two open card rows,
// the card's holder is the open row's visitor exactly while it opens doors,
// one command row, and each notice goes out after its commit.

#include "guestdesksupport.h"

#include "support/together.h"
#include "visitors/desk/listdesk.h"
#include "visitors/desk/withdrawal.h"

#include <QTest>

using namespace guesttest;

namespace
{

constexpr int Rounds = 200;
constexpr int Card = 1;
constexpr int Code = Card * 10;

using testsupport::together;

} // namespace

class TstGuestReturnDeskRace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withdrawalAgainstDeskIssue();

private:
    // The card out to "Орлов" by the desk by request, with its open row;
    // the command rows and notices of that issue cleared.
    void issueFirst();

    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<Station> m_ret, m_desk;
};

void TstGuestReturnDeskRace::initTestCase()
{
    m_t = coretest::schemaDb();
    m_ret = std::make_unique<Station>(*m_t, QStringLiteral("bp-1"));
    m_desk = std::make_unique<Station>(*m_t, QStringLiteral("bp-2"));
    m_ret->session.OperFio = QStringLiteral("Сидорова С.С.");
    m_desk->session.OperPriv = QStringLiteral("DLW");
    prepare(m_desk->d());
}

void TstGuestReturnDeskRace::issueFirst()
{
    db::Database& d = m_desk->d();
    for (const char* table : {"CARDLOG", "DBCMDS", "LOGTAB", "CLI_EXPIRE", "CLIDOORACCESS", "CLIGRPIN",
                              "BP_REQUEST", "VISITORS", "PHOTOTAB", "PHOTOS", "PHOTOS_BIG", "CLITAB"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    addCard(d, Card);
    addRequest(d, {.n = 100, .f = QStringLiteral("Орлов")});
    addRequest(d, {.n = 101});
    guestdesk::RequestIssue first = m_desk->input(Card, 100);
    first.cliGuest = true;
    CardDesk desk = m_desk->env();
    QVERIFY(guestdesk::issueByRequest(desk, first, {}));
    exec(d, QStringLiteral("delete from DBCMDS"));
    for (Station* s : {m_ret.get(), m_desk.get()}) {
        s->messages.clear();
        s->sent.clear();
        s->sentCommitted.clear();
    }
}

void TstGuestReturnDeskRace::withdrawalAgainstDeskIssue()
{
    db::Database& d = m_desk->d();
    const listdesk::Context listContext =
        listdesk::context(m_desk->session, ScopedStatement{opersql::QFindList(), 0}, true, QString());
    int withdrawals = 0;
    int issues = 0;
    for (int round = 0; round < Rounds; ++round) {
        issueFirst();
        const bool byList = round % 2 == 1;
        const QString next = byList ? QStringLiteral("Сидоров") : QStringLiteral("Иванов");

        // both windows show the card out to Орлов
        CardDesk ret = m_ret->env();
        CardDesk desk = m_desk->env();
        const guestreturn::Shown shown = guestreturn::findPass(ret, Code, true);
        QVERIFY(shown.found.card.has_value());
        guestdesk::RequestIssue byRequest = m_desk->input(Card, 101);
        byRequest.cliGuest = true;
        listdesk::Typed typed;
        typed.f = next;
        typed.s = QStringLiteral("Семен");
        typed.org = QStringLiteral("Лютик");
        typed.dest = {listvisitor::DestKind::Department, Department};
        typed.plant = Plant;
        typed.endDate = QDate(2025, 3, 15);
        typed.endTime = QTime(19, 0);
        const guestdesk::HeldCard held = m_desk->held(Card);
        QVERIFY(held.lastLogOpen);

        cards::Outcome withdrawn = cards::Outcome::Cancelled;
        bool issued = false;
        together(
            [&] {
                withdrawn = guestreturn::returnPass(ret, shown, Code, {}, QTime(0, 0),
                                                    QStringLiteral("Гостевая карта"))
                                .outcome;
            },
            [&] {
                issued = byList ? listdesk::issue(desk, listContext, held, typed, {}, {})
                                : guestdesk::issueByRequest(desk, byRequest, {});
            });
        const bool returned = withdrawn == cards::Outcome::Done;
        QVERIFY2(returned != issued, qPrintable(QStringLiteral("round %1: withdrawn %2, issued %3")
                                                    .arg(round)
                                                    .arg(int(withdrawn))
                                                    .arg(issued)));

        const QList<QVariantList> open =
            rows(d,
                 QStringLiteral("select FAMNAME from CARDLOG where CARDCODE=? and CARDNUM<>'NoCard' and "
                                "DT_RETURN is null"),
                 {Code});
        const QVariantList card =
            rows(d, QStringLiteral("select LEVEL_KD, F_NAME from CLITAB where N=?"), {Card}).value(0);
        QVERIFY(open.size() <= 1);
        QCOMPARE(open.size() == 1, card.at(0).toInt() != 32);
        QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 1);
        Station& winner = returned ? *m_ret : *m_desk;
        Station& loser = returned ? *m_desk : *m_ret;
        QCOMPARE(winner.sent, QList<int>{Card});
        QCOMPARE(winner.sentCommitted, QList<int>{1});
        QVERIFY(loser.sent.isEmpty());
        QVERIFY(!loser.messages.shown.isEmpty());
        QVERIFY2(loser.messages.last() == CardChange::changedText() ||
                     loser.messages.last() == CardChange::busyText(),
                 qPrintable(loser.messages.last()));
        if (returned) {
            ++withdrawals;
            QCOMPARE(card.at(1).toString(), QStringLiteral("Гостевая карта"));
            QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG")), 1);
            QCOMPARE(value(d, QStringLiteral("select FIO_OPER_RETURN from CARDLOG")).toString(),
                     QStringLiteral("Сидорова С.С."));
            QVERIFY(value(d, QStringLiteral("select USE_DT from BP_REQUEST where N=101")).isNull());
            QCOMPARE(count(d, QStringLiteral("select count(*) from VISITORS")), 0);
        } else {
            ++issues;
            QCOMPARE(card.at(1).toString(), next);
            QCOMPARE(open.value(0).value(0).toString(), next);
            QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG")), 2);
            QCOMPARE(value(d, QStringLiteral("select FAMNAME from CARDLOG where DT_RETURN is not null"))
                         .toString(),
                     QStringLiteral("Орлов"));
            QVERIFY(
                value(d, QStringLiteral("select FIO_OPER_RETURN from CARDLOG where DT_RETURN is not null"))
                    .toString() != QStringLiteral("Сидорова С.С."));
        }
    }
    qInfo("withdrawals won %d, desk issues won %d", withdrawals, issues);
}

QTEST_GUILESS_MAIN(TstGuestReturnDeskRace)
#include "tst_guestreturn_deskrace.moc"
