// Department defaults and staffing positions on a real database in both
// door forms, with the listener standing in for the ACS server: the pushes
// write every card, command and journal row in one transaction and announce
// each changed card only after the commit; a failure leaves nothing.

#include "core/acslistener.h"
#include "core/coresupport.h"

#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardpush.h"
#include "core/cardchange/serverlink.h"
#include "core/data/session.h"
#include "employees/defaults/deptdefaults.h"
#include "employees/defaults/staffing.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QTest>

using coretest::AcsListener;

namespace
{

// Doors 1..5; bits 0..4.
QByteArray maskOf(std::initializer_list<int> doors)
{
    // 64 bytes make room for 512 doors. Door d sits at bit d - 1, so doors 1 and 3 set bits 0 and
    // 2. The tests compare whole arrays, so the length counts as well as the bits.
    QByteArray m(64, '\0');
    for (int d : doors)
        doormask::setBit(m, d - 1);
    return m;
}

// One test's world: a fresh database with two connections, the operator's session and a link to
// the listener. db does the work, while other plays a second workstation that sees only what db
// has committed. The database is declared first and so outlives both connections; likewise the
// listener outlives the link.
struct Env {
    std::unique_ptr<testsupport::TestDb> t;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::Database> other;
    TOperatorSession session;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 0))};
    ScriptedMessages messages;
    AcsListener listener;
    std::unique_ptr<TcpServerLink> link;
    QList<Door> doors;

    explicit Env(bool rowForm)
    {
        t = coretest::schemaDb({rowForm, false});
        db = t->connect();
        other = t->connect();
        session.OperFio = QStringLiteral("Петров П.П.");
        session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
        // Must match the schema made above: cardDoors, giveDoors and the pushes under test go by
        // this flag to choose between USRDOORACCESS rows and the CLIDOORACCESS blob.
        session.HasUsrDoorAccess = rowForm;
        session.IsSuperAdmin = true;
        for (int n = 1; n <= 5; ++n)
            exec(QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
                 {n, QStringLiteral("Дверь %1").arg(n)});
        db::Transaction tr(*db, db::Transaction::ReadOnly);
        // Read after the inserts, so the list has all five doors. Tick lists are matched to it by
        // index, not by door number.
        doors = doormask::readDoors(tr);
        tr.commit();
        // The listener comes first because the link needs its port. A failure throws, since a
        // failed QVERIFY would merely return from the constructor and let the test go on with a
        // half-built Env.
        if (!listener.start())
            throw std::runtime_error("listener");
        link = std::make_unique<TcpServerLink>(listener.port(), TcpLinkTimeouts{2000, 2000});
        if (ConnectServer(*link, session) != 1)
            throw std::runtime_error("link");
    }
    void exec(const QString& sql, const QVariantList& p = {}) { db->execute(sql, p); }
    int count(const QString& sql, const QVariantList& p = {}) { return db::scalar(*db, sql, p).toInt(); }
    QVariant value(const QString& sql, const QVariantList& p = {}) { return db::scalar(*db, sql, p); }
    void dep(int code, std::optional<int> level = std::nullopt, const QByteArray& doors = {})
    {
        // A missing level or mask is stored as null, which the tests keep apart from a stored
        // level of 0.
        exec(QStringLiteral(
                 "insert into DEPARTMENT (CODE, NAME, PLANT_ID, LEVEL_KD, DOORS) values (?, ?, 1, ?, ?)"),
             {code, QStringLiteral("Отдел %1").arg(code), level ? QVariant(*level) : QVariant(),
              doors.isNull() ? QVariant() : QVariant(doors)});
    }
    // A person of department dep (0: none) and profession job holding card
    // n (0: no card) at level.
    void holder(int uid, int dep, int job, int n, int level = 5, int sts = csIssued)
    {
        // The code is 1000 + n, so card 11 has code 1011 and its NUM_KD is the hex of 1011, not of
        // 11. The card gets no doors here; giveDoors adds them.
        if (n > 0)
            exec(QStringLiteral(
                     "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, ?, ?)"),
                 {n, 1000 + n, cardcode::toHex(1000 + n), QStringLiteral("Иванов%1").arg(uid), level});
        // Without a card, CLI_N is null and CARD_STS is 0 whatever sts says.
        exec(QStringLiteral(
                 "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, TABN, DEPARTMENT_ID, "
                 "PROFESSION_ID, CLI_N, CARD_STS) values (?, ?, 'Иван', 'Иванович', ?, ?, ?, ?, ?)"),
             {uid, QStringLiteral("Иванов%1").arg(uid), QStringLiteral("T%1").arg(uid),
              dep ? QVariant(dep) : QVariant(), job ? QVariant(job) : QVariant(),
              n ? QVariant(n) : QVariant(), n ? sts : 0});
    }
    // The doors card n has, as door numbers.
    QList<int> cardDoors(int n)
    {
        // Both door forms are brought to the same result, a list of door numbers, so a test can
        // state one expectation for either schema.
        if (session.HasUsrDoorAccess) {
            QList<int> out;
            db::Transaction tr(*db, db::Transaction::ReadOnly);
            for (const QVariantList& r : db::selectAll(
                     tr, QStringLiteral("select DOORN from USRDOORACCESS where CLI_N=? order by DOORN"), {n}))
                out << r[0].toInt();
            tr.commit();
            return out;
        }
        // A card without a CLIDOORACCESS row yields an empty array here, which must read as no
        // doors, just as a card without rows does in the other form.
        const QByteArray blob =
            value(QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=?"), {n}).toByteArray();
        QList<int> out;
        const QList<bool> ticks = doormask::ticksFromBlob(doors, blob);
        // Ticks follow the order of the doors list, so the door number has to be taken from the
        // entry at the same index.
        for (int i = 0; i < ticks.size(); ++i)
            if (ticks[i])
                out << doors[i].n;
        return out;
    }
    void giveDoors(int n, const QList<int>& list)
    {
        // Both branches insert and do not replace, so this is for a card that has no doors yet.
        if (session.HasUsrDoorAccess) {
            for (int d : list)
                exec(QStringLiteral("insert into USRDOORACCESS (CLI_N, DOORN) values (?, ?)"), {n, d});
        } else {
            QByteArray m(64, '\0');
            for (int d : list)
                doormask::setBit(m, d - 1);
            exec(QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (?, ?)"), {n, m});
        }
    }
    cardpush::Context context(QStringList* seen = nullptr)
    {
        return {
            {*db, session, messages, clock, [this, seen](int n) {
                 // Counts the card's command rows through the second connection before the notice
                 // leaves. 11:1 means the row was already committed; a notice sent too early would
                 // give 11:0. The list that seen points to must live as long as the context.
                 if (seen)
                     *seen << QStringLiteral("%1:%2").arg(n).arg(
                         db::scalar(*other, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n})
                             .toInt());
                 return ipnsend(*link, session, messages, n);
             }}};
    }
    // Every card the listener logged; a probe notice ends the list.
    QStringList notices()
    {
        // The probe takes the same link as the real notices and so arrives after them. Reaching it
        // shows that the list is complete, even when nothing was announced; an empty answer from
        // the listener also ends the list.
        ipnsend(*link, session, messages, 999999);
        QStringList out;
        for (;;) {
            const QString c = listener.nextCard();
            if (c.isEmpty() || c == QLatin1String("999999"))
                return out;
            out << c;
        }
    }
};

