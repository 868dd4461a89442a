// The vehicle card editor's save, block, unblock and annulment on a real
// database: what each writes, its journal rows, its command row and notice,
// its questions and refusals, a failure at its last statement, and a stale
// editor against a card changed on another connection.

#include "core/coresupport.h"

#include "core/cardchange/cardchange.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "vehicles/cards/vehiclecard.h"
#include "vehicles/desk/tempcard.h"

#include <QTest>

namespace
{

using coretest::exec;
using vehiclecard::Shown;

// CLI_KIND of the fixture's cards. suiteDb() adds the matching CLITYPES row, and the tests pass
// the same number to annul() and in Edit::cliKind.
constexpr int Transport = 9; // prefix "Т"
// In NUM_KD and in the journal this number appears as eight upper-case hex digits: 10 becomes
// 0000000A.
constexpr int Card = 10;
constexpr int Refused = 666; // its command row is refused

// Each call reads in a read-only transaction of its own, so it sees committed data only. Work that
// an operation left uncommitted or rolled back does not show up in the comparisons.
QList<QVariantList> rows(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    QList<QVariantList> r = db::selectAll(tr, sql, params);
    tr.commit();
    return r;
}

// First cell of the first row. QList::value() returns a default element when the index is out of
// range, so a query without rows gives an invalid QVariant. Its isNull() is true, which means a
// missing row and a stored null look the same to the caller.
QVariant value(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return rows(d, sql, params).value(0).value(0);
}

// Flattens the tables an operation may touch into lines of text, so that one QCOMPARE of a dump
// taken before and one taken after shows that a refused or failed operation left them alone. Only
// the listed columns are covered: CLITAB.REGISTRATION, for one, is absent and has to be checked
// separately. LOGTAB is compared by its row count alone.
QStringList dump(db::Database& d)
{
    QStringList out;
    for (const char* sql :
         {"select N, F_NAME, S_NAME, M_NAME, DEPAR, JOB, H_PHONE, LEVEL_KD, CLI_KIND, NUMBER_, CELLPOSITION, "
          "FIRM_ID from CLITAB order by 1",
          "select CLI_N, EXPDATETIME from CLI_EXPIRE order by 1", "select CLI_N, DOORS from CLIDOORACCESS",
          "select COD_EVENT, NUM_KD, AUTO_NUM, EVENT_ from HIST_USER order by CODE",
          "select RECN from DBCMDS", "select count(*) from LOGTAB",
          "select CODE, DT_RETURN, COMM_RETURN from CARDLOG_AUTO order by 1",
          "select CODE, CLI_N from AUTO_BOOK order by 1"})
        for (const QVariantList& row : rows(d, QString::fromUtf8(sql))) {
            // Null is spelled out so that it differs from an empty string. A vehicle bound to card
            // 10 gives "1|10" in the AUTO_BOOK part, and the same vehicle without a card gives
            // "1|<null>".
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>")
                          : v.typeId() == QMetaType::QDateTime
                              ? v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                              : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
    return out;
}

// Builds a door mask of 64 bytes, 512 bits, with the lowest bit of each byte first. Bit b sits in
// byte b / 8 at position b % 8, so {0, 2} gives 1 | 4 = 5 in byte 0 and zeros after it. A bit must
// lie in 0..511, as the index is not checked.
QByteArray maskOf(std::initializer_list<int> bits)
{
    QByteArray m(64, '\0');
    for (int b : bits)
        m[b / 8] = static_cast<char>(m[b / 8] | (1 << (b % 8)));
    return m;
}

// The suite's database: the transport type, three doors, three schemes and
// a command row refused for card 666.
testsupport::TestDb& suiteDb()
{
    // Built on the first call and kept until the program ends, so the tests share one schema. The
    // rows inserted here are not among those Fixture deletes: a test that changed a scheme, a door
    // or a card type would change it for the tests after it.
    static std::unique_ptr<testsupport::TestDb> t = [] {
        auto made = coretest::schemaDb();
        auto d = made->connect();
        exec(*d,
             QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                            "'Транспорт', '3', 'Т')"),
             {Transport});
        for (int n : {1, 2, 3})
            exec(*d, QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
                 {n, QStringLiteral("Ворота %1").arg(n)});
        // Level 7 and doors {0, 2} are also what Fixture::shown() and Fixture::edit() carry, so
        // saving with scheme 1 and level 7 counts as no change of scheme or level.
        exec(*d,
             QStringLiteral("insert into SCHEME_KPP (CODE, NAME, LEVEL_KD, DOORS) values (1, 'Склад', 7, ?)"),
             {maskOf({0, 2})});
        // A scheme without a level of its own: unblocking with it is expected to give level 1.
        exec(*d,
             QStringLiteral("insert into SCHEME_KPP (CODE, NAME, LEVEL_KD) values (2, 'Без уровня', null)"));
        // 32 is the level that block() writes. A scheme that carries it cannot lift a block, so
        // unblock() is expected to fall back to level 1 here too.
        exec(*d, QStringLiteral("insert into SCHEME_KPP (CODE, NAME, LEVEL_KD) values (3, 'Закрытая', 32)"));
        // The exception has to exist before the trigger that names it can be created. Its text
        // reaches the operator's error message, where failureAtTheLastStatement() looks for it.
        exec(*d, QStringLiteral("create exception E_TEST_REFUSED 'refused by the test'"));
        exec(*d, QStringLiteral("create trigger T_DBCMDS_REFUSE for DBCMDS active before insert as "
                                "begin if (new.RECN = 666) then exception E_TEST_REFUSED; end"));
        return made;
    }();
    return *t;
}

// One workstation on the suite's database with two issued vehicle cards,
// the first bound to a vehicle with an open pass.
struct Fixture {
    // Resets the shared database to a known state, so every test, and every data row of a test,
    // starts from the same two cards whatever ran before it.
    Fixture() : t(suiteDb()), dm(session, messages, launcher, clock)
    {
        // These values come back in the results: the operator's name and the host name are stored
        // in the closed pass, and the right "H" lets save() through where "O" is refused.
        session.OperFio = QStringLiteral("Петров П.П.");
        session.OperPriv = QStringLiteral("H");
        session.LocalHostName = QStringLiteral("PC-1");
        dm.connect(t.params());
        db::Database& d = dm.database();
        // Only the tables that the tests fill or change are emptied; the schemes, doors and card
        // type from suiteDb() stay.
        for (const char* table : {"HIST_USER", "DBCMDS", "LOGTAB", "CLIDOORACCESS", "CLI_EXPIRE",
                                  "CARDLOG_AUTO", "AUTO_BOOK", "AlienOrg", "CLITAB"})
            exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
        // The two cards differ only in N, CODE and NUM_KD; 666 becomes 0000029A. DATE_KD is not
        // set here, and shown() likewise leaves the issue moment at its default, so the editor and
        // the row agree.
        for (int n : {Card, Refused}) {
            exec(
                d,
                QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, S_NAME, JOB, H_PHONE, LEVEL_KD, "
                               "CLI_KIND, NUMBER_, CELLPOSITION, FIRM_ID) values (?, ?, ?, 'А123ВС', "
                               "'ООО Ромашка', 'КАМАЗ', 'Склад', 7, ?, 'Т0010', 'Т0010', 0)"),
                {n, n, QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0')).toUpper(), Transport});
            // An expiry already past on the fixed clock's day, 15.03.2025, and different from End,
            // so a save that failed to replace it would be noticed.
            exec(d, QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (?, '01.01.2025')"),
                 {n});
        }
        // Only Card gets a vehicle and a pass. A test that needs a pass for Refused inserts it
        // itself.
        exec(d,
             QStringLiteral("insert into AUTO_BOOK (CODE, NUM, CLI_N, COD_MOD) values (1, 'А123ВС', ?, 3)"),
             {Card});
        // DT_RETURN is left out, which makes the pass an open one; annul() is expected to fill it
        // in.
        exec(d,
             QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, MARK, TP, CLI_N, NUMBER_) values (1, "
                            "'А123ВС', 'КАМАЗ', '1', ?, 'Т0010')"),
             {Card});
    }
    db::Database& d() { return dm.database(); }
    // The notice callback captures this Fixture by pointer, so a desk must not be used after its
    // Fixture is gone. A test may ask for several desks: they share the database, the session and
    // the recorded lists.
    CardDesk desk()
    {
        return {dm.database(), session, messages, clock, [this](int cliN) {
                    // The notice goes out after the commit: its row is there
                    // for another connection.
                    auto other = t.connect();
                    // Counts the card's command rows over a second connection at the moment of the
                    // notice. A notice sent before the commit would record one row too few: 0
                    // instead of 1 for the first operation.
                    committedRows << value(*other, QStringLiteral("select count(*) from DBCMDS where RECN=?"),
                                           {cliN})
                                         .toInt();
                    sent << cliN;
                    return 1;
                }};
    }
    // The card as an open editor believes it to be. The values repeat the CLITAB row inserted by
    // the constructor, because the operations refuse a card that no longer matches; a test that
    // changes the row first must change this copy as well.
    Shown shown(int cliN = Card)
    {
        return {.cliN = cliN,
                .plate = QStringLiteral("А123ВС"),
                .level = 7,
                .scheme = QStringLiteral("Склад"),
                .number = QStringLiteral("Т0010"),
                .hex = QStringLiteral("%1").arg(cliN, 8, 16, QLatin1Char('0')).toUpper(),
                .mark = QStringLiteral("КАМАЗ")};
    }
    // Input as an operator might type it: a lower-case plate, spaces around the owner, an
    // apostrophe in the organization and a comment of 100 characters. saveWrites() expects the
    // plate to be accepted as the same one, the owner to be trimmed and the comment to be stored
    // at full length.
    vehiclecard::Edit edit()
    {
        return {.plate = QStringLiteral("а123вс"),
                .number = QStringLiteral("Т0010"),
                .owner = QStringLiteral(" ООО Ромашка "),
                .f = QStringLiteral("Сидоров"),
                .i = QStringLiteral("Иван"),
                .o = QStringLiteral("Петрович"),
                .org = QStringLiteral("O'Brien"),
                .mark = QStringLiteral("КАМАЗ"),
                .schemeCode = 1,
                .scheme = QStringLiteral("Склад"),
                .doors = maskOf({0, 2}),
                .reason = QStringLiteral("договор"),
                .comm = QString(100, QChar(u'к')),
                .passport = QStringLiteral("4500 123456"),
                .cliKind = Transport,
                .level = 7,
                .firmId = 0,
                .time = QStringLiteral("18:30")};
    }
    // The journal in the order of writing, each row as its event code, a space and its text, such
    // as "11 возврат транспортной карты". A QStringList comparison therefore checks codes, texts,
    // order and number of rows at once.
    QStringList events()
    {
        QStringList out;
        for (const QVariantList& r :
             rows(d(), QStringLiteral("select COD_EVENT, EVENT_ from HIST_USER order by CODE")))
            out << r.value(0).toString() + QLatin1Char(' ') + r.value(1).toString();
        return out;
    }

