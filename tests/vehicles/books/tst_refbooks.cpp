// The rules of the vehicle books: plates, searches, partners, the reference
// refusals of a delete (on a real database), the checkpoint of a computer
// and the network walk.

#include "vehiclesupport.h"

#include "shared/refusal.h"
#include "tests/support/filtervalues.h"
#include "vehicles/books/book.h"
#include "vehicles/books/checkpoint.h"
#include "vehicles/books/netbrowse.h"
#include "vehicles/books/platevalidator.h"
#include "vehicles/books/refbooks.h"
#include "vehicles/goods/freight.h"

#include <QLineEdit>

using namespace vehicletest;

// Calls the functions behind the book windows directly, without opening a dialog. Plate forming,
// searching and partner checks run on values alone; deletes, row storage and the checkpoint lookup
// go to a database that is created once and cleared before each data row. Refusals reach the
// caller in two ways: as a returned text, empty when all is well, or as a thrown Refusal when a
// text is too long for its column. The network walk runs over a scripted browser that also records
// which levels it was asked for.
class TstRefBooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_db = std::make_unique<VehicleDb>(); }
    void init() { m_db->clear(); }

    void normalizePlate_data();
    void normalizePlate();
    void plateEditTakesPastedText();
    void searches_data();
    void searches();
    void partnerNames();
    void referenceRefusals_data();
    void referenceRefusals();
    void bookRowsRoundTrip();
    void checkpointOfThisComputer();
    void networkWalk();

private:
    std::unique_ptr<VehicleDb> m_db;
};

void TstRefBooks::normalizePlate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("small Cyrillic, blank, hyphen, dot")
        << QStringLiteral("а 123-вс.") << QStringLiteral("А123ВС");
    // Ё is dropped in both cases, not turned into Е: of "ё123ЁЕ" only "123Е" is left.
    QTest::newRow("Ё dropped") << QStringLiteral("ё123ЁЕ") << QStringLiteral("123Е");
    QTest::newRow("Latin") << QStringLiteral("ab 12 cd") << QStringLiteral("AB12CD");
    // An apostrophe and the SQL wildcards never get into a stored plate.
    QTest::newRow("quotes and wildcards") << QStringLiteral("'%_a1") << QStringLiteral("A1");
    QTest::newRow("empty") << QString() << QString();
}

void TstRefBooks::normalizePlate()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(refbooks::normalizePlate(typed), stored);
}

// The edit filters less than normalizePlate does: it drops the blank, the hyphen, Ё and the signs,
// but keeps small letters. Capitals come only with the normal form.
void TstRefBooks::plateEditTakesPastedText()
{
    QLineEdit edit;
    // The edit is the validator's parent and deletes it; setValidator alone would not take
    // ownership.
    edit.setValidator(new PlateValidator(&edit));
    edit.insert(QStringLiteral("а 12-Ё%_'b"));
    QCOMPARE(edit.text(), QStringLiteral("а12b"));
}

void TstRefBooks::searches_data()
{
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found"); // -1: none
    // Results are row numbers in the list built in searches(). "23в" lies inside "А123ВС", row 1,
    // so a plate matches anywhere and in any case.
    QTest::newRow("plate anywhere, any case") << 0 << QStringLiteral("23в") << 0 << 1;
    // Rows 1 and 2 contain "12" as well, but the search starts at row 3 and counts that row in.
    QTest::newRow("plate from a later row") << 0 << QStringLiteral("12") << 3 << 3;
    // As a wildcard it would already have matched row 0; taken as a character it is found only in
    // "100%".
    QTest::newRow("per cent is a character") << 0 << testsupport::hostile::Percent << 0 << 4;
    QTest::newRow("underscore is a character") << 0 << QStringLiteral("A_1") << 0 << -1;
    QTest::newRow("owner at the start") << 1 << QStringLiteral("ооо") << 0 << 0;
    // "ООО Ромашка" contains the word but does not begin with it. Owners and drivers are matched
    // from the start, unlike plates.
    QTest::newRow("owner not inside") << 1 << QStringLiteral("Ромашка") << 0 << -1;
    QTest::newRow("owner with an apostrophe") << 1 << QStringLiteral("O'Br") << 0 << 2;
    QTest::newRow("driver at the start") << 2 << QStringLiteral("Пет") << 0 << 3;
    // The only such driver is in row 3, and the search does not wrap round to the top.
    QTest::newRow("nothing after the last") << 2 << QStringLiteral("Пет") << 4 << -1;
}

