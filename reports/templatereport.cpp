/*
 * Makes a report's file from its template and fills it in the office. copy comes first and, on
 * false, has already told the operator why; openAndFill then works on the copied path. A null
 * result means the office did not start, while failures of the fill leave as exceptions.
 */
#include "reports/templatereport.h"

#include "core/officerun.h"
#include "printing/spreadsheet.h"
#include "shared/messages.h"
#include "shared/termination.h"

#include <QFileInfo>

namespace templatereport
{

bool copy(const QString& exeDir, const QString& templateName, const QString& path, const QString& missingText,
          CopyWording wording, IMessages& messages)
{
    const QString templ = exeDir + templateName;
    if (!QFileInfo::exists(templ)) {
        messages.error(missingText);
        return false;
    }
    try {
        printing::copyTemplate(templ, path);
    } catch (const printing::SpreadsheetError& e) {
        // CouldNotCopy shares the carriage return with CreatingFile; just CreatingFileLineFeed
        // differs.
        const QString lineBreak =
            wording == CopyWording::CreatingFileLineFeed ? QStringLiteral("\n") : QStringLiteral("\r");
        messages.error(wording == CopyWording::CouldNotCopy
                           ? QStringLiteral("Не удалось скопировать шаблон в файл ") + path +
                                 QStringLiteral(" ! Ошибка:") + lineBreak + e.text()
                           : QStringLiteral("Ошибка при создании файла ") + path + QStringLiteral(":") +
                                 lineBreak + e.text());
        return false;
    }
    return true;
}

std::unique_ptr<printing::Workbook> openAndFill(printing::ExcelTemplateReport& excel, const QString& path,
                                                const QString& startText, StartBox box, IMessages& messages,
                                                const std::function<void(printing::Workbook&)>& fill,
                                                Start start)
{
    // Renew asks for a new office even when one is held; ensureStarted is not called in that case.
    if (!(start == Start::Renew ? excel.renew() : excel.ensureStarted())) {
        if (!startText.isEmpty()) {
            if (box == StartBox::Warning)
                messages.warning(startText);
            else
                messages.error(startText);
        }
        return nullptr;
    }
    printing::Spreadsheet& office = excel.Excel();
    try {
        std::unique_ptr<printing::Workbook> wb = officerun::openAndFill(excel, path, fill);
        // Shown after the fill, so the operator does not see or touch a half-written sheet. A
        // failure here goes to the general handler below, which tries once more.
        office.setVisible(true);
        return wb;
    } catch (const StopRequested&) {
        // The unfinished report is closed and its office released.
        throw;
    } catch (...) {
        // An exception from setVisible would replace the one being handled, so it is swallowed and
        // the first is rethrown.
        try {
            office.setVisible(true);
        } catch (const std::exception&) {
            // The fill's failure is the one the operator is told.
        }
        throw;
    }
}

} // namespace templatereport