// The inner select sorts first, so the numbers come as one text in card order, such as 11,12.
const QString cmdRows = QStringLiteral("select list(RECN, ',') from (select RECN from DBCMDS order by RECN)");

} // namespace

// Tests of the department defaults come first, then those of the staffing positions. Each test
// that needs a database builds its own Env, so no rows, triggers or notices carry over and the
// order of the tests does not matter.
class TstDefaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QT_QPA_PLATFORM", "offscreen"); }

    void deptMaskPush_data();
    void deptMaskPush();
    void deptPushFailureLeavesNothing_data();
    void deptPushFailureLeavesNothing();
    void deptLevelPush_data();
    void deptLevelPush();
    void busyCardRefusesThePush_data();
    void busyCardRefusesThePush();
    void deptSaveAndCopy();
    void findNode_data();
    void findNode();

    void addHeld();
    void positionChecks_data();
    void positionChecks();
    void positionPush_data();
    void positionPush();
    void fillDepartment();
    void professionMask();
    void fillAllWithOneFailingDepartment();
};

// Crosses both door forms with a department that has card holders and one that has none, as the
// empty case must leave no trace in either form.
void TstDefaults::deptMaskPush_data()
{
    QTest::addColumn<bool>("rowForm");
    QTest::addColumn<bool>("withHolders");
    QTest::newRow("blob, holders incl. a blocked card") << false << true;
    QTest::newRow("rows, holders incl. a blocked card") << true << true;
    QTest::newRow("blob, no holders") << false << false;
    QTest::newRow("rows, no holders") << true << false;
}

