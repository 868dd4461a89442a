// Door masks on real fixture databases, both storage forms: round trips,
// short stored blobs, SetDoors with its journal rows and a rollback, the
// card-issue periods, the door writer of the pushes in blocks, and the door
// check list offscreen.

#include "coresupport.h"

#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardpush.h"
#include "core/cardchange/doormask.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "tests/support/commandtable.h"

#include <QListWidget>
#include <QTest>

namespace
{

QVariant sqlValue(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return db::scalar(d, sql, params);
}

} // namespace

// Checks the door code against two databases, one holding a card's doors as a 64-byte mask in
// CLIDOORACCESS, the other as one row per door in USRDOORACCESS. Both are created once and emptied
// before each run of a test, so the tests may reuse card and door numbers. A test with a rowForm
// column runs once for each form. Ticks are matched to doors by position, and the stored bytes or
// rows are read back by plain SQL, apart from the code under test.
class TstDoorMask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void roundTrip_data();
    void roundTrip();
    void shortStoredBlobRewrittenWhole();
    void doorBeyondTheMask_data();
    void doorBeyondTheMask();
    void rowFormMaskOldHasEveryDoor();
    void setDoorsNoChangeNoRow_data();
    void setDoorsNoChangeNoRow();
    void setDoorsJournalsEachChangedDoor_data();
    void setDoorsJournalsEachChangedDoor();
    void setDoorsRollbackLeavesNothing_data();
    void setDoorsRollbackLeavesNothing();
    void periodsClosedByCard();
    void otherFirmsDoorsKeepTheirMarks();
    void defaultMaskApplied();
    void doorWriterInBlocks_data();
    void doorWriterInBlocks();
    void commandTable();

private:
    // Picks the database only. The same flag must also go to the session or to the read and write
    // calls, or the code would use the other form's table.
    db::Database& dbOf(bool rowForm) { return rowForm ? *m_rows : *m_blob; }
    QList<Door> makeDoors(db::Database& d, const QList<int>& numbers, const QList<int>& firms = {});
    QByteArray storedBlob(db::Database& d, int cliN);
    QList<int> storedRows(db::Database& d, int cliN);
    QStringList journal(db::Database& d);
    TOperatorSession session(bool rowForm) const;

    // Members are destroyed in reverse order of declaration, so the two connections below go
    // before the test databases that made them.
    std::unique_ptr<testsupport::TestDb> m_tBlob;
    std::unique_ptr<testsupport::TestDb> m_tRows;
    std::unique_ptr<db::Database> m_blob;
    std::unique_ptr<db::Database> m_rows;
    // The time is fixed, so SetDoors does not depend on when the test runs.
    FixedClock m_clock{QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))};
};

void TstDoorMask::initTestCase()
{
    m_tBlob = coretest::schemaDb();
    m_tRows = coretest::schemaDb({.perDoorTable = true});
    m_blob = m_tBlob->connect();
    m_rows = m_tRows->connect();
}

// Qt Test calls this before each data row as well as before each test, so the blob run of a test
// leaves nothing for its row-form run.
void TstDoorMask::init()
{
    for (db::Database* d : {m_blob.get(), m_rows.get()}) {
        for (const char* t : {"DOORSTAB", "CLIDOORACCESS", "HIST_USER", "HIST_PCARD", "PERSONNEL"})
            d->execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        // Only the row-form schema has this table; deleting from it in the other database would
        // fail.
        if (d->relationExists(QStringLiteral("USRDOORACCESS")))
            d->execute(QStringLiteral("delete from USRDOORACCESS"));
    }
}

// The operator is a super administrator by default, which keeps the firm rule out of the tests
// that are not about it. His short name is what the journal lines are expected to carry.
TOperatorSession TstDoorMask::session(bool rowForm) const
{
    TOperatorSession s;
    s.OperFio = QStringLiteral("Петров П.П.");
    s.HasUsrDoorAccess = rowForm;
    s.IsSuperAdmin = true;
    return s;
}

// Inserts the doors and returns them as readDoors gives them. The tests pass ascending numbers and
// index their ticks by that order. A door with no entry in firms gets a null firm, which is not
// the same stored value as an explicit 0.
QList<Door> TstDoorMask::makeDoors(db::Database& d, const QList<int>& numbers, const QList<int>& firms)
{
    for (int i = 0; i < numbers.size(); ++i)
        d.execute(QStringLiteral("insert into DOORSTAB (N, OPIS, SNSN, FIRM_ID) values (?, ?, ?, ?)"),
                  {numbers[i], QStringLiteral("Турникет %1").arg(numbers[i]), numbers[i],
                   i < firms.size() ? QVariant(firms[i]) : QVariant()});
    db::Transaction tr(d, db::Transaction::ReadOnly);
    return doormask::readDoors(tr);
}

