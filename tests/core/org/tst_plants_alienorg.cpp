// The enterprises book and the outside organisations book without their
// windows, on a real database in both door forms with the listener standing
// in for the ACS server.

#include "acslistener.h"
#include "coresupport.h"

#include "core/cardchange/cardmodel.h"
#include "core/cardchange/serverlink.h"
#include "core/data/session.h"
#include "core/org/alienorg.h"
#include "core/org/plants.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QTest>

using coretest::AcsListener;

namespace
{

// Holds one test's world: a scratch database, a fixed operator session and clock, and optionally a
// link to the listener. Tests fill tables through org() and holder(), run a push with context(),
// then compare table contents with what notices() says was sent. Declaration order matters,
// because members are destroyed in reverse: the link goes before the listener it talks to, and the
// connection goes before the TestDb that produced it.
struct Env {
    std::unique_ptr<testsupport::TestDb> t;
    std::unique_ptr<db::Database> db;
    TOperatorSession session;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 0))};
    ScriptedMessages messages;
    AcsListener listener;
    std::unique_ptr<TcpServerLink> link;
    QList<Door> doors;

    // rowForm sets both the schema and session.HasUsrDoorAccess. The two must agree, since
    // cardDoors() picks the table to read by the session flag.
    explicit Env(bool rowForm = false)
    {
        t = coretest::schemaDb({rowForm, false});
        db = t->connect();
        session.OperFio = QStringLiteral("Петров П.П.");
        session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
        session.HasUsrDoorAccess = rowForm;
        for (int n = 1; n <= 5; ++n)
            exec(QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
                 {n, QStringLiteral("Дверь %1").arg(n)});
        // Read after the five inserts, so doors holds doors 1 to 5. Tick lists in the tests are
        // matched to this list by position, not by door number.
        db::Transaction tr(*db, db::Transaction::ReadOnly);
        doors = doormask::readDoors(tr);
        tr.commit();
    }
    // Kept out of the constructor so that tests needing only the database start no listener. Until
    // it has run, link is null, and both notices() and the send callback made by context()
    // dereference it. It throws on failure because a QVERIFY here would only leave this helper and
    // let the test carry on.
    void connectLink()
    {
        if (!listener.start())
            throw std::runtime_error("listener");
        link = std::make_unique<TcpServerLink>(listener.port(), TcpLinkTimeouts{2000, 2000});
        if (ConnectServer(*link, session) != 1)
            throw std::runtime_error("link");
    }
    void exec(const QString& sql, const QVariantList& p = {}) { db->execute(sql, p); }
    int count(const QString& sql, const QVariantList& p = {}) { return db::scalar(*db, sql, p).toInt(); }
    QVariant value(const QString& sql, const QVariantList& p = {}) { return db::scalar(*db, sql, p); }
    // An omitted level is stored as NULL. The lease end is 31.12.2024, the same day holder() puts
    // in CLI_EXPIRE, so a test has to change DATE_END before a date push can show any difference.
    void org(int id, const QString& name, int kind, std::optional<int> level = std::nullopt)
    {
        exec(QStringLiteral(
                 "insert into AlienOrg (ORG_ID, NAME, CLI_KIND, LEVEL_KD, DATE_END) values (?, ?, ?, ?, ?)"),
             {id, name, kind, level ? QVariant(*level) : QVariant(), QDate(2024, 12, 31)});
    }
    // Adds an employee, with a card when n is above zero. With n = 0 the CLITAB and CLI_EXPIRE
    // rows are skipped, CLI_N is NULL and the status is csNotIssued. Level 32 on a card makes its
    // status csBlocked. For example, holder(4, 1, 14, 32) gives user 4 of organisation 1 the
    // blocked card 14 with code 1014.
    void holder(int uid, int org, int n, int level = 5, int kind = 3)
    {
        if (n > 0) {
            exec(QStringLiteral(
                     "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, CLI_KIND) values (?, ?, ?, ?, "
                     "?, ?)"),
                 {n, 1000 + n, cardcode::toHex(1000 + n), QStringLiteral("Сидоров%1").arg(uid), level, kind});
            exec(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (?, ?)"),
                 {n, QDateTime(QDate(2024, 12, 31), QTime(0, 0))});
        }
        exec(QStringLiteral(
                 "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, TABN, ORG_ID, CLI_N, CARD_STS, "
                 "CLI_KIND) values (?, ?, 'Олег', 'Петрович', ?, ?, ?, ?, ?)"),
             {uid, QStringLiteral("Сидоров%1").arg(uid), QStringLiteral("T%1").arg(uid), org,
              n ? QVariant(n) : QVariant(), n ? (level == 32 ? csBlocked : csIssued) : csNotIssued, kind});
    }
    // The callback captures this Env, so the returned context must not be used after the Env is
    // gone. The link is looked up when a card is sent, not when the context is built.
    cardpush::Context context()
    {
        return {
            {*db, session, messages, clock, [this](int n) { return ipnsend(*link, session, messages, n); }}};
    }
    // Sends 999999 as an end mark after everything the test has pushed, then collects card numbers
    // until that mark comes back. This shows that nothing beyond the expected cards was sent. The
    // mark must stay different from the card numbers used in tests. An empty answer from the
    // listener also ends the loop.
    QStringList notices()
    {
        ipnsend(*link, session, messages, 999999);
        QStringList out;
        for (;;) {
            const QString c = listener.nextCard();
            if (c.isEmpty() || c == QLatin1String("999999"))
                return out;
            out << c;
        }
    }
    // Reads the table afresh on each call, so it shows what is stored now rather than what a test
    // last held in memory. An unknown id gives a default Org.
    alienorg::Org orgRow(int id)
    {
        for (const alienorg::Org& o : alienorg::read(*db))
            if (o.id == id)
                return o;
        return {};
    }
    // Brings both door forms to the same list of door numbers, so one expectation serves both. In
    // the blob form, tick i belongs to doors[i]: ticks at positions 1 and 3 come out as doors 2
    // and 4.
    QList<int> cardDoors(int n)
    {
        QList<int> out;
        if (session.HasUsrDoorAccess) {
            db::Transaction tr(*db, db::Transaction::ReadOnly);
            for (const QVariantList& r : db::selectAll(
                     tr, QStringLiteral("select DOORN from USRDOORACCESS where CLI_N=? order by DOORN"), {n}))
                out << r[0].toInt();
            tr.commit();
            return out;
        }
        const QList<bool> ticks = doormask::ticksFromBlob(
            doors, value(QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=?"), {n}).toByteArray());
        for (int i = 0; i < ticks.size(); ++i)
            if (ticks[i])
                out << doors[i].n;
        return out;
    }
};

// The inner select sorts first, so the joined string can be compared whole, for example "11,14".
const QString cmdRows = QStringLiteral("select list(RECN, ',') from (select RECN from DBCMDS order by RECN)");

} // namespace