void TstDefaults::deptMaskPush()
{
    QFETCH(bool, rowForm);
    QFETCH(bool, withHolders);
    Env e(rowForm);
    e.dep(7, 4);
    e.dep(8);
    if (withHolders) {
        e.holder(1, 7, 0, 11);
        // A blocked card at level 32 that already has door 5. The push must reach it too, replace
        // door 5 instead of adding to it, and leave the level alone.
        e.holder(2, 7, 0, 12, 32, csBlocked);
        e.giveDoors(12, {5});
    }
    e.holder(3, 7, 0, 0);  // no card
    // Card 14 is the control: it belongs to department 8 and must keep door 4 in every case.
    e.holder(4, 8, 0, 14); // another department
    e.giveDoors(14, {4});
    QStringList seen;
    cardpush::Context ctx = e.context(&seen);
    // Ticks at indexes 0 and 2 stand for doors 1 and 3.
    const cardpush::DoorSet doors = cardpush::DoorSet::fromTicks(e.doors, {true, false, true, false, false});
    const cardpush::Result r = deptdefaults::pushMask(ctx, 7, QStringLiteral("Отдел 7"), doors);
    // Person 3 is in department 7 but holds no card, so there is nothing to change and no command
    // row, journal row or notice may appear.
    if (!withHolders) {
        QCOMPARE(r.changed, 0);
        QCOMPARE(e.count(QStringLiteral("select count(*) from DBCMDS")), 0);
        QCOMPARE(e.count(QStringLiteral("select count(*) from HIST_USER")), 0);
        QCOMPARE(e.notices(), QStringList());
        QCOMPARE(e.cardDoors(14), (QList<int>{4}));
        return;
    }
    // Cards 11 and 12; the blocked one counts as changed.
    QCOMPARE(r.changed, 2);
    QCOMPARE(r.sent, (QList<int>{1, 1}));
    QCOMPARE(e.cardDoors(11), (QList<int>{1, 3}));
    QCOMPARE(e.cardDoors(12), (QList<int>{1, 3}));
    QCOMPARE(e.cardDoors(14), (QList<int>{4}));
    QCOMPARE(e.value(QStringLiteral("select LEVEL_KD from CLITAB where N=12")).toInt(), 32);
    QCOMPARE(e.value(cmdRows).toString(), QStringLiteral("11,12"));
    // Checks one journal row in full, with the holder's name and number next to the text, so a row
    // written for the wrong person would not be counted.
    QCOMPARE(e.count(QStringLiteral("select count(*) from HIST_USER where COD_EVENT=4 and EVENT_=? and "
                                    "FIO_USER='Иванов1 Иван Иванович' and UIN='T1' and NUM_KD=?"),
                     {QStringLiteral("изменение маски турникетов всем сотрудникам подразделения Отдел 7"),
                      cardcode::toHex(1011)}),
             1);
    QCOMPARE(e.count(QStringLiteral("select count(*) from HIST_USER")), 2);
    // The other workstation saw the command rows when each notice went out.
    QCOMPARE(seen, (QStringList{"11:1", "12:1"}));
    // The same two cards must also have reached the listener over the link, in the same order.
    QCOMPARE(e.notices(), (QStringList{"11", "12"}));
}

void TstDefaults::deptPushFailureLeavesNothing_data()
{
    QTest::addColumn<bool>("rowForm");
    QTest::addColumn<bool>("level");
    QTest::newRow("blob, mask") << false << false;
    QTest::newRow("rows, mask") << true << false;
    QTest::newRow("blob, level") << false << true;
    QTest::newRow("rows, level") << true << true;
}