// Gives an empty array when the card has no stored mask, which the rollback test relies on.
QByteArray TstDoorMask::storedBlob(db::Database& d, int cliN)
{
    return sqlValue(d, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=?"), {cliN}).toByteArray();
}

// For the row-form database only, since it reads USRDOORACCESS. The sort by door number lets the
// result be compared directly with an ascending list.
QList<int> TstDoorMask::storedRows(db::Database& d, int cliN)
{
    QList<int> out;
    db::Transaction tr(d, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(
             tr, QStringLiteral("select DOORN from USRDOORACCESS where CLI_N=? order by DOORN"), {cliN}))
        out << r[0].toInt();
    return out;
}

// Returns each journal row as one string with its seven fields parted by bars, in the order of
// CODE. The expected lists depend on that order: heading first, then the doors.
QStringList TstDoorMask::journal(db::Database& d)
{
    QStringList out;
    db::Transaction tr(d, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(
             tr, QStringLiteral("select COD_EVENT, USER_ID, NUM_KD, FIO_USER, UIN, FIO_OPER, EVENT_ "
                                "from HIST_USER order by CODE")))
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString(),
                        r[5].toString(), r[6].toString());
    return out;
}

void TstDoorMask::roundTrip_data()
{
    QTest::addColumn<bool>("rowForm");
    QTest::addColumn<QList<int>>("doors");
    QTest::addColumn<QList<bool>>("ticks");
    QTest::addColumn<QByteArray>("head"); // the blob's first bytes; the rest of 64 are 0
    struct Case {
        const char* name;
        QList<int> doors;
        QList<bool> ticks;
        QByteArray head;
    };
    // The bit of a door is its distance from the first door of the list. Doors 10, 20 and 30 with
    // the last two ticked set bits 10 and 20, which is 04 in byte 1 and 10 in byte 2. Doors 4, 5
    // and 8 counted from 1 set bits 3, 4 and 7, together 98. The gap case passes its length
    // explicitly, because its leading zero byte would otherwise end the literal.
    const QList<Case> cases{
        {"empty", {101, 102, 103}, {false, false, false}, QByteArray()},
        {"all doors", {101, 102, 103, 104, 105}, {true, true, true, true, true}, QByteArray("\x1F")},
        {"door 1", {1, 2, 3}, {true, false, false}, QByteArray("\x01")},
        {"last door, bit 511", {1, 512}, {false, true}, QByteArray(63, '\0') + QByteArray("\x80")},
        {"101, 102, 105", {101, 102, 103, 104, 105}, {true, true, false, false, true}, QByteArray("\x13")},
        {"a gap", {10, 20, 30}, {false, true, true}, QByteArray("\x00\x04\x10", 3)},
        {"byte 98",
         {1, 2, 3, 4, 5, 6, 7, 8},
         {false, false, false, true, true, false, false, true},
         QByteArray("\x98")},
    };
    // Each of the seven cases runs in both forms, and the form is put in the row's name so that a
    // failure shows which storage is at fault.
    for (bool rowForm : {false, true})
        for (const Case& c : cases)
            QTest::addRow("%s, %s", rowForm ? "rows" : "blob", c.name)
                << rowForm << c.doors << c.ticks << c.head;
}

// Checks the stored form before reading it back; a writer and a reader that shared the same
// mistake would otherwise agree with each other.
void TstDoorMask::roundTrip()
{
    QFETCH(bool, rowForm);
    QFETCH(QList<int>, doors);
    QFETCH(QList<bool>, ticks);
    QFETCH(QByteArray, head);
    db::Database& d = dbOf(rowForm);
    const QList<Door> list = makeDoors(d, doors);
    {
        // The write is committed and its transaction ended before the storage is looked at.
        db::Transaction tr(d);
        doormask::writeCard(tr, list, ticks, 7, rowForm);
        tr.commit();
    }
    if (rowForm) {
        QList<int> expected;
        for (int i = 0; i < doors.size(); ++i)
            if (ticks[i])
                expected << doors[i];
        QCOMPARE(storedRows(d, 7), expected);
        // In the row form nothing may be written to the mask table as well.
        QVERIFY(sqlValue(d, QStringLiteral("select count(*) from CLIDOORACCESS")).toInt() == 0);
    } else {
        const QByteArray blob = storedBlob(d, 7);
        // The mask is stored at its full 64 bytes even with no door ticked. Hexadecimal text makes
        // a difference readable in the failure message.
        QCOMPARE(blob.toHex(), (head + QByteArray(64 - head.size(), '\0')).toHex());
    }
    db::Transaction tr(d, db::Transaction::ReadOnly);
    const doormask::CardDoors read = doormask::readCard(tr, list, 7, rowForm);
    QCOMPARE(read.ticks, ticks);
    // The remembered mask is text with one character per door, and it must equal the text made
    // from the ticks.
    QCOMPARE(read.maskOld, doormask::textMask(ticks));
}

