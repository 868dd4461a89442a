// The spreadsheet layer on a headless LibreOffice: what is written through it
// is read back from the saved .xls.

#include "printing/libreoffice.h"
#include "tests/printing/officeprocesses.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace printing;

// Runs one headless office for the whole test run and drives it through the workbook and sheet
// calls. A typical test adds a workbook, writes values or formats by cell or range, and reads them
// back, either straight from the open workbook or after reopen() has saved, closed and loaded it
// again. The office and the temporary folder are shared, so the tests use different file names and
// close what they open. cleanup() closes the rest, because some tests compare workbook counts. The
// template tests depend on the .xls that initTestCase() makes first.
class TestSpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test recognises these three names and does not run them as tests: initTestCase runs once
    // before the first test, cleanupTestCase once after the last, and cleanup after each test
    // function or data row.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void valuesReadBackFromXls();
    void datesReadBackFromXls();
    void blockDatesFollowFirstCellFormat();
    void officeSpeaksRussian();
    void blockShapeIsChecked();
    void deleteRowsAndCells();
    void formats_data();
    void formats();
    void autoFitIgnoresMergedTitle();
    void copyRepeatsPattern();
    void clearRemovesContentsAndFormats();
    void manyRangesEachOnItsOwn();
    void templateCopyKeepsTemplate();
    void templateCopyFailures();
    void printingWithoutPrinterFails();
    void closedWorkbookRefusesCalls();
    void openRefusesMissingAndForeignFiles();

private:
    // Takes ownership of the workbook and returns a different object, so sheets taken from the old
    // one must be fetched again.
    std::unique_ptr<Workbook> reopen(std::unique_ptr<Workbook> wb, const QString& path);

    // Members are destroyed in reverse order, so the folder would go before the office.
    // cleanupTestCase() therefore resets this pointer while the folder still exists.
    std::unique_ptr<Spreadsheet> m_app;
    QTemporaryDir m_dir;
    // Empty until initTestCase() has converted the template; copyTemplate() takes it as its source
    // in the template tests.
    QString m_templatePath; // the program folder's template, as .xls
};

// Starts the office and prepares the template. If a check here fails, Qt Test skips the test
// functions, so they can rely on m_app and m_templatePath being set.
void TestSpreadsheet::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_app = startHeadlessOffice();
    QVERIFY(m_app->headless());
    // A zero count shows that the office starts without workbooks, which the absolute counts in
    // closedWorkbookRefusesCalls() build on.
    QCOMPARE(m_app->workbookCount(), 0);

    // The template of the program folder, made from its text form.
    const QString source = QFINDTESTDATA("Template_Test.fods");
    // QFINDTESTDATA returns an empty string when the file is not found, so this stops before the
    // office is asked to open an empty path.
    QVERIFY(!source.isEmpty());
    auto wb = m_app->open(source);
    m_templatePath = m_dir.filePath(QStringLiteral("Template_Test.xls"));
    wb->saveAs(m_templatePath);
    wb->close();
    QVERIFY(QFileInfo(m_templatePath).size() > 0);
}

