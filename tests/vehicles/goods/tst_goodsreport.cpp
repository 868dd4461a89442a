// The goods report built into a copy of the template the office converted,
// read back from the office: the cells, the rows, the deletions per tick
// set, numbers that sum and moments that sort, and the messages that stop it.

#include "../desk/desksupport.h"
#include "goodssupport.h"

#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "tests/printing/teststarter.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/goods/goodsreport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace goodsfilter;
using vehicletest::exec;

namespace
{
QDateTime at(int day, int h, int m)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m));
}
const QDate today(2026, 3, 10);
} // namespace

// The slots share one database, one template folder and one office session, made in
// initTestCase(). They must leave the documents unchanged; cleanup() resets the messages, the
// starter and the open workbooks between slots.
class TstGoodsReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void noDocuments();
    void oneDocumentOut();
    void threeDocuments();
    void deletions_data();
    void deletions();
    void lowerCasePlate();
    void stops();

private:
    std::unique_ptr<printing::Workbook> make(const Keys& k, const Ticks& t = allTicked());
    vehicletest::VehicleDb db;
    QTemporaryDir m_exe;
    QString m_dir;
    testsupport::TestStarter m_starter;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    ScriptedMessages m_messages;
};

// The template is converted by a separate office that lives just in the inner block and is
// released before m_excel is made. m_dir ends in a slash because folder and file name are joined
// as plain text.
void TstGoodsReport::initTestCase()
{
    QVERIFY(m_exe.isValid());
    m_dir = m_exe.path() + u'/';
    {
        std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
        const QString source = QFINDTESTDATA("../../../vehicles/templates/Template_RepTMC.fods");
        QVERIFY(!source.isEmpty());
        auto wb = office->open(source);
        wb->saveAs(m_dir + QString::fromUtf8(goodsreport::TemplateName));
        wb->close();
        office->release();
    }
    m_excel = std::make_unique<printing::ExcelTemplateReport>(m_starter, printing::ReleaseKind::Quit);

    db.clear();
    db::Database& d = *db.d;
    goodstest::addBooks(d);
    db::Transaction tr(d);
    // Codes in an order other than the moments.
    const struct {
        int code;
        const char* tp;
        QDateTime dt;
        const char* plate;
        const char* numCard;
        double brutto;
    } docs[] = {{1, "0", at(3, 9, 0), "А123ВС", "15", 10.25},
                {2, "0", at(1, 23, 30), "В456ОР", "16", 1000.5},
                {3, "0", at(2, 8, 15), "А123ВС", "", 0.125},
                {4, "1", at(2, 9, 0), "Е777КХ", "", 3}};
    // Codes 1, 2 and 3 fall on 3, 1 and 2 March, so threeDocuments() can tell order by code from
    // order by moment. The weights are exact in binary, which lets their sum be compared without
    // rounding.
    for (const auto& x : docs) {
        TDMAuto::GoodsDoc g;
        g.code = x.code;
        g.tp = QString::fromLatin1(x.tp);
        g.dt = x.dt;
        g.numAuto = QString::fromUtf8(x.plate);
        g.numCard = QString::fromUtf8(x.numCard);
        g.codMod = 1;
        g.brutto = x.brutto;
        g.partner = 1;
        g.driver = QStringLiteral("Иванов И.И.");
        TDMAuto::QInsI(tr, g);
    }
    db::Query line(
        tr, QStringLiteral("insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values (1, 1, 1, 2)"));
    line.exec();
    tr.commit();
}

// Qt Test runs this after a failed slot too, so workbooks left open by an early return are closed.
// stops() leaves the starter at CannotStart and its office released, hence the mode put back and
// the check before Excel().
void TstGoodsReport::cleanup()
{
    m_messages.shown.clear();
    m_starter.mode = testsupport::TestStarter::Works;
    if (m_excel->IXLS())
        m_excel->Excel().closeAll();
}

std::unique_ptr<printing::Workbook> TstGoodsReport::make(const Keys& k, const Ticks& t)
{
    return goodsreport::make(*db.d, *m_excel, m_dir, today, k, t, m_messages);
}

