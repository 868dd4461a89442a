#pragma once
// A report's work in the office under a stop request (shared/termination.h).
// Rows go into a sheet in blocks with the request asked between them, so a
// long report stops within a block's time. A report that stops closes its
// unfinished workbook unsaved and releases the office the window holds; the
// office ends when it holds nothing else, so no half-made report is left
// with the operator and no office runs on after the program.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace printing
{
class ExcelTemplateReport;
class Sheet;
class Spreadsheet;
class Workbook;
} // namespace printing

namespace officerun
{

// Rows one block holds where a report sizes its blocks by rows.
constexpr int BlockRows = 1000;

// The first block of a run, in cells (or ranges), and the time a block
// aims at: each next block is four times as large while a block takes less
// than a quarter of it, twice while less than half, and halved when one
// takes more than twice it. A long write thus makes
// few office calls, and a stop comes within a block's time.
constexpr int FirstBlockCells = 2000;
constexpr int FirstBlockRanges = 200;
constexpr int BlockMs = 500;

// work(first, count) over count units in time-sized blocks, the first of
// firstUnits units (at least 1), the request asked before each block.
void inBlocks(qsizetype count, qsizetype firstUnits, const std::function<void(qsizetype, qsizetype)>& work);

// sheet.setValues(top, left, rows) in time-sized blocks, the first of
// FirstBlockCells cells, the request asked before each. With pattern (a
// row's address, "A5:H5"), each block's rows take the pattern's looks
// first (sheet.copy).
void setRows(printing::Sheet& sheet, int top, int left, const QList<QVariantList>& rows,
             const QString& pattern = {});

// apply(part) over the ranges in time-sized blocks, the first of
// FirstBlockRanges ranges, the request asked before each: a report's
// merges and borders, many ranges to a call.
void eachRanges(const QStringList& ranges, const std::function<void(const QStringList&)>& apply);

// Held in the scope that makes a workbook: when a stop request ends the
// making (StopRequested leaving the scope), the workbook is closed unsaved,
// so the office has no half-made report to show when it is released.
class Unfinished
{
public:
    explicit Unfinished(printing::Workbook* book = nullptr);
    ~Unfinished();
    Unfinished(const Unfinished&) = delete;
    Unfinished& operator=(const Unfinished&) = delete;
    void hold(printing::Workbook* book) { m_book = book; }

private:
    printing::Workbook* m_book;
    int m_exceptions;
};

// The one ending of a window's office that failed (printing::SpreadsheetError):
// told once by tell (none: the window's failure is silent), and the office
// held released all the same, so the next press starts a new one. Never
// throws.
void failed(printing::ExcelTemplateReport& excel, const std::function<void()>& tell = {}) noexcept;

// What a stopped report leaves: book (null: none opened yet) closed
// unsaved, then the held office released. Never throws.
void abandon(printing::ExcelTemplateReport& excel, printing::Workbook* book) noexcept;

// Opens path in the held office and fills it, the request asked once more
// after the fill. A stop in fill or right after it abandons the workbook and
// lets StopRequested go; other failures go as they came.
std::unique_ptr<printing::Workbook> openAndFill(printing::ExcelTemplateReport& excel, const QString& path,
                                                const std::function<void(printing::Workbook&)>& fill);

// A new workbook in the office, its first sheet filled by fill, the request
// asked before it is added and once more after the fill: a fill's last
// steps ask none, and a stop during them must not leave the workbook to be
// shown. A stop in fill or right after it closes the workbook unsaved and
// lets StopRequested go (the caller releases the office); other failures
// go as they came.
std::unique_ptr<printing::Workbook> addAndFill(printing::Spreadsheet& excel,
                                               const std::function<void(printing::Sheet&)>& fill);

} // namespace officerun
