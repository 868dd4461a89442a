// The vehicle card list's statement on a real database (firm, free cards,
// the fallback by letter, filters with quotes, order), the dialogs' checks
// and the finds over the rows shown.

#include "core/coresupport.h"

#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "vehicles/cards/vehiclelist.h"

#include <QTemporaryDir>
#include <QTest>

using vehiclelist::FindMode;

namespace
{

using coretest::exec;

// The type code that makeDb writes both to CLITYPES and to the transport cards.
constexpr int Transport = 9;

// Cards: firm 0, firm 7, firm 8, a free card of firm 7 and one card of
// another type whose number begins with "Т".
std::unique_ptr<testsupport::TestDb> makeDb(bool withType)
{
    // Returns only the database; the connection used for filling closes on return, and each test
    // opens its own.
    auto t = coretest::schemaDb();
    auto d = t->connect();
    // Without this row the cards still carry type 9, but no type is marked as the transport one,
    // which is the state the fallback by letter is meant for.
    if (withType)
        exec(*d,
             QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                            "'Транспорт', '3', 'Т')"),
             {Transport});
    exec(*d, QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (1, 'Завод', 7)"));
    struct Card {
        int n;
        const char* plate;
        int firm;
        int type;
        const char* number;
        const char* depar;
    };
    // The numbers run against N on purpose: Т0001, Т0002 and Т0003 belong to cards 2, 3 and 1, so
    // a result of 2, 3, 1 shows sorting by number and not by key. Card 4 is free by its name
    // alone, since its type and number are those of an issued card.
    const Card cards[] = {{1, "А111АА", 0, Transport, "Т0003", "O'Brien"},
                          {2, "В222ВВ", 7, Transport, "Т0001", "Ромашка"},
                          {3, "С333СС", 8, Transport, "Т0002", "O'Brien"},
                          {4, "Свободная карта", 7, Transport, "Т0004", ""},
                          {5, "Е555ЕЕ", 0, 1, "Т0005", "Ромашка"}};
    for (const Card& c : cards)
        exec(*d,
             QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, FIRM_ID, CLI_KIND, NUMBER_, DEPAR, "
                            "JOB, H_PHONE) values (?, ?, ?, ?, ?, ?, ?, ?, 'КАМАЗ', 'Склад')"),
             {c.n, c.n, QStringLiteral("0000000%1").arg(c.n), QString::fromUtf8(c.plate), c.firm, c.type,
              QString::fromUtf8(c.number), QString::fromUtf8(c.depar)});
    // Card 2 alone gets an expiry, so the others show how a missing one is handled.
    exec(*d, QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (2, '01.02.2026 10:30')"));
    return t;
}

// Runs the list's statement the way its caller would, selection first and then filter and order,
// and returns the card keys in row order. The key is at index 15, just past the 15 visible columns
// 0 to 14.
QList<int> listed(testsupport::TestDb& t, const TOperatorSession& s, const vehiclelist::Filter& filter = {},
                  const QString& order = {})
{
    auto d = t.connect();
    db::Transaction tr(*d, db::Transaction::ReadOnly);
    const vehiclelist::Statement st = vehiclelist::statement(vehiclelist::selection(tr, s), filter, order);
    QList<int> ns;
    for (const QVariantList& r : db::selectAll(tr, st.sql, st.params))
        ns << r.value(15).toInt();
    tr.commit();
    return ns;
}

// An operator reduced to the two session fields that these tests vary.
TOperatorSession operatorOf(int firm, bool superAdmin = false)
{
    TOperatorSession s;
    s.OperFirmId = firm;
    s.IsSuperAdmin = superAdmin;
    return s;
}

// The rows that find() searches, by index 0 to 3. Rows 0 and 1 share the hex prefix 00ABCD, rows
// 0, 1 and 3 have "12" in the plate, the number in row 1 begins with a small letter, and row 2
// holds an apostrophe and both SQL wildcards.
const QList<vehiclelist::Row> Shown{
    {.hex = "00ABCDEF", .dec = 11259375, .number = "Т0001", .plate = "А123ВС", .driver = "Иванов И."},
    {.hex = "00ABCD00", .dec = 11259136, .number = "т0002", .plate = "Х912ОР", .driver = "иванова А."},
    {.hex = "00000001", .dec = 1, .number = "O'Br%_1", .plate = "%_'", .driver = "O'Brien"},
    {.hex = "00000002", .dec = 2, .number = "Т0003", .plate = "К012КК", .driver = "Петров"}};

} // namespace

