// The vehicle data module on a real database: its look-ups, the card rows it
// writes, its methods and the ending of a card's vehicle passes.

#include "core/coresupport.h"

#include "core/cardchange/cardrows.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/TFMess.h"
#include "vehicles/autopass.h"

#include <QPushButton>
#include <QTest>

namespace
{

using coretest::exec;

// Opens a read-only transaction of its own for each query, apart from whatever the caller has
// open. The tests therefore commit or abandon their writing transaction before they check the
// tables through it.
QList<QVariantList> rows(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    QList<QVariantList> r = db::selectAll(tr, sql, params);
    tr.commit();
    return r;
}

// Takes the first column of the first row as an int. No row at all and a null both come out as 0,
// because value(0) on an empty list yields a default. An expected 0 thus cannot tell a zero from a
// missing row.
int count(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return rows(d, sql, params).value(0).value(0).toInt();
}

// One workstation on a fresh fixture database.
struct Fixture {
    // Members are initialised in the order they are declared, not in the order of this list. The
    // session, messages, launcher and clock must stay above dm, and dm above autoDM, because each
    // is handed to the next. Destruction runs the other way, so the data modules are gone before
    // the test database is.
    explicit Fixture(testsupport::AcsOptions options = {})
        : t(coretest::schemaDb(options)), dm(session, messages, launcher, clock), autoDM(dm)
    {
        session.OperFio = QStringLiteral("Петров П.П.");
        session.LocalHostName = QStringLiteral("kpp-1");
        // Keeps the session's flag in step with the schema option, so that code asking the session
        // finds the door table the database was built with.
        session.HasUsrDoorAccess = options.perDoorTable;
        dm.connect(t->params());
    }
    db::Database& d() { return dm.database(); }

    std::unique_ptr<testsupport::TestDb> t;
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    // A fixed moment lets the tests compare written timestamps for equality; endAutoCard expects
    // exactly this value in DT_RETURN.
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 20))};
    TMainDM dm;
    TDMAuto autoDM;
};

// Adds a card whose codes follow from n: CODE is n * 10 and NUM_KD is the same number as eight
// upper-case hex digits. Card 5 gets 50 and 00000032, card 6 gets 60 and 0000003C, card 7 gets 70
// and 00000046; the tests spell these out. NUMBER_, level 5 and firm 3 are the same for every
// card, so tests that change them can see the difference.
void addCard(db::Database& d, int n)
{
    exec(d,
         QStringLiteral(
             "insert into CLITAB (N, CODE, NUM_KD, NUMBER_, CELLPOSITION, F_NAME, LEVEL_KD, FIRM_ID) "
             "values (?, ?, ?, 'ТР0007', 'ТР0007', 'Т', 5, 3)"),
         {n, n * 10, QStringLiteral("0000%1").arg(n * 10, 4, 16, QLatin1Char('0')).toUpper()});
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for its namesake. Each test builds its own Fixture, so none depends on the order of the slots or
// on rows left by another.
class TstTDMAuto : public QObject
{
    Q_OBJECT

private slots:
    void vehiclesAndOpenPassesOfACard();
    void setDoors_data();
    void setDoors();
    void checkNoReturnMatchesPlateAndMake();
    void endAutoCard();
    void endAutoCardAskedNoWritesNothing();
    void refusedWritesChangeNothing_data();
    void refusedWritesChangeNothing();
    void freeCardKeepsNumberFirmAndCodes();
    void vehicleCardRowTakesWhatFits();
    void journalRowKeepsWholeTexts();
};

void TstTDMAuto::vehiclesAndOpenPassesOfACard()
{
    Fixture f;
    db::Database& d = f.d();
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, CLI_N, COD_MOD) values (10, 'А123ВС', 5, 3)"));
    // A second vehicle on card 6, so that a look-up ignoring CLI_N would return two vehicles for
    // card 5.
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, CLI_N, COD_MOD) values (11, 'В777ОР', 6, 4)"));
    exec(d, QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, MARK, CLI_N, NUMBER_, COMM) "
                           "values (1, 'А123ВС', 'КАМАЗ', 5, 'T-1', 'рейс')"));
    // Same plate and same card as pass 1, but with a return date. Only DT_RETURN sets it apart, so
    // it is what must keep this pass out of logCli's result.
    exec(d, QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, CLI_N, DT_RETURN) "
                           "values (2, 'А123ВС', 5, '2024-01-01')"));

    const QList<TDMAuto::Vehicle> vehicles = f.autoDM.autoByCli(5);
    QCOMPARE(vehicles.size(), 1);
    QCOMPARE(vehicles.first().code, 10);
    QCOMPARE(vehicles.first().num, QStringLiteral("А123ВС"));
    QCOMPARE(vehicles.first().codMod, 3);

    const QList<TDMAuto::OpenPass> passes = f.autoDM.logCli(5);
    QCOMPARE(passes.size(), 1);
    QCOMPARE(passes.first().code, 1);
    QCOMPARE(passes.first().gn, QStringLiteral("А123ВС"));
    QCOMPARE(passes.first().mark, QStringLiteral("КАМАЗ"));
    QCOMPARE(passes.first().number, QStringLiteral("T-1"));
    QCOMPARE(passes.first().comm, QStringLiteral("рейс"));
    // Card 6 has a vehicle but no pass, so the vehicle alone must not produce an entry.
    QVERIFY(f.autoDM.logCli(6).isEmpty());
}