void TstDefaults::deptPushFailureLeavesNothing()
{
    QFETCH(bool, rowForm);
    QFETCH(bool, level);
    Env e(rowForm);
    e.dep(7);
    for (int i = 1; i <= 10; ++i) {
        // Cards 101 to 110, all at level 5 with door 2, so any other level or door list afterwards
        // is a leftover of the failed push.
        e.holder(i, 7, 0, 100 + i);
        e.giveDoors(100 + i, {2});
    }
    // The journal row of the fifth card fails.
    e.exec(QStringLiteral("create exception E_REFUSED 'refused'"));
    // Only user 5 is refused; the rows of the other nine cards could be written. The checks below
    // therefore show that the push is undone as a whole and not card by card.
    e.exec(QStringLiteral("create trigger T_HU for HIST_USER active before insert as "
                          "begin if (new.USER_ID = 5) then exception E_REFUSED; end"));
    int sent = 0;
    // This sender only counts its calls and does not use the link, so a single attempt to announce
    // a card would show in sent.
    cardpush::Context ctx{{*e.db, e.session, e.messages, e.clock, [&](int) { return ++sent; }}};
    // The database error must come out to the caller as it is; a push that swallowed it and
    // returned a result would fail here.
    if (level)
        QVERIFY_THROWS_EXCEPTION(db::Error, deptdefaults::pushLevel(ctx, 7, QStringLiteral("Отдел 7"), 9));
    else
        QVERIFY_THROWS_EXCEPTION(
            db::Error,
            deptdefaults::pushMask(ctx, 7, QStringLiteral("Отдел 7"),
                                   cardpush::DoorSet::fromTicks(e.doors, {true, true, true, true, true})));
    QCOMPARE(sent, 0);
    QCOMPARE(e.count(QStringLiteral("select count(*) from DBCMDS")), 0);
    QCOMPARE(e.count(QStringLiteral("select count(*) from HIST_USER")), 0);
    QCOMPARE(e.count(QStringLiteral("select count(*) from CLITAB where LEVEL_KD<>5")), 0);
    for (int i = 1; i <= 10; ++i)
        QCOMPARE(e.cardDoors(100 + i), (QList<int>{2}));
    QCOMPARE(e.notices(), QStringList());
}

void TstDefaults::deptLevelPush_data()
{
    QTest::addColumn<bool>("rowForm");
    QTest::newRow("blob") << false;
    QTest::newRow("rows") << true;
}

void TstDefaults::deptLevelPush()
{
    QFETCH(bool, rowForm);
    Env e(rowForm);
    e.dep(7);
    e.holder(1, 7, 0, 11, 5);
    // Unlike a mask push, a level push passes over a blocked card: card 12 keeps level 32 and door
    // 1, and gets neither a command row nor a notice.
    e.holder(2, 7, 0, 12, 32, csBlocked);
    e.holder(3, 7, 0, 13, 7);
    e.giveDoors(12, {1});
    cardpush::Context ctx = e.context();
    const cardpush::Result r = deptdefaults::pushLevel(ctx, 7, QStringLiteral("Отдел 7"), 9);
    QCOMPARE(r.changed, 2);
    // Levels in card order: 11 goes from 5 to 9, blocked 12 stays at 32, 13 goes from 7 to 9.
    QCOMPARE(
        e.value(QStringLiteral("select list(LEVEL_KD, ',') from (select LEVEL_KD from CLITAB order by N)"))
            .toString(),
        QStringLiteral("9,32,9"));
    QCOMPARE(e.value(cmdRows).toString(), QStringLiteral("11,13"));
    QCOMPARE(e.count(QStringLiteral("select count(*) from HIST_USER where COD_EVENT=5 and EVENT_=?"),
                     {QStringLiteral("новый уровень доступа 9 всем сотрудникам подразделения Отдел 7")}),
             2);
    QCOMPARE(e.cardDoors(12), (QList<int>{1}));
    QCOMPARE(e.notices(), (QStringList{"11", "13"}));
    // Out of range: refused before anything is written.
    for (int bad : {0, 33}) {
        try {
            deptdefaults::pushLevel(ctx, 7, QStringLiteral("Отдел 7"), bad);
            // Reached only if the push did not throw, so a silently accepted level fails the test.
            QFAIL("level out of range pushed");
        } catch (const Refusal& r) {
            QCOMPARE(r.text(), QStringLiteral("Уровень доступа должен быть от 1 до 32!"));
        }
    }
    // Still the two rows of the good push above; the refused ones added none.
    QCOMPARE(e.count(QStringLiteral("select count(*) from DBCMDS")), 2);
}