// Shuts the office down and checks that no process of it stays behind. It also runs when
// initTestCase() has failed, hence the test for a null pointer; the process check is made in
// either case.
void TestSpreadsheet::cleanupTestCase()
{
    if (m_app) {
        QVERIFY(!m_app->release());
        QVERIFY(m_app->released());
        // The object is destroyed before the processes are listed, so nothing in this program
        // still holds the office at that moment.
        m_app.reset();
    }
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

// A failing QVERIFY or QCOMPARE returns from the test at once and skips its wb->close(). Without
// this the workbook would stay open in the shared office and spoil later workbook counts.
void TestSpreadsheet::cleanup()
{
    // A failed test leaves nothing open for the next.
    if (m_app)
        m_app->closeAll();
}

// Forces a real round trip: the workbook is closed before the path is opened, so what is read
// afterwards comes from the file and not from the office's memory.
std::unique_ptr<Workbook> TestSpreadsheet::reopen(std::unique_ptr<Workbook> wb, const QString& path)
{
    wb->saveAs(path);
    wb->close();
    return m_app->open(path);
}

// Writes single cells, a mixed block and formulas, deletes a column in the middle, and checks
// after the round trip that values, date formats and formula references have all followed the
// move.
void TestSpreadsheet::valuesReadBackFromXls()
{
    auto wb = m_app->addWorkbook();
    auto sh = wb->sheet(1);

    sh->setCell(1, 1, QStringLiteral("Протокол действий операторов"));
    // A1-style addresses and 1-based row and column pairs name the same cells: B1 is read back
    // below as (1, 2).
    sh->setCell(QStringLiteral("B1"), 42);
    // This value sits in C1, so it disappears with column C. The date from D1 is what (1, 3) holds
    // afterwards.
    sh->setCell(1, 3, 2.75);
    sh->setCell(1, 4, QDate(2024, 3, 15));
    sh->setCell(1, 5, QDateTime(QDate(2024, 3, 15), QTime(9, 5)));
    sh->setCell(1, 6, QStringLiteral("=1+1")); // text, not a formula

    // One block: texts, numbers, dates, an empty cell, text kept as text.
    const QList<QVariantList> block{
        {1, QStringLiteral("Иванов Иван Иванович"), QStringLiteral("'0001A2F3"), QDate(2024, 1, 2), 10.5},
        {2, QStringLiteral("Петров Пётр"), QVariant(), QDateTime(QDate(2024, 1, 3), QTime(14, 30)), 20},
        {3, QStringLiteral("Ёжиков «Ёж» 'Ёшкин'"), QStringLiteral("0012"), QVariant(), -1.25},
    };
    // The range must fit the block exactly, here three rows by five columns; blockShapeIsChecked()
    // covers the mismatches.
    sh->setValues(QStringLiteral("A3:E5"), block);
    sh->setFormula(QStringLiteral("E6"), QStringLiteral("=SUM(E3:E5)"));
    // Worked through: E6 is 10.5 + 20 - 1.25 = 29.25, and 29.25 / 7 = 4.178..., which rounds to
    // the 4.18 expected in A6.
    sh->setFormula(6, 1, QStringLiteral("=ROUND(E6/7,2)"));
    // E3 holds 10.5, so the condition is true and the first text is the result. Formulas are
    // written with English function names and comma separators, although the office itself is
    // Russian.
    sh->setFormula(7, 1, QStringLiteral("=IF(E3>10,\"больше, чем 10\",\"нет\")"));

    // Column C goes; D and E move left.
    sh->deleteColumns(QStringLiteral("C"));

    const QString path = m_dir.filePath(QStringLiteral("Значения.xls"));
    // The old workbook is closed inside reopen(), so sh is stale from here until it is fetched
    // again below.
    wb = reopen(std::move(wb), path);
    QCOMPARE(wb->path(), path);
    sh = wb->sheet(1);

    QCOMPARE(sh->cell(1, 1), QVariant(QStringLiteral("Протокол действий операторов")));
    // Numbers come back as double whatever type was written, so the int 42 is expected as 42.0.
    QCOMPARE(sh->cell(1, 2), QVariant(42.0));
    // cell() gives a date as its serial number; the date form is seen through cellText() here, or
    // typedCell() in the next test.
    QCOMPARE(sh->cell(1, 3), QVariant(toSerial(QDate(2024, 3, 15))));
    QCOMPARE(sh->cellText(1, 3), QStringLiteral("15.03.2024"));
    QCOMPARE(sh->cellText(1, 4), QStringLiteral("15.03.2024 09:05"));
    QCOMPARE(sh->cell(1, 5), QVariant(QStringLiteral("=1+1")));
    // The text starts with an equals sign but was stored by setCell(), so the cell has no formula
    // and formula() returns an empty string.
    QCOMPARE(sh->formula(1, 5), QString());

    const QList<QVariantList> expected{
        {1.0, QStringLiteral("Иванов Иван Иванович"), toSerial(QDate(2024, 1, 2)), 10.5},
        {2.0, QStringLiteral("Петров Пётр"), toSerial(QDateTime(QDate(2024, 1, 3), QTime(14, 30))), 20.0},
        {3.0, QStringLiteral("Ёжиков «Ёж» 'Ёшкин'"), QVariant(), -1.25},
    };
    // One column narrower than the block that was written: A and B stayed, and the former D and E
    // are now C and D.
    const QList<QVariantList> read = sh->values(QStringLiteral("A3:D5"));
    QCOMPARE(read.size(), expected.size());
    for (int i = 0; i < read.size(); ++i)
        for (int j = 0; j < 4; ++j) {
            const QVariant a = read[i][j];
            const QVariant b = expected[i][j];
            // Times of day are fractions of a day, such as 14:30 = 0.604166..., so doubles are
            // compared with a tolerance. Texts and empty cells must match exactly.
            if (b.typeId() == QMetaType::Double)
                QVERIFY2(qAbs(a.toDouble() - b.toDouble()) < 1e-6,
                         qPrintable(QStringLiteral("%1,%2").arg(i).arg(j)));
            else
                QCOMPARE(a, b);
        }
    QCOMPARE(sh->cellText(3, 3), QStringLiteral("02.01.2024"));
    QCOMPARE(sh->cellText(4, 3), QStringLiteral("03.01.2024 14:30"));
    // The deleted column C held the codes; nothing of it is left.
    for (int row = 3; row <= 5; ++row)
        QVERIFY(!sh->cellText(row, 3).contains(QStringLiteral("0012")));
    // E3 held 10.5 before the deletion. It moved to D3 and nothing took its place.
    QCOMPARE(sh->cell(3, 5), QVariant());

    // Formulas moved with their cells and still compute.
    QCOMPARE(sh->formula(6, 4), QStringLiteral("=SUM(D3:D5)"));
    QCOMPARE(sh->cell(6, 4), QVariant(29.25));
    QCOMPARE(sh->cell(6, 1), QVariant(4.18));
    QCOMPARE(sh->cell(7, 1), QVariant(QStringLiteral("больше, чем 10")));
    wb->close();
}

// An .xls written by the office: its date cells read back as the dates they
// show, not as bare serial numbers, and as the texts they show.
void TestSpreadsheet::datesReadBackFromXls()
{
    auto wb = m_app->addWorkbook();
    auto sh = wb->sheet(1);
    sh->setCell(1, 1, QDate(1980, 2, 1));
    sh->setCell(1, 2, QDateTime(QDate(2024, 3, 15), QTime(9, 5)));
    sh->setCell(1, 3, QTime(18, 30));
    // 29252 is the serial number of 01.02.1980, the date in A1, so A1 and D1 hold the same value
    // and differ in their format alone.
    sh->setCell(1, 4, 29252);                        // a number, not a date
    sh->setCell(1, 5, QStringLiteral("01.02.1980")); // text that looks like a date
    sh->setValues(QStringLiteral("A2:C3"),
                  {{QDate(1999, 12, 31), QStringLiteral("Иванов"), 7},
                   {QDate(2000, 1, 1), QVariant(), QDateTime(QDate(2024, 1, 3), QTime(14, 30))}});
    // A formula in a cell formatted as a date (as a template has it).
    sh->setCell(4, 1, QDate(2000, 1, 1));
    // The date written first gives A4 its date format, and the formula then replaces the value but
    // keeps the format. In the opposite order the date would overwrite the formula.
    sh->setFormula(QStringLiteral("A4"), QStringLiteral("=A1+1"));

    const QString path = m_dir.filePath(QStringLiteral("Даты.xls"));
    wb = reopen(std::move(wb), path);
    sh = wb->sheet(1);

    QCOMPARE(sh->cell(1, 1), QVariant(29252.0));
    QCOMPARE(sh->typedCell(1, 1), QVariant(QDate(1980, 2, 1)));
    QCOMPARE(sh->typedCell(QStringLiteral("B1")), QVariant(QDateTime(QDate(2024, 3, 15), QTime(9, 5))));
    // A time without a date comes back as QTime, not as a QDateTime on some base day.
    QCOMPARE(sh->typedCell(1, 3), QVariant(QTime(18, 30)));
    QCOMPARE(sh->typedCell(1, 4), QVariant(29252.0));
    QCOMPARE(sh->typedCell(1, 5), QVariant(QStringLiteral("01.02.1980")));
    QCOMPARE(sh->typedCell(1, 6), QVariant());
    // A1 + 1 is 29253, shown through the date format left in A4: 02.02.1980.
    QCOMPARE(sh->typedCell(4, 1), QVariant(QDate(1980, 2, 2)));

    const QList<QVariantList> typed{
        {QDate(1980, 2, 1), QDateTime(QDate(2024, 3, 15), QTime(9, 5)), QTime(18, 30), 29252.0},
        {QDate(1999, 12, 31), QStringLiteral("Иванов"), 7.0, QVariant()},
        {QDate(2000, 1, 1), QVariant(), QDateTime(QDate(2024, 1, 3), QTime(14, 30)), QVariant()},
        {QDate(1980, 2, 2), QVariant(), QVariant(), QVariant()},
    };
    // Column D is empty below its first row, and the typed block keeps those places as invalid
    // QVariants, so rows stay equally long.
    QCOMPARE(sh->typedValues(QStringLiteral("A1:D4")), typed);
    // Only the cells of the range, dates typed wherever they start.
    QCOMPARE(sh->typedValues(QStringLiteral("B3:C3")),
             (QList<QVariantList>{{QVariant(), QDateTime(QDate(2024, 1, 3), QTime(14, 30))}}));

    QCOMPARE(sh->cellText(QStringLiteral("A1")), QStringLiteral("01.02.1980"));
    const QList<QStringList> shown{
        {QStringLiteral("01.02.1980"), QStringLiteral("15.03.2024 09:05"), QStringLiteral("18:30"),
         QStringLiteral("29252"), QStringLiteral("01.02.1980")},
        {QStringLiteral("31.12.1999"), QStringLiteral("Иванов"), QStringLiteral("7"), QString(), QString()},
    };
    QCOMPARE(sh->cellTexts(QStringLiteral("A1:E2")), shown);
    wb->close();
}

// A block's dates: each unbroken run of one kind in a column takes a date
// format when its first cell is general, and keeps the cells' own formats
// when that cell has one (as a template's rows have).
void TestSpreadsheet::blockDatesFollowFirstCellFormat()
{
    auto wb = m_app->addWorkbook();
    auto sh = wb->sheet(1);
    // A2 has a number format but is the second cell of the run A1:A2. The general A1 decides, so
    // A2 ends up showing 04.03.2025 and not 45720.00.
    sh->setNumberFormat(QStringLiteral("A2"), QStringLiteral("0.00"));
    sh->setNumberFormat(QStringLiteral("A4"), QStringLiteral("DD.MM.YY"));
    sh->setNumberFormat(QStringLiteral("B1:B3"), QStringLiteral("YYYY-MM-DD"));
    const QDate d(2025, 3, 4);
    const QDateTime m(QDate(2025, 3, 4), QTime(7, 5));
    // By column, with d for a date and m for a date with time: A is d d - d d - m, and B is d - d
    // d m m -. An empty cell ends a run, and so does the change from d to m between B4 and B5.
    sh->setValues(
        1, 1, {{d, d}, {d, QVariant()}, {QVariant(), d}, {d, d}, {d, m}, {QVariant(), m}, {m, QVariant()}});
    const QList<QStringList> shown{
        {QStringLiteral("04.03.2025"), QStringLiteral("2025-03-04")},
        // The run of A1:A2 starts general: its second cell is formatted too.
        {QStringLiteral("04.03.2025"), QString()},
        {QString(), QStringLiteral("2025-03-04")},
        // The runs of A4:A5 and B3:B4 start formatted: their general cells
        // stay general.
        {QStringLiteral("04.03.25"), QStringLiteral("45720")},
        {QStringLiteral("45720"), QStringLiteral("04.03.2025 07:05")},
        {QString(), QStringLiteral("04.03.2025 07:05")},
        {QStringLiteral("04.03.2025 07:05"), QString()},
    };
    // 45720 is the serial number of 04.03.2025. It shows where a cell in a run that starts
    // formatted kept its general format.
    QCOMPARE(sh->cellTexts(QStringLiteral("A1:B7")), shown);
    wb->close();
}

// The office's own texts are Russian: a new workbook's first sheet is
// named as a Russian office names it.
void TestSpreadsheet::officeSpeaksRussian()
{
    auto wb = m_app->addWorkbook();
    QCOMPARE(wb->sheet(1)->name(), QStringLiteral("Лист1"));
    wb->close();
}

// A block given with a range must match its shape, while a block given with a start cell defines
// its own size.
void TestSpreadsheet::blockShapeIsChecked()
{
    auto wb = m_app->addWorkbook();
    auto sh = wb->sheet(1);
    const QList<QVariantList> rows{{1, 2}, {3, 4}, {5, 6}};
    // Three rows of two do not fit: A1:B2 is a row short, and A1:A3 is a column short.
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, sh->setValues(QStringLiteral("A1:B2"), rows));
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, sh->setValues(QStringLiteral("A1:A3"), rows));

    // Short rows leave the rest of their line empty, also over old values.
    sh->setValues(1, 1, {{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}});
    // The longest row sets the width, three here. The first row has one value, so the old y and z
    // in B1 and C1 are emptied and not left standing.
    sh->setValues(1, 1, {{1}, {2, 3, 4}});
    QCOMPARE(sh->values(QStringLiteral("A1:C2")),
             (QList<QVariantList>{{1.0, QVariant(), QVariant()}, {2.0, 3.0, 4.0}}));
    sh->setValues(10, 1, {}); // nothing to write
    QCOMPARE(sh->cell(10, 1), QVariant());
    wb->close();
}

