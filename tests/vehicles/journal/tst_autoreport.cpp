// The vehicle pass report read back from a headless office: the template
// check, no, one and three rows, the column map with typed cells, the sum and
// order of what was written, the sentence, and the copy refused while the
// first report's workbook is open.

#include "tests/printing/sharedoffice.h"
#include "vehiclesupport.h"

#include "printing/spreadsheet.h"
#include "tests/printing/teststarter.h"
#include "vehicles/journal/autoreport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vehicletest;
using autojournal::Keys;

namespace
{

// A moment in March 2026 on a whole minute, the precision the report's cells show.
QDateTime at(int day, int h, int m)
{
    return {QDate(2026, 3, day), QTime(h, m)};
}
const QDate today(2026, 3, 10);

} // namespace

// Makes real reports through a headless office and reads the cells back. initTestCase prepares one
// folder with the template and three passes, then the slots follow the program's path: keys to
// statement, statement to rows, rows and sentence to autoreport::make, which returns the open
// workbook. All reports share the same folder and date and so the same file name, which is why a
// slot closes its book before the next one makes a report.
class TstAutoReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test slot, so messages from one slot are not counted in the
    // next.
    void init() { m_messages.shown.clear(); }

    void missingTemplate();
    void noRows();
    void oneRow();
    void threeRowsFromAFilteredJournal();
    void secondReportWhileTheFirstIsOpen();

private:
    QString exeDir() const { return m_exe.path(); }
    std::unique_ptr<VehicleDb> m_db;
    // Stands in for the program's folder: it holds the template, and the finished reports appear
    // in it.
    QTemporaryDir m_exe;
    // Never gets a template, which is what missingTemplate needs.
    QTemporaryDir m_empty;
    testsupport::TestStarter m_starter;
    // Records the messages instead of showing them, so the tests can compare their texts.
    ScriptedMessages m_messages;
};

// Converts the template from the source tree into the report folder under the name make looks for,
// then fills the journal with three passes. They differ where the report has to choose: card or
// paper, trailer or none, returned or still out, known or missing card.
void TstAutoReport::initTestCase()
{
    QVERIFY(m_exe.isValid());
    const QString source = QFINDTESTDATA("../../../vehicles/templates/Template_RepAutoCard.fods");
    QVERIFY(!source.isEmpty());
    {
        // The office lives only in this block and is released once the copy is saved, before any
        // report starts its own.
        std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
        testsupport::saveTemplateCopy(*office, source,
                                      QDir(exeDir()).filePath(QString::fromUtf8(autoreport::TemplateName)));
    }
    m_db = std::make_unique<VehicleDb>();
    m_db->clear();
    db::Database& d = *m_db->d;
    exec(d, QStringLiteral("insert into CLITAB (N, CODE) values (6000, 424242)"));
    const char* const ins =
        "insert into CARDLOG_AUTO (CODE, TP, NUMBER_, BLANK, MARK, NUM, TRAILER, DT, DT_START, "
        "DT_END, DT_RETURN, CLI_N, KPP, FIO_OPER, FIO_DR, FIO_OWN, PURPOSE) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const QVariant null;
    exec(d, QString::fromUtf8(ins),
         {1, "1", "0012", 30, "ГАЗ", "123", null, at(3, 9, 0), at(3, 9, 0), at(4, 18, 0), at(4, 17, 30), 6000,
          "КПП-1", "Иванов", "Водитель", "Владелец", "Склад"});
    exec(d, QString::fromUtf8(ins),
         {2, "0", "' or 1=1 --", 12, "КАМАЗ", "А111АА", "ПР-5", at(1, 8, 15), at(1, 8, 15), at(1, 20, 0),
          null, null, "КПП-2", "Петров", null, null, null});
    // Card 5999 has no row in CLITAB, so this pass is of the card type but must get an empty card
    // cell.
    exec(d, QString::fromUtf8(ins),
         {3, "1", "14", null, "ВАЗ", "С333СС", null, at(2, 23, 59), at(2, 23, 59), at(3, 23, 59), null, 5999,
          "КПП-1", "Иванов", null, null, null});
}