void TstDefaults::busyCardRefusesThePush_data()
{
    // The same two door forms apply, so the rows are shared.
    deptLevelPush_data();
}

void TstDefaults::busyCardRefusesThePush()
{
    QFETCH(bool, rowForm);
    Env e(rowForm);
    e.dep(7);
    e.holder(1, 7, 0, 11);
    e.holder(2, 7, 0, 12);
    // Another workstation is changing card 12.
    db::Transaction busy(*e.other);
    {
        // The update stays uncommitted on the second connection, which keeps the row of card 12
        // locked while the push runs on the first.
        db::Query q(busy, QStringLiteral("update CLITAB set F_NAME='Занята' where N=12"));
        q.exec();
    }
    int sent = 0;
    cardpush::Context ctx{{*e.db, e.session, e.messages, e.clock, [&](int) { return ++sent; }}};
    try {
        deptdefaults::pushMask(ctx, 7, QStringLiteral("Отдел 7"),
                               cardpush::DoorSet::fromTicks(e.doors, {true}));
        QFAIL("a busy card was pushed");
    } catch (const Refusal& r) {
        // The lock conflict must arrive as a Refusal with the busy text for the operator, not as a
        // raw db::Error, which this catch would let through.
        QCOMPARE(r.text(), CardChange::busyText());
    }
    busy.rollback();
    QCOMPARE(sent, 0);
    QCOMPARE(e.count(QStringLiteral("select count(*) from DBCMDS")), 0);
    QCOMPARE(e.count(QStringLiteral("select count(*) from HIST_USER")), 0);
    // Card 11 was not locked, yet it must get no door either: one busy card stops the push for the
    // whole department.
    QCOMPARE(e.cardDoors(11), QList<int>());
}

void TstDefaults::deptSaveAndCopy()
{
    Env e(false);
    e.dep(1, 3, maskOf({1}));
    e.dep(2);
    e.dep(3);
    // The flag before the code tells whether 256 levels are in use. With false, 33 is refused
    // further down; with true, 200 is accepted.
    deptdefaults::save(*e.db, false, 1, maskOf({2, 4}), 6);
    deptdefaults::Defaults d = deptdefaults::read(*e.db, 1);
    QVERIFY(d.found);
    QCOMPARE(d.doors, maskOf({2, 4}));
    QCOMPARE(d.shownLevel(), 6);
    // Department 2 has a null level, which is shown as 1. A department that does not exist is told
    // apart by found, not by its level.
    QCOMPARE(deptdefaults::read(*e.db, 2).shownLevel(), 1);
    QVERIFY(!deptdefaults::read(*e.db, 99).found);
    // Writes the given mask and level to both listed departments; each of them is then checked for
    // one of the two values.
    deptdefaults::copyTo(*e.db, false, {2, 3}, maskOf({5}), 8);
    QCOMPARE(deptdefaults::read(*e.db, 3).doors, maskOf({5}));
    QCOMPARE(*deptdefaults::read(*e.db, 2).level, 8);
    QVERIFY_THROWS_EXCEPTION(Refusal, deptdefaults::save(*e.db, false, 1, maskOf({1}), 33));
    deptdefaults::save(*e.db, true, 1, maskOf({1}), 200);
    QCOMPARE(*deptdefaults::read(*e.db, 1).level, 200);
}

// The texts are matched without regard to case, so ЦЕХ finds both Цех 1 at index 1 and цех 2 at
// index 3. The search does not wrap around: from index 4 it gives -1 although matches lie before
// it.
void TstDefaults::findNode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    QTest::newRow("first match") << "ЦЕХ" << 0 << 1;
    QTest::newRow("next match") << "ЦЕХ" << 2 << 3;
    QTest::newRow("prefix only") << "ЦЕХ 2" << 0 << 3;
    QTest::newRow("none after") << "ЦЕХ" << 4 << -1;
    QTest::newRow("no match") << "СКЛАД" << 0 << -1;
}