void TstRefBooks::searches()
{
    QFETCH(int, criterion);
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, found);
    // Each row is plate, owner, driver. The missing ones are null strings, which a search has to
    // pass over without a match.
    const QList<refbooks::AutoRow> rows{{QStringLiteral("А111АА"), QStringLiteral("ООО Ромашка"), QString()},
                                        {QStringLiteral("А123ВС"), QString(), QStringLiteral("Иванов")},
                                        {QStringLiteral("В12"), QStringLiteral("O'Brien"), QString()},
                                        {QStringLiteral("С312"), QString(), QStringLiteral("Петров")},
                                        {QStringLiteral("100%"), QString(), QString()}};
    // The data table holds plain numbers, 0 for the plate, 1 for the owner and 2 for the driver,
    // and they are turned into the criterion here.
    const std::optional<int> hit =
        refbooks::findAuto(rows, static_cast<refbooks::Criterion>(criterion), text, from);
    QCOMPARE(hit.value_or(-1), found);
}

// An empty result means that the partner is accepted. The full name is passed to be changed: empty
// on the way in, it comes back as a copy of the name.
void TstRefBooks::partnerNames()
{
    QString name = QStringLiteral("ООО Ромашка");
    QString full;
    QCOMPARE(refbooks::checkPartner(name, full), QString());
    QCOMPARE(full, name);
    // The full name is still filled from the first call, so this refusal is about the name alone;
    // a full name does not make up for blanks.
    QString blank = QStringLiteral("  ");
    QCOMPARE(refbooks::checkPartner(blank, full), QStringLiteral("Укажите наименование организации!"));
}

void TstRefBooks::referenceRefusals_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("refusal"); // empty: deleted
    const QString ie =
        QStringLiteral("Найдены дочерние записи в журнале ввоза-вывоза ТМЦ! Удаление не возможно.");
    // The three places are the make, the document type and the partner. The arguments go in as SQL
    // text, so the word null becomes a real NULL and each case can set just the reference it is
    // about.
    const QString doc =
        QStringLiteral("insert into IMP_EXP_FREIGHT (CODE, DT, NUM_AUTO, COD_MOD, COD_TYPE, COD_PART) "
                       "values (1, '2024-01-01', 'А1', %1, %2, %3)");
    QTest::newRow("make of a vehicle")
        << QStringLiteral("model")
        << QStringList{QStringLiteral("insert into AUTO_BOOK (CODE, NUM, COD_MOD) values (20, 'А1', 3)")} << 3
        << QStringLiteral("Найдены дочерние записи в справочнике автомобилей! Удаление не возможно.");
    QTest::newRow("make of a goods document")
        << QStringLiteral("model") << QStringList{doc.arg("3", "null", "null")} << 3 << ie;
    // A black list entry holds the make as a text and not as a key, so it does not keep the make
    // from being deleted.
    QTest::newRow("make only black-listed")
        << QStringLiteral("model")
        << QStringList{QStringLiteral(
               "insert into AUTO_BLACK_LIST (CODE, NUM, MARK) values (1, 'А1', 'КАМАЗ')")}
        << 3 << QString();
    // The document is inserted before its line, which refers to it by COD_IE.
    QTest::newRow("goods in a line")
        << QStringLiteral("goods")
        << QStringList{QStringLiteral("insert into FREIGHT_BOOK (CODE, NAME) values (5, 'Цемент')"),
                       doc.arg("null", "null", "null"),
                       QStringLiteral("insert into POS_IMPEXP (CODE, COD_IE, COD_FR) values (1, 1, 5)")}
        << 5 << ie;
    // Only lines that exist now count. The goods can be deleted although the document itself is
    // still there.
    QTest::newRow("goods after its line went")
        << QStringLiteral("goods")
        << QStringList{QStringLiteral("insert into FREIGHT_BOOK (CODE, NAME) values (5, 'Цемент')"),
                       doc.arg("null", "null", "null"),
                       QStringLiteral("insert into POS_IMPEXP (CODE, COD_IE, COD_FR) values (1, 1, 5)"),
                       QStringLiteral("delete from POS_IMPEXP")}
        << 5 << QString();
    QTest::newRow("document type") << QStringLiteral("tpdoc") << QStringList{doc.arg("null", "2", "null")}
                                   << 2 << ie;
    QTest::newRow("partner of a goods document only")
        << QStringLiteral("partners")
        << QStringList{QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME) values (7, 'П')"),
                       doc.arg("null", "null", "7")}
        << 7 << ie;
    // Both a goods document and a pass refer to the partner, and one refusal is shown: the one
    // about passes comes first.
    QTest::newRow("partner of a vehicle pass, whatever its goods")
        << QStringLiteral("partners")
        << QStringList{QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME) values (7, 'П')"),
                       doc.arg("null", "null", "7"),
                       QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, COD_PART) values (1, 'А1', 7)")}
        << 7
        << QStringLiteral(
               "Найдены дочерние записи в журнале выдачи транспортных пропусков! Удаление не возможно.");
    // The card in CLI_N is what holds the vehicle. The next case has the same kind of black list
    // entry without a card, and there the delete goes through.
    QTest::newRow("vehicle holding a card")
        << QStringLiteral("auto")
        << QStringList{QStringLiteral(
                           "insert into AUTO_BOOK (CODE, NUM, CLI_N, BLACK_LIST) values (20, 'А1', 5, '1')"),
                       QStringLiteral(
                           "insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM) values (1, 20, 'А1')")}
        << 20 << QStringLiteral("Найдены дочерние записи в списке транспортных карт! Удаление не возможно.");
    QTest::newRow("vehicle without a card, its entries kept")
        << QStringLiteral("auto")
        << QStringList{QStringLiteral("insert into AUTO_BOOK (CODE, NUM, BLACK_LIST) values (20, 'А1', '1')"),
                       QStringLiteral(
                           "insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM) values (1, 20, 'А1')")}
        << 20 << QString();
    QTest::newRow("checkpoint of a scheme")
        << QStringLiteral("kpp")
        << QStringList{QStringLiteral("insert into KPP (CODE, COMP, NUM) values (1, 'pc', 'КПП-1')"),
                       QStringLiteral("insert into SCHEME_KPP (CODE, NAME) values (2, 'С')"),
                       QStringLiteral("insert into SCHEME_KPP_STR (COD_SCH, COD_KPP) values (2, 1)")}
        << 1
        << QStringLiteral("Найдены дочерние записи в справочнике \"Схемы проезда\"! Удаление не возможно.");
}