// A key that finds nothing still gives a report with title, key line and headings, and row 6
// empty. total begins at -1, so 0 proves that start was called with a count of zero.
void TstGoodsReport::noDocuments()
{
    Keys k;
    k.card = true;
    k.cardCode = 999;
    int total = -1;
    auto wb = goodsreport::make(*db.d, *m_excel, m_dir, today, k, allTicked(), m_messages,
                                {.start = [&](int n) { total = n; }});
    QVERIFY(wb);
    QCOMPARE(total, 0);
    QVERIFY(m_messages.shown.isEmpty());
    QCOMPARE(QFileInfo(wb->path()).fileName(),
             QStringLiteral("Отчет о ввозе материальных ценностей_10.03.2026.xls"));
    auto s = wb->sheet(1);
    QCOMPARE(s->cellText(1, 1), QStringLiteral("Отчет о ввозе материальных ценностей"));
    QCOMPARE(s->cellText(2, 1), QStringLiteral("Пропуск-карточка, dec: 999 "));
    QCOMPARE(s->cellText(4, 17), QStringLiteral("На предприятие"));
    QCOMPARE(s->cellText(5, 1), QStringLiteral("1"));
    QCOMPARE(s->cellText(5, 32), QStringLiteral("32"));
    QVERIFY(s->cell(6, 1).isNull());
    QVERIFY(m_excel->Excel().visible());
}

// Direction 1 picks the one document of type "1". Its code is 4, yet column 1 shows 1, because
// that column counts report rows.
void TstGoodsReport::oneDocumentOut()
{
    Keys k;
    k.direction = 1;
    auto wb = make(k);
    QVERIFY(wb);
    auto s = wb->sheet(1);
    QCOMPARE(s->cellText(1, 1), QStringLiteral("Отчет о вывозе материальных ценностей"));
    QCOMPARE(s->cellText(4, 17), QStringLiteral("С предприятия"));
    QCOMPARE(s->cellText(6, 1), QStringLiteral("1"));
    QCOMPARE(s->cellText(6, 12), QStringLiteral("Е777КХ"));
    // Goods out without a pass: the pass columns are empty.
    for (int c = 2; c <= 11; ++c)
        QVERIFY(s->cell(6, c).isNull());
    QCOMPARE(s->cellText(6, 28), QStringLiteral("O'Neil"));
    QVERIFY(s->cell(7, 1).isNull());
}

void TstGoodsReport::threeDocuments()
{
    auto wb = make(Keys{});
    QVERIFY(wb);
    auto s = wb->sheet(1);
    // The list counts from 0 and the sheet from 1: rows[0][1] is B6 and rows[1][18] is S7.
    const QList<QVariantList> rows = s->typedValues(QStringLiteral("A6:AF8"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0][1].toString(), QStringLiteral("15"));
    QCOMPARE(rows[0][2].toString(), QStringLiteral("Бумажный"));
    QCOMPARE(rows[0][12].toString(), QStringLiteral("ЗИЛ"));
    QCOMPARE(rows[0][21].toString(), QStringLiteral("Цемент - 2 т"));
    QCOMPARE(rows[2][2].toString(), QString()); // no pass
    // Weights are numbers shown with two decimals.
    QCOMPARE(s->cellText(6, 23), QStringLiteral("10.25"));
    QCOMPARE(s->cellText(8, 23), QStringLiteral("0.13"));
    // The sum must use stored values, not shown ones: 10.25 + 1000.5 + 0.125 = 1010.875, while
    // 0.13 as shown would give 1010.88.
    s->setFormula(10, 23, QStringLiteral("=SUM(W6:W8)"));
    QCOMPARE(s->cell(10, 23).toDouble(), 1010.875);
    // Moments are date values shown to the minute, so they sort.
    QCOMPARE(rows[1][18].toDateTime(), at(1, 23, 30));
    QCOMPARE(s->cellText(7, 19), QStringLiteral("01.03.26 23:30"));
    // By moment the order is row 7, row 8, row 6. Moments stored as text would convert to 0 and
    // fail both comparisons.
    QVERIFY(s->cell(7, 19).toDouble() < s->cell(8, 19).toDouble());
    QVERIFY(s->cell(8, 19).toDouble() < s->cell(6, 19).toDouble());
    // Row 6's formats reached the copied rows.
    QCOMPARE(s->cellText(8, 19), QStringLiteral("02.03.26 08:15"));
}