void TstDefaults::findNode()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, found);
    const QStringList texts{QStringLiteral("Дирекция"), QStringLiteral("Цех 1"), QStringLiteral("Участок"),
                            QStringLiteral("цех 2"), QStringLiteral("Бухгалтерия")};
    QCOMPARE(deptdefaults::findNode(texts, text, from), found);
}

void TstDefaults::addHeld()
{
    // Seven people lead to three new positions: 5/7, held by two of them but added once, 6/7 and
    // 8/9. Persons 5 and 6 lack a department or a profession, and 8/10 is already stored.
    Env e(false);
    e.dep(5, 4, maskOf({3}));
    e.dep(6);    // level null
    e.dep(8, 0); // level 0
    e.holder(1, 5, 7, 0);
    e.holder(2, 5, 7, 0); // same position twice
    e.holder(3, 6, 7, 0);
    e.holder(4, 8, 9, 0);
    e.holder(5, 0, 9, 0); // no department
    e.holder(6, 5, 0, 0); // no profession
    e.exec(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD) values (8, 10, 3)"));
    e.holder(7, 8, 10, 0); // already there
    int steps = 0;
    // start sets steps to minus the announced total and each step adds one. It ends at 0 only if
    // the progress reports exactly as many steps as were announced.
    QCOMPARE(
        staffing::addHeld(*e.db, {.start = [&](qint64 n) { steps = -int(n); }, .step = [&] { ++steps; }}), 3);
    QCOMPARE(steps, 0);
    // Three added positions and the one that was there before.
    QCOMPARE(e.count(QStringLiteral("select count(*) from STATE")), 4);
    QCOMPARE(
        e.value(QStringLiteral("select LEVEL_KD from STATE where COD_DEP=5 and PROFESSION_ID=7")).toInt(), 4);
    QCOMPARE(
        e.value(QStringLiteral("select DOORS from STATE where COD_DEP=5 and PROFESSION_ID=7")).toByteArray(),
        maskOf({3}));
    // Department 6 has a null level and department 8 a level of 0. Neither counts as a default, so
    // their new positions get a null level and null doors. Profession 10 is left out because its
    // row was stored beforehand with level 3.
    for (int d : {6, 8}) {
        QVERIFY(
            e.value(QStringLiteral("select LEVEL_KD from STATE where COD_DEP=? and PROFESSION_ID<>10"), {d})
                .isNull());
        QVERIFY(e.value(QStringLiteral("select DOORS from STATE where COD_DEP=? and PROFESSION_ID<>10"), {d})
                    .isNull());
    }
    // An existing position keeps its own level; adding held positions does not overwrite it.
    QCOMPARE(e.value(QStringLiteral("select LEVEL_KD from STATE where PROFESSION_ID=10")).toInt(), 3);
}

void TstDefaults::positionChecks_data()
{
    QTest::addColumn<int>("profession");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("use256");
    QTest::addColumn<QString>("message");
    // Profession 7 is the one the test stores in department 5 beforehand. An empty message in a
    // row means that the position is accepted.
    QTest::newRow("duplicate") << 7 << 5 << false
                               << "Такая должность уже есть в этом подразделении! Сохранение не возможно.";
    QTest::newRow("33") << 8 << 33 << false << "Уровень доступа не может быть больше 32!";
    QTest::newRow("257") << 8 << 257 << true << "Уровень доступа не может быть больше 256!";
    QTest::newRow("0") << 8 << 0 << false << "Уровень доступа не может быть меньше 1!";
    QTest::newRow("32 accepted") << 8 << 32 << false << "";
    QTest::newRow("200 with 256 levels") << 8 << 200 << true << "";
}