void TstRefBooks::referenceRefusals()
{
    QFETCH(QString, book);
    QFETCH(QStringList, setup);
    QFETCH(int, code);
    QFETCH(QString, refusal);
    db::Database& d = *m_db->d;
    for (const QString& s : setup)
        exec(d, s);
    // A book name that matches none of the others falls through to the checkpoints.
    const vbook::Table& table = book == QLatin1String("model")      ? refbooks::modelBook()
                                : book == QLatin1String("goods")    ? freight::freightBook()
                                : book == QLatin1String("tpdoc")    ? refbooks::tpDocBook()
                                : book == QLatin1String("partners") ? refbooks::partnersBook()
                                : book == QLatin1String("auto")     ? refbooks::autoBook()
                                                                    : refbooks::kppBook();
    const QString count =
        QStringLiteral("select count(*) from %1 where CODE=?").arg(QString::fromLatin1(table.name));
    QCOMPARE(vbook::remove(d, table, code), refusal);
    // A refused delete must leave the row and an accepted one must remove it, so the text and the
    // table are checked against each other.
    QCOMPARE(value(d, count, {code}).toInt(), refusal.isEmpty() ? 0 : 1);
    // Both vehicle cases set up one black list entry, and it outlives the delete even when the
    // vehicle is gone.
    if (book == QLatin1String("auto"))
        QCOMPARE(value(d, QStringLiteral("select count(*) from AUTO_BLACK_LIST")).toInt(), 1);
}