class TstVehicleList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firmTable_data();
    void firmTable();
    void fallbackByLetter();
    void filterBindsQuotes_data();
    void filterBindsQuotes();
    void sortByLookedUpColumnsDoesNothing();
    void rowCarriesLookups();
    void filterCheck_data();
    void filterCheck();
    void findCheck_data();
    void findCheck();
    void find_data();
    void find();
    void workbook_data();
    void workbook();

private:
    // Shared by the tests that need the transport type. They only read it, so their order doesn't
    // matter.
    std::unique_ptr<testsupport::TestDb> m_db;
};

void TstVehicleList::initTestCase()
{
    m_db = makeDb(true);
}

void TstVehicleList::firmTable_data()
{
    QTest::addColumn<int>("firm");
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<QList<int>>("cards");
    // Firm 7 sees its own card 2 and card 1 of firm 0. Card 3 belongs to firm 8, card 4 is free
    // and card 5 has another type.
    QTest::newRow("firm 7") << 7 << false << QList<int>{2, 1};
    // Firm 0 is not a pass to everything: it gives the cards of firm 0 alone.
    QTest::newRow("no firm") << 0 << false << QList<int>{1};
    // The superadmin flag lifts the firm limit even though a firm is set, so card 3 of firm 8
    // joins in.
    QTest::newRow("superadmin") << 7 << true << QList<int>{2, 3, 1};
}

void TstVehicleList::firmTable()
{
    QFETCH(int, firm);
    QFETCH(bool, superAdmin);
    QFETCH(QList<int>, cards);
    QCOMPARE(listed(*m_db, operatorOf(firm, superAdmin)), cards);
}

void TstVehicleList::fallbackByLetter()
{
    // Needs a database of its own, because the shared one has the type row that would keep the
    // fallback from being used.
    auto t = makeDb(false);
    auto d = t->connect();
    db::Transaction tr(*d, db::Transaction::ReadOnly);
    QVERIFY(vehiclelist::selection(tr, operatorOf(0, true)).byLetter);
    tr.commit();
    // Every "Т" number but the free card, whatever its type.
    QCOMPARE(listed(*t, operatorOf(0, true)), (QList<int>{2, 3, 1, 5}));
    QCOMPARE(vehiclelist::noTypeText(),
             QStringLiteral("Не определен тип пользователя для транспортной карты! "
                            "Выполните настройки в диалоге \"Параметры\"."));
}

void TstVehicleList::filterBindsQuotes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("cards");
    // Pasted into the SQL text, the apostrophe would end the literal and break the statement.
    // Cards 3 and 1 match, in the order of Т0002 and Т0003.
    QTest::newRow("organisation with apostrophe")
        << int(vehiclelist::FilterKind::Org) << "O'Brien" << QList<int>{3, 1};
    // With LIKE a lone percent sign would match every organisation; here it has to equal the name,
    // and no card has such a name.
    QTest::newRow("wildcard is plain") << int(vehiclelist::FilterKind::Org) << "%" << QList<int>{};
    QTest::newRow("model") << int(vehiclelist::FilterKind::Model) << "КАМАЗ" << QList<int>{2, 3, 1};
    // makeDb sets no scheme on its cards, so a scheme filter leaves none of them.
    QTest::newRow("scheme") << int(vehiclelist::FilterKind::Scheme) << "Другая" << QList<int>{};
    QTest::newRow("nothing chosen") << int(vehiclelist::FilterKind::None) << "" << QList<int>{2, 3, 1};
}

void TstVehicleList::filterBindsQuotes()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QList<int>, cards);
    QCOMPARE(listed(*m_db, operatorOf(0, true), {static_cast<vehiclelist::FilterKind>(kind), value}), cards);
}