    // Refers to the static database of suiteDb(), which outlives each Fixture.
    testsupport::TestDb& t;
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    // Time stands still at 15.03.2025 10:20, so the tests can compare stored moments and dates
    // inside texts exactly.
    FixedClock clock{QDateTime(QDate(2025, 3, 15), QTime(10, 20))};
    // Declared after the session, messages, launcher and clock because its constructor takes them:
    // members are built in the order of declaration, whatever the initializer list says, and
    // destroyed in reverse.
    TMainDM dm;
    // Card numbers in the order of their notices. The entry of committedRows at the same index
    // holds the command rows visible to another connection at that moment.
    QList<int> sent;
    QList<int> committedRows;
};

// The validity end used with edit(): its time is the 18:30 typed there. The journal shows it as
// "01.04.2026 18:30".
const QDateTime End(QDate(2026, 4, 1), QTime(18, 30));

} // namespace

// Qt Test runs the private slots in order and calls a test once for each row of its _data slot.
// typedEnd() and driverName() check plain functions; the other tests build a Fixture of their own,
// so a row does not depend on the one before it.
class TstVehicleCard : public QObject
{
    Q_OBJECT

private slots:
    void typedEnd_data();
    void typedEnd();
    void leaseRule_data();
    void leaseRule();
    void driverName_data();
    void driverName();
    void saveWrites_data();
    void saveWrites();
    void saveRefusals_data();
    void saveRefusals();
    void blockAndUnblock_data();
    void blockAndUnblock();
    void unblockWithoutSchemeOrAnswer();
    void annulClosesPassesWhateverTheBinding_data();
    void annulClosesPassesWhateverTheBinding();
    void failureAtTheLastStatement_data();
    void failureAtTheLastStatement();
    void staleEditorRefused_data();
    void staleEditorRefused();
    void reissuedElsewhereRefused_data();
    void reissuedElsewhereRefused();
    void ownerEnterprise_data();
    void ownerEnterprise();
};