// A stored mask may be shorter than 64 bytes. Reading treats the missing tail as denied, and the
// next write stores the full length without changing the bytes that were there.
void TstDoorMask::shortStoredBlobRewrittenWhole()
{
    db::Database& d = *m_blob;
    QList<int> numbers;
    for (int n = 1; n <= 100; ++n)
        numbers << n;
    const QList<Door> list = makeDoors(d, numbers);
    // The length is given because the literal contains zero bytes. Ten bytes cover bits 0 to 79,
    // while the list has 100 doors.
    const QByteArray ten("\xFF\x00\x98\x01\x00\x00\x00\x00\x00\x80", 10);
    d.execute(QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (?, ?)"), {9, ten});

    db::Transaction tr(d);
    const doormask::CardDoors read = doormask::readCard(tr, list, 9, false);
    QCOMPARE(read.ticks.size(), 100);
    // The set bits by byte: FF has eight, 98 has three, 01 has one and the closing 80 has one, 13
    // in all.
    QCOMPARE(read.ticks.count(true), 8 + 3 + 1 + 1);
    QVERIFY(read.ticks[79]);  // bit 79: the last of byte 9
    QVERIFY(!read.ticks[80]); // beyond the stored bytes: denied
    // The text follows the door list and not the 80 stored bits.
    QCOMPARE(read.maskOld.size(), 100);
    doormask::writeCard(tr, list, read.ticks, 9, false);
    tr.commit();
    QCOMPARE(storedBlob(d, 9).toHex(), (ten + QByteArray(54, '\0')).toHex());
}

// The two storage forms alone; the data functions of the three SetDoors tests call this one too.
void TstDoorMask::doorBeyondTheMask_data()
{
    QTest::addColumn<bool>("rowForm");
    QTest::newRow("blob") << false;
    QTest::newRow("rows") << true;
}

// Counted from door 1, door 513 would need bit 512, one past the last bit of a 64-byte mask. The
// row form has no such limit and must store it like any other door.
void TstDoorMask::doorBeyondTheMask()
{
    QFETCH(bool, rowForm);
    db::Database& d = dbOf(rowForm);
    makeDoors(d, {1, 513});
    db::Transaction tr(d);
    const TOperatorSession s = session(rowForm);
    DoorCheckList w;
    w.buildList(tr, s);
    QCOMPARE(w.ColT, 2);
    // In the blob form the door is shown, disabled, never dropped silently.
    QCOMPARE(w.isEnabledDoor(1), rowForm);
    // Ticking everything passes over a disabled door, so in the blob form only door 1 is ticked
    // and stored.
    w.BBCheckClick();
    QCOMPARE(w.ticks(), (QList<bool>{true, rowForm}));
    w.SetDoors(tr, s, m_clock, 3, {});
    tr.commit();
    if (rowForm)
        QCOMPARE(storedRows(d, 3), (QList<int>{1, 513}));
    else
        QCOMPARE(storedBlob(d, 3).toHex(), (QByteArray("\x01") + QByteArray(63, '\0')).toHex());
}

// Shows how the two forms remember a card that has nothing stored: the row form gives a zero for
// each door, the blob form a null string.
void TstDoorMask::rowFormMaskOldHasEveryDoor()
{
    db::Database& d = *m_rows;
    const QList<Door> list = makeDoors(d, {1, 2, 3, 4, 5});
    for (int n : {1, 3, 5})
        d.execute(QStringLiteral("insert into USRDOORACCESS (CLI_N, DOORN) values (4, ?)"), {n});
    db::Transaction tr(d, db::Transaction::ReadOnly);
    // Rows for doors 1, 3 and 5 out of five give 10101.
    QCOMPARE(doormask::readCard(tr, list, 4, true).maskOld, QStringLiteral("10101"));
    QCOMPARE(doormask::readCard(tr, list, 5, true).maskOld, QStringLiteral("00000"));
    // A card without a blob: nothing ticked, nothing remembered.
    QCOMPARE(doormask::readCard(tr, list, 5, false).maskOld, QString());
}

void TstDoorMask::setDoorsNoChangeNoRow_data()
{
    doorBeyondTheMask_data();
}

void TstDoorMask::setDoorsNoChangeNoRow()
{
    QFETCH(bool, rowForm);
    db::Database& d = dbOf(rowForm);
    const QList<Door> list = makeDoors(d, {101, 102, 103});
    db::Transaction tr(d);
    // The ticks spell 101, the same as the old mask passed in, so there is nothing to journal. The
    // mask is still returned.
    const QString mask = SetDoors(tr, session(rowForm), m_clock, list, {true, false, true}, 5,
                                  QStringLiteral("101"), {1, QStringLiteral("00000005"), {}, {}});
    tr.commit();
    QCOMPARE(mask, QStringLiteral("101"));
    QCOMPARE(journal(d), QStringList());
}

void TstDoorMask::setDoorsJournalsEachChangedDoor_data()
{
    doorBeyondTheMask_data();
}

void TstDoorMask::setDoorsJournalsEachChangedDoor()
{
    QFETCH(bool, rowForm);
    db::Database& d = dbOf(rowForm);
    const QList<Door> list = makeDoors(d, {101, 102, 103});
    // The name parts come with stray spaces, which personName must trim so that the journal has
    // single spaces between them.
    const DoorJournalSubject subject{
        12, QStringLiteral("00B4C5D6"),
        personName(QStringLiteral(" Иванов "), QStringLiteral("Иван"), QStringLiteral("Иванович ")),
        QStringLiteral("Т-17")};
    QCOMPARE(subject.fio, QStringLiteral("Иванов Иван Иванович"));
    db::Transaction tr(d);
    // From 101 to 011 door 101 is lost, door 102 gained and door 103 unchanged.
    const QString mask =
        SetDoors(tr, session(rowForm), m_clock, list, {false, true, true}, 5, QStringLiteral("101"), subject);
    tr.commit();
    QCOMPARE(mask, QStringLiteral("011"));
    const QString head = QStringLiteral("4|12|00B4C5D6|Иванов Иван Иванович|Т-17|Петров П.П.|");
    // One heading row and one row for each changed door; door 103 must not appear.
    QCOMPARE(journal(d), (QStringList{head + QStringLiteral("изменение маски турникетов пользователя"),
                                      head + QStringLiteral("  запрещен доступ в Турникет 101"),
                                      head + QStringLiteral("  разрешен доступ в Турникет 102")}));
    // A mask read with no blob before counts as all denied.
    d.execute(QStringLiteral("delete from HIST_USER"));
    db::Transaction tr2(d);
    SetDoors(tr2, session(rowForm), m_clock, list, {true, false, false}, 6, QString(), subject);
    tr2.commit();
    // The null old mask is taken as 000, so 100 changes a single door: one heading and one door
    // row.
    QCOMPARE(journal(d).size(), 2);
}

void TstDoorMask::setDoorsRollbackLeavesNothing_data()
{
    doorBeyondTheMask_data();
}

// SetDoors must do all its writing in the caller's transaction; a journal row or a door saved by
// any other way would outlive this rollback.
void TstDoorMask::setDoorsRollbackLeavesNothing()
{
    QFETCH(bool, rowForm);
    db::Database& d = dbOf(rowForm);
    const QList<Door> list = makeDoors(d, {101, 102});
    {
        db::Transaction tr(d);
        SetDoors(tr, session(rowForm), m_clock, list, {true, true}, 5, QStringLiteral("00"), {1, {}, {}, {}});
        tr.rollback();
    }
    QCOMPARE(journal(d), QStringList());
    if (rowForm)
        QCOMPARE(storedRows(d, 5), QList<int>());
    // Checked in both forms, since the row form must leave no mask behind either.
    QVERIFY(storedBlob(d, 5).isEmpty());
}

// A change of period goes by the card: it closes whatever is open on card 50, whoever holds it,
// and starts a new period at the same moment. Card 51 belongs to the same person and must stay
// open.
void TstDoorMask::periodsClosedByCard()
{
    db::Database& d = *m_blob;
    for (int uid : {1, 2})
        d.execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME) values (?, 'П')"), {uid});
    const QDateTime t1(QDate(2024, 1, 1), QTime(9, 0));
    const QDateTime t2(QDate(2024, 2, 1), QTime(9, 0));
    db::Transaction tr(d);
    cardperiod::open(tr, {1, 50, t1, csIssued, QStringLiteral("Оп1")});
    // A stray open period of another person on the same card closes too.
    cardperiod::open(tr, {2, 50, t1, csIssued, QStringLiteral("Оп1")});
    cardperiod::open(tr, {1, 51, t1, csIssued, QStringLiteral("Оп1")});
    // Closes both periods opened on card 50 above at t2 with the second operator's name, then
    // opens one with the blocked status.
    cardperiod::change(tr, {1, 50, t2, csBlocked, QStringLiteral("Оп2")}, reason::AccessParams);
    tr.commit();
    QCOMPARE(sqlValue(d,
                      QStringLiteral("select count(*) from HIST_PCARD where CLI_N=50 and DATE_END=? and "
                                     "REASON='3' and FIO_OPER_END='Оп2'"),
                      {t2})
                 .toInt(),
             2);
    // The new period starts exactly when the old ones end, so the card's history has no gap.
    QCOMPARE(sqlValue(d,
                      QStringLiteral("select CARD_STS from HIST_PCARD where CLI_N=50 and DATE_END is null "
                                     "and DATE_START=?"),
                      {t2})
                 .toInt(),
             int(csBlocked));
    QCOMPARE(
        sqlValue(d, QStringLiteral("select count(*) from HIST_PCARD where CLI_N=51 and DATE_END is null"))
            .toInt(),
        1);
}

