// The doors and destination of a guest card through the issue functions of
// both desks, the one the desk by request's window calls and the one the
// list desk's window calls, with what their windows pass: the operator
// (superadmin with or without an enterprise, or not), the enterprise chosen
// or not, the list desk filled (F7) or typed, a request to a department or
// to an outside organisation of the same number, and a card with a pass
// number, without one, or marked lost. Each card is issued twice: the
// doors, the journal's destination, the refusal, and never two open rows.

#include "guestdesksupport.h"

#include "core/cardchange/doormask.h"
#include "visitors/desk/listdesk.h"

#include <QTest>

using namespace guesttest;

namespace
{

constexpr int SameNumberOrg = Department; // an outside organisation numbered as the department
constexpr int DepRequest = 201;           // to the department, no enterprise
constexpr int OrgRequest = 202;           // to the organisation of the same number
constexpr int PlantRequest = 203;         // to the department, enterprise Plant
constexpr int NoDestRequest = 204;        // to nowhere
constexpr int Numbered = 1, Unnumbered = 2, Lost = 3;

QString doorsOf(db::Database& d, int cliN)
{
    const QList<QVariantList> r =
        rows(d, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=?"), {cliN});
    if (r.isEmpty())
        return {};
    QStringList doors;
    for (int b = 0; b < 8; ++b)
        if (doormask::testBit(r[0][0].toByteArray(), b))
            doors << QString::number(b + 1);
    return doors.join(QLatin1Char(','));
}

} // namespace

class TstGuestDoors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void twoIssues_data();
    void twoIssues();

private:
    bool issueByRequest(int card, int request, int rgMask)
    {
        guestdesk::RequestIssue in = m_st->input(card, request);
        in.rgMask = rgMask;
        CardDesk desk = m_st->env();
        return guestdesk::issueByRequest(desk, in, {});
    }
    bool issueAtList(int card, bool filled, bool toOrg, int plant, int rgMask)
    {
        listdesk::Typed t;
        t.f = QStringLiteral("Сидоров");
        t.s = QStringLiteral("Семен");
        t.org = QStringLiteral("Лютик");
        t.wtIndex = 0;
        t.rgMask = rgMask;
        t.plant = plant;
        t.endDate = QDate(2025, 3, 15);
        t.endTime = QTime(19, 0);
        if (filled)
            t.dest = {toOrg ? listvisitor::DestKind::Organisation : listvisitor::DestKind::Department,
                      toOrg ? SameNumberOrg : Department};
        const listdesk::Context context = listdesk::context(
            m_st->session, ScopedStatement{opersql::QFindList(), 0}, false, QStringLiteral("Гость"));
        const listdesk::Questions questions{
            .hits = {}, .find = [](const QList<VisitorRow>& rows, bool) {
                return listvisitor::FindAnswer{listvisitor::Choice::UseExisting, rows.first().N};
            }};
        CardDesk desk = m_st->env();
        return listdesk::issue(desk, context, m_st->held(card), t, {}, questions);
    }

    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<Station> m_st;
};

void TstGuestDoors::initTestCase()
{
    m_t = coretest::schemaDb();
    m_st = std::make_unique<Station>(*m_t, QStringLiteral("bp-1"));
    prepare(m_st->d());
    exec(m_st->d(), QStringLiteral("insert into AlienOrg (ORG_ID, NAME, DOORS) values (?, 'Соседи', ?)"),
         {SameNumberOrg, mask({2})});
}