// An invalid QTime in the expected column means that the text must be refused.
void TstVehicleCard::typedEnd_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QTime>("expected");
    QTest::newRow("midnight") << "00:00" << QTime(0, 0);
    QTest::newRow("evening") << "23:59" << QTime(23, 59);
    QTest::newRow("hour too big") << "25:99" << QTime();
    QTest::newRow("minutes too big") << "12:60" << QTime();
    // An untouched input mask and an empty text are not errors: both stand for midnight, as
    // "00:00" does.
    QTest::newRow("blank mask") << "  :  " << QTime(0, 0);
    QTest::newRow("empty") << "" << QTime(0, 0);
    // A missing leading zero is accepted in the hours and, as "9:5" shows, in the minutes.
    QTest::newRow("9:30, leading zero deleted") << "9:30" << QTime(9, 30);
    QTest::newRow("09:30") << "09:30" << QTime(9, 30);
    QTest::newRow("9:5") << "9:5" << QTime(9, 5);
    // The end of a day cannot be written as 24:00; the last accepted minute is 23:59.
    QTest::newRow("24:00") << "24:00" << QTime();
}

void TstVehicleCard::typedEnd()
{
    QFETCH(QString, time);
    QFETCH(QTime, expected);
    const std::optional<QDateTime> end = vehiclecard::typedEnd(QDate(2026, 1, 2), time);
    QCOMPARE(end.has_value(), expected.isValid());
    // When both sides agree that there is no end, the optional is empty and must not be
    // dereferenced.
    if (end)
        QCOMPARE(*end, QDateTime(QDate(2026, 1, 2), expected));
}

// Without a tenant, or with a tenant that has no lease end, the typed date and time stand. A lease
// end still ahead replaces them and drops the typed 18:30 for midnight. A lease that has run out
// makes the function ask for a date, and the answer counts from midnight.
void TstVehicleCard::leaseRule_data()
{
    QTest::addColumn<int>("tenant"); // 0: a partner or none
    QTest::addColumn<QDate>("leaseEnd");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QDateTime>("expected");
    const QDate today(2025, 3, 15);
    QTest::newRow("partner") << 0 << QDate() << false << End;
    QTest::newRow("tenant without lease end") << 5 << QDate() << false << End;
    QTest::newRow("future lease") << 5 << QDate(2025, 9, 1) << false
                                  << QDateTime(QDate(2025, 9, 1), QTime(0, 0));
    QTest::newRow("ended yesterday") << 5 << today.addDays(-1) << true
                                     << QDateTime(QDate(2026, 2, 1), QTime(0, 0));
    // The last day of the lease already counts as ended: the comparison with today is inclusive.
    QTest::newRow("ends today") << 5 << today << true << QDateTime(QDate(2026, 2, 1), QTime(0, 0));
}