// Each step works on what the previous one left, so the expected blocks follow from one another; a
// changed step alters those after it until row 1 is written anew.
void TestSpreadsheet::deleteRowsAndCells()
{
    auto wb = m_app->addWorkbook();
    auto sh = wb->sheet(1);
    sh->setValues(1, 1, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
    sh->deleteRows(2, 2); // rows 2 and 3
    QCOMPARE(sh->values(QStringLiteral("A1:C2")), (QList<QVariantList>{{1.0, 2.0, 3.0}, {10.0, 11.0, 12.0}}));
    // Only A and B move up: 10 and 11 land in row 1, while column C keeps 3 and 12.
    sh->deleteCells(QStringLiteral("A1:B1"), Shift::Up);
    QCOMPARE(sh->values(QStringLiteral("A1:C2")),
             (QList<QVariantList>{{10.0, 11.0, 3.0}, {QVariant(), QVariant(), 12.0}}));
    // Row 1 is 10, 11, 3 at this point. Removing A1 pulls the rest left, giving 11, 3 and an empty
    // C1.
    sh->deleteCells(QStringLiteral("A1"), Shift::Left);
    QCOMPARE(sh->values(QStringLiteral("A1:C1")), (QList<QVariantList>{{11.0, 3.0, QVariant()}}));
    // A pattern row with its borders goes, the rows below move up.
    sh->setValues(1, 1, {{1, 2, 3}, {QStringLiteral("образец"), QVariant(), QVariant()}, {7, 8, 9}});
    sh->setBorders(QStringLiteral("A2:C2"), LineStyle::Continuous, BorderWeight::Thin);
    sh->merge(QStringLiteral("A2:C2"));
    // The range is merged and bordered when it goes. The row that moves up must arrive with its
    // own looks, which the border and merge checks below confirm.
    sh->deleteCells(QStringLiteral("A2:C2"), Shift::Up);
    QCOMPARE(sh->values(QStringLiteral("A1:C3")),
             (QList<QVariantList>{{1.0, 2.0, 3.0}, {7.0, 8.0, 9.0}, {QVariant(), QVariant(), QVariant()}}));
    QCOMPARE(sh->format(2, 2).topStyle, LineStyle::None);
    QVERIFY(!sh->format(2, 1).merged);
    sh->setValues(1, 1, {{1, 2, 3, 4, 5}});
    sh->deleteColumns(QStringLiteral("B:C"));
    QCOMPARE(sh->values(QStringLiteral("A1:C1")), (QList<QVariantList>{{1.0, 4.0, 5.0}}));
    // B2 names a cell and not whole columns, so it is refused and not widened to column B.
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, sh->deleteColumns(QStringLiteral("B2")));
    wb->close();
}