// Tests share no state: those that need a database build their own Env, and a data-driven test
// builds a new one for each row, so they can run singly or in any order.
class TstPlantsAlienOrg : public QObject
{
    Q_OBJECT

private slots:
    void plantDelete_data();
    void plantDelete();
    void plantNewId();
    void plantSave();

    void orgQuestions();
    void orgCheckAndDelete();
    void typePush();
    void datePush();
    void typePushFailureRollsBack();
    void levelPush_data();
    void levelPush();
    void levelPushStopsAtFailure();
    void maskPush_data();
    void maskPush();
};

// The rows column is an SQL statement run before the deletion, and table is the referring table
// expected for the plant. Plant 0 is reported as referred to by TabOper, yet its result must be
// ServiceRow and not HasChildren. The row with PLANT_ID 3 checks that references to another plant
// do not hold plant 2 back.
void TstPlantsAlienOrg::plantDelete_data()
{
    QTest::addColumn<int>("plant");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("table");
    using R = plants::DeleteResult;
    QTest::newRow("row 0") << 0 << "" << int(R::ServiceRow) << "TabOper";
    QTest::newRow("only CARDLOG rows")
        << 2 << "insert into CARDLOG (N, PLANT_ID) values (1, 2)" << int(R::HasChildren) << "CARDLOG";
    QTest::newRow("only VISITORS rows")
        << 2 << "insert into VISITORS (N, PLANT_ID) values (1, 2)" << int(R::HasChildren) << "VISITORS";
    QTest::newRow("only BP_REQUEST rows")
        << 2 << "insert into BP_REQUEST (N, PLANT_ID) values (1, 2)" << int(R::HasChildren) << "BP_REQUEST";
    QTest::newRow("employees") << 2 << "insert into PERSONNEL (USER_ID, PLANT_ID) values (1, 2)"
                               << int(R::HasChildren) << "PERSONNEL";
    QTest::newRow("another enterprise's rows")
        << 2 << "insert into CARDLOG (N, PLANT_ID) values (1, 3)" << int(R::Deleted) << "";
    QTest::newRow("none") << 2 << "" << int(R::Deleted) << "";
}