void TstVehicleCard::leaseRule()
{
    QFETCH(int, tenant);
    QFETCH(QDate, leaseEnd);
    QFETCH(bool, asked);
    QFETCH(QDateTime, expected);
    Fixture f;
    // Organization 5 is inserted for the partner row too, where no tenant is passed and the table
    // must not matter. An invalid date is stored as null, the case of a tenant without a lease
    // end.
    exec(f.d(), QStringLiteral("insert into AlienOrg (ORG_ID, NAME, DATE_END) values (5, 'O''Brien', ?)"),
         {leaseEnd.isValid() ? QVariant(leaseEnd.startOfDay()) : QVariant()});
    QStringList texts;
    QDate offered;
    // validityEnd() reads through the caller's transaction, and a read-only one is enough: it
    // looks the lease up and writes nothing.
    db::Transaction tr(f.d(), db::Transaction::ReadOnly);
    const std::optional<QDateTime> end =
        vehiclecard::validityEnd(tr,
                                 {.date = End.date(),
                                  .time = QStringLiteral("18:30"),
                                  .tenant = tenant ? std::optional<int>(tenant) : std::nullopt},
                                 QDate(2025, 3, 15), [&](const QString& text, const QDate& offer) {
                                     // Stands in for the date question. It answers 01.02.2026
                                     // while the date offered is 15.03.2026, so the expected end
                                     // shows that the answer is used and not the offer.
                                     texts << text;
                                     offered = offer;
                                     return QDate(2026, 2, 1);
                                 });
    tr.commit();
    QVERIFY(end);
    QCOMPARE(*end, expected);
    QCOMPARE(!texts.isEmpty(), asked);
    if (asked) {
        QCOMPARE(texts, QStringList{"Срок окончания аренды для организации O'Brien уже наступил."});
        // The offer is one year after the day passed as today: 15.03.2025 gives 15.03.2026.
        QCOMPARE(offered, QDate(2026, 3, 15));
    }
}

// The parts are trimmed and joined with single spaces, and the letter case is left as typed. The
// patronymic depends on the first name: when that is blank, the patronymic is dropped as well and
// only the surname remains.
void TstVehicleCard::driverName_data()
{
    QTest::addColumn<QString>("f");
    QTest::addColumn<QString>("i");
    QTest::addColumn<QString>("o");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all") << " Сидоров "
                         << "Иван"
                         << "Петрович"
                         << "Сидоров Иван Петрович";
    QTest::newRow("no patronymic") << "Сидоров"
                                   << "Иван"
                                   << ""
                                   << "Сидоров Иван";
    QTest::newRow("no first name") << "Сидоров"
                                   << " "
                                   << "Петрович"
                                   << "Сидоров";
    QTest::newRow("as typed") << "сидоров"
                              << "иван"
                              << ""
                              << "сидоров иван";
}

void TstVehicleCard::driverName()
{
    QFETCH(QString, f);
    QFETCH(QString, i);
    QFETCH(QString, o);
    QFETCH(QString, expected);
    QCOMPARE(vehiclecard::driverName(f, i, o), expected);
}

// Event 6 is expected first in every row, because a save writes the validity anew even if nothing
// else changed. Event 5 or 4 follows when the level or the scheme differs from the one shown. The
// doors are written only with a new scheme, and otherwise the card has no CLIDOORACCESS value.
void TstVehicleCard::saveWrites_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("doors");
    const QString six = QStringLiteral("6 новый срок действия транспортной карты по 01.04.2026 18:30");
    QTest::newRow("nothing changed") << 1 << 7 << QStringList{six} << "<null>";
    QTest::newRow("level 32") << 1 << 32 << QStringList{six, "5 новый уровень доступа - 32"} << "<null>";
    // Scheme 2 has no doors in its own row, so the expected mask can only come from Edit::doors.
    // Its hex text is 05 followed by 63 zero bytes.
    QTest::newRow("new scheme") << 2 << 7 << QStringList{six, "4 новая схема проезда - Без уровня"}
                                << QString::fromLatin1(maskOf({0, 2}).toHex());
}