// Qt Test calls this before formats() and runs that test once for each row. Comparing the two runs
// tells a format that was not set from one that was lost in the .xls file.
void TestSpreadsheet::formats_data()
{
    QTest::addColumn<bool>("throughXls");
    QTest::newRow("in the open workbook") << false;
    QTest::newRow("after saving as .xls") << true;
}

void TestSpreadsheet::formats()
{
    QFETCH(bool, throughXls);
    auto wb = m_app->addWorkbook();
    auto sh = wb->sheet(1);

    sh->setCell(1, 1, QStringLiteral("Заголовок отчета"));
    sh->setBold(QStringLiteral("A1:F1"));
    // The merge covers cells that were made bold beforehand; the title is later read through A1,
    // the first cell of the area.
    sh->merge(QStringLiteral("A1:F1"));
    sh->setHorizontalAlignment(QStringLiteral("A1:F1"), HAlign::Center);

    sh->setValues(3, 1,
                  {{QStringLiteral("Дата"), QStringLiteral("Тип события"), QStringLiteral("Описание")}});
    sh->setBorders(QStringLiteral("A3:C3"), LineStyle::Continuous, BorderWeight::Medium);
    sh->setWrapText(QStringLiteral("A3:C3"));
    sh->setVerticalAlignment(QStringLiteral("A3:C3"), VAlign::Center);
    sh->setFontName(QStringLiteral("A3:C3"), QStringLiteral("Arial"));
    sh->setFontSize(QStringLiteral("A3:C3"), 9);
    // This thin grid starts directly below the medium header, after it was drawn. The header's
    // bottom edge must still read as medium, which is checked for all three columns.
    sh->setBorders(QStringLiteral("A4:C6"), LineStyle::Continuous, BorderWeight::Thin);
    sh->setBorders(QStringLiteral("A8:C8"), LineStyle::Continuous, BorderWeight::Medium, BorderEdge::Bottom);
    sh->setVerticalAlignment(QStringLiteral("A4"), VAlign::Top);
    sh->setHorizontalAlignment(QStringLiteral("B4"), HAlign::Right);
    sh->setColumnWidth(QStringLiteral("B:B"), 20);
    sh->setColumnWidth(QStringLiteral("D3:E3"), 11);
    // The range serves only to name the row: the height applies to row 1 as a whole.
    sh->setRowHeight(QStringLiteral("A1:F1"), 36);
    sh->setOrientation(Orientation::Landscape);
    sh->setMargins({28, 28, 20, 20});
    sh->setCell(10, 1, QDateTime(QDate(2024, 3, 5), QTime(8, 7)));
    // Has to follow setCell(), which gives a general cell a date format of its own; the custom
    // format is then the last one set.
    sh->setNumberFormat(QStringLiteral("A10"), QStringLiteral("DD.MM.YY HH:MM"));

    if (throughXls)
        wb = reopen(std::move(wb), m_dir.filePath(QStringLiteral("Форматы.xls")));
    sh = wb->sheet(1);

    const CellFormat title = sh->format(1, 1);
    QVERIFY(title.bold);
    QVERIFY(title.merged);
    QCOMPARE(title.horizontal, HAlign::Center);
    QCOMPARE(sh->cellText(1, 1), QStringLiteral("Заголовок отчета"));

    for (int column = 1; column <= 3; ++column) {
        const CellFormat header = sh->format(3, column);
        QCOMPARE(header.topStyle, LineStyle::Continuous);
        QCOMPARE(header.top, BorderWeight::Medium);
        QCOMPARE(header.bottom, BorderWeight::Medium);
        QCOMPARE(header.left, BorderWeight::Medium);
        QCOMPARE(header.right, BorderWeight::Medium);
        QVERIFY(header.wrap);
        QCOMPARE(header.vertical, VAlign::Center);
        QCOMPARE(header.fontName, QStringLiteral("Arial"));
        QCOMPARE(header.fontSize, 9.0);
        QVERIFY(!header.bold);
    }
    // Inner lines of a bordered block too.
    const CellFormat inner = sh->format(5, 2);
    QCOMPARE(inner.topStyle, LineStyle::Continuous);
    QCOMPARE(inner.top, BorderWeight::Thin);
    QCOMPARE(inner.leftStyle, LineStyle::Continuous);
    QCOMPARE(inner.left, BorderWeight::Thin);
    QCOMPARE(sh->format(4, 1).vertical, VAlign::Top);
    // A number format of our own.
    QCOMPARE(sh->cellText(10, 1), QStringLiteral("05.03.24 08:07"));
    QCOMPARE(sh->typedCell(10, 1), QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 7))));
    QCOMPARE(sh->format(4, 2).horizontal, HAlign::Right);
    // The bottom edge only.
    const CellFormat edge = sh->format(8, 2);
    QCOMPARE(edge.bottomStyle, LineStyle::Continuous);
    QCOMPARE(edge.bottom, BorderWeight::Medium);
    QCOMPARE(edge.topStyle, LineStyle::None);
    QCOMPARE(edge.leftStyle, LineStyle::None);
    // The cell above a bordered row must not pick up a line, so a bottom edge set on row 8 leaves
    // row 7 alone.
    QCOMPARE(sh->format(7, 2).bottomStyle, LineStyle::None);

    // Widths, heights and margins are compared with a tolerance, because they need not come back
    // as exactly the number that was set.
    QVERIFY(qAbs(sh->columnWidth(2) - 20) < 0.3);
    QVERIFY(qAbs(sh->columnWidth(4) - 11) < 0.3);
    QVERIFY(qAbs(sh->columnWidth(5) - 11) < 0.3);
    QVERIFY(qAbs(sh->rowHeight(1) - 36) < 0.5);
    QCOMPARE(sh->orientation(), Orientation::Landscape);
    const Margins m = sh->margins();
    QVERIFY(qAbs(m.left - 28) < 0.5);
    QVERIFY(qAbs(m.right - 28) < 0.5);
    QVERIFY(qAbs(m.top - 20) < 0.5);
    QVERIFY(qAbs(m.bottom - 20) < 0.5);
    wb->close();
}