void TstPlantsAlienOrg::plantDelete()
{
    QFETCH(int, plant);
    QFETCH(QString, rows);
    QFETCH(int, result);
    QFETCH(QString, table);
    Env e;
    e.exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (2, 'Завод', 0)"));
    if (!rows.isEmpty())
        e.exec(rows);
    {
        // The block ends the read-only transaction before remove() starts its own work on the same
        // connection.
        db::Transaction tr(*e.db, db::Transaction::ReadOnly);
        QCOMPARE(plants::referringTable(tr, plant), table);
        tr.commit();
    }
    QCOMPARE(int(plants::remove(*e.db, plant)), result);
    // Plant 0 is counted too, though this test never inserts it: the schema already contains that
    // row.
    QCOMPARE(e.count(QStringLiteral("select count(*) from PLANTS where PLANT_ID=?"), {plant}),
             result == int(plants::DeleteResult::Deleted) ? 0 : 1);
}

void TstPlantsAlienOrg::plantNewId()
{
    Env e;
    e.exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (7, 'Семь')"));
    QCOMPARE(plants::newId(*e.db), 8);
    // This removes row 0 as well. An empty table must still give 1, because id 0 belongs to the
    // service row.
    e.exec(QStringLiteral("delete from PLANTS"));
    QCOMPARE(plants::newId(*e.db), 1);
}

void TstPlantsAlienOrg::plantSave()
{
    Env e;
    plants::Plant p;
    p.id = plants::newId(*e.db);
    p.name = QStringLiteral("Фабрика");
    p.firmId = 2;
    p.gdoors = doormask::blobFromTicks(e.doors, {true, false, true, false, false});
    plants::insert(*e.db, p);
    // Doors 1 and 3 are ticked, which sets bits 0 and 2 of the first byte: 1 + 4 = 0x05. The other
    // 63 bytes stay zero.
    QByteArray expected(64, '\0');
    expected[0] = 0x05;
    QCOMPARE(e.value(QStringLiteral("select GDOORS from PLANTS where PLANT_ID=1")).toByteArray(), expected);
    QCOMPARE(e.value(QStringLiteral("select FIRM_ID from PLANTS where PLANT_ID=1")).toInt(), 2);
    // The service row comes first from read(). Updating it raises nothing, but neither its name
    // nor its firm may change.
    plants::Plant zero = plants::read(*e.db).first();
    QCOMPARE(zero.id, 0);
    zero.name = QStringLiteral("Другое");
    zero.firmId = 3;
    plants::update(*e.db, zero);
    QCOMPARE(e.value(QStringLiteral("select NAME from PLANTS where PLANT_ID=0")).toString(),
             QStringLiteral("Не определено"));
    QCOMPARE(e.value(QStringLiteral("select FIRM_ID from PLANTS where PLANT_ID=0")).toInt(), 0);
    // A name of spaces alone counts as missing and is refused.
    p.name = QStringLiteral("  ");
    QVERIFY_THROWS_EXCEPTION(Refusal, plants::update(*e.db, p));
}

// The first argument is the value before the edit and the Org carries the new one. A question is
// due only when they differ, and for the date only when the new one is not empty.
void TstPlantsAlienOrg::orgQuestions()
{
    alienorg::Org o;
    o.name = QStringLiteral("Аренда");
    o.cliKind = 4;
    o.end = QDate(2025, 1, 1);
    QVERIFY(alienorg::asksType(3, o));
    QVERIFY(!alienorg::asksType(4, o));
    QVERIFY(alienorg::asksDate(QDate(2024, 1, 1), o));
    QVERIFY(!alienorg::asksDate(QDate(2025, 1, 1), o));
    o.end = QDate();
    QVERIFY(!alienorg::asksDate(QDate(2024, 1, 1), o)); // emptied: nothing asked
    QCOMPARE(alienorg::typeQuestion(o.name),
             QStringLiteral(
                 "Тип пользователя для организации \"Аренда\" был изменен. Изменить тип пользователя всем "
                 "сотрудникам этой организации?"));
}

