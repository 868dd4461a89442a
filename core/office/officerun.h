#pragma once
// A report's work in the office under a stop request (shared/termination.h).
// Rows go into a sheet in blocks with the request asked between them, so a
// long report stops within a block's time. A report that stops closes its
// unfinished workbook unsaved and releases the office the window holds; the
// office ends when it holds nothing else, so no half-made report is left
// with the operator and no office runs on after the program.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace printing
{
class ExcelTemplateReport;
class Sheet;
class Workbook;
} // namespace printing

namespace officerun
{

// Rows one block holds.
constexpr int BlockRows = 1000;

// sheet.setValues(top, left, rows) in blocks of BlockRows, the request asked
// before each.
void setRows(printing::Sheet& sheet, int top, int left, const QList<QVariantList>& rows);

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

// What a stopped report leaves: book (null: none opened yet) closed
// unsaved, then the held office released. Never throws.
void abandon(printing::ExcelTemplateReport& excel, printing::Workbook* book) noexcept;

// Opens path in the held office and fills it. A stop in fill abandons the
// workbook and lets StopRequested go; other failures go as they came.
std::unique_ptr<printing::Workbook> openAndFill(printing::ExcelTemplateReport& excel, const QString& path,
                                                const std::function<void(printing::Workbook&)>& fill);

} // namespace officerun