// Fits columns to the cells of the given range only. The title in row 1 lies outside A3:B4, so its
// length must not count.
void TestSpreadsheet::autoFitIgnoresMergedTitle()
{
    auto wb = m_app->addWorkbook();
    auto sh = wb->sheet(1);
    const double standard = sh->columnWidth(1);
    sh->setCell(1, 1, QStringLiteral("Очень длинный заголовок отчета, шире любого столбца таблицы"));
    sh->merge(QStringLiteral("A1:C1"));
    sh->setValues(3, 1, {{QStringLiteral("Дата")}, {QStringLiteral("01.01.2024 10:00")}});
    sh->setValues(
        3, 2, {{QStringLiteral("ФИО")}, {QStringLiteral("Константинопольский Константин Константинович")}});
    sh->autoFitColumns(QStringLiteral("A3:B4"));
    const double a = sh->columnWidth(1);
    const double b = sh->columnWidth(2);
    QVERIFY2(b > 30, qPrintable(QString::number(b)));
    // Column A needs room for a date and time of 16 characters, B for a name of 45. If the title
    // were measured, A would come out wider than half of B.
    QVERIFY2(a > standard * 0.9 && a < b / 2, qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));

    sh->setCell(6, 1, QStringLiteral("строка\nвторая\nтретья"));
    sh->setWrapText(QStringLiteral("A6"));
    sh->setRowHeight(QStringLiteral("A6"), 12);
    // Read back from the sheet and not assumed to be 12. Three lines of text must then need more
    // than twice the height of this single-line row.
    const double before = sh->rowHeight(6);
    sh->autoFitRows(QStringLiteral("A6"));
    QVERIFY(sh->rowHeight(6) > before * 2);
    wb->close();
}

// A source is repeated over a destination that is a whole multiple of its size, and is copied once
// when it is not.
void TestSpreadsheet::copyRepeatsPattern()
{
    auto wb = m_app->addWorkbook();
    auto sh = wb->sheet(1);
    // Pattern row 6: bordered, bold middle column.
    sh->setBorders(QStringLiteral("A6:C6"), LineStyle::Continuous, BorderWeight::Thin);
    sh->setBold(QStringLiteral("B6"));
    // One row onto seven. Borders and bold come along, so a report can format its rows from a
    // single pattern row.
    sh->copy(QStringLiteral("A6:C6"), QStringLiteral("A7:C13"));
    for (int row = 7; row <= 13; ++row) {
        QCOMPARE(sh->format(row, 1).bottomStyle, LineStyle::Continuous);
        QVERIFY(sh->format(row, 2).bold);
        QVERIFY(!sh->format(row, 3).bold);
    }
    QCOMPARE(sh->format(14, 1).bottomStyle, LineStyle::None);

    // A destination holding the pattern row itself.
    sh->setBorders(QStringLiteral("E6:E6"), LineStyle::Continuous, BorderWeight::Medium);
    sh->setCell(6, 5, QStringLiteral("образец"));
    // Source and destination overlap in E6. The pattern must survive being part of its own target,
    // and E11 must stay empty.
    sh->copy(QStringLiteral("E6"), QStringLiteral("E6:E10"));
    QCOMPARE(sh->values(QStringLiteral("E6:E11")), (QList<QVariantList>{{QStringLiteral("образец")},
                                                                        {QStringLiteral("образец")},
                                                                        {QStringLiteral("образец")},
                                                                        {QStringLiteral("образец")},
                                                                        {QStringLiteral("образец")},
                                                                        {QVariant()}}));
    QCOMPARE(sh->format(10, 5).top, BorderWeight::Medium);

    // Not a whole multiple: one copy at the destination's corner.
    sh->setValues(20, 1, {{1, 2}, {3, 4}});
    // Two by two does not divide three by three evenly, so D20:E21 gets the single copy, and
    // column F and row 22 stay empty.
    sh->copy(QStringLiteral("A20:B21"), QStringLiteral("D20:F22"));
    QCOMPARE(sh->values(QStringLiteral("D20:F22")),
             (QList<QVariantList>{
                 {1.0, 2.0, QVariant()}, {3.0, 4.0, QVariant()}, {QVariant(), QVariant(), QVariant()}}));
    // Across columns.
    sh->copy(QStringLiteral("A20:A21"), QStringLiteral("H20:K21"));
    QCOMPARE(sh->values(QStringLiteral("H20:K20")), (QList<QVariantList>{{1.0, 1.0, 1.0, 1.0}}));
    wb->close();
}