void TstPlantsAlienOrg::orgCheckAndDelete()
{
    Env e;
    alienorg::Org o;
    o.id = alienorg::newId(*e.db);
    o.name = QStringLiteral("Подрядчик");
    o.level = 0;
    QVERIFY_THROWS_EXCEPTION(Refusal, alienorg::insert(*e.db, o, false));
    o.level = 33;
    QCOMPARE(alienorg::check(o, false), QStringLiteral("Уровень доступа должен быть от 1 до 32!"));
    // With the second argument true, the same level 33 passes.
    QVERIFY(alienorg::check(o, true).isEmpty());
    o.level = 5;
    alienorg::insert(*e.db, o, false);
    QCOMPARE(e.orgRow(o.id).level, std::optional<int>(5));
    // An employee without a card is enough to block the removal.
    e.holder(1, o.id, 0);
    QVERIFY(!alienorg::remove(*e.db, o.id));
    e.exec(QStringLiteral("delete from PERSONNEL"));
    QVERIFY(alienorg::remove(*e.db, o.id));
    QCOMPARE(e.count(QStringLiteral("select count(*) from AlienOrg")), 0);

    // Reversed lease dates stop a new row and an edit of a date, not an
    // edit of another column of a row stored so.
    o.start = QDate(2024, 6, 1);
    o.end = QDate(2024, 1, 1);
    QCOMPARE(alienorg::check(o, false), QStringLiteral("Дата окончания аренды раньше даты начала!"));
    // Inserted by plain SQL because the reversed dates would not pass check().
    e.exec(QStringLiteral("insert into AlienOrg (ORG_ID, NAME, DATE_START, DATE_END) values (?, ?, ?, ?)"),
           {o.id, o.name, o.start, o.end});
    // The row as it was before editing, which update() needs to tell which columns changed.
    // Changing only the level passes. Moving the end to 1 February is refused, since it is a date
    // edit and still lies before the start of 1 June.
    const alienorg::Org loaded = o;
    o.level = 7;
    alienorg::update(*e.db, o, false, loaded);
    QCOMPARE(e.orgRow(o.id).level, std::optional<int>(7));
    o.end = QDate(2024, 2, 1);
    QVERIFY_THROWS_EXCEPTION(Refusal, alienorg::update(*e.db, o, false, loaded));
    QCOMPARE(e.orgRow(o.id).end, QDate(2024, 1, 1));
}

// Four holders cover the cases: an ordinary card, no card, another organisation and a blocked
// card. Only cards 11 and 14 change, so a blocked card does take the new type, while user 2
// without a card keeps type 3 even in PERSONNEL. The last two arguments of pushTypeAndDate choose
// type and date separately, hence the check that expiries stay.
void TstPlantsAlienOrg::typePush()
{
    Env e;
    e.connectLink();
    e.org(1, QStringLiteral("Аренда"), 3);
    e.org(2, QStringLiteral("Прочие"), 3);
    e.holder(1, 1, 11);
    e.holder(2, 1, 0); // no card
    e.holder(3, 2, 13);
    e.holder(4, 1, 14, 32);
    e.exec(QStringLiteral("update AlienOrg set CLI_KIND=4 where ORG_ID=1"));
    cardpush::Context ctx = e.context();
    const cardpush::Result r = alienorg::pushTypeAndDate(ctx, e.orgRow(1), true, false);
    QCOMPARE(r.changed, 2);
    QCOMPARE(e.value(QStringLiteral(
                         "select list(CLI_KIND, ',') from (select CLI_KIND from PERSONNEL order by USER_ID)"))
                 .toString(),
             QStringLiteral("4,3,3,4"));
    QCOMPARE(
        e.value(QStringLiteral("select list(CLI_KIND, ',') from (select CLI_KIND from CLITAB order by N)"))
            .toString(),
        QStringLiteral("4,3,4"));
    QCOMPARE(e.value(cmdRows).toString(), QStringLiteral("11,14"));
    QCOMPARE(e.notices(), (QStringList{"11", "14"}));
    // Expiries untouched.
    QCOMPARE(e.count(QStringLiteral("select count(*) from CLI_EXPIRE where EXPDATETIME=?"),
                     {QDateTime(QDate(2024, 12, 31), QTime(0, 0))}),
             3);
}