void TstGuestDoors::init()
{
    db::Database& d = m_st->d();
    for (const char* table : {"CARDLOG", "DBCMDS", "LOGTAB", "CLI_EXPIRE", "CLIDOORACCESS", "PHOTOTAB",
                              "PHOTOS", "PHOTOS_BIG", "CLIGRPIN", "VISITORS", "BP_REQUEST", "CLITAB"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    for (int n : {Numbered, Unnumbered, Lost})
        addCard(d, n);
    exec(d, QStringLiteral("update CLITAB set NUMBER_=null where N=?"), {Unnumbered});
    // as "Отметить карту как утерянную" leaves it
    exec(d,
         QStringLiteral("update CLITAB set F_NAME='Карта утеряна (неисправна)', S_NAME=null, M_NAME=null, "
                        "NUMBER_=null where N=?"),
         {Lost});
    addRequest(d, {.n = DepRequest, .repeated = 1, .plant = 0});
    addRequest(d, {.n = OrgRequest,
                   .indication = QStringLiteral("0"),
                   .appDept = SameNumberOrg,
                   .repeated = 1,
                   .plant = 0});
    addRequest(d, {.n = PlantRequest, .repeated = 1, .plant = Plant});
    addRequest(d, {.n = NoDestRequest, .appDept = 0, .repeated = 1});
    m_st->session.OperPriv = QStringLiteral("WDL");
    m_st->messages.clear();
    m_st->messages.answers.clear();
    m_st->sent.clear();
    m_st->sentCommitted.clear();
}

void TstGuestDoors::twoIssues_data()
{
    QTest::addColumn<bool>("listDesk");
    QTest::addColumn<QString>("oper"); // "own": an operator of Plant; "super": superadmin without one
    QTest::addColumn<int>("plant");    // list desk: the enterprise chosen (0 none)
    QTest::addColumn<bool>("filled");  // list desk: F7 filled the destination
    QTest::addColumn<bool>("toOrg");   // to the outside organisation numbered as the department
    QTest::addColumn<int>("request");  // desk by request
    QTest::addColumn<int>("rgMask");
    QTest::addColumn<int>("card");
    QTest::addColumn<QString>("doors");
    QTest::addColumn<QString>("department"); // DEPARTMENT_ID of the journal row
    QTest::addColumn<QString>("org");        // ORG_ID
    QTest::addColumn<QString>("refusal");

    const QString none = QStringLiteral("<null>");
    const QString dep = QString::number(Department), org = QString::number(SameNumberOrg);
    const QString noDoors = guestdesk::noDoorsText(), lost = guestdesk::lostCardText();
    const QString noPlant = guestdesk::noPlantText();
    // The desk by request: the destination and enterprise are the request's.
    QTest::newRow("request: own operator, no enterprise, department")
        << false << "own" << 0 << false << false << DepRequest << 0 << Numbered << "1,3" << dep << none << "";
    QTest::newRow("request: own operator, organisation of the same number, its doors")
        << false << "own" << 0 << false << true << OrgRequest << 1 << Numbered << "3" << none << org << "";
    QTest::newRow("request: own operator, organisation, enterprise mask: the operator's")
        << false << "own" << 0 << false << true << OrgRequest << 0 << Unnumbered << "1,3" << none << org
        << "";
    QTest::newRow("request: department mask, unnumbered card")
        << false << "own" << 0 << false << false << DepRequest << 1 << Unnumbered << "2" << dep << none << "";
    // Refused saying what to choose or set.
    QTest::newRow("request: superadmin without an enterprise, none chosen: refused")
        << false << "super" << 0 << false << true << OrgRequest << 0 << Numbered << "" << none << none
        << noPlant;
    QTest::newRow("request: superadmin, the request's enterprise")
        << false << "super" << 0 << false << false << PlantRequest << 0 << Unnumbered << "1,3" << dep << none
        << "";
    QTest::newRow("request: department mask without a destination: refused")
        << false << "own" << 0 << false << false << NoDestRequest << 1 << Numbered << "" << none << none
        << noDoors;
    QTest::newRow("request: lost card refused")
        << false << "own" << 0 << false << false << DepRequest << 0 << Lost << "" << none << none << lost;
    // The list desk: the enterprise box is disabled and empty for the operator.
    QTest::newRow("list: own operator, typed, no enterprise: the operator's")
        << true << "own" << 0 << false << false << 0 << 0 << Numbered << "1,3" << none << none << "";
    QTest::newRow("list: own operator, typed, unnumbered card")
        << true << "own" << 0 << false << false << 0 << 0 << Unnumbered << "1,3" << none << none << "";
    QTest::newRow("list: filled, organisation of the same number")
        << true << "own" << Plant << true << true << 0 << 1 << Unnumbered << "3" << none << org << "";
    QTest::newRow("list: filled, department")
        << true << "own" << Plant << true << false << 0 << 1 << Numbered << "2" << dep << none << "";
    QTest::newRow("list: department mask without a destination: refused")
        << true << "own" << 0 << false << false << 0 << 1 << Numbered << "" << none << none << noDoors;
    QTest::newRow("list: superadmin without an enterprise, none chosen: refused")
        << true << "super" << 0 << false << false << 0 << 0 << Numbered << "" << none << none << noPlant;
    QTest::newRow("list: superadmin, enterprise chosen")
        << true << "super" << Plant << false << false << 0 << 0 << Unnumbered << "1,3" << none << none << "";
    QTest::newRow("list: lost card refused")
        << true << "own" << 0 << true << false << 0 << 0 << Lost << "" << none << none << lost;
}

void TstGuestDoors::twoIssues()
{
    QFETCH(bool, listDesk);
    QFETCH(QString, oper);
    QFETCH(int, plant);
    QFETCH(bool, filled);
    QFETCH(bool, toOrg);
    QFETCH(int, request);
    QFETCH(int, rgMask);
    QFETCH(int, card);
    QFETCH(QString, doors);
    QFETCH(QString, department);
    QFETCH(QString, org);
    QFETCH(QString, refusal);
    db::Database& d = m_st->d();
    TOperatorSession& s = m_st->session;
    s.IsSuperAdmin = oper == QLatin1String("super");
    s.OperPlantId = s.IsSuperAdmin ? 0 : Plant;
    const int code = card * 10;

    for (int round = 0; round < 2; ++round) {
        m_st->clock.at = QDateTime(QDate(2025, 3, 15), QTime(10 + round, 20));
        m_st->messages.clear();
        const bool issued = listDesk ? issueAtList(card, filled, toOrg, plant, rgMask)
                                     : issueByRequest(card, request, rgMask);
        QCOMPARE(issued, refusal.isEmpty());
        if (!refusal.isEmpty()) {
            QVERIFY2(m_st->messages.texts().contains(refusal),
                     qPrintable(m_st->messages.texts().join(u'\n')));
            QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG")), 0);
            QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 0);
            QCOMPARE(count(d, QStringLiteral("select count(*) from VISITORS")), 0);
            QCOMPARE(dump(d, QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {card}),
                     QStringList{QStringLiteral("32")});
            QVERIFY(m_st->sent.isEmpty());
            continue;
        }
        QCOMPARE(m_st->messages.texts().last(), guestdesk::issuedText());
        QCOMPARE(doorsOf(d, card), doors);
        QCOMPARE(dump(d,
                      QStringLiteral("select DEPARTMENT_ID, ORG_ID from CARDLOG where CARDCODE=? and DT=?"),
                      {code, m_st->clock.at}),
                 QStringList{department + u'|' + org});
        // One open row, whatever the card's pass number.
        QCOMPARE(count(d,
                       QStringLiteral("select count(*) from CARDLOG where CARDCODE=? and DT_RETURN is null"),
                       {code}),
                 1);
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG where CARDCODE=?"), {code}),
                 round + 1);
    }
    if (refusal.isEmpty())
        QCOMPARE(m_st->sent, (QList<int>{card, card}));
}

QTEST_MAIN(TstGuestDoors)
#include "tst_guestdoors.moc"