// Clearing must also undo the merge of A4:B4, not just empty its cells.
void TestSpreadsheet::clearRemovesContentsAndFormats()
{
    auto wb = m_app->addWorkbook();
    auto sh = wb->sheet(1);
    sh->setValues(4, 1, {{1, 2}, {3, 4}});
    sh->setBorders(QStringLiteral("A4:B5"), LineStyle::Continuous, BorderWeight::Thin);
    sh->setBold(QStringLiteral("A4:B5"));
    sh->merge(QStringLiteral("A4:B4"));
    sh->clear(QStringLiteral("A4:B5"));
    QCOMPARE(sh->values(QStringLiteral("A4:B5")),
             (QList<QVariantList>{{QVariant(), QVariant()}, {QVariant(), QVariant()}}));
    const CellFormat f = sh->format(5, 2);
    QVERIFY(!f.bold);
    QCOMPARE(f.topStyle, LineStyle::None);
    QVERIFY(!sh->format(4, 1).merged);
    wb->close();
}

// The bulk calls: every range of the list cleared, merged, bordered and
// formatted on its own, side by side ranges never joined into one.
void TestSpreadsheet::manyRangesEachOnItsOwn()
{
    auto wb = m_app->addWorkbook();
    auto sh = wb->sheet(1);
    sh->setValues(1, 1, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}});
    sh->setBold(QStringLiteral("C1:C3"));
    const QStringList columns{QStringLiteral("A1:A3"), QStringLiteral("B1:B3"), QStringLiteral("A4:C5")};
    sh->clearEach({QStringLiteral("C1:C3")});
    sh->mergeEach(columns);
    sh->setBordersEach(columns, LineStyle::Continuous, BorderWeight::Thin);
    // Empty lists must do nothing and throw nothing, so callers need not test for them.
    sh->mergeEach({});
    sh->setBordersEach({}, LineStyle::Continuous, BorderWeight::Thin);
    sh->clearEach({});
    // A1 and B1 each head a merged area of their own.
    QVERIFY(sh->format(1, 1).merged);
    QVERIFY(sh->format(1, 2).merged);
    QVERIFY(sh->format(4, 1).merged);
    QVERIFY(!sh->format(1, 3).merged);
    QCOMPARE(sh->cell(1, 1), QVariant(1.0));
    // Had A1:A3 and B1:B3 been merged together, B1 would be a covered cell and not the head of its
    // own area.
    QCOMPARE(sh->cell(1, 2), QVariant(2.0));
    // Each range framed.
    for (const auto& [row, column] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{4, 1}}) {
        const CellFormat f = sh->format(row, column);
        QCOMPARE(f.topStyle, LineStyle::Continuous);
        QCOMPARE(f.leftStyle, LineStyle::Continuous);
        QCOMPARE(f.top, BorderWeight::Thin);
    }
    QCOMPARE(sh->format(3, 1).bottomStyle, LineStyle::Continuous);
    QCOMPARE(sh->format(5, 3).rightStyle, LineStyle::Continuous);
    // The cleared column lost its values and looks; none other did.
    QCOMPARE(sh->values(QStringLiteral("C1:C3")),
             (QList<QVariantList>{{QVariant()}, {QVariant()}, {QVariant()}}));
    QVERIFY(!sh->format(2, 3).bold);
    // C4 is covered by the merged A4:C5 and still holds its 12: merging hides the values of
    // covered cells and does not delete them.
    QCOMPARE(sh->cell(4, 3), QVariant(12.0));

    // Looks and single edges, each range on its own: a medium line above
    // each range and nowhere else; the looks given set, the others kept.
    const QStringList rows{QStringLiteral("A8:C8"), QStringLiteral("A9:C9"), QStringLiteral("A12:B13")};
    // Set before formatEach(), which is given wrap and vertical alignment only. The later check on
    // A12 shows that a look not named in the call is left as it was.
    sh->setBold(QStringLiteral("A12"));
    sh->formatEach(rows, {.wrap = true, .vertical = VAlign::Top});
    sh->formatEach({QStringLiteral("C9")}, {.bold = true});
    sh->setBordersEach(rows, LineStyle::Continuous, BorderWeight::Medium, BorderEdge::Top);
    sh->formatEach({}, {.bold = true});
    for (const auto& [row, column] : {std::pair{8, 1}, std::pair{9, 3}, std::pair{12, 2}}) {
        const CellFormat f = sh->format(row, column);
        QCOMPARE(f.vertical, VAlign::Top);
        QVERIFY(f.wrap);
        QCOMPARE(f.topStyle, LineStyle::Continuous);
        QCOMPARE(f.top, BorderWeight::Medium);
        // For A8 this means that the medium line on top of row 9 is not reported as the bottom
        // edge of row 8.
        QCOMPARE(f.bottomStyle, LineStyle::None);
        QCOMPARE(f.leftStyle, LineStyle::None);
    }
    // A13 is inside A12:B13, so the Top edge applies to the range as a whole and not to each of
    // its rows.
    QCOMPARE(sh->format(13, 1).topStyle, LineStyle::None);
    QCOMPARE(sh->format(13, 1).vertical, VAlign::Top);
    QVERIFY(sh->format(12, 1).bold);
    QVERIFY(sh->format(9, 3).bold);
    QVERIFY(!sh->format(9, 2).bold);
    QVERIFY(!sh->format(10, 1).wrap);
    // Row 10 was not in the list and still has bottom alignment, the default of an untouched cell.
    QCOMPARE(sh->format(10, 1).vertical, VAlign::Bottom);
    QCOMPARE(sh->format(14, 1).topStyle, LineStyle::None);
    wb->close();
}