// An operator of firm 2 who is no super administrator may change doors of his own firm and doors
// with firm 0. The doors of firm 3 stay as they were, ticked or not, through check all, uncheck
// all and saving.
void TstDoorMask::otherFirmsDoorsKeepTheirMarks()
{
    db::Database& d = *m_blob;
    // Doors: own firm, firm 3 allowed, firm 3 denied, no firm.
    const QList<Door> list = makeDoors(d, {1, 2, 3, 4}, {2, 3, 3, 0});
    {
        db::Transaction tr(d);
        doormask::writeCard(tr, list, {false, true, false, false}, 8, false);
        tr.commit();
    }
    TOperatorSession s = session(false);
    // Overrides the helper's default; a super administrator would not be held to his firm.
    s.IsSuperAdmin = false;
    s.OperFirmId = 2;

    DoorCheckList w;
    db::Transaction tr(d);
    w.buildList(tr, s);
    w.loadCard(tr, 8);
    w.show();
    // The keys below act through shortcuts, which need the window shown and active and the focus
    // in the list.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    w.ChDoors->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Loading a card must not count as an edit; the flag is set only once the operator changes a
    // tick.
    QVERIFY(!w.FDoor);
    QCOMPARE(w.MaskOld, QStringLiteral("0100"));
    QCOMPARE((QList<bool>{w.isEnabledDoor(0), w.isEnabledDoor(1), w.isEnabledDoor(2), w.isEnabledDoor(3)}),
             (QList<bool>{true, false, false, true}));

    QTest::keyClick(w.ChDoors, Qt::Key_F7);
    // F7 ticks doors 1 and 4; door 2 was ticked already, and door 3 stays denied.
    QCOMPARE(w.ticks(), (QList<bool>{true, true, false, true}));
    QVERIFY(w.FDoor);
    QTest::keyClick(w.ChDoors, Qt::Key_F8);
    // F8 clears doors 1 and 4 but leaves door 2 of the other firm ticked.
    QCOMPARE(w.ticks(), (QList<bool>{false, true, false, false}));
    QTest::keyClick(w.ChDoors, Qt::Key_F7);
    const QString mask = w.SetDoors(tr, s, m_clock, 8, {1, {}, {}, {}});
    tr.commit();
    // Called after the commit: it clears the changed flag and makes the saved mask the old one for
    // the next comparison.
    w.saved(mask);
    QVERIFY(!w.FDoor);
    QCOMPARE(w.MaskOld, QStringLiteral("1101"));
    // Doors 1, 2 and 4 are bits 0, 1 and 3, so 1 + 2 + 8 gives 0B.
    QCOMPARE(storedBlob(d, 8).toHex(), (QByteArray("\x0B") + QByteArray(63, '\0')).toHex());
}

