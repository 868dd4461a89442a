// The report's documents read from a small database with their look-ups:
// names, the pass journal row of a card or a paper pass, the goods lines.

#include "../desk/desksupport.h"
#include "goodssupport.h"

#include "vehicles/TDMAuto.h"
#include "vehicles/goods/goodsfilter.h"

#include <QLocale>
#include <QTest>

using namespace goodsfilter;
using vehicletest::exec;

namespace
{
QDateTime at(int day, int h, int m)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m));
}
} // namespace

// Works on the records alone, without a sheet or an office. The database is written once in
// initTestCase(), and the other slots just read it, so their order does not matter.
class TstGoodsReportDocs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goodsIn();
    void goodsOutWithoutPass();
    void noDocuments();
    void withoutLookups();

private:
    QList<ReportDoc> read(const Keys& k, bool withLog = true, bool withLines = true);
    vehicletest::VehicleDb db;
};

void TstGoodsReportDocs::initTestCase()
{
    // Number text made with the default locale then has a decimal point whatever the machine's
    // settings; goodsIn() expects "2.5 т".
    QLocale::setDefault(QLocale::c());
    db.clear();
    db::Database& d = *db.d;
    desktest::addCard(d, 5); // code 50
    goodstest::addBooks(d);
    exec(d, QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (7, 'ООО Ромашка')"));
    exec(d, QStringLiteral(
                "insert into AUTO_BOOK (CODE, NUM, FIO_OWN, COD_MOD) values (20, 'А123ВС', 'Орлов', 1)"));
    // Card 5 and plate А123ВС: the one at or before the document is code 2.
    const char* const log =
        "insert into CARDLOG_AUTO (CODE, DT, NUM, CLI_N, NUMBER_, REASON, BLANK, DT_RETURN, "
        "FIO_OPER_RETURN, KPP_RETURN) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const QVariant none;
    // Rows 1 to 3 share card and plate and differ in moment. Document 1 is of 2 March 10:00: row
    // 2, from 9:00 that day, is the latest before it, and row 3, from 11:00, comes too late.
    exec(d, QString::fromUtf8(log),
         {1, at(1, 9, 0), QStringLiteral("А123ВС"), 5, none, QStringLiteral("старый"), none, none, none,
          none});
    exec(d, QString::fromUtf8(log),
         {2, at(2, 9, 0), QStringLiteral("А123ВС"), 5, none, QStringLiteral("новый"), 11, none, none, none});
    exec(d, QString::fromUtf8(log),
         {3, at(2, 11, 0), QStringLiteral("А123ВС"), 5, none, QStringLiteral("поздний"), none, none, none,
          none});
    exec(d, QString::fromUtf8(log),
         {4, at(1, 9, 0), QStringLiteral("В456ОР"), 5, QStringLiteral("15"), QStringLiteral("с картой"), none,
          none, none, none});
    // Row 5 has no card, so it can serve the paper pass 15. Row 4 has the same plate and number
    // but belongs to card 5.
    exec(d, QString::fromUtf8(log),
         {5, at(1, 10, 0), QStringLiteral("В456ОР"), none, QStringLiteral("15"), QStringLiteral("бумажный"),
          12, at(2, 18, 0), QStringLiteral("Кузнецов"), QStringLiteral("КПП-2")});

    db::Transaction tr(d);
    TDMAuto::GoodsDoc g;
    g.code = 1;
    g.tp = QStringLiteral("0");
    g.dt = at(2, 10, 0);
    g.numAuto = QStringLiteral("А123ВС");
    g.codMod = 1;
    g.numCard = QStringLiteral("Т00050");
    g.cliN = 5;
    g.driver = QStringLiteral("Иванов И.И.");
    g.codType = 1;
    g.numDoc = QStringLiteral("77");
    g.partner = 1;
    g.orgId = 7;
    g.brutto = 12.5;
    g.netto = 10;
    g.pack = 2.5;
    g.comm = QStringLiteral("без пломб");
    TDMAuto::QInsI(tr, g);
    // Reset so that document 2 carries nothing over from document 1; goodsIn() expects its cliN
    // and brutto to be empty.
    g = {};
    g.code = 2;
    g.tp = QStringLiteral("0");
    g.dt = at(2, 12, 0);
    g.numAuto = QStringLiteral("В456ОР");
    g.numCard = QStringLiteral("15");
    TDMAuto::QInsI(tr, g);
    g = {};
    g.code = 3;
    g.tp = QStringLiteral("1");
    g.dt = at(3, 8, 0);
    g.numAuto = QStringLiteral("Е777КХ");
    g.partner = 1;
    g.orgId = 7;
    TDMAuto::QInsI(tr, g);
    db::Query lines(
        tr, QStringLiteral("insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values (?, ?, ?, ?)"));
    lines.exec({1, 1, 1, 2.5});
    lines.exec({2, 1, 2, 100});
    tr.commit();
}

// The key's card code is first turned into the card's number, then the documents are read with it,
// both in one read-only transaction. For a key without a card cardN stays empty.
QList<ReportDoc> TstGoodsReportDocs::read(const Keys& k, bool withLog, bool withLines)
{
    db::Transaction tr(*db.d, db::Transaction::ReadOnly);
    const std::optional<int> cardN = usesCard(k) ? findCardN(tr, k.cardCode) : std::nullopt;
    QList<ReportDoc> docs = readReportDocs(tr, k, cardN, withLog, withLines);
    tr.commit();
    return docs;
}

// Default keys take goods in, so documents 1 and 2 come back. The first has its look-ups filled;
// the second, with a paper pass and little else, shows what stays empty.
void TstGoodsReportDocs::goodsIn()
{
    const QList<ReportDoc> docs = read(Keys{});
    QCOMPARE(docs.size(), 2);
    const ReportDoc& c = docs[0];
    QCOMPARE(c.dt, at(2, 10, 0));
    QCOMPARE(c.cliN, std::optional<int>(5));
    QCOMPARE(c.cardCode.toInt(), 50);
    QCOMPARE(c.modelName, QStringLiteral("ЗИЛ"));
    QCOMPARE(c.owner, QStringLiteral("Орлов"));
    QCOMPARE(c.typeName, QStringLiteral("накладная"));
    QCOMPARE(c.partnerName, QStringLiteral("O'Neil"));
    QCOMPARE(c.depOrgName, QStringLiteral("ООО Ромашка"));
    QCOMPARE(c.brutto, std::optional<double>(12.5));
    QCOMPARE(c.pack, std::optional<double>(2.5));
    // Lines are joined by a bare semicolon, with none at the end. Decimals appear just where
    // needed: 2.5, but 100.
    QCOMPARE(c.lines, QStringLiteral("Цемент - 2.5 т;Кирпич - 100 шт"));
    QVERIFY(c.log);
    QCOMPARE(c.log->reason, QStringLiteral("новый"));
    QCOMPARE(c.log->blank.toInt(), 11);
    QVERIFY(!c.log->dReturn.isValid());

    const ReportDoc& p = docs[1];
    QCOMPARE(p.cliN, std::nullopt);
    QVERIFY(p.log); // the paper pass journalled without a card
    QCOMPARE(p.log->reason, QStringLiteral("бумажный"));
    QCOMPARE(p.log->dReturn, at(2, 18, 0));
    QCOMPARE(p.lines, QString());
    QCOMPARE(p.brutto, std::nullopt);
    // The row list counts from 0, so r[2], r[29] and r[31] are sheet columns 3, 30 and 32. The
    // last argument is the direction.
    const QVariantList r = reportRow(2, p, allTicked(), 0);
    QCOMPARE(r[2].toString(), QStringLiteral("Бумажный"));
    QCOMPARE(r[29].toDateTime(), at(2, 18, 0));
    QCOMPARE(r[31].toString(), QStringLiteral("КПП-2"));
}

// Document 3 has no pass number, so no journal row is found and elements 1 to 10, sheet columns 2
// to 11, give empty text.
void TstGoodsReportDocs::goodsOutWithoutPass()
{
    Keys k;
    k.direction = 1;
    const QList<ReportDoc> docs = read(k);
    QCOMPARE(docs.size(), 1);
    QVERIFY(!docs[0].log);
    const QVariantList r = reportRow(1, docs[0], allTicked(), 1);
    for (int c = 1; c <= 10; ++c)
        QCOMPARE(r[c].toString(), QString());
    QCOMPARE(r[26].toString(), QStringLiteral("ООО Ромашка")); // drawn up by the organisation
    QCOMPARE(r[27].toString(), QStringLiteral("O'Neil"));
}

void TstGoodsReportDocs::noDocuments()
{
    Keys k;
    k.card = true;
    k.cardCode = 999;
    QCOMPARE(read(k).size(), 0);
    // The card key is dropped before the plate is set, or card 999 would still be looked for. The
    // plate in small letters then finds document 1 alone.
    k = {};
    k.plate = QStringLiteral("а123вс");
    QCOMPARE(read(k).size(), 1);
}

// Document 1 has a journal row and goods lines in the database, so their absence here comes from
// the two flags. The model name is read either way.
void TstGoodsReportDocs::withoutLookups()
{
    const QList<ReportDoc> docs = read(Keys{}, false, false);
    QCOMPARE(docs.size(), 2);
    QVERIFY(!docs[0].log);
    QCOMPARE(docs[0].lines, QString());
    QCOMPARE(docs[0].modelName, QStringLiteral("ЗИЛ"));
}

QTEST_MAIN(TstGoodsReportDocs)
#include "tst_goodsreport_docs.moc"