void TstDefaults::positionChecks()
{
    QFETCH(int, profession);
    QFETCH(int, level);
    QFETCH(bool, use256);
    QFETCH(QString, message);
    Env e(false);
    e.exec(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD) values (5, 7, 3)"));
    staffing::Position p;
    p.dep = 5;
    p.profession = profession;
    p.level = level;
    p.doors = maskOf({1});
    try {
        staffing::post(*e.db, use256, p);
        // Reached only when post accepted the position, so a row that expects a message fails here
        // instead of passing unnoticed.
        QCOMPARE(QString(), message);
        QVERIFY(p.code > 0);
        QCOMPARE(e.value(QStringLiteral("select LEVEL_KD from STATE where CODE=?"), {p.code}).toInt(), level);
        // post has filled in p.code, so the second call updates that row. It must not take the
        // position for a duplicate of itself.
        p.level = 2;
        staffing::post(*e.db, use256, p);
        QCOMPARE(e.value(QStringLiteral("select LEVEL_KD from STATE where CODE=?"), {p.code}).toInt(), 2);
    } catch (const Refusal& r) {
        // A refusal of the second post would land here as well and fail against the empty message.
        QCOMPARE(r.text(), message);
        // Only the row stored beforehand is left, so the refused position was not written.
        QCOMPARE(e.count(QStringLiteral("select count(*) from STATE")), 1);
    }
}

void TstDefaults::positionPush_data()
{
    deptLevelPush_data();
}

void TstDefaults::positionPush()
{
    QFETCH(bool, rowForm);
    Env e(rowForm);
    // The department's own level 4 and door 5 are there to be told apart from those of the
    // positions: only door 5 may turn up on a card, and only for the position without a mask.
    e.dep(5, 4, maskOf({5}));
    e.exec(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD, DOORS) values (5, 7, 6, ?)"),
           {maskOf({1, 2})});
    e.exec(
        QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD) values (5, 8, 9)")); // null mask
    e.holder(1, 5, 7, 11, 3);
    // Profession 9 has no position in department 5. Its holder gets a warning, and card 12 keeps
    // level 3 and door 4.
    e.holder(2, 5, 9, 12, 3); // no position
    // The blocked card takes the position's doors 1 and 2 but keeps level 32, and it still counts
    // as changed.
    e.holder(3, 5, 7, 13, 32, csBlocked);
    e.holder(4, 5, 8, 14, 3);
    e.giveDoors(12, {4});
    cardpush::Context ctx = e.context();
    const cardpush::Result r = staffing::pushPositions(ctx, 5, e.doors);
    QCOMPARE(r.warnings, (QStringList{staffing::noPositionWarning(QStringLiteral("Иванов2 Иван Иванович"))}));
    QCOMPARE(r.changed, 3);
    // Cards 11 to 14 in order: 6 from position 7, 3 untouched, 32 kept by the blocked card, 9 from
    // position 8.
    QCOMPARE(
        e.value(QStringLiteral("select list(LEVEL_KD, ',') from (select LEVEL_KD from CLITAB order by N)"))
            .toString(),
        QStringLiteral("6,3,32,9"));
    QCOMPARE(e.cardDoors(11), (QList<int>{1, 2}));
    QCOMPARE(e.cardDoors(12), (QList<int>{4}));
    QCOMPARE(e.cardDoors(13), (QList<int>{1, 2}));
    // A position without doors gives the department's.
    QCOMPARE(e.cardDoors(14), (QList<int>{5}));
    QCOMPARE(e.value(cmdRows).toString(), QStringLiteral("11,13,14"));
    // One journal row for each of the three changed cards, the blocked one included; the card with
    // only a warning has none.
    QCOMPARE(e.count(QStringLiteral("select count(*) from HIST_USER where COD_EVENT=4 and EVENT_=?"),
                     {QStringLiteral("изменение маски турникетов из настроек по штатному расписанию")}),
             3);
    QCOMPARE(e.notices(), (QStringList{"11", "13", "14"}));
}

void TstDefaults::fillDepartment()
{
    Env e(false);
    // A department level of 0 is written to the positions as 1, the lowest level a position may
    // have.
    e.dep(5, 0, maskOf({2}));
    e.exec(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD) values (5, 7, 3)"));
    e.exec(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD) values (5, 8, 9)"));
    e.exec(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD) values (6, 8, 9)"));
    QVERIFY(staffing::fillDepartment(*e.db, 5));
    // Both positions of the department, stored with 3 and 9, are overwritten.
    QCOMPARE(e.count(QStringLiteral("select count(*) from STATE where COD_DEP=5 and LEVEL_KD=1")), 2);
    QCOMPARE(e.value(QStringLiteral("select first 1 DOORS from STATE where COD_DEP=5")).toByteArray(),
             maskOf({2}));
    // The position in department 6 shares profession 8 but must keep its level, so the fill goes
    // by department alone.
    QCOMPARE(e.value(QStringLiteral("select LEVEL_KD from STATE where COD_DEP=6")).toInt(), 9);
    // A department without a row is reported by false, not by an exception.
    QVERIFY(!staffing::fillDepartment(*e.db, 77));
}