// Follows one successful save through the card, the validity, the doors, the journal, the command
// row and the notice, then saves again with the same Shown.
void TstVehicleCard::saveWrites()
{
    QFETCH(int, scheme);
    QFETCH(int, level);
    QFETCH(QStringList, events);
    QFETCH(QString, doors);
    Fixture f;
    CardDesk desk = f.desk();
    Shown shown = f.shown();
    vehiclecard::Edit e = f.edit();
    e.schemeCode = scheme;
    e.scheme = scheme == 1 ? QStringLiteral("Склад") : QStringLiteral("Без уровня");
    e.level = level;

    const bool savedOk = vehiclecard::save(desk, shown, e, End);
    // On a failure the test prints the messages shown to the operator, which give the reason for
    // the refusal.
    QVERIFY2(savedOk, qPrintable(f.messages.texts().join(u'|')));
    QCOMPARE(f.messages.texts(), QStringList{"Запись выполнена."});
    QCOMPARE(f.events(), events);
    const QVariantList card =
        rows(f.d(),
             QStringLiteral("select F_NAME, S_NAME, M_NAME, DEPAR, JOB, H_PHONE, LEVEL_KD, REGISTRATION, "
                            "ISSUED, H_ADDR, CLI_KIND from CLITAB where N=?"),
             {Card})
            .value(0);
    QCOMPARE(card.value(0).toString(), QStringLiteral("А123ВС")); // the plate is not rewritten
    QCOMPARE(card.value(1).toString(), QStringLiteral("ООО Ромашка"));
    QCOMPARE(card.value(2).toString(), QStringLiteral("Сидоров Иван Петрович"));
    // The apostrophe must arrive as typed, neither doubled nor breaking the statement.
    QCOMPARE(card.value(3).toString(), QStringLiteral("O'Brien"));
    // H_PHONE is the column that keeps the scheme's name.
    QCOMPARE(card.value(5).toString(), e.scheme);
    QCOMPARE(card.value(6).toInt(), level);
    QCOMPARE(card.value(7).toString().size(), 100);
    QCOMPARE(card.value(10).toInt(), Transport);
    QCOMPARE(
        value(f.d(), QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=?"), {Card}).toDateTime(),
        End);
    // A null here also covers a card without a row in CLIDOORACCESS, which is the state the
    // Fixture leaves.
    const QVariant stored =
        value(f.d(), QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=?"), {Card});
    QCOMPARE(stored.isNull() ? QStringLiteral("<null>") : QString::fromLatin1(stored.toByteArray().toHex()),
             doors);
    QCOMPARE(value(f.d(), QStringLiteral("select count(*) from DBCMDS where RECN=?"), {Card}).toInt(), 1);
    // The ACS's passage log is the and the desk's, not the editor's.
    QCOMPARE(value(f.d(), QStringLiteral("select count(*) from LOGTAB")).toInt(), 0);
    QCOMPARE(f.sent, QList<int>{Card});
    QCOMPARE(f.committedRows, QList<int>{1});
    // save() brings the caller's Shown up to the stored level and scheme, so the same editor can
    // go on working without reading the card again.
    QCOMPARE(shown.level, level);
    QCOMPARE(shown.scheme, e.scheme);

    // A second save without change replaces the validity again.
    f.messages.clear();
    e.time = QStringLiteral("00:00");
    // The end is handed over next to the Edit, so both are changed together here. Scheme and level
    // now equal those shown, and the last journal row is again event 6, with the new time.
    QVERIFY(vehiclecard::save(desk, shown, e, QDateTime(End.date(), QTime(0, 0))));
    QCOMPARE(f.events().last(),
             QStringLiteral("6 новый срок действия транспортной карты по 01.04.2026 00:00"));
    QCOMPARE(f.sent.size(), 2);
}

// Each row breaks one condition and names the single message expected for it. The right "O" and
// card number 0 are refused although the rest of the input is in order.
void TstVehicleCard::saveRefusals_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("cliN");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("badTime");
    QTest::addColumn<QString>("message");
    QTest::newRow("no right") << "O" << Card << "А123ВС"
                              << "Склад" << false << vehiclecard::noRightText();
    QTest::newRow("no card") << "H" << 0 << "А123ВС"
                             << "Склад" << false << "Сначала выдайте карту!";
    // One digit differs, which is another vehicle. A difference in letter case alone is accepted,
    // as the lower-case plate in edit() shows.
    QTest::newRow("plate changed") << "H" << Card << "А124ВС"
                                   << "Склад" << false << vehiclecard::plateChangedText();
    QTest::newRow("scheme emptied") << "H" << Card << "А123ВС"
                                    << "" << false << "Укажите схему проезда!";
    QTest::newRow("25:99") << "H" << Card << "А123ВС"
                           << "Склад" << true << "Ошибка записи данных: '25:99' - неверное время";
    // The card keeps 10 characters of the scheme's name: a longer one is
    // refused, never cut (a cut name matches no scheme of the book).
    QTest::newRow("scheme longer than the card's column")
        << "H" << Card << "А123ВС"
        << "Грузовой вариант" << false
        << QStringLiteral("Текст в поле \"Схема проезда\" длиннее 10 символов: \"Грузовой вариант\"");
}

void TstVehicleCard::saveRefusals()
{
    QFETCH(QString, rights);
    QFETCH(int, cliN);
    QFETCH(QString, plate);
    QFETCH(QString, scheme);
    QFETCH(bool, badTime);
    QFETCH(QString, message);
    Fixture f;
    f.session.OperPriv = rights;
    CardDesk desk = f.desk();
    Shown shown = f.shown();
    shown.cliN = cliN;
    vehiclecard::Edit e = f.edit();
    e.plate = plate;
    e.scheme = scheme;
    // Differs from the 7 shown, so the last check would notice a refused save that had already
    // altered the caller's Shown.
    e.level = 5;
    // Set for every row, but save() judges the end it is given, not this text. The text only
    // appears in the message when the end is empty, which is the badTime row.
    e.time = QStringLiteral("25:99");
    const QStringList before = dump(f.d());
    QVERIFY(!vehiclecard::save(desk, shown, e, badTime ? std::nullopt : std::optional<QDateTime>(End)));
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(dump(f.d()), before);
    QVERIFY(f.sent.isEmpty());
    QCOMPARE(shown.level, 7);
}

// The level expected after unblocking is the scheme's own when it has a usable one. A null level,
// the blocked level 32 and a scheme code that is not in the book (99) all lead to level 1.
void TstVehicleCard::blockAndUnblock_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("level");
    QTest::newRow("scheme level") << 1 << 7;
    QTest::newRow("null level") << 2 << 1;
    QTest::newRow("level 32") << 3 << 1;
    QTest::newRow("scheme gone") << 99 << 1;
}