void TstTDMAuto::setDoors_data()
{
    // Runs setDoors once for each way of storing a card's doors: one mask in CLIDOORACCESS, or one
    // row per door in USRDOORACCESS.
    QTest::addColumn<bool>("rowForm");
    QTest::newRow("blob") << false;
    QTest::newRow("rows") << true;
}

void TstTDMAuto::setDoors()
{
    QFETCH(bool, rowForm);
    Fixture f(testsupport::AcsOptions{.perDoorTable = rowForm});
    db::Database& d = f.d();
    // The numbers have a gap on purpose. Bits are counted from door 3, so door 4 is bit 1 and door
    // 12 is bit 12 - 3 = 9, whatever doors are missing between them.
    for (int n : {3, 4, 12})
        exec(d, QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"), {n, QStringLiteral("Дверь")});
    addCard(d, 7);
    // The scheme's mask: doors 3 and 12 (bits 0 and 9).
    QByteArray mask(64, '\0');
    mask[0] = 0x01;
    // Bit 9 lies in byte 9 / 8 = 1 at position 9 % 8 = 1, which gives 0x02.
    mask[1] = 0x02;
    const QString table = rowForm ? QStringLiteral("USRDOORACCESS") : QStringLiteral("CLIDOORACCESS");
    // The card starts with an entry already in place. In the row form this is door 4, which the
    // mask does not grant and which must be gone afterwards; in the mask form it is a null that
    // must be filled in.
    exec(d, QStringLiteral("insert into %1 %2").arg(table, rowForm ? "values (7, 4)" : "values (7, null)"));
    {
        db::Transaction tr(d);
        // Works inside the caller's transaction; the commit that follows is what lets the checks
        // below see the result.
        TDMAuto::SetDoors(tr, 7, mask, rowForm);
        tr.commit();
    }
    if (rowForm) {
        QCOMPARE(rows(d, QStringLiteral("select DOORN from USRDOORACCESS where CLI_N=7 order by DOORN")),
                 (QList<QVariantList>{{3}, {12}}));
    } else {
        db::Transaction tr(d, db::Transaction::ReadOnly);
        db::Query q(tr, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=7"));
        q.setRawBlobs(true);
        q.exec();
        QVERIFY(q.next());
        // Compares all 64 bytes, so a mask stored without its trailing zeros would fail. The
        // next() after it must find nothing: the existing row is to be filled, not joined by a
        // second one.
        QCOMPARE(q.value(0).toByteArray(), mask);
        QVERIFY(!q.next());
    }
}

void TstTDMAuto::checkNoReturnMatchesPlateAndMake()
{
    Fixture f;
    db::Database& d = f.d();
    exec(d,
         QStringLiteral("insert into CARDLOG_AUTO (CODE, DT, DT_END, TP, NUM, MARK, NUMBER_) "
                        "values (1, '2024-05-01 08:00', '2024-05-02 18:30', '0', 'А123ВС', 'КАМАЗ', '15')"));
    // Matches the plate and make of pass 1 but has been returned, so it must not show up among the
    // lines checked below.
    exec(d, QStringLiteral(
                "insert into CARDLOG_AUTO (CODE, DT, DT_END, TP, NUM, MARK, NUMBER_, DT_RETURN) "
                "values (2, '2024-05-01', '2024-05-02', '1', 'А123ВС', 'КАМАЗ', 'T1', '2024-05-02')"));
    QStringList shown;
    int calls = 0;
    int answer = TFMess::Retry;
    // Stands in for running the dialog, so no user is needed. The lambda captures by reference:
    // the test changes answer between calls, and each call leaves its text in shown and adds to
    // calls.
    f.autoDM.execMess = [&](TFMess& m) {
        ++calls;
        // isHidden tells whether the button was explicitly hidden. isVisible would not do here,
        // since it is false for any button of a dialog that has not been shown.
        shown = m.lines();
        // The caller's captions: go on or cancel, no "add".
        if (!m.BBAdd->isHidden() || m.BBUpd->text() != QStringLiteral("Продолжить операцию"))
            return -1;
        return answer;
    };
    // Another make's pass is none of this one's.
    QVERIFY(f.autoDM.CheckNoReturn(QStringLiteral("А123ВС"), QStringLiteral("МАЗ")));
    // With no matching pass the dialog must not open at all; a true result alone would not prove
    // that.
    QCOMPARE(calls, 0);
    QVERIFY(f.autoDM.CheckNoReturn(QStringLiteral("А123ВС"), QStringLiteral("КАМАЗ")));
    QCOMPARE(calls, 1);
    // The heading is followed by one line for pass 1 alone. Its TP of 0 is worded as a paper pass,
    // and both dates are given day first with hours and minutes.
    QCOMPARE(shown,
             (QStringList{QStringLiteral("Для данного транспортного средства найдены неизъятые пропуска:"),
                          QStringLiteral("Бумажный пропуск № 15  Дата выдачи: 01.05.2024 08:00  "
                                         "Действителен до: 02.05.2024 18:30")}));
    // The pass is still open, so only the user's answer differs from the call before, and it alone
    // turns the result to false.
    answer = TFMess::Cancel;
    QVERIFY(!f.autoDM.CheckNoReturn(QStringLiteral("А123ВС"), QStringLiteral("КАМАЗ")));
}

void TstTDMAuto::endAutoCard()
{
    Fixture f;
    db::Database& d = f.d();
    addCard(d, 5);
    addCard(d, 6);
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, CLI_N) values (10, 'А123ВС', 5)"));
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, CLI_N) values (11, 'А124ВС', 5)"));
    exec(d, QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, MARK, CLI_N, NUMBER_) "
                           "values (1, 'А123ВС', 'КАМАЗ', 5, 'ТР0007')"));
    exec(d,
         QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, MARK, CLI_N) values (2, 'А124ВС', 'ГАЗ', 5)"));
    // Card 6: open passes, but no vehicle holds it.
    exec(d, QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, CLI_N) values (3, 'В1', 6)"));

    // Card 6 has an open pass, but AUTO_BOOK binds no vehicle to it, so the answer is true without
    // any question.
    QVERIFY(autopass::askEndAutoCard(d, f.messages, 6));
    QVERIFY(f.messages.shown.isEmpty());

    f.messages.answers = {IMessages::Answer::Yes};
    QVERIFY(autopass::askEndAutoCard(d, f.messages, 5));
    // Card 5 holds two vehicles with open passes, yet a single question is asked, and it names the
    // first of them.
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Эта карта уже выдана транспортному средству "
                                                            "гос.номер: А123ВС номер пропуска: ТР0007\n"
                                                            "Продолжить новую выдачу?")});
    // Joins the rows of three tables into one list, so one comparison covers the passes, the
    // vehicles' card links and the number of history rows.
    const auto footprint = [&] {
        return rows(d, QStringLiteral("select CODE, DT_RETURN, FIO_OPER_RETURN, COMP_RETURN, KPP_RETURN, "
                                      "COMM_RETURN from CARDLOG_AUTO order by CODE")) +
               rows(d, QStringLiteral("select CODE, CLI_N from AUTO_BOOK order by CODE")) +
               rows(d, QStringLiteral("select count(*) from HIST_USER"));
    };
    const auto before = footprint();
    {
        db::Transaction tr(d);
        // The first run is rolled back to show that EndAutoCard leaves the commit to its caller.
        // Had it committed any part itself, the footprint would differ afterwards.
        QCOMPARE(autopass::EndAutoCard(tr, f.session, f.clock, 5, QStringLiteral("00000032")), 2);
        tr.rollback();
    }
    QCOMPARE(footprint(), before);

    {
        db::Transaction tr(d);
        QCOMPARE(autopass::EndAutoCard(tr, f.session, f.clock, 5, QStringLiteral("00000032")), 2);
        // Returns 0 although card 6 has an open pass: without a vehicle bound to the card nothing
        // is ended, and pass 3 is expected to stay open below.
        QCOMPARE(autopass::EndAutoCard(tr, f.session, f.clock, 6, QStringLiteral("0000003C")), 0);
        tr.commit();
    }
    const QVariant now = f.clock.at;
    const QString comm = QStringLiteral("Изъят в связи с выдачей другому тр.средству.");
    // The reason goes to COMM_RETURN while the pass's own COMM stays null. The operator and
    // workstation come from the session, the moment from the clock.
    QCOMPARE(
        rows(d, QStringLiteral("select CODE, DT_RETURN, FIO_OPER_RETURN, COMP_RETURN, KPP_RETURN, "
                               "COMM_RETURN, COMM from CARDLOG_AUTO order by CODE")),
        (QList<QVariantList>{
            {1, now, QStringLiteral("Петров П.П."), QStringLiteral("kpp-1"), QVariant(), comm, QVariant()},
            {2, now, QStringLiteral("Петров П.П."), QStringLiteral("kpp-1"), QVariant(), comm, QVariant()},
            {3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}));
    // Ending the passes also releases both vehicles from card 5, so the card can go to another
    // one.
    QCOMPARE(count(d, QStringLiteral("select count(*) from AUTO_BOOK where CLI_N is not null")), 0);
    // One history row is written per ended pass. The card code is the text passed to EndAutoCard,
    // and AUTO_NUM joins plate and make with a space.
    QCOMPARE(
        rows(d, QStringLiteral("select COD_EVENT, USER_ID, NUM_KD, AUTO_NUM, EVENT_, FIO_OPER from "
                               "HIST_USER order by CODE")),
        (QList<QVariantList>{{11, QVariant(), QStringLiteral("00000032"), QStringLiteral("А123ВС КАМАЗ"),
                              QStringLiteral("возврат транспортной карты"), QStringLiteral("Петров П.П.")},
                             {11, QVariant(), QStringLiteral("00000032"), QStringLiteral("А124ВС ГАЗ"),
                              QStringLiteral("возврат транспортной карты"), QStringLiteral("Петров П.П.")}}));
}