void TstDefaults::professionMask()
{
    Env e(false);
    e.exec(QStringLiteral(
        "insert into PROFESSION (PROFESSION_ID, NAME, FULL_NAME, PLANT_ID) values (12, 'Слесарь', "
        "'Слесарь', 1)"));
    e.exec(QStringLiteral(
        "insert into PROFESSION (PROFESSION_ID, NAME, FULL_NAME, PLANT_ID) values (13, 'Токарь', "
        "'Токарь', 2)"));
    for (int d : {5, 6, 40})
        e.exec(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD) values (?, 12, 3)"), {d});
    e.exec(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD) values (5, 13, 3)"));
    // The result is the number of positions changed: profession 12 in departments 5, 6 and 40. No
    // DEPARTMENT rows are stored here, so the mask is set from STATE alone.
    QCOMPARE(staffing::professionMask(*e.db, 12, maskOf({1, 3})), 3);
    QCOMPARE(
        e.count(QStringLiteral("select count(*) from STATE where PROFESSION_ID=12 and DOORS is not null")),
        3);
    QCOMPARE(e.value(QStringLiteral("select first 1 DOORS from STATE where PROFESSION_ID=12")).toByteArray(),
             maskOf({1, 3}));
    QVERIFY(e.value(QStringLiteral("select DOORS from STATE where PROFESSION_ID=13")).isNull());
    // Setting the mask must leave the level of all four positions at 3.
    QCOMPARE(e.count(QStringLiteral("select count(*) from STATE where LEVEL_KD=3")), 4);
    using P = std::pair<int, QString>;
    // Given a plant, only its professions are listed: 12 belongs to plant 1 and 13 to plant 2.
    // Without one, both are.
    QCOMPARE(staffing::professions(*e.db, 1), (QList<P>{{12, QStringLiteral("Слесарь")}}));
    QCOMPARE(staffing::professions(*e.db, std::nullopt).size(), 2);
}

void TstDefaults::fillAllWithOneFailingDepartment()
{
    Env e(false);
    e.dep(1, 4, maskOf({1}));
    e.dep(2, 5, maskOf({2}));
    e.dep(3, 6, maskOf({3}));
    for (int d : {1, 2, 3})
        e.exec(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD) values (?, 7, 30)"), {d});
    e.exec(QStringLiteral("create exception E_REFUSED 'refused'"));
    // Refuses the update of department 2 alone, which lies between two departments that can be
    // filled.
    e.exec(QStringLiteral("create trigger T_ST for STATE active before update as "
                          "begin if (new.COD_DEP = 2) then exception E_REFUSED; end"));
    // A failure becomes a text in the result and does not stop the run. Department 99 does not
    // exist and must add no error of its own.
    const QStringList errors = staffing::fillAll(*e.db, {1, 2, 3, 99});
    QCOMPARE(errors.size(), 1);
    // Only the beginning is compared, because the rest depends on the database's own message.
    QVERIFY(errors.first().startsWith(QStringLiteral("Ошибка при обновлении настроек: \r")));
    // Departments 1 and 3 take their own levels 4 and 6, while the position of department 2 keeps
    // its 30. The failure in the middle neither undoes the fill before it nor blocks the one after
    // it.
    QCOMPARE(e.value(QStringLiteral(
                         "select list(LEVEL_KD, ',') from (select LEVEL_KD from STATE order by COD_DEP)"))
                 .toString(),
             QStringLiteral("4,30,6"));
    QCOMPARE(e.value(QStringLiteral("select DOORS from STATE where COD_DEP=3")).toByteArray(), maskOf({3}));
}

QTEST_MAIN(TstDefaults)
#include "tst_defaults.moc"