// Runs both operations in turn on one Shown. unblock() depends on block() having set its level to
// 32, as the stored card now has that level too.
void TstVehicleCard::blockAndUnblock()
{
    QFETCH(int, scheme);
    QFETCH(int, level);
    Fixture f;
    CardDesk desk = f.desk();
    Shown shown = f.shown();

    QVERIFY(vehiclecard::block(desk, shown));
    QCOMPARE(shown.level, 32);
    QCOMPARE(value(f.d(), QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {Card}).toInt(), 32);
    // unblock() returns an optional level. Comparing it with a number also fails when it is empty,
    // so one check covers both the success and the value.
    QVERIFY(vehiclecard::unblock(desk, shown, scheme, QStringLiteral("Схема")) == level);
    QCOMPARE(shown.level, level);
    QCOMPARE(value(f.d(), QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {Card}).toInt(), level);
    QCOMPARE(f.messages.texts(), (QStringList{"Заблокировать пропуск?", "Снять блокировку пропуска?"}));
    QCOMPARE(f.events(), (QStringList{"5 блокировка транспортной карты",
                                      QStringLiteral("5 новый уровень доступа - %1").arg(level)}));
    // The journal names the card by its hex number and the vehicle by plate and mark joined with a
    // space.
    QCOMPARE(rows(f.d(), QStringLiteral("select NUM_KD, AUTO_NUM from HIST_USER")).value(0),
             (QVariantList{QStringLiteral("0000000A"), QStringLiteral("А123ВС КАМАЗ")}));
    QCOMPARE(value(f.d(), QStringLiteral("select count(*) from DBCMDS where RECN=?"), {Card}).toInt(), 2);
    QCOMPARE(f.sent, (QList<int>{Card, Card}));
    // One command row had been committed at the first notice and two at the second, so each
    // operation commits its own row before it sends its notice.
    QCOMPARE(f.committedRows, (QList<int>{1, 2}));
    QCOMPARE(value(f.d(), QStringLiteral("select count(*) from LOGTAB")).toInt(), 0);
}

void TstVehicleCard::unblockWithoutSchemeOrAnswer()
{
    Fixture f;
    CardDesk desk = f.desk();
    Shown shown = f.shown();
    // The row and the Shown are both put at level 32, so the refusals below come from the missing
    // scheme or the answer No and not from a card that changed.
    exec(f.d(), QStringLiteral("update CLITAB set LEVEL_KD=32 where N=?"), {Card});
    shown.level = 32;
    const QStringList before = dump(f.d());
    // The question comes before the check of the scheme, so the operator has already agreed when
    // the request for a scheme appears.
    QVERIFY(!vehiclecard::unblock(desk, shown, 0, QString()));
    QCOMPARE(f.messages.texts(), (QStringList{"Снять блокировку пропуска?", "Укажите схему проезда!"}));
    f.messages.clear();
    // One No for each of the three calls that follow, each of which asks one question.
    f.messages.answers = {IMessages::Answer::No, IMessages::Answer::No, IMessages::Answer::No};
    QVERIFY(!vehiclecard::unblock(desk, shown, 1, QStringLiteral("Склад")));
    QVERIFY(!vehiclecard::block(desk, shown));
    QVERIFY(!vehiclecard::annul(desk, shown, Transport, QString()));
    QCOMPARE(f.messages.texts(),
             (QStringList{"Снять блокировку пропуска?", "Заблокировать пропуск?", "Аннулировать пропуск?"}));
    QCOMPARE(dump(f.d()), before);
    QCOMPARE(shown.level, 32);
    QVERIFY(f.sent.isEmpty());
}

// The second row removes the vehicle's link to the card while the pass still holds the card's
// number. The pass has to be closed in both cases, so annul() cannot rely on AUTO_BOOK to find it.
void TstVehicleCard::annulClosesPassesWhateverTheBinding_data()
{
    QTest::addColumn<bool>("bound");
    QTest::newRow("bound") << true;
    QTest::newRow("binding removed") << false;
}