// Covers the refusal: asking must not write anything by itself, so after a No both the open pass
// and the vehicle's link remain.
void TstTDMAuto::endAutoCardAskedNoWritesNothing()
{
    Fixture f;
    db::Database& d = f.d();
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, CLI_N) values (10, 'А123ВС', 5)"));
    exec(d, QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, CLI_N) values (1, 'А123ВС', 5)"));
    f.messages.answers = {IMessages::Answer::No};
    QVERIFY(!autopass::askEndAutoCard(d, f.messages, 5));
    // This pass has no NUMBER_, so the question leaves out the whole pass number part rather than
    // showing an empty one.
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Эта карта уже выдана транспортному средству "
                                                            "гос.номер: А123ВС\nПродолжить новую выдачу?")});
    QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG_AUTO where DT_RETURN is null")), 1);
    // Reads the card number itself through count, not a number of rows. A cleared link would come
    // back as 0.
    QCOMPARE(count(d, QStringLiteral("select CLI_N from AUTO_BOOK")), 5);
    // A vehicle without open passes: nothing to ask.
    exec(d, QStringLiteral("update CARDLOG_AUTO set DT_RETURN='2024-01-01'"));
    // Drops the earlier question, so that the empty check below speaks for the second call alone.
    f.messages.clear();
    QVERIFY(autopass::askEndAutoCard(d, f.messages, 5));
    QVERIFY(f.messages.shown.isEmpty());
}

