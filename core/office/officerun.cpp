/*
 * Runs long office work in blocks sized by the clock, and cleans up when a stop request interrupts
 * it. setRows and eachRanges pass their work through inBlocks, which asks for a stop before each
 * block; the resulting StopRequested unwinds through openAndFill or addAndFill. There an
 * Unfinished guard closes the workbook during the unwinding, and openAndFill then also releases
 * the office.
 */
#include "core/office/officerun.h"

#include "printing/spreadsheet.h"
#include "shared/termination.h"

#include <QElapsedTimer>

#include <algorithm>
#include <exception>

namespace officerun
{

void inBlocks(qsizetype count, qsizetype firstUnits, const std::function<void(qsizetype, qsizetype)>& work)
{
    qsizetype size = std::max<qsizetype>(1, firstUnits);
    QElapsedTimer timer;
    // A count of zero does no work and asks for no stop. On a stop the blocks already written stay
    // in the sheet.
    for (qsizetype first = 0; first < count;) {
        stopIfRequested();
        const qsizetype n = std::min(size, count - first);
        timer.start();
        work(first, n);
        first += n;
        const qint64 ms = timer.elapsed();
        // With BlockMs at 500, a block under 125 ms makes the next four times as large, under 250
        // ms twice, and over 1000 ms half; anything between keeps the size. A first block of 200
        // rows taking 100 ms is followed by one of 800.
        if (ms * 4 < BlockMs)
            size *= 4;
        else if (ms * 2 < BlockMs)
            size *= 2;
        else if (ms > 2 * BlockMs)
            size = std::max<qsizetype>(1, size / 2);
    }
}

void setRows(printing::Sheet& sheet, int top, int left, const QList<QVariantList>& rows,
             const QString& pattern)
{
    // Starting at 1 keeps the division below valid when all rows are empty. Ten columns give a
    // first block of 200 rows; more than 2000 columns give 0, which inBlocks raises to 1.
    qsizetype width = 1;
    for (const QVariantList& row : rows)
        width = std::max(width, row.size());
    inBlocks(rows.size(), FirstBlockCells / width, [&](qsizetype first, qsizetype n) {
        const int row = top + static_cast<int>(first);
        if (!pattern.isEmpty()) {
            const printing::CellRange p = printing::CellRange::parse(pattern);
            // Only the pattern's columns are used: with A5:H5, a block of 3 rows starting at row 7
            // copies to A7:H9.
            sheet.copy(pattern, printing::cellAddress(row, p.left) + QLatin1Char(':') +
                                    printing::cellAddress(row + static_cast<int>(n) - 1, p.right));
        }
        sheet.setValues(row, left, rows.mid(first, n));
    });
}

void eachRanges(const QStringList& ranges, const std::function<void(const QStringList&)>& apply)
{
    inBlocks(ranges.size(), FirstBlockRanges,
             [&](qsizetype first, qsizetype n) { apply(ranges.mid(first, n)); });
}

// The count of exceptions in flight is remembered, so a guard made while another exception is
// already unwinding does not mistake that one for a failure of its own scope.
Unfinished::Unfinished(printing::Workbook* book) : m_book(book), m_exceptions(std::uncaught_exceptions()) {}

Unfinished::~Unfinished()
{
    // An exception without a stop request leaves the workbook open, and so does a normal exit.
    // Nothing may escape from here, as a second exception during unwinding would end the program.
    if (m_book && std::uncaught_exceptions() > m_exceptions && terminationRequested()) {
        try {
            m_book->close();
        } catch (const std::exception&) {
            // The office is released all the same; nothing more to do here.
        }
    }
}

void failed(printing::ExcelTemplateReport& excel, const std::function<void()>& tell) noexcept
{
    try {
        excel.ReleaseExcel();
    } catch (const std::exception&) {
        // A window's shown callback that failed: the office is let go.
    }
    if (tell) {
        try {
            tell();
        } catch (const std::exception&) {
            // Nothing more to tell with.
        }
    }
}

void abandon(printing::ExcelTemplateReport& excel, printing::Workbook* book) noexcept
{
    if (book) {
        try {
            book->close();
        } catch (const std::exception&) {
            // An office that cannot close it is released all the same.
        }
    }
    excel.ReleaseExcel();
}

std::unique_ptr<printing::Workbook> openAndFill(printing::ExcelTemplateReport& excel, const QString& path,
                                                const std::function<void(printing::Workbook&)>& fill)
{
    try {
        stopIfRequested();
        std::unique_ptr<printing::Workbook> book = excel.Excel().open(path);
        // Declared after book so that it is destroyed first, while the workbook it points to still
        // exists.
        const Unfinished unfinished(book.get());
        fill(*book);
        // The fill's last steps ask no stop: asked once more before the
        // caller saves or shows the workbook.
        stopIfRequested();
        return book;
    } catch (const StopRequested&) {
        // No workbook is passed: the guard has closed it before this handler runs, and book is
        // already out of scope.
        abandon(excel, nullptr);
        throw;
    }
}

std::unique_ptr<printing::Workbook> addAndFill(printing::Spreadsheet& excel,
                                               const std::function<void(printing::Sheet&)>& fill)
{
    stopIfRequested();
    std::unique_ptr<printing::Workbook> book = excel.addWorkbook();
    // Only the workbook is dealt with here; the office itself stays with the caller, also after a
    // stop.
    const Unfinished unfinished(book.get());
    fill(*book->sheet(1));
    stopIfRequested();
    return book;
}

} // namespace officerun