void TstVehicleCard::annulClosesPassesWhateverTheBinding()
{
    QFETCH(bool, bound);
    Fixture f;
    if (!bound)
        exec(f.d(), QStringLiteral("update AUTO_BOOK set CLI_N=null"));
    CardDesk desk = f.desk();
    const Shown shown = f.shown();

    QVERIFY(vehiclecard::annul(desk, shown, Transport, QStringLiteral("КПП-1")));
    QCOMPARE(f.messages.texts(), (QStringList{"Аннулировать пропуск?", "Карта аннулирована."}));
    // The moment is the fixed clock's, the checkpoint is the last argument of annul(), and the
    // comment repeats the date with a two-digit year.
    QCOMPARE(
        rows(f.d(), QStringLiteral("select DT_RETURN, FIO_OPER_RETURN, COMP_RETURN, KPP_RETURN, COMM_RETURN "
                                   "from CARDLOG_AUTO where CODE=1"))
            .value(0),
        (QVariantList{f.clock.now(), QStringLiteral("Петров П.П."), QStringLiteral("PC-1"),
                      QStringLiteral("КПП-1"),
                      QStringLiteral("Аннулирован 15.03.25 оператором Петров П.П.")}));
    QVERIFY(value(f.d(), QStringLiteral("select CLI_N from AUTO_BOOK where CODE=1")).isNull());
    // The card's row is kept and turned into a free card: the plate gives way to a fixed name, the
    // level becomes 32, and owner and mark are emptied. The card type and both number columns
    // stay.
    QCOMPARE(rows(f.d(),
                  QStringLiteral("select F_NAME, LEVEL_KD, CLI_KIND, S_NAME, JOB, NUMBER_, CELLPOSITION "
                                 "from CLITAB where N=?"),
                  {Card})
                 .value(0),
             (QVariantList{QStringLiteral("Свободная карта"), 32, Transport, QVariant(), QVariant(),
                           QStringLiteral("Т0010"), QStringLiteral("Т0010")}));
    QCOMPARE(f.events(), QStringList{"11 возврат транспортной карты"});
    QCOMPARE(f.sent, QList<int>{Card});
    QCOMPARE(f.committedRows, QList<int>{1});
}

// Annulment announces a failure with a heading of its own; the other three operations share one.
void TstVehicleCard::failureAtTheLastStatement_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("head");
    QTest::newRow("save") << "save"
                          << "Ошибка записи данных: ";
    QTest::newRow("block") << "block"
                           << "Ошибка записи данных: ";
    QTest::newRow("unblock") << "unblock"
                             << "Ошибка записи данных: ";
    QTest::newRow("annul") << "annul"
                           << "Ошибка при аннулировании карты: ";
}

// Each operation is run on card 666, whose insert into DBCMDS the trigger refuses. Writes made
// earlier in the operation must be rolled back, no notice may go out and the caller's Shown must
// stay as it was.
void TstVehicleCard::failureAtTheLastStatement()
{
    QFETCH(QString, op);
    QFETCH(QString, head);
    Fixture f;
    // An open pass for the refused card gives annul() something to close, so the dump shows
    // whether that closing was undone as well.
    exec(f.d(),
         QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, TP, CLI_N) values (2, 'А123ВС', '1', ?)"),
         {Refused});
    CardDesk desk = f.desk();
    Shown shown = f.shown(Refused);
    if (op == QLatin1String("unblock")) {
        exec(f.d(), QStringLiteral("update CLITAB set LEVEL_KD=32 where N=?"), {Refused});
        shown.level = 32;
    }
    const Shown was = shown;
    const QStringList before = dump(f.d());
    vehiclecard::Edit e = f.edit();
    // Level and scheme both differ from those shown, so save() has more to write than the
    // validity, and a Shown updated too early would be noticed.
    e.level = 9;
    e.schemeCode = 2;
    e.scheme = QStringLiteral("Без уровня");
    bool done = false;
    if (op == QLatin1String("save"))
        done = vehiclecard::save(desk, shown, e, End);
    else if (op == QLatin1String("block"))
        done = vehiclecard::block(desk, shown);
    else if (op == QLatin1String("unblock"))
        done = vehiclecard::unblock(desk, shown, 1, QStringLiteral("Склад")).has_value();
    else
        done = vehiclecard::annul(desk, shown, Transport, QString());
    QVERIFY(!done);
    QVERIFY(f.messages.last().startsWith(head));
    // The database's own text must follow the heading. It also proves that the trigger stopped the
    // operation and not some earlier refusal.
    QVERIFY(f.messages.last().contains(QStringLiteral("refused by the test")));
    QCOMPARE(f.messages.shown.last().kind, IMessages::Kind::Error);
    QCOMPARE(dump(f.d()), before);
    QVERIFY(f.sent.isEmpty());
    QCOMPARE(shown.level, was.level);
    QCOMPARE(shown.scheme, was.scheme);
}

void TstVehicleCard::staleEditorRefused_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("save") << "save";
    QTest::newRow("block") << "block";
    QTest::newRow("unblock") << "unblock";
    QTest::newRow("annul") << "annul";
}

// The card is annulled first, through a separate Shown, and each operation is then tried with a
// Shown that still describes the issued card.
void TstVehicleCard::staleEditorRefused()
{
    QFETCH(QString, op);
    Fixture f;
    // Another workstation annulled the card: a free card at level 32.
    {
        Fixture* self = &f;
        CardDesk other = self->desk();
        Shown s = f.shown();
        QVERIFY(vehiclecard::annul(other, s, Transport, QString()));
    }
    // Drops the annulment's own messages and notice, so the checks below see only what the stale
    // editor caused.
    f.messages.clear();
    f.sent.clear();
    CardDesk desk = f.desk();
    Shown stale = f.shown();
    // With level 32 the Shown agrees with the annulled card's level, so the refusal of unblock()
    // has to come from another difference, such as the plate.
    if (op == QLatin1String("unblock"))
        stale.level = 32;
    const QStringList before = dump(f.d());
    bool done = false;
    if (op == QLatin1String("save"))
        done = vehiclecard::save(desk, stale, f.edit(), End);
    else if (op == QLatin1String("block"))
        done = vehiclecard::block(desk, stale);
    else if (op == QLatin1String("unblock"))
        done = vehiclecard::unblock(desk, stale, 1, QStringLiteral("Склад")).has_value();
    else
        done = vehiclecard::annul(desk, stale, Transport, QString());
    QVERIFY(!done);
    // Only the last message is compared, because an operation may ask its question before it finds
    // that the card has changed.
    QCOMPARE(f.messages.last(), CardChange::changedText());
    QCOMPARE(dump(f.d()), before);
    QVERIFY(f.sent.isEmpty());
    QCOMPARE(value(f.d(), QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {Card}).toInt(), 32);
}