// left is how many of the 32 columns remain. b3 and m3 are the headings then standing in columns 2
// and 13, so a wrong deletion shows up as a shifted heading.
void TstGoodsReport::deletions_data()
{
    QTest::addColumn<QList<int>>("unticked");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("b3");
    QTest::addColumn<QString>("m3");
    QTest::newRow("all") << QList<int>{} << 32 << "Номер пропуска"
                         << "Марка ТС";
    QTest::newRow("vehicle alone: the model only") << QList<int>{ChAuto} << 31 << "Номер пропуска"
                                                   << "Владелец ТС";
    // Nine ticks remove 13 columns, 32 - 13 = 19, so a tick can cover more than one column.
    QTest::newRow("pass, its journal columns, vehicle, owner, driver")
        << QList<int>{ChProp, ChDatProp, ChResProp, ChTermin, ChBlank, ChOper1, ChAuto, ChOwn, ChDriv} << 19
        << "Схема проезда"
        << "Документ (основание)";
}

void TstGoodsReport::deletions()
{
    QFETCH(QList<int>, unticked);
    QFETCH(int, left);
    QFETCH(QString, b3);
    QFETCH(QString, m3);
    Ticks t = allTicked();
    for (int x : unticked)
        t[x] = false;
    auto wb = make(Keys{}, t);
    QVERIFY(wb);
    auto s = wb->sheet(1);
    QCOMPARE(s->cellText(3, 2), b3);
    QCOMPARE(s->cellText(3, 13), m3);
    // The number row must end at the count of columns left: with 19, column 19 reads 19. Had the
    // numbers gone with their columns, the last would still read 32.
    QCOMPARE(s->cellText(5, left), QString::number(left));
    QVERIFY(s->cell(5, left + 1).isNull());
    QCOMPARE(s->cellText(6, 1), QStringLiteral("1"));
}

// The stored plates are in capitals and the key is not. Documents 1 and 3 match, filling rows 6
// and 7, and the key line shows the plate in capitals.
void TstGoodsReport::lowerCasePlate()
{
    Keys k;
    k.plate = QStringLiteral("а123вс");
    auto wb = make(k);
    QVERIFY(wb);
    auto s = wb->sheet(1);
    QCOMPARE(s->cellText(2, 1), QStringLiteral("Тр.средство: А123ВС "));
    QCOMPARE(s->cellText(6, 12), QStringLiteral("А123ВС"));
    QCOMPARE(s->cellText(7, 12), QStringLiteral("А123ВС"));
    QVERIFY(s->cell(8, 1).isNull());
}

// Each refusal gives a null workbook and a message. value(0) yields an empty message when none was
// shown, so a missing one fails the comparison instead of reading past the list.
void TstGoodsReport::stops()
{
    Keys k;
    k.t2 = QTime();
    QVERIFY(!make(k));
    QCOMPARE(m_messages.shown.value(0).text, QStringLiteral("Некорректно указано время окончания периода!"));
    m_messages.shown.clear();

    QVERIFY(!goodsreport::make(*db.d, *m_excel, m_dir + QStringLiteral("нет/"), today, Keys{}, allTicked(),
                               m_messages));
    QCOMPARE(m_messages.shown.value(0).text,
             QStringLiteral("Шаблон отчета (Template_RepTMC.xls) не найден!"));
    m_messages.shown.clear();

    // An office may still run from an earlier slot. It is released so that the next report has to
    // ask the starter and meets CannotStart.
    if (m_excel->IXLS())
        m_excel->ReleaseExcel();
    m_starter.mode = testsupport::TestStarter::CannotStart;
    QVERIFY(!make(Keys{}));
    QCOMPARE(m_messages.shown.value(0).text, QStringLiteral("Нет связи с MS Excel!"));
}

QTEST_MAIN(TstGoodsReport)
#include "tst_goodsreport.moc"