// Without a template, make returns nothing, shows exactly one message with the file's name, and
// leaves the IXLS of the report object empty.
void TstAutoReport::missingTemplate()
{
    printing::ExcelTemplateReport excel(m_starter, printing::ReleaseKind::Quit);
    QVERIFY(!autoreport::make(m_empty.path(), today, excel, {}, {}, m_messages));
    QCOMPARE(m_messages.texts(), QStringList{"Шаблон отчета (Template_RepAutoCard.xls) не найден!"});
    QVERIFY(!excel.IXLS());
}

// An empty journal is not an error: the workbook is still made, with the sentence in A2, the
// headings in row 5 and nothing in row 6, where data would begin.
void TstAutoReport::noRows()
{
    printing::ExcelTemplateReport excel(m_starter, printing::ReleaseKind::Quit);
    Keys k;
    k.plate = "НЕТ";
    const QList<autojournal::Row> rows = autojournal::readRows(*m_db->d, autojournal::buildStatement(k));
    QVERIFY(rows.isEmpty());
    auto book = autoreport::make(exeDir(), today, excel, autojournal::sentence(k), rows, m_messages);
    QVERIFY(book);
    QVERIFY(m_messages.shown.isEmpty());
    QVERIFY(QFile::exists(
        QDir(exeDir()).filePath(QStringLiteral("Отчет о выдаче транспортных пропусков_10.03.2026.xls"))));
    auto sheet = book->sheet(1);
    QCOMPARE(sheet->cell(QStringLiteral("A2")).toString(), QStringLiteral("пропуска на тр.средство НЕТ"));
    QCOMPARE(sheet->cell(QStringLiteral("A5")).toString(), QStringLiteral("№ пропуска"));
    QVERIFY(sheet->values(QStringLiteral("A6:S6")).value(0).value(0).isNull());
    QVERIFY(excel.Excel().visible());
    book->close();
}

void TstAutoReport::oneRow()
{
    printing::ExcelTemplateReport excel(m_starter, printing::ReleaseKind::Quit);
    const autojournal::Statement s = autojournal::buildStatement([] {
        Keys k;
        k.passType = 1;
        k.number = "0012";
        return k;
    }());
    const QList<autojournal::Row> rows = autojournal::readRows(*m_db->d, s);
    QCOMPARE(rows.size(), 1);
    auto book = autoreport::make(exeDir(), today, excel, {}, rows, m_messages);
    QVERIFY(book);
    auto sheet = book->sheet(1);
    QVERIFY(sheet->cell(QStringLiteral("A2")).isNull());
    // Typed values keep text, numbers and dates apart. Columns count from zero here, so 6 is G, 13
    // is N and 15 is P.
    const QVariantList row = sheet->typedValues(QStringLiteral("A6:S6")).value(0);
    // Stored as a number, 0012 would come back as 12 and lose its leading zeros.
    QCOMPARE(row.value(0), QVariant(QStringLiteral("0012"))); // digits stay text
    QCOMPARE(row.value(1), QVariant(QStringLiteral("Карточка")));
    QCOMPARE(row.value(2).toDouble(), 424242.0);
    QCOMPARE(row.value(3), QVariant(QStringLiteral("123 - ГАЗ")));
    QCOMPARE(row.value(6).toDateTime(), at(3, 9, 0));
    QCOMPARE(row.value(13).toDateTime(), at(4, 17, 30));
    QCOMPARE(row.value(15).toDouble(), 30.0);
    // The shown text depends on the cell's number format as well as its value, so this checks that
    // the date keeps the template's short form.
    QCOMPARE(sheet->cellText(QStringLiteral("G6")), QStringLiteral("03.03.26 09:00"));
    QVERIFY(sheet->values(QStringLiteral("A7:S7")).value(0).value(0).isNull());
    book->close();
}