// The lease end is written to CLI_EXPIRE as midnight of that day. In the second push the date is
// requested but empty, so the expiries from the first push must survive.
void TstPlantsAlienOrg::datePush()
{
    Env e;
    e.connectLink();
    e.org(1, QStringLiteral("Аренда"), 3);
    e.holder(1, 1, 11);
    e.holder(2, 1, 12);
    e.exec(QStringLiteral("update AlienOrg set DATE_END=? where ORG_ID=1"), {QDate(2026, 3, 1)});
    cardpush::Context ctx = e.context();
    const alienorg::Org o = e.orgRow(1);
    QVERIFY(alienorg::asksDate(QDate(2024, 12, 31), o));
    QCOMPARE(alienorg::pushTypeAndDate(ctx, o, false, true).changed, 2);
    QCOMPARE(e.count(QStringLiteral("select count(*) from CLI_EXPIRE where EXPDATETIME=?"),
                     {QDateTime(QDate(2026, 3, 1), QTime(0, 0))}),
             2);
    QCOMPARE(e.notices(), (QStringList{"11", "12"}));
    // An emptied lease end writes nothing.
    alienorg::Org emptied = o;
    emptied.end = QDate();
    QCOMPARE(alienorg::pushTypeAndDate(ctx, emptied, false, true).changed, 0);
    QCOMPARE(e.count(QStringLiteral("select count(*) from CLI_EXPIRE where EXPDATETIME=?"),
                     {QDateTime(QDate(2026, 3, 1), QTime(0, 0))}),
             2);
}

// The type and date push is all or nothing. The trigger refuses the expiry of card 13, one of
// four, and afterwards no card or employee may have type 4 and no command may be queued.
void TstPlantsAlienOrg::typePushFailureRollsBack()
{
    Env e;
    e.org(1, QStringLiteral("Аренда"), 4);
    for (int i = 1; i <= 4; ++i)
        e.holder(i, 1, 10 + i);
    e.exec(QStringLiteral("create exception E_REFUSED 'refused'"));
    e.exec(QStringLiteral("create trigger T_CE for CLI_EXPIRE active before update as "
                          "begin if (new.CLI_N = 13) then exception E_REFUSED; end"));
    int sent = 0;
    // Counts sends instead of using a link, which is not connected here. Zero shows that no notice
    // goes out for work that was rolled back.
    cardpush::Context ctx{{*e.db, e.session, e.messages, e.clock, [&](int) { return ++sent; }}};
    QVERIFY_THROWS_EXCEPTION(db::Error, alienorg::pushTypeAndDate(ctx, e.orgRow(1), true, true));
    QCOMPARE(sent, 0);
    QCOMPARE(e.count(QStringLiteral("select count(*) from CLITAB where CLI_KIND=4")), 0);
    QCOMPARE(e.count(QStringLiteral("select count(*) from PERSONNEL where CLI_KIND=4")), 0);
    QCOMPARE(e.count(QStringLiteral("select count(*) from DBCMDS")), 0);
}

void TstPlantsAlienOrg::levelPush_data()
{
    QTest::addColumn<bool>("rowForm");
    QTest::newRow("blob") << false;
    QTest::newRow("rows") << true;
}

// Level 0 is refused before anything is written. With level 5, card 13 is lowered from 7 and card
// 11 raised from 3, while card 12 at level 32 is left alone because it is blocked. History, queue
// and notices must cover only the two changed cards.
void TstPlantsAlienOrg::levelPush()
{
    QFETCH(bool, rowForm);
    Env e(rowForm);
    e.connectLink();
    e.org(1, QStringLiteral("Аренда"), 3, 0);
    e.holder(1, 1, 11, 3);
    e.holder(2, 1, 12, 32);
    e.holder(3, 1, 13, 7);
    cardpush::Context ctx = e.context();
    try {
        alienorg::pushLevel(ctx, e.orgRow(1));
        QFAIL("level 0 pushed");
    } catch (const Refusal& r) {
        QCOMPARE(r.text(), QStringLiteral("Сначала задайте корректный уровень доступа для организации!"));
    }
    e.exec(QStringLiteral("update AlienOrg set LEVEL_KD=5"));
    const alienorg::LevelResult r = alienorg::pushLevel(ctx, e.orgRow(1));
    QVERIFY(r.error.isEmpty());
    QCOMPARE(r.changed, 2);
    QCOMPARE(
        e.value(QStringLiteral("select list(LEVEL_KD, ',') from (select LEVEL_KD from CLITAB order by N)"))
            .toString(),
        QStringLiteral("5,32,5"));
    QCOMPARE(e.value(cmdRows).toString(), QStringLiteral("11,13"));
    QCOMPARE(e.count(QStringLiteral("select count(*) from HIST_USER where COD_EVENT=5 and EVENT_=?"),
                     {QStringLiteral("новый уровень доступа 5 всем сотрудникам организации Аренда")}),
             2);
    QCOMPARE(e.notices(), (QStringList{"11", "13"}));
}