void TstVehicleList::sortByLookedUpColumnsDoesNothing()
{
    // Expiry and plant are shown in the list but are looked up from other tables, and they are
    // turned down as sort columns.
    QVERIFY(!vehiclelist::sortable(QStringLiteral("DATE_EXP")));
    QVERIFY(!vehiclelist::sortable(QStringLiteral("PLANT")));
    // A column name can't be bound as a parameter the way a filter value is, so text that isn't a
    // known column has to be refused before it gets into the order clause.
    QVERIFY(!vehiclelist::sortable(QStringLiteral("N; drop table CLITAB")));
    const TOperatorSession admin = operatorOf(0, true);
    // An order that can't be used falls back to the usual one by number instead of failing.
    QCOMPARE(listed(*m_db, admin, {}, QStringLiteral("DATE_EXP")), listed(*m_db, admin));
    // By plate the order is А111АА, В222ВВ, С333СС, thus 1, 2, 3. It differs from the default 2,
    // 3, 1, which proves that the order was applied.
    QCOMPARE(listed(*m_db, admin, {}, QStringLiteral("F_NAME")), (QList<int>{1, 2, 3}));
    QCOMPARE(vehiclelist::columns().size(), 15);
}

void TstVehicleList::rowCarriesLookups()
{
    auto d = m_db->connect();
    db::Transaction tr(*d, db::Transaction::ReadOnly);
    // For firm 7 the rows are cards 2 and 1: the first has an expiry and a plant, the last has no
    // expiry.
    const vehiclelist::Statement st = vehiclelist::statement(vehiclelist::selection(tr, operatorOf(7)), {});
    const QList<QVariantList> rows = db::selectAll(tr, st.sql, st.params);
    tr.commit();
    // The stored text 01.02.2026 is read day first, as 1 February.
    QCOMPARE(rows.first().value(12).toDateTime(), QDateTime(QDate(2026, 2, 1), QTime(10, 30)));
    // The inserted card and plant have only firm 7 in common; makeDb gives the card no plant of
    // its own.
    QCOMPARE(rows.first().value(14).toString(), QStringLiteral("Завод"));
    // A card without an expiry row stays in the list with a null, so the lookup must not drop it.
    QVERIFY(rows.last().value(12).isNull());
}

// An empty message means the filter may be applied. A kind that needs a value has its own text
// when the value is blank, and None needs no value.
void TstVehicleList::filterCheck_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("model") << int(vehiclelist::FilterKind::Model) << ""
                           << "Укажите марку транспортного средства!";
    QTest::newRow("organisation") << int(vehiclelist::FilterKind::Org) << ""
                                  << "Укажите организацию!";
    QTest::newRow("scheme") << int(vehiclelist::FilterKind::Scheme) << ""
                            << "Укажите схему проезда!";
    QTest::newRow("none") << int(vehiclelist::FilterKind::None) << ""
                          << "";
    QTest::newRow("chosen") << int(vehiclelist::FilterKind::Org) << "O'Brien"
                            << "";
}

void TstVehicleList::filterCheck()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QCOMPARE(vehiclelist::filterCheck({static_cast<vehiclelist::FilterKind>(kind), value}), message);
}

// Each mode looks at one of the two inputs, text or dec, and an empty message lets the search go
// on.
void TstVehicleList::findCheck_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("dec");
    QTest::addColumn<QString>("message");
    // The 5 in dec doesn't help: the hex mode looks at the text alone.
    QTest::newRow("hex") << int(FindMode::Hex) << "" << qint64(5) << "Укажите код карты!";
    // The reverse case: the text is filled, but the decimal mode looks at dec, where 0 counts as
    // not given.
    QTest::newRow("dec") << int(FindMode::Dec) << "12" << qint64(0) << "Укажите код карты!";
    QTest::newRow("number") << int(FindMode::Number) << "" << qint64(0) << "Укажите номер карты!";
    QTest::newRow("plate") << int(FindMode::Plate) << "" << qint64(0)
                           << "Укажите номер транспортного средства!";
    QTest::newRow("driver") << int(FindMode::Driver) << "" << qint64(0) << "Укажите ФИО водителя!";
    // One apostrophe is enough to search for; the check asks only that something was typed.
    QTest::newRow("given") << int(FindMode::Driver) << "'" << qint64(0) << "";
}

void TstVehicleList::findCheck()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(qint64, dec);
    QFETCH(QString, message);
    QCOMPARE(vehiclelist::findCheck({static_cast<FindMode>(mode), text, dec}), message);
}