// Goes through the life of a report: copy the template, fill the copy in the office, save it under
// another name and read it back.
void TestSpreadsheet::templateCopyKeepsTemplate()
{
    const QString copyPath = m_dir.filePath(QStringLiteral("Отчет по организациям 15.03.2024.xls"));
    // An older report of that name is replaced.
    {
        QFile old(copyPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old report");
    }
    // Taken before the copy, so the later comparison shows that the copy carries the template's
    // own modification time and not the time of copying.
    const QDateTime templateTime = QFileInfo(m_templatePath).lastModified();
    copyTemplate(m_templatePath, copyPath);
    QFile a(m_templatePath);
    QFile b(copyPath);
    QVERIFY(a.open(QIODevice::ReadOnly));
    QVERIFY(b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
    QCOMPARE(QFileInfo(copyPath).lastModified(), templateTime);

    auto wb = m_app->open(copyPath);
    QCOMPARE(wb->sheetCount(), 2);
    auto sh = wb->sheet(QStringLiteral("Отчет"));
    QCOMPARE(sh->name(), QStringLiteral("Отчет"));

    // The template's own cells and formats.
    QCOMPARE(sh->cell(1, 1), QVariant(QStringLiteral("Отчет по организациям")));
    QVERIFY(sh->format(1, 1).bold);
    QCOMPARE(sh->format(1, 1).fontSize, 14.0);
    QCOMPARE(sh->cellText(5, 2), QStringLiteral("Организация"));
    QVERIFY(sh->format(5, 2).bold);
    QCOMPARE(sh->format(5, 2).horizontal, HAlign::Center);
    QVERIFY(sh->columnWidth(2) > 2 * sh->columnWidth(1));

    // Filled as a report: date by the template's format, pattern row,
    // one block, totals.
    sh->setCell(2, 2, QDate(2024, 3, 15));
    // B2 already has a date format in the template, so setCell() keeps it. A general cell would
    // show 15.03.2024.
    QCOMPARE(sh->cellText(2, 2), QStringLiteral("15/03/2024"));
    const QList<QVariantList> rows{
        {1, QStringLiteral("ООО «Ромашка»"), 12, 10},
        {2, QStringLiteral("АО \"Лютик\""), 3, 3},
        {3, QStringLiteral("ИП Сидоров"), 1, QVariant()},
    };
    const int n = static_cast<int>(rows.size());
    // With three rows n is 3, so row 6 is repeated onto rows 7 to 9: two more data rows and the
    // totals row. This comes before the values, because copy() also brings the pattern's contents
    // and would overwrite them.
    sh->copy(QStringLiteral("A6:D6"), QStringLiteral("A7:D%1").arg(n + 6));
    sh->setValues(QStringLiteral("A6:D%1").arg(n + 5), rows);
    sh->setCell(n + 6, 2, QStringLiteral("ИТОГО"));
    // The sums cover C6:C8 and D6:D8: 12 + 3 + 1 = 16, and 10 + 3 = 13 with the empty D8 adding
    // nothing.
    sh->setFormula(n + 6, 3, QStringLiteral("=SUM(C6:C%1)").arg(n + 5));
    sh->setFormula(n + 6, 4, QStringLiteral("=SUM(D6:D%1)").arg(n + 5));
    sh->activate();
    sh->select(QStringLiteral("A3"));
    wb->sheet(2)->setVisible(false);

    const QString saved = m_dir.filePath(QStringLiteral("Отчет сохранен.xls"));
    wb = reopen(std::move(wb), saved);
    sh = wb->sheet(1);
    QCOMPARE(sh->cell(1, 1), QVariant(QStringLiteral("Отчет по организациям")));
    QCOMPARE(sh->cellText(2, 2), QStringLiteral("15/03/2024"));
    QCOMPARE(sh->cell(7, 2), QVariant(QStringLiteral("АО \"Лютик\"")));
    QCOMPARE(sh->cell(9, 3), QVariant(16.0));
    QCOMPARE(sh->cell(9, 4), QVariant(13.0));
    for (int row = 6; row <= 9; ++row) {
        const CellFormat f = sh->format(row, 2);
        QCOMPARE(f.topStyle, LineStyle::Continuous);
        QCOMPARE(f.bottomStyle, LineStyle::Continuous);
        QCOMPARE(f.fontSize, 9.0);
    }
    // The pattern was copied down to the totals row 9 and no further.
    QCOMPARE(sh->format(10, 2).bottomStyle, LineStyle::None);
    QVERIFY(!wb->sheet(2)->isVisible());
    // A hidden sheet can still be reached by its number and read.
    QCOMPARE(wb->sheet(2)->cell(1, 1), QVariant(QStringLiteral("Вспомогательный лист")));
    wb->close();
}

// Takes the ways a copy can fail one after another and checks that each throws SpreadsheetError,
// and that what was at the target is left as it was.
void TestSpreadsheet::templateCopyFailures()
{
    const QString missing = m_dir.filePath(QStringLiteral("Template_Missing.xls"));
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError,
                             copyTemplate(missing, m_dir.filePath(QStringLiteral("x.xls"))));
    // A failed copy must not leave an empty or partial file under the report's name.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("x.xls"))));

    try {
        copyTemplate(m_templatePath, m_dir.filePath(QStringLiteral("нет такой папки/x.xls")));
        QFAIL("copied into a missing folder");
    } catch (const SpreadsheetError& e) {
        // The message is Russian and names the missing folder, not the file. Only its start is
        // compared, so more text may follow.
        QVERIFY2(e.text().startsWith(QStringLiteral("папка \"") +
                                     m_dir.filePath(QStringLiteral("нет такой папки")) +
                                     QStringLiteral("\" не найдена")),
                 qPrintable(e.text()));
    }
    // A folder in the copy's place: the reason in Russian, the library's
    // text only as a detail.
    const QString folder = m_dir.filePath(QStringLiteral("Отчет-папка.xls"));
    QVERIFY(QDir().mkpath(folder));
    try {
        copyTemplate(m_templatePath, folder);
        QFAIL("copied over a folder");
    } catch (const SpreadsheetError& e) {
        QVERIFY2(e.text().startsWith(QStringLiteral("на месте файла находится папка с тем же именем (")),
                 qPrintable(e.text()));
    }
    QVERIFY(QFileInfo(folder).isDir());

    // A report still open in the office is not replaced.
    const QString copyPath = m_dir.filePath(QStringLiteral("Открытый отчет.xls"));
    copyTemplate(m_templatePath, copyPath);
    auto wb = m_app->open(copyPath);
    wb->sheet(1)->setCell(1, 1, QStringLiteral("заполненный отчет"));
    // Saving makes the file on disk differ from the template. Otherwise the byte comparison below
    // would hold even if the copy had gone through.
    wb->save();
    // The lambda closes the file on return, so this test holds no handle of its own while the copy
    // is tried. If the file cannot be opened the result is empty, and the comparison below fails.
    const QByteArray before = [&] {
        QFile f(copyPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, copyTemplate(m_templatePath, copyPath));
    QFile f(copyPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    f.close();
    wb->close();
    // Closed in the office: the copy goes through.
    copyTemplate(m_templatePath, copyPath);
    wb = m_app->open(copyPath);
    // The template's title is back in place of the text written earlier, so this time the file
    // really was replaced.
    QCOMPARE(wb->sheet(1)->cell(1, 1), QVariant(QStringLiteral("Отчет по организациям")));
    wb->close();
}

// Needs a machine without a printer: on one that has a default printer, the first call could print
// a page. The default printer, an unknown name and a single range are tried in turn.
void TestSpreadsheet::printingWithoutPrinterFails()
{
    auto wb = m_app->addWorkbook();
    auto sh = wb->sheet(1);
    sh->setCell(1, 1, QStringLiteral("Пропуск"));
    // The test machine has no printer: the job is refused, not lost quietly.
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, wb->printOut());
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, wb->printOut({QStringLiteral("Нет такого принтера"), 1}));
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, sh->printOut(QStringLiteral("A1:E16")));
    // The refused jobs must leave the workbook open and its contents readable.
    QCOMPARE(sh->cell(1, 1), QVariant(QStringLiteral("Пропуск")));
    wb->close();
}