void TstRefBooks::bookRowsRoundTrip()
{
    db::Database& d = *m_db->d;
    const vbook::Table& t = refbooks::autoBook();
    // As in a fresh database: the next vehicle takes key 9.
    exec(d, QStringLiteral("set generator GEN_AUTO to 8"));
    // newKey moves the generator on by one and returns the new value, so 8 gives 9.
    QCOMPARE(vbook::newKey(d, t), 9);
    // The values follow the order of the book's columns: plate, make, owner and so on. The owner
    // is 181 characters, one more than fits. The key is the caller's choice, here 10 and not the 9
    // just drawn.
    vbook::Row row{10,
                   {QStringLiteral("А1"), 3, QString(181, QChar(u'Ж')), 0, QString(), QString(), QString(),
                    QString(), QVariant(), QVariant()}};
    // A text longer than its column is refused naming the column, never cut.
    try {
        vbook::insert(d, t, row);
        // Reached only if insert() did not throw.
        QFAIL("a text longer than its column was written");
    } catch (const Refusal& r) {
        QVERIFY2(r.text().startsWith(QStringLiteral("Текст в поле \"Владелец\" длиннее 180 символов")),
                 qPrintable(r.text()));
    }
    // The refused insert left nothing behind, so the same key can be used again below.
    QVERIFY(vbook::read(d, t).isEmpty());
    // 180 characters is the longest that fits. The limit counts characters and not bytes, as each
    // of these letters takes two in UTF-8.
    row.values[2] = QString(180, QChar(u'Ж'));
    vbook::insert(d, t, row);
    const QList<vbook::Row> read = vbook::read(d, t);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].values[0].toString(), QStringLiteral("А1"));
    QCOMPARE(read[0].values[1].toInt(), 3);
    QCOMPARE(read[0].values[2].toString(), QString(180, QChar(u'Ж')));
    QCOMPARE(read[0].values[3].toInt(), 0);
    QVERIFY(read[0].values[4].toString().isEmpty());
    // A null driver's name is stored as NULL, not as '', and a new vehicle starts off the black
    // list with '0'.
    QCOMPARE(rows(d, QStringLiteral("select F_NAME, TP, BLACK_LIST from AUTO_BOOK")),
             (QList<QVariantList>{{QVariant(), QStringLiteral("0"), QStringLiteral("0")}}));
    // The hidden columns are never written.
    exec(d, QStringLiteral("update AUTO_BOOK set CLI_N=5, BLACK_LIST='1'"));
    // The key stays 10, so the update finds the same vehicle. It changes the plate and has to
    // leave the card and the black list mark set just before.
    row.values[0] = QStringLiteral("В2");
    vbook::update(d, t, row);
    QCOMPARE(rows(d, QStringLiteral("select NUM, CLI_N, BLACK_LIST from AUTO_BOOK")),
             (QList<QVariantList>{{QStringLiteral("В2"), 5, QStringLiteral("1")}}));
}

void TstRefBooks::checkpointOfThisComputer()
{
    db::Database& d = *m_db->d;
    exec(d, QStringLiteral("insert into KPP (CODE, COMP, NUM) values (1, 'kpp-север', 'Северный КПП')"));
    // Case is ignored for Latin and Cyrillic letters alike: "KPP-Север" finds "kpp-север". A
    // computer that is not in the book gives an empty name and no error.
    QCOMPARE(checkpoint::checkpointOf(d, QStringLiteral("KPP-Север")), QStringLiteral("Северный КПП"));
    QCOMPARE(checkpoint::checkpointOf(d, QStringLiteral("kpp-юг")), QString());
}

void TstRefBooks::networkWalk()
{
    using netbrowse::Entry;
    netbrowse::ScriptedNetBrowser browser;
    // "DEAD" is a group without a level in the script, like one that does not answer. It adds no
    // computers and must not end the walk.
    browser.levels.insert(QString(), {Entry{false, QStringLiteral("WORKGROUP"), {}},
                                      Entry{false, QStringLiteral("DEAD"), {}},
                                      Entry{true, QStringLiteral("\\\\ROOTPC"), {}}});
    // An entry without a first name is listed under its second, as KPP2 is, and a name without
    // leading backslashes is taken as it stands.
    browser.levels.insert(QStringLiteral("WORKGROUP"), {Entry{true, QStringLiteral("\\\\KPP1"), {}},
                                                        Entry{false, QStringLiteral("SUB"), {}},
                                                        Entry{true, QString(), QStringLiteral("\\\\KPP2")},
                                                        Entry{true, QStringLiteral("KPP3"), {}}});
    // A level naming its parent: walked once.
    browser.levels.insert(QStringLiteral("SUB"), {Entry{false, QStringLiteral("WORKGROUP"), {}},
                                                  Entry{true, QStringLiteral("\\\\KPP1"), {}}});
    // A depth-first walk gives this order: the computers of WORKGROUP with those of SUB where SUB
    // is met, then ROOTPC. KPP1 is in both groups and is listed twice; groups are visited once,
    // but computers are not made unique.
    QCOMPARE(netbrowse::walk(browser),
             (QStringList{QStringLiteral("KPP1"), QStringLiteral("KPP1"), QStringLiteral("KPP2"),
                          QStringLiteral("KPP3"), QStringLiteral("ROOTPC")}));
    // SUB is asked before DEAD, because a group is entered as soon as it is met. WORKGROUP appears
    // once although SUB names it again; without that rule the walk would never end.
    QCOMPARE(browser.asked, (QStringList{QString(), QStringLiteral("WORKGROUP"), QStringLiteral("SUB"),
                                         QStringLiteral("DEAD")}));
    // No network at all: an empty list.
    netbrowse::ScriptedNetBrowser none;
    QVERIFY(netbrowse::walk(none).isEmpty());
}

QTEST_MAIN(TstRefBooks)
#include "tst_refbooks.moc"
