// The goods journal's statements on a small database: the look-ups of each
// direction, the grey rule before and after confirmation, the lines, the
// grid over the query model, and the keys handed to the report.

#include "../desk/desksupport.h"
#include "goodssupport.h"

#include "shared/querymodel.h"
#include "tests/support/filtervalues.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/goods/freight.h"
#include "vehicles/goods/goodsjournal.h"

#include <QTest>

using namespace goodsfilter;
using namespace goodsjournal;
using vehicletest::exec;

// Runs the goods journal's statements against a small database and checks the rows, the grid
// model, the column lists and the number format. One database is filled once with an incoming
// document 1, which has two lines, and an outgoing document 2, which has none; the later slots
// read it. Slots run in the order they are declared, and the confirmation test leaves document 1
// confirmed for good, so a test that needs it unconfirmed has to come before that one.
class TstGoodsJournal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lookUpsPerDirection();
    void greyUntilConfirmed();
    void lines();
    void gridOverQueryModel();
    void columns();
    void keysForTheReport();
    void numberForm_data();
    void numberForm();

private:
    QList<QVariantList> header(const Keys& k);
    vehicletest::VehicleDb db;
};

// The books come first, then the department and organisation that the documents refer to by
// number, then the documents and lines in one transaction.
void TstGoodsJournal::initTestCase()
{
    db.clear();
    db::Database& d = *db.d;
    goodstest::addBooks(d);
    exec(d, QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (3, 'Цех №1')"));
    exec(d, QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (7, 'ООО Ромашка')"));
    db::Transaction tr(d);
    TDMAuto::GoodsDoc g;
    g.code = 1;
    g.tp = QStringLiteral("0");
    g.dt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    g.numAuto = QStringLiteral("А123ВС");
    g.codMod = 2;
    g.codType = 1;
    g.numDoc = QStringLiteral("77");
    g.partner = 1;
    g.departmentId = 3;
    g.orgId = 7;
    // A driver's name with a quote and an SQL condition in it, which must be stored and found
    // again as plain text.
    g.driver = QStringLiteral("' or 1=1 --");
    TDMAuto::QInsI(tr, g);
    // The same object is reused, so document 2 keeps the plate, model, number, partner and
    // organisation of document 1. Department and type are cleared, to let the organisation show
    // and the type come out null.
    g.code = 2;
    g.tp = QStringLiteral("1");
    g.departmentId.reset();
    g.codType.reset();
    g.driver = QStringLiteral("Иванов И.И.");
    TDMAuto::QInsI(tr, g);
    db::Query line(
        tr, QStringLiteral("insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values (?, ?, ?, ?)"));
    line.exec({1, 1, 2, 1500});
    line.exec({2, 1, 1, 2.75});
    tr.commit();
}

QList<QVariantList> TstGoodsJournal::header(const Keys& k)
{
    // No card number is passed, as no key set used here asks for a card.
    const Statement s = headerStatement(k, std::nullopt);
    return vehicletest::rows(*db.d, s.sql(), s.params);
}

// Columns are read by position in the order listed below. Both documents have the same partner, so
// O'Neil moving from column 6 to column 9 shows that the direction swaps the parties.
void TstGoodsJournal::lookUpsPerDirection()
{
    // DT, NUM_CARD, NUM_AUTO, MARK, FIO_DR, FIO_FORW, OFORM, TDOC, NUM_DOC, PURP
    const QList<QVariantList> in = header(Keys{});
    QCOMPARE(in.size(), 1);
    QCOMPARE(in[0][3].toString(), QStringLiteral("КРАЗ"));
    QCOMPARE(in[0][6].toString(), QStringLiteral("O'Neil")); // goods in: the partner drew it up
    QCOMPARE(in[0][7].toString(), QStringLiteral("накладная"));
    QCOMPARE(in[0][9].toString(), QStringLiteral("Цех №1")); // the department wins
    Keys out;
    out.direction = 1;
    const QList<QVariantList> o = header(out);
    QCOMPARE(o.size(), 1);
    QCOMPARE(o[0][6].toString(), QStringLiteral("ООО Ромашка"));
    QVERIFY(o[0][7].isNull());
    QCOMPARE(o[0][9].toString(), QStringLiteral("O'Neil"));
    Keys hostile;
    hostile.driver = testsupport::hostile::Injection;
    QCOMPARE(header(hostile).size(), 1);
    // This is the telling half: document 2 has another driver, so a row would appear here if the
    // key's text were run as a condition instead of compared.
    hostile.direction = 1;
    QCOMPARE(header(hostile).size(), 0);
}

// Column 17 carries the confirmation mark. The header is queried anew after the commit, so the
// change is seen through the database, and a null mark counts as not confirmed.
void TstGoodsJournal::greyUntilConfirmed()
{
    QVERIFY(!confirmed(header(Keys{})[0][17]));
    db::Transaction tr(*db.d);
    TDMAuto::QRatify(tr, 1);
    tr.commit();
    QVERIFY(confirmed(header(Keys{})[0][17]));
    QVERIFY(!confirmed(QVariant()));
}

void TstGoodsJournal::lines()
{
    const QList<QVariantList> r = vehicletest::rows(*db.d, QString::fromUtf8(QLines), {1});
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0][1].toString(), QStringLiteral("Кирпич"));
    QCOMPARE(r[0][2].toString(), QStringLiteral("шт"));
    QCOMPARE(r[1][3].toDouble(), 2.75);
    // Document 2 has no lines, which gives an empty result and no error.
    QCOMPARE(vehicletest::rows(*db.d, QString::fromUtf8(QLines), {2}).size(), 0);
    QCOMPARE(panelText(QStringLiteral("накладная"), QStringLiteral("77")), QStringLiteral("накладная №77"));
}

