// A report's writes in blocks (core/office/officerun.h) on a sheet that keeps
// the calls: the blocks cover every row and range once, in order, the first
// sized by cells, and a stop request made during any block ends the run
// before the next one. The ending of a failed office: told once, released.

#include "core/office/officerun.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "support/fakeoffice.h"

#include <QTest>

namespace
{

QList<QVariantList> rowsOf(int count, int width)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.append(QVariantList(width, i));
    return rows;
}

QStringList rangesOf(int count)
{
    QStringList ranges;
    for (int i = 0; i < count; ++i)
        ranges << QStringLiteral("A%1:A%2").arg(2 * i + 1).arg(2 * i + 2);
    return ranges;
}

} // namespace

class TstOfficeRun : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { clearTerminationRequest(); }
    void rowsInBlocks_data();
    void rowsInBlocks();
    void rangesInBlocks();
    void stopBeforeTheNextBlock_data();
    void stopBeforeTheNextBlock();
    void failedOfficeEnds_data();
    void failedOfficeEnds();
    void stopAfterTheFill();
};

void TstOfficeRun::rowsInBlocks_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("none") << 0 << 8 << QString();
    QTest::newRow("one short block") << 3 << 8 << QString();
    QTest::newRow("many blocks of 8 columns") << 5000 << 8 << QString();
    QTest::newRow("many blocks, the pattern's looks first") << 5000 << 5 << QStringLiteral("A6:E6");
    QTest::newRow("wide rows") << 300 << 40 << QString();
}

void TstOfficeRun::rowsInBlocks()
{
    QFETCH(int, rows);
    QFETCH(int, width);
    QFETCH(QString, pattern);
    testsupport::RecordingSheet sheet;
    officerun::setRows(sheet, 7, 2, rowsOf(rows, width), pattern);
    QCOMPARE(sheet.rowsWritten, rows);
    // Each block starts where the last ended; its pattern copy covers it.
    int next = 7;
    int blocks = 0;
    for (qsizetype i = 0; i < sheet.calls.size(); ++i) {
        const QStringList c = sheet.calls.at(i).split(u' ');
        if (c.first() != QLatin1String("setValues"))
            continue;
        ++blocks;
        QCOMPARE(c.at(1).toInt(), next);
        QCOMPARE(c.at(2).toInt(), 2);
        const int n = c.at(3).toInt();
        if (blocks == 1)
            QCOMPARE(n, std::min(rows, officerun::FirstBlockCells / width));
        if (!pattern.isEmpty())
            QCOMPARE(sheet.calls.at(i - 1), QStringLiteral("copy A6:E6 A%1:E%2").arg(next).arg(next + n - 1));
        next += n;
    }
    QCOMPARE(next, 7 + rows);
    if (rows > officerun::FirstBlockCells / width)
        QVERIFY(blocks > 1);
}

void TstOfficeRun::rangesInBlocks()
{
    testsupport::RecordingSheet sheet;
    const QStringList ranges = rangesOf(3 * officerun::FirstBlockRanges);
    officerun::eachRanges(ranges, [&](const QStringList& part) { sheet.mergeEach(part); });
    QCOMPARE(sheet.merged, ranges);
    QCOMPARE(sheet.calls.first(), QStringLiteral("mergeEach %1").arg(officerun::FirstBlockRanges));
    QVERIFY(sheet.calls.size() > 1);
    QVERIFY(sheet.calls.size() < 4);
}

// A stop requested in the kth call: that call's block is the last.
void TstOfficeRun::stopBeforeTheNextBlock_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("k");
    QTest::newRow("rows, first block") << "rows" << 1;
    QTest::newRow("rows, second block") << "rows" << 2;
    QTest::newRow("rows with the pattern, in its copy") << "pattern" << 1;
    QTest::newRow("ranges, first block") << "ranges" << 1;
    QTest::newRow("ranges, second block") << "ranges" << 2;
}

void TstOfficeRun::stopBeforeTheNextBlock()
{
    QFETCH(QString, kind);
    QFETCH(int, k);
    testsupport::RecordingSheet sheet;
    sheet.onCall = [&](const QString&) {
        if (sheet.calls.size() == k)
            requestTermination();
    };
    bool stopped = false;
    try {
        if (kind == QLatin1String("ranges"))
            officerun::eachRanges(rangesOf(20 * officerun::FirstBlockRanges),
                                  [&](const QStringList& part) { sheet.mergeEach(part); });
        else
            officerun::setRows(sheet, 1, 1, rowsOf(20 * officerun::FirstBlockCells, 1),
                               kind == QLatin1String("pattern") ? QStringLiteral("A1:A1") : QString());
    } catch (const StopRequested&) {
        stopped = true;
    }
    QVERIFY(stopped);
    // The call in hand ends its block (a pattern's copy its rows' write).
    QCOMPARE(sheet.calls.size(), kind == QLatin1String("pattern") ? k + 1 : k);
}

void TstOfficeRun::failedOfficeEnds_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("told") << false;
    QTest::newRow("silent") << true;
}

void TstOfficeRun::failedOfficeEnds()
{
    QFETCH(bool, silent);
    testsupport::FakeOfficeStarter starter;
    printing::ExcelTemplateReport excel(starter);
    int told = 0;
    for (int press = 1; press <= 2; ++press) {
        QVERIFY(excel.ensureStarted());
        if (silent)
            officerun::failed(excel);
        else
            officerun::failed(excel, [&] { ++told; });
        QVERIFY(!excel.IXLS());
        QCOMPARE(told, silent ? 0 : press);
        QCOMPARE(starter.log.starts, press);
        QCOMPARE(starter.log.releases.size(), press);
    }
}

// A stop requested in the fill's last step, which asks none after it (a
// pattern row's deletion): the report is not shown, its workbook closed
// unsaved and its office released.
void TstOfficeRun::stopAfterTheFill()
{
    testsupport::FakeOfficeStarter starter;
    printing::ExcelTemplateReport excel(starter);
    ScriptedMessages messages;
    bool stopped = false;
    try {
        templatereport::openAndFill(templatereport::Report{.templateName = "Template.xls"}, excel,
                                    QStringLiteral("report.xls"), messages, [](printing::Workbook&) {
                                        requestTermination();
                                        return true;
                                    });
    } catch (const StopRequested&) {
        stopped = true;
    }
    QVERIFY(stopped);
    QCOMPARE(starter.log.opened, QStringList{"report.xls"});
    QCOMPARE(starter.log.booksClosed, 1);
    QVERIFY(!starter.log.visible);
    QCOMPARE(starter.log.releases.size(), 1);
    QVERIFY(!excel.IXLS());
}

QTEST_GUILESS_MAIN(TstOfficeRun)
#include "tst_officerun.moc"