// The column current is the selected row, next marks a repeated search, and row is the expected
// hit, with -1 for none. A first search starts at the top whatever row is selected; a repeated
// one, outside the hex mode, starts below the current row.
void TstVehicleList::find_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("dec");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("info");
    QTest::newRow("hex prefix, any case")
        << int(FindMode::Hex) << "00abcd" << qint64(0) << false << 3 << 0 << "";
    // Row 1 has the prefix too, yet row 0 is found again, since next has no effect on a search by
    // code.
    QTest::newRow("hex next looks from the start")
        << int(FindMode::Hex) << "00ABCD" << qint64(0) << true << 0 << 0 << "";
    QTest::newRow("hex none") << int(FindMode::Hex) << "FF" << qint64(0) << false << 2 << -1
                              << "Карта не найдена!";
    QTest::newRow("dec") << int(FindMode::Dec) << "" << qint64(2) << false << 0 << 3 << "";
    QTest::newRow("number any case") << int(FindMode::Number) << "Т000" << qint64(0) << false << 2 << 0 << "";
    // Starts at row 1 and finds т0002 although a capital or a small letter may be typed.
    QTest::newRow("number next") << int(FindMode::Number) << "т000" << qint64(0) << true << 0 << 1 << "";
    // There is no wrap back to the top. The text differs from that of a first search without a
    // hit.
    QTest::newRow("number next past the last")
        << int(FindMode::Number) << "Т000" << qint64(0) << true << 3 << -1 << "Поиск закончен!";
    // Only row 2 begins with these characters taken literally, so neither the percent sign nor the
    // underscore may act as a wildcard.
    QTest::newRow("number apostrophe and wildcards")
        << int(FindMode::Number) << "o'br%_" << qint64(0) << false << 0 << 2 << "";
    QTest::newRow("plate inside") << int(FindMode::Plate) << "12" << qint64(0) << false << 3 << 0 << "";
    // Row 1 itself contains 12, so starting at the current row would never move on. Row 2 has no
    // digits, which leaves row 3.
    QTest::newRow("plate next") << int(FindMode::Plate) << "12" << qint64(0) << true << 1 << 3 << "";
    QTest::newRow("plate F3 past the last")
        << int(FindMode::Plate) << "12" << qint64(0) << true << 3 << -1 << "Поиск закончен!";
    QTest::newRow("plate percent is plain")
        << int(FindMode::Plate) << "%" << qint64(0) << false << 0 << 2 << "";
    // As a wildcard the underscore would match the 12 in row 0. The plate mode reports the end of
    // the search even when it is a first one.
    QTest::newRow("plate underscore none")
        << int(FindMode::Plate) << "1_" << qint64(0) << false << 0 << -1 << "Поиск закончен!";
    // Row 0, "Иванов И.", has a space where the typed text has its last letter, so row 1 is the
    // first match.
    QTest::newRow("driver beginning, any case")
        << int(FindMode::Driver) << "ИВАНОВА" << qint64(0) << false << 0 << 1 << "";
    // Rows 0 and 1 contain this text after their first letter. Unlike a plate, a driver must match
    // from the beginning.
    QTest::newRow("driver not inside")
        << int(FindMode::Driver) << "ванов" << qint64(0) << false << 0 << -1 << "Водитель не найден!";
    QTest::newRow("driver apostrophe")
        << int(FindMode::Driver) << "o'b" << qint64(0) << false << 0 << 2 << "";
    QTest::newRow("driver next past the last")
        << int(FindMode::Driver) << "иван" << qint64(0) << true << 1 << -1 << "Поиск закончен!";
}

void TstVehicleList::find()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(qint64, dec);
    QFETCH(bool, next);
    QFETCH(int, current);
    QFETCH(int, row);
    QFETCH(QString, info);
    // find() gets a row count and a function for reading one row, not the list itself. It must ask
    // only for indexes 0 to count-1, as QList::at asserts on others in a debug build.
    const vehiclelist::Found found =
        vehiclelist::find({static_cast<FindMode>(mode), text, dec}, next, current, Shown.size(),
                          [](int i) { return Shown.at(i); });
    QCOMPARE(found.row, row);
    QCOMPARE(found.info, info);
}

void TstVehicleList::workbook_data()
{
    QTest::addColumn<QString>("scheme"); // the filter; empty: none
    QTest::addColumn<int>("cards");
    QTest::newRow("three cards") << "" << 3;
    QTest::newRow("no card") << "Другая" << 0;
}