// Applying a mask replaces the ticks and does not add to them.
void TstDoorMask::defaultMaskApplied()
{
    db::Database& d = *m_blob;
    makeDoors(d, {101, 102, 103, 104, 105});
    db::Transaction tr(d, db::Transaction::ReadOnly);
    DoorCheckList w;
    w.buildList(tr, session(false));
    // The first door is 101, so 100 is taken off a door number before its bit is counted.
    QCOMPARE(w.Delta, 100);
    QCOMPARE(w.LCod, (QStringList{"101", "102", "103", "104", "105"}));
    w.setTicks({false, false, true, false, false});
    w.applyMask(QByteArray("\x13"));
    // 13 has bits 0, 1 and 4 set, which are doors 101, 102 and 105. The earlier tick on door 103
    // is gone, and the single byte is accepted as a short mask.
    QCOMPARE(w.ticks(), (QList<bool>{true, true, false, false, true}));
    QCOMPARE(w.mask().toHex(), (QByteArray("\x13") + QByteArray(63, '\0')).toHex());
    // Card number 0 stands for no card, so the list is disabled.
    w.loadCard(tr, 0);
    QVERIFY(!w.ChDoors->isEnabled());
}

// The sizes run from one a block to 16, which is more than the six cards and the nine doors the
// test writes.
void TstDoorMask::doorWriterInBlocks_data()
{
    QTest::addColumn<bool>("rowForm");
    QTest::addColumn<int>("rows");
    for (bool rowForm : {false, true})
        for (int rows : {1, 3, 16})
            QTest::addRow("%s, %d a block", rowForm ? "rows" : "blob", rows) << rowForm << rows;
}