// Takes the journal's filter and sort through to the sheet. All three passes start by 03.03 23:59,
// so the filter keeps them, and sorting by plate puts them into rows 6 to 8 in that order.
void TstAutoReport::threeRowsFromAFilteredJournal()
{
    printing::ExcelTemplateReport excel(m_starter, printing::ReleaseKind::Quit);
    Keys k;
    k.end = at(3, 23, 59);
    autojournal::Statement s = autojournal::buildStatement(k);
    QVERIFY(autojournal::sortBy(s, QStringLiteral("NUM")));
    const QList<autojournal::Row> rows = autojournal::readRows(*m_db->d, s);
    QCOMPARE(rows.size(), 3);
    auto book = autoreport::make(exeDir(), today, excel, autojournal::sentence(k), rows, m_messages);
    QVERIFY(book);
    auto sheet = book->sheet(1);
    QCOMPARE(sheet->cell(QStringLiteral("A2")).toString(),
             QStringLiteral("пропуска за период по 03.03.2026 23:59"));
    const QList<QVariantList> v = sheet->typedValues(QStringLiteral("A6:S8"));
    // Order by plate: 123, А111АА, С333СС.
    QCOMPARE(v[0][0], QVariant(QStringLiteral("0012")));
    QCOMPARE(v[1][0], QVariant(QStringLiteral("' or 1=1 --")));
    QCOMPARE(v[1][1], QVariant(QStringLiteral("Разовый")));
    QVERIFY(v[1][2].isNull());                                                 // paper
    QCOMPARE(v[1][3], QVariant(QStringLiteral("А111АА - КАМАЗ прицеп ПР-5"))); // with the trailer
    QVERIFY(v[1][13].isNull());                                                // still out
    QVERIFY(v[2][2].isNull());                                                 // card gone
    QCOMPARE(v[2][1], QVariant(QStringLiteral("Карточка")));
    // Row 6's formats went down with the rows.
    QCOMPARE(sheet->cellText(QStringLiteral("K8")), QStringLiteral("02.03.26 23:59"));
    // Column 7 is G. The last data row must have the same date format as row 6, the row the
    // template formats.
    QCOMPARE(sheet->format(8, 7).numberFormat, sheet->format(6, 7).numberFormat);
    // The cells add up and sort as numbers and moments.
    sheet->setFormula(QStringLiteral("P10"), QStringLiteral("=SUM(P6:P8)"));
    QCOMPARE(sheet->cell(QStringLiteral("P10")).toDouble(), 42.0);
    // MATCH gives the position inside G6:G8, so 2 means row 7. This works only if the cells hold
    // real dates, since MIN and MAX also ignore text.
    sheet->setFormula(QStringLiteral("G10"), QStringLiteral("=MATCH(MIN(G6:G8),G6:G8,0)"));
    QCOMPARE(sheet->cell(QStringLiteral("G10")).toInt(), 2); // 01.03 08:15, the second row
    sheet->setFormula(QStringLiteral("G11"), QStringLiteral("=MATCH(MAX(G6:G8),G6:G8,0)"));
    QCOMPARE(sheet->cell(QStringLiteral("G11")).toInt(), 1); // 03.03 09:00
    book->close();
}

// Two reports on one day have the same file name. While the first is open, the second must fail
// with one message, and once the first is closed the same call must succeed.
void TstAutoReport::secondReportWhileTheFirstIsOpen()
{
    printing::ExcelTemplateReport excel(m_starter, printing::ReleaseKind::Quit);
    auto first = autoreport::make(exeDir(), today, excel, {}, {}, m_messages);
    QVERIFY(first);
    // Keeps the address of the running application to show afterwards that the failed attempt did
    // not replace it.
    printing::Spreadsheet* firstApp = &excel.Excel();
    QVERIFY(!autoreport::make(exeDir(), today, excel, {}, {}, m_messages));
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(m_messages.shown[0].text.startsWith(
        QStringLiteral("Ошибка при создании файла Отчет о выдаче транспортных пропусков_10.03.2026.xls:\n")));
    QCOMPARE(&excel.Excel(), firstApp);
    // Only the first report's workbook is left, so the refused attempt has not left one of its own
    // behind.
    QCOMPARE(excel.Excel().workbookCount(), 1);
    // Closing the workbook releases the file, which lets the next call write a report under the
    // same name.
    first->close();
    m_messages.shown.clear();
    QVERIFY(autoreport::make(exeDir(), today, excel, {}, {}, m_messages));
    QVERIFY(m_messages.shown.isEmpty());
}

QTEST_GUILESS_MAIN(TstAutoReport)
#include "tst_autoreport.moc"