// Sheet and workbook objects may outlive the workbook in the office. Calls on them must then
// throw, and that includes a second close().
void TestSpreadsheet::closedWorkbookRefusesCalls()
{
    auto wb = m_app->addWorkbook();
    auto sh = wb->sheet(1);
    const int open = m_app->workbookCount();
    wb->close();
    QCOMPARE(m_app->workbookCount(), open - 1);
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, sh->setCell(1, 1, 1));
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, wb->sheet(1));
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, wb->close());

    auto a = m_app->addWorkbook();
    auto b = m_app->addWorkbook();
    // An absolute count, which holds because earlier tests and cleanup() leave no workbook open.
    QCOMPARE(m_app->workbookCount(), 2);
    a->sheet(1)->setCell(1, 1, QStringLiteral("первая"));
    b->sheet(1)->setCell(1, 1, QStringLiteral("вторая"));
    QStringList seen;
    for (int i = 1; i <= 2; ++i)
        seen << m_app->workbook(i)->sheet(1)->cellText(1, 1);
    // The order in which the office numbers its workbooks is not relied on, so the titles are
    // sorted before they are compared.
    seen.sort();
    QCOMPARE(seen, (QStringList{QStringLiteral("вторая"), QStringLiteral("первая")}));
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, m_app->workbook(3));
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, a->sheet(5));
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, a->sheet(QStringLiteral("Нет")));
    // A new workbook has no path yet, so save() has nowhere to write; saveAs() has to come first.
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, a->save()); // never saved
    // An extension that is not a workbook's is refused, and the text file is not written in some
    // default format.
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, a->saveAs(m_dir.filePath(QStringLiteral("a.txt"))));
    m_app->closeAll();
    QCOMPARE(m_app->workbookCount(), 0);
    // closeAll() works on the office and not through b, yet b must notice that its workbook is
    // gone.
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, b->sheetCount());
}

void TestSpreadsheet::openRefusesMissingAndForeignFiles()
{
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, m_app->open(m_dir.filePath(QStringLiteral("нет.xls"))));

    // A text document is not a workbook, and it is not left open.
    const QString text = m_dir.filePath(QStringLiteral("note.fodt"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text">
 <office:body><office:text><text:p>Письмо</text:p></office:text></office:body>
</office:document>
)");
    // Closing flushes the buffered text to disk; the office would otherwise find an incomplete
    // file.
    f.close();
    const int before = m_app->workbookCount();
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, m_app->open(text));
    // LibreOffice can load a text document, so it may be open before its kind is known. An
    // unchanged count shows that it was closed again and not left behind in the shared office.
    QCOMPARE(m_app->workbookCount(), before);

    auto wb = m_app->addWorkbook();
    wb->saveAs(m_dir.filePath(QStringLiteral("книга.ods")));
    wb->close();
    // The refusal goes by the kind of document and not by .xls alone: an .ods workbook opens as
    // well, with the single sheet a new workbook has.
    auto ods = m_app->open(m_dir.filePath(QStringLiteral("книга.ods")));
    QCOMPARE(ods->sheetCount(), 1);
    ods->close();
}

// The test needs no windows, so this main creates a QCoreApplication and runs without a display.
// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