// Every operation is tried against three changes. A new issue moment alone or a new pass number
// alone must be enough for a refusal, though plate and level still match.
void TstVehicleCard::reissuedElsewhereRefused_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("change");
    for (const char* op : {"save", "block", "annul"}) {
        QTest::addRow("%s, reissued", op) << op
                                          << "update CLITAB set DATE_KD='2025-03-15 10:25', "
                                             "NUMBER_='Т0011', CELLPOSITION='Т0011' where N=?";
        QTest::addRow("%s, issue moment only", op)
            << op << "update CLITAB set DATE_KD='2025-03-15 10:25' where N=?";
        QTest::addRow("%s, pass number only", op) << op << "update CLITAB set NUMBER_='Т0011' where N=?";
    }
}

void TstVehicleCard::reissuedElsewhereRefused()
{
    QFETCH(QString, op);
    QFETCH(QString, change);
    Fixture f;
    // The row and the Shown get the same issue moment, so they agree until the other connection
    // changes the card.
    exec(f.d(), QStringLiteral("update CLITAB set DATE_KD='2025-03-01 09:00' where N=?"), {Card});
    CardDesk desk = f.desk();
    Shown shown = f.shown();
    shown.issued = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
    // Another workstation reissues the card to the same plate at the same
    // level, with a short validity and its own comment.
    {
        auto other = f.t.connect();
        exec(*other, change, {Card});
        // dump() does not read this column, so the comment is compared on its own further down. A
        // stale save would have overwritten it.
        exec(*other, QStringLiteral("update CLITAB set REGISTRATION='чужой' where N=?"), {Card});
        exec(*other, QStringLiteral("update CLI_EXPIRE set EXPDATETIME='2025-03-16' where CLI_N=?"), {Card});
    }
    const QStringList before = dump(f.d());
    bool done = false;
    if (op == QLatin1String("save"))
        done = vehiclecard::save(desk, shown, f.edit(), End);
    else if (op == QLatin1String("block"))
        done = vehiclecard::block(desk, shown);
    else
        done = vehiclecard::annul(desk, shown, Transport, QString());
    QVERIFY(!done);
    QCOMPARE(f.messages.last(), CardChange::changedText());
    QCOMPARE(dump(f.d()), before);
    QCOMPARE(value(f.d(), QStringLiteral("select REGISTRATION from CLITAB where N=?"), {Card}).toString(),
             QStringLiteral("чужой"));
    QVERIFY(f.sent.isEmpty());

    // The editor that shows the card as it is now goes through.
    f.messages.clear();
    // Only the issue moment and the pass number are read again. block() then succeeds, which shows
    // that these two values were the cause of the refusal.
    const QList<QVariantList> now =
        rows(f.d(), QStringLiteral("select DATE_KD, NUMBER_ from CLITAB where N=?"), {Card});
    shown.issued = now.value(0).value(0).toDateTime();
    shown.number = now.value(0).value(1).toString();
    QVERIFY(vehiclecard::block(desk, shown));
}

// The operator belongs to enterprise 3. He may save a card for enterprise 0 or his own; any other
// needs the superadmin flag.
void TstVehicleCard::ownerEnterprise_data()
{
    QTest::addColumn<int>("firm");
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<bool>("saved");
    QTest::newRow("enterprise 0") << 0 << false << true;
    QTest::newRow("his own") << 3 << false << true;
    QTest::newRow("another") << 4 << false << false;
    QTest::newRow("another, superadmin") << 4 << true << true;
}

void TstVehicleCard::ownerEnterprise()
{
    QFETCH(int, firm);
    QFETCH(bool, superAdmin);
    QFETCH(bool, saved);
    Fixture f;
    f.session.OperFirmId = 3;
    f.session.IsSuperAdmin = superAdmin;
    CardDesk desk = f.desk();
    Shown shown = f.shown();
    vehiclecard::Edit e = f.edit();
    e.firmId = firm;
    const QStringList before = dump(f.d());
    QCOMPARE(vehiclecard::save(desk, shown, e, End), saved);
    // An accepted save has changed the database, so the comparison with the earlier dump applies
    // only to the refused row.
    if (saved) {
        QCOMPARE(value(f.d(), QStringLiteral("select FIRM_ID from CLITAB where N=?"), {Card}).toInt(), firm);
        return;
    }
    QCOMPARE(f.messages.texts(), QStringList{tempcard::foreignOwnerText()});
    QCOMPARE(dump(f.d()), before);
    QVERIFY(f.sent.isEmpty());
}

// Runs with a QCoreApplication and without a GUI, so nothing called here may create a widget.
// Questions and messages go to ScriptedMessages instead.
QTEST_GUILESS_MAIN(TstVehicleCard)
#include "tst_vehiclecard.moc"