void TstTDMAuto::refusedWritesChangeNothing_data()
{
    // The column names the table whose inserts will be refused; the row name tells which method is
    // being tested.
    QTest::addColumn<QString>("table");
    QTest::newRow("InsCar") << QStringLiteral("AUTO_BOOK");
    QTest::newRow("UpdExpData") << QStringLiteral("CLI_EXPIRE");
}

// Makes the database itself refuse a write and checks that nothing of it remains. A before insert
// trigger raises an exception on the table named by the data row, the method must pass the error
// on, and the tables must read as they did before.
void TstTDMAuto::refusedWritesChangeNothing()
{
    QFETCH(QString, table);
    Fixture f;
    db::Database& d = f.d();
    addCard(d, 7);
    const QDateTime old(QDate(2024, 1, 1), QTime(0, 0));
    // Gives UpdExpData an old value to lose. The trigger fires on inserts alone, so the method
    // must reach an insert although the card already has a row, and the old date must survive the
    // failure.
    exec(d, QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (7, ?)"), {old});
    exec(d, QStringLiteral("create exception E_TEST_REFUSED 'refused by the test'"));
    exec(d, QStringLiteral("create trigger T_REFUSE for %1 active before insert as begin exception "
                           "E_TEST_REFUSED; end")
                .arg(table));
    const auto footprint = [&] {
        return rows(d, QStringLiteral("select CODE, NUM from AUTO_BOOK order by CODE")) +
               rows(d, QStringLiteral("select CLI_N, EXPDATETIME from CLI_EXPIRE"));
    };
    const auto before = footprint();
    bool thrown = false;
    try {
        if (table == QLatin1String("AUTO_BOOK")) {
            // InsCar is called without a transaction, whereas UpdExpData gets one from the caller.
            // In the second case the exception skips the commit, and leaving the block has to undo
            // whatever was done before the insert.
            f.autoDM.InsCar({.num = QStringLiteral("А123ВС")});
        } else {
            db::Transaction tr(d);
            TDMAuto::UpdExpData(tr, 7, QDateTime(QDate(2025, 1, 1), QTime(12, 0)));
            tr.commit();
        }
    } catch (const db::Error& e) {
        // Checks for the trigger's own text, so that some other database error, such as a mistyped
        // column, does not pass for the expected refusal.
        thrown = e.text().contains(QStringLiteral("refused by the test"));
    }
    QVERIFY(thrown);
    QCOMPARE(footprint(), before);
    QCOMPARE(rows(d, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=7")),
             (QList<QVariantList>{{old}}));

    // Without the trigger the same writes land; InsCar's key is its row's.
    exec(d, QStringLiteral("drop trigger T_REFUSE"));
    // Shows that the trigger was the only obstacle, and that the returned number finds the new row
    // by CODE. This part runs for both data rows.
    const int code = f.autoDM.InsCar({.num = QStringLiteral("А123ВС"),
                                      .owner = QStringLiteral("ООО Ромашка"),
                                      .tp = QStringLiteral("0"),
                                      .mark = 3});
    QCOMPARE(rows(d, QStringLiteral("select NUM, FIO_OWN, TP, COD_MOD from AUTO_BOOK where CODE=?"), {code}),
             (QList<QVariantList>{
                 {QStringLiteral("А123ВС"), QStringLiteral("ООО Ромашка"), QStringLiteral("0"), 3}}));
}

void TstTDMAuto::freeCardKeepsNumberFirmAndCodes()
{
    Fixture f;
    db::Database& d = f.d();
    addCard(d, 7);
    // Fills the columns that describe a vehicle and its holder, so that their being null
    // afterwards proves they were cleared and not merely empty from the start.
    exec(d, QStringLiteral("update CLITAB set S_NAME='Владелец', M_NAME='Водитель', JOB='КАМАЗ', "
                           "H_PHONE='Схема', ISSUED='паспорт', REGISTRATION='комм' where N=7"));
    {
        db::Transaction tr(d);
        // The 9 is the kind expected back in CLI_KIND.
        cardrows::annulVehicleCard(tr, 7, 9);
        tr.commit();
    }
    const QDateTime day(QDate(2000, 1, 1), QTime(0, 0));
    // CODE, NUM_KD, NUMBER_, CELLPOSITION and FIRM_ID keep what addCard wrote. The name becomes
    // the free card's label, the level goes from 5 to 32, and the three dates are set to 1 January
    // 2000 instead of null.
    QCOMPARE(rows(d, QStringLiteral("select CODE, NUM_KD, NUMBER_, CELLPOSITION, FIRM_ID, F_NAME, CLI_KIND, "
                                    "LEVEL_KD, LOST_KD, BLOCK, PURPOSE, DATE_KD, DATE_BRS, ISSUEDAY, S_NAME, "
                                    "M_NAME, JOB, H_PHONE, ISSUED, REGISTRATION from CLITAB where N=7")),
             (QList<QVariantList>{{70,
                                   QStringLiteral("00000046"),
                                   QStringLiteral("ТР0007"),
                                   QStringLiteral("ТР0007"),
                                   3,
                                   QStringLiteral("Свободная карта"),
                                   9,
                                   32,
                                   QStringLiteral("0"),
                                   0,
                                   QString(),
                                   day,
                                   day,
                                   day,
                                   QVariant(),
                                   QVariant(),
                                   QVariant(),
                                   QVariant(),
                                   QVariant(),
                                   QVariant()}}));
}

void TstTDMAuto::vehicleCardRowTakesWhatFits()
{
    Fixture f;
    db::Database& d = f.d();
    addCard(d, 7);
    // Long Cyrillic texts, 64 and 50 letters, must come back whole. Each letter takes two bytes in
    // UTF-8, so a limit counted in bytes would show up here.
    const QString owner = QString(64, QChar(u'Ж'));
    const QString passport = QString(50, QChar(u'П'));
    const QDateTime issued(QDate(2024, 5, 6), QTime(10, 20));
    cardrows::VehicleCardRow card{.cliN = 7,
                                  .number = QStringLiteral("ТР0008"),
                                  .plate = QStringLiteral("А123ВС"),
                                  .owner = owner,
                                  .driver = QStringLiteral("Иванов Иван"),
                                  .mark = QStringLiteral("КАМАЗ"),
                                  .scheme = QStringLiteral("Основная схема"),
                                  .passport = passport,
                                  .cliKind = 9,
                                  .level = 4,
                                  .issued = issued,
                                  .firmId = 2};
    // A scheme name longer than the card's column is refused, not cut.
    const QString row = QStringLiteral("select NUMBER_, F_NAME, S_NAME, JOB from CLITAB where N=7");
    const QList<QVariantList> before = rows(d, row);
    {
        db::Transaction tr(d);
        // The scheme name has 14 characters. The transaction is left without a commit, and the row
        // is then compared with its state before the call.
        QVERIFY_THROWS_EXCEPTION(Refusal, TDMAuto::QEdCard(tr, card));
    }
    QCOMPARE(rows(d, row), before);
    // Eight letters fit where fourteen were refused; nothing else in the card changes between the
    // two calls.
    card.scheme = QStringLiteral("Основная");
    {
        db::Transaction tr(d);
        TDMAuto::QEdCard(tr, card);
        tr.commit();
    }
    // Shows where each field lands: the number in both NUMBER_ and CELLPOSITION, the plate in
    // F_NAME, the owner in S_NAME, the driver in M_NAME, the make in JOB, the scheme in H_PHONE
    // and the passport in ISSUED.
    QCOMPARE(
        rows(d, QStringLiteral("select NUMBER_, CELLPOSITION, F_NAME, S_NAME, M_NAME, DEPAR, JOB, "
                               "H_PHONE, ISSUED, CLI_KIND, LEVEL_KD, DATE_KD, FIRM_ID from CLITAB "
                               "where N=7")),
        (QList<QVariantList>{{QStringLiteral("ТР0008"), QStringLiteral("ТР0008"), QStringLiteral("А123ВС"),
                              owner, QStringLiteral("Иванов Иван"), QVariant(), QStringLiteral("КАМАЗ"),
                              QStringLiteral("Основная"), passport, 9, 4, issued, 2}}));
    // The row without plate and moment keeps them.
    {
        db::Transaction tr(d);
        TDMAuto::QUpdCli(tr,
                         {.cliN = 7, .number = QStringLiteral("ТР0009"), .owner = QStringLiteral("Другой")});
        tr.commit();
    }
    // Keeping the old value is not the rule for every field left out: the make was not given
    // either, and JOB goes from its former text to null.
    QCOMPARE(rows(d, QStringLiteral("select NUMBER_, F_NAME, S_NAME, DATE_KD, JOB from CLITAB where N=7")),
             (QList<QVariantList>{{QStringLiteral("ТР0009"), QStringLiteral("А123ВС"),
                                   QStringLiteral("Другой"), issued, QVariant()}}));
}

// Writes one pass to the journal and reads it back by the key QLogAuto returned. The 64 letter
// owner must arrive uncut.
void TstTDMAuto::journalRowKeepsWholeTexts()
{
    Fixture f;
    db::Database& d = f.d();
    const QString owner = QString(64, QChar(u'Ж'));
    int code = 0;
    {
        db::Transaction tr(d);
        code = TDMAuto::QLogAuto(tr, {.dt = f.clock.at,
                                      .tp = QStringLiteral("1"),
                                      .num = QStringLiteral("А123ВС"),
                                      .owner = owner,
                                      .cliN = 7,
                                      .number = QStringLiteral("ТР0008")});
        tr.commit();
    }
    QVERIFY(code > 0);
    // DT_RETURN stays null, which is what marks a pass as open for the look-ups tested above.
    // BRUTTO was not given and is null too, not 0.
    QCOMPARE(rows(d,
                  QStringLiteral("select FIO_OWN, TP, CLI_N, NUMBER_, DT_RETURN, BRUTTO from CARDLOG_AUTO "
                                 "where CODE=?"),
                  {code}),
             (QList<QVariantList>{
                 {owner, QStringLiteral("1"), 7, QStringLiteral("ТР0008"), QVariant(), QVariant()}}));
}

// Supplies main with the application object that the widgets of TFMess need. The moc include has
// to follow the class, since the class is declared in this source file and not in a header.
QTEST_MAIN(TstTDMAuto)
#include "tst_tdmauto.moc"