void TstVehicleList::workbook()
{
    QFETCH(QString, scheme);
    QFETCH(int, cards);
    // Filled in a block of its own, so the transaction and the connection are closed before the
    // office program starts.
    QList<QVariantList> rows;
    {
        auto d = m_db->connect();
        db::Transaction tr(*d, db::Transaction::ReadOnly);
        const vehiclelist::Statement st = vehiclelist::statement(
            vehiclelist::selection(tr, operatorOf(0, true)),
            {scheme.isEmpty() ? vehiclelist::FilterKind::None : vehiclelist::FilterKind::Scheme, scheme});
        rows = db::selectAll(tr, st.sql, st.params);
        tr.commit();
    }
    // A free card that reached the rows is still left out.
    if (cards > 0)
        rows.append({QString(), QStringLiteral("Свободная карта")});
    // Declared before the spreadsheet objects, so the directory and the saved file are removed
    // after them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.xls"));
    const QDateTime now(QDate(2025, 3, 15), QTime(10, 20));
    std::unique_ptr<printing::Spreadsheet> excel = printing::startHeadlessOffice();
    int steps = 0;
    {
        // The callback is the progress step, and exportList calls it as it goes through the rows.
        auto wb = vehiclelist::exportList(*excel, rows, now, [&] { ++steps; });
        wb->saveAs(path);
        wb->close();
    }
    // The free card counts as a step although it isn't written: three cards plus the appended row
    // give 4 steps but 3 lines.
    QCOMPARE(steps, rows.size());
    // Opens the saved file again, so the checks below see what reached the disk and not the
    // workbook in memory.
    auto wb = excel->open(path);
    auto sh = wb->sheet(1);
    QCOMPARE(sh->cellText(QStringLiteral("A1")), QStringLiteral("Список выданных транспортных карт"));
    // Rows and columns count from 1 here: the titles are in row 3, and column 13 is the expiry,
    // index 12 in the database row.
    QCOMPARE(sh->cellText(3, 1), QStringLiteral("Номер карты"));
    QCOMPARE(sh->cellText(3, 13), QStringLiteral("Действителен до"));
    if (cards > 0) {
        // "Ур. доступа" and "Код карты(dec)" wrap in their narrowed columns:
        // the titles' row holds two lines of them. Without rows the columns
        // keep the width of their titles.
        QVERIFY2(sh->rowHeight(3) > 20, qPrintable(QString::number(sh->rowHeight(3))));
        // Rows 4 to 6 hold the three cards in number order, so body.at(0) is card 2, body.at(1)
        // card 3 and body.at(2) card 1.
        const QList<QStringList> body = sh->cellTexts(QStringLiteral("A4:M6"));
        QCOMPARE(body.at(0).at(0), QStringLiteral("Т0001"));
        QCOMPARE(body.at(0).at(1), QStringLiteral("В222ВВ"));
        QCOMPARE(body.at(0).at(5), QStringLiteral("Ромашка"));
        QCOMPARE(body.at(0).at(10), QStringLiteral("00000002"));
        QCOMPARE(body.at(0).at(12), QStringLiteral("01.02.26 10:30"));
        QCOMPARE(body.at(1).at(5), QStringLiteral("O'Brien"));
        QCOMPARE(body.at(2).at(0), QStringLiteral("Т0003"));
        QVERIFY(body.at(2).at(12).isEmpty());
        // Row 7 is where the free card would have been written.
        QVERIFY(sh->cellText(7, 1).isEmpty());
        // The date stands one blank row below the last card: the cards take rows 4 to 6, and 3 + 5
        // gives row 8.
        QCOMPARE(sh->cellText(cards + 5, 1), QStringLiteral("15.03.25 10:20"));
    } else {
        QVERIFY(sh->cellText(4, 1).isEmpty());
        // With no cards the date would fall on 0 + 5, so an empty cell shows that it is left out
        // too.
        QVERIFY(sh->cellText(5, 1).isEmpty());
    }
    wb->close();
    // The arrow calls the Spreadsheet's own release, not that of unique_ptr, so the pointer still
    // owns the object and deletes it at the end of the test.
    excel->release();
}

QTEST_GUILESS_MAIN(TstVehicleList)
#include "tst_vehiclelist.moc"