void TstDoorMask::doorWriterInBlocks()
{
    QFETCH(bool, rowForm);
    QFETCH(int, rows);
    db::Database& d = dbOf(rowForm);
    const QList<Door> list = makeDoors(d, {1, 2, 3});
    // Turns door numbers into the ticks of the list and then into the writer's own set, so the
    // expected mask below is made in the same way as the written one.
    auto set = [&](const QList<int>& doors) {
        QList<bool> ticks;
        for (const Door& door : list)
            ticks << doors.contains(door.n);
        return cardpush::DoorSet::fromTicks(list, ticks);
    };
    {
        db::Transaction tr(d);
        // Cards 11 and 12 start with a door each, so the writer has to remove old doors and not
        // merely add new ones. Cards 13, 14 and 15 start with nothing.
        doormask::writeCard(tr, list, {false, true, false}, 11, rowForm);
        doormask::writeCard(tr, list, {false, false, true}, 12, rowForm);
        tr.commit();
    }
    // Card 11 comes twice: the second set is the one it keeps, whichever
    // block each falls in.
    const QList<std::pair<int, QList<int>>> writes{{11, {1, 2}}, {12, {}},  {11, {3}},
                                                   {13, {2, 3}}, {14, {1}}, {15, {1, 2, 3}}};
    {
        db::Transaction tr(d);
        cardpush::DoorWriter writer(tr, rowForm, rows);
        for (const auto& [cliN, doors] : writes)
            writer.write(cliN, set(doors));
        // Has to come before the commit, so that a last block not yet full goes in with the same
        // transaction.
        writer.flush();
        tr.commit();
    }
    // Card 11 keeps only door 3 from its second set, and card 12 ends with none, because an empty
    // set clears the card.
    const QList<std::pair<int, QList<int>>> expected{
        {11, {3}}, {12, {}}, {13, {2, 3}}, {14, {1}}, {15, {1, 2, 3}}};
    for (const auto& [cliN, doors] : expected) {
        if (rowForm)
            QCOMPARE(storedRows(d, cliN), doors);
        else
            QCOMPARE(storedBlob(d, cliN).toHex(), set(doors).mask.toHex());
    }
}

// Ties each command to its key, caption and button. The two keys are the ones
// otherFirmsDoorsKeepTheirMarks presses.
void TstDoorMask::commandTable()
{
    DoorCheckList w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    w.ChDoors->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    testsupport::checkCommands(&w, {
                                       {"NCheckAll", Qt::Key_F7, "Выделить все турникеты", "BBCheck"},
                                       {"NUnCheckAll", Qt::Key_F8, "Снять все турникеты", "BBUnCheck"},
                                   });
}

// The full application object is needed here, because DoorCheckList is a widget.
QTEST_MAIN(TstDoorMask)
#include "tst_doormask.moc"
