#include "core/office/officerun.h"

#include "printing/spreadsheet.h"
#include "shared/termination.h"

#include <exception>

namespace officerun
{

void setRows(printing::Sheet& sheet, int top, int left, const QList<QVariantList>& rows)
{
    for (qsizetype first = 0; first < rows.size(); first += BlockRows) {
        stopIfRequested();
        sheet.setValues(top + static_cast<int>(first), left, rows.mid(first, BlockRows));
    }
}

Unfinished::Unfinished(printing::Workbook* book) : m_book(book), m_exceptions(std::uncaught_exceptions()) {}

Unfinished::~Unfinished()
{
    if (m_book && std::uncaught_exceptions() > m_exceptions && terminationRequested()) {
        try {
            m_book->close();
        } catch (const std::exception&) {
            // The office is released all the same; nothing more to do here.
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
        const Unfinished unfinished(book.get());
        fill(*book);
        return book;
    } catch (const StopRequested&) {
        abandon(excel, nullptr);
        throw;
    }
}

} // namespace officerun