// Unlike the type push, this one keeps what was done before the failure. The trigger refuses the
// history row of user 3: cards 11 and 12 keep level 6, card 13 falls back to 3 with its history,
// and 14 and 15 are not reached. The error comes back in the result together with the count, not
// as an exception.
void TstPlantsAlienOrg::levelPushStopsAtFailure()
{
    Env e;
    e.connectLink();
    e.org(1, QStringLiteral("Аренда"), 3, 6);
    for (int i = 1; i <= 5; ++i)
        e.holder(i, 1, 10 + i, 3);
    e.exec(QStringLiteral("create exception E_REFUSED 'refused'"));
    e.exec(QStringLiteral("create trigger T_HU for HIST_USER active before insert as "
                          "begin if (new.USER_ID = 3) then exception E_REFUSED; end"));
    cardpush::Context ctx = e.context();
    const alienorg::LevelResult r = alienorg::pushLevel(ctx, e.orgRow(1));
    QCOMPARE(r.changed, 2);
    QVERIFY(r.error.startsWith(
        QStringLiteral("Ошибка при обновлении уровня доступа сотрудникам организации: \r")));
    QCOMPARE(
        e.value(QStringLiteral("select list(LEVEL_KD, ',') from (select LEVEL_KD from CLITAB order by N)"))
            .toString(),
        QStringLiteral("6,6,3,3,3"));
    QCOMPARE(e.value(cmdRows).toString(), QStringLiteral("11,12"));
    QCOMPARE(e.count(QStringLiteral("select count(*) from HIST_USER")), 2);
    QCOMPARE(e.notices(), (QStringList{"11", "12"}));
}

void TstPlantsAlienOrg::maskPush_data()
{
    levelPush_data();
}

// The mask replaces doors on all cards of the organisation, blocked ones included, in contrast to
// the level push. Ticks at positions 1 and 3 mean doors 2 and 4. Card 13 of organisation 2 must
// remain without doors.
void TstPlantsAlienOrg::maskPush()
{
    QFETCH(bool, rowForm);
    Env e(rowForm);
    e.connectLink();
    e.org(1, QStringLiteral("Аренда"), 3);
    e.holder(1, 1, 11, 3);
    e.holder(2, 1, 12, 32); // blocked: rewritten too
    e.holder(3, 2, 13, 3);
    cardpush::Context ctx = e.context();
    const cardpush::Result r = alienorg::pushMask(
        ctx, e.orgRow(1), cardpush::DoorSet::fromTicks(e.doors, {false, true, false, true, false}));
    QCOMPARE(r.changed, 2);
    QCOMPARE(e.cardDoors(11), (QList<int>{2, 4}));
    QCOMPARE(e.cardDoors(12), (QList<int>{2, 4}));
    QCOMPARE(e.cardDoors(13), QList<int>());
    QCOMPARE(e.value(cmdRows).toString(), QStringLiteral("11,12"));
    QCOMPARE(e.count(QStringLiteral("select count(*) from HIST_USER where COD_EVENT=4 and EVENT_=?"),
                     {QStringLiteral("изменение маски турникетов всем сотрудникам организации Аренда")}),
             2);
    QCOMPARE(e.notices(), (QStringList{"11", "12"}));
}

// The test class is defined in this source file, so the moc output has to be included below it;
// otherwise its meta-object code would not be built.
QTEST_MAIN(TstPlantsAlienOrg)
#include "tst_plants_alienorg.moc"