void TstGoodsJournal::gridOverQueryModel()
{
    QueryModel model(*db.d);
    const Statement s = headerStatement(Keys{}, std::nullopt);
    model.setQuery(s.sql(), s.params);
    QCOMPARE(model.rowCount(), 1);
    // The grid finds its fields by name, so each listed column must exist in the statement's
    // result; a negative index means that it does not, and the failure then prints the field.
    for (const Column& c : headerColumns())
        QVERIFY2(model.columnOf(QString::fromLatin1(c.field)) >= 0, c.field);
    QCOMPARE(model.valueAt(0, QStringLiteral("OFORM")).toString(), QStringLiteral("O'Neil"));
    model.close();
}

void TstGoodsJournal::columns()
{
    int shown = 0;
    for (const Column& c : headerColumns())
        shown += c.shown;
    QCOMPARE(shown, 18);
    QCOMPARE(headerColumns()[0].format, QStringLiteral("dd.MM.yy hh:mm"));
    QCOMPARE(headerColumns()[10].title, QStringLiteral("Провеска|брутто"));
    QCOMPARE(lineColumns()[2].format, QStringLiteral("0.00##"));
}

// The journal's keys carry no direction of their own here; the second argument sets it. With 1 the
// department is captioned as sender, and the other keys pass through unchanged.
void TstGoodsJournal::keysForTheReport()
{
    Keys k;
    k.plate = QStringLiteral("А123ВС");
    k.dep = 3;
    k.depName = QStringLiteral("Цех №1");
    const Keys out = reportKeys(k, 1);
    QCOMPARE(out.direction, 1);
    QCOMPARE(out.plate, k.plate);
    // The group captions follow the direction set by the journal.
    QCOMPARE(caption(out), QStringLiteral("Отправитель: Цех №1 Тр.средство: А123ВС "));
    QCOMPARE(reportKeys(k, 0).direction, 0);
}

// At least two decimals are shown and at most the given number, with a decimal comma and no
// grouping of thousands. So 40 gives 40,00, while 1.12549 with four decimals is rounded up to
// 1,1255.
void TstGoodsJournal::numberForm_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("most");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << 40.0 << 3 << "40,00";
    QTest::newRow("one decimal") << 2.5 << 3 << "2,50";
    QTest::newRow("three decimals") << 1.125 << 3 << "1,125";
    QTest::newRow("rounded to the format") << 1.12549 << 4 << "1,1255";
    QTest::newRow("thousands ungrouped") << 12500.0 << 3 << "12500,00";
    QTest::newRow("zero") << 0.0 << 3 << "0,00";
}

void TstGoodsJournal::numberForm()
{
    QFETCH(double, value);
    QFETCH(int, most);
    QTEST(freight::numberText(value, most), "shown");
}

QTEST_MAIN(TstGoodsJournal)
#include "tst_goodsjournal.moc"
