/*
 * Turns a template file into a filled, visible workbook, with a descriptor choosing the messages
 * and the treatment of the office. Control goes from run() through the template check and the copy
 * to openAndFill(), which starts the office, calls the fill and shows the result. Ordinary
 * refusals come back as null after a message, while a stop request travels up as an exception so
 * that each level can undo its own part.
 */
#include "core/office/templatereport.h"

#include "core/office/officerun.h"
#include "shared/messages.h"
#include "shared/termination.h"

#include <QFile>
#include <QFileInfo>

namespace templatereport
{

namespace
{

// The reason is dropped for CouldNotCreate. CreatingFileNameOnly cuts the folder off: for
// C:/Out/list.xls the message names list.xls.
QString copyFailureText(CopyWording wording, const QString& path, const QString& reason)
{
    const QString creating = QStringLiteral("Ошибка при создании файла ");
    switch (wording) {
    case CopyWording::CouldNotCopy:
        return QStringLiteral("Не удалось скопировать шаблон в файл ") + path +
               QStringLiteral(" ! Ошибка:\r") + reason;
    case CopyWording::CreatingFile:
        return creating + path + QStringLiteral(":\r") + reason;
    case CopyWording::CreatingFileLineFeed:
        return creating + path + QStringLiteral(":\n") + reason;
    case CopyWording::CreatingFileNameOnly:
        return creating + QFileInfo(path).fileName() + QStringLiteral(":\n") + reason;
    case CopyWording::CreatingFileQuoted:
        return creating + QLatin1Char('"') + path + QStringLiteral("\"! Ошибка:\n") + reason;
    case CopyWording::CouldNotCreate:
        return QStringLiteral("Не удалось создать файл \"") + path + QStringLiteral("\"!");
    }
    // The switch has no default, so a compiler can warn when a new wording lacks its case.
    return {};
}

bool started(const Report& report, printing::ExcelTemplateReport& excel)
{
    return report.start == Start::Renew ? excel.renew() : excel.ensureStarted();
}

// The fill's failure is the one the operator is told.
void showQuietly(printing::Spreadsheet& office)
{
    // Called while another failure is being handled: an exception escaping from here would replace
    // that one before it is rethrown.
    try {
        office.setVisible(true);
    } catch (const std::exception&) {
    }
}

bool copyFile(const Report& report, const QString& templatePath, const QString& target, IMessages& messages)
{
    // Only an office error becomes a message and false; any other exception goes on to the caller.
    try {
        printing::copyTemplate(templatePath, target);
    } catch (const printing::SpreadsheetError& e) {
        messages.error(copyFailureText(report.copyWording, target, e.text()));
        return false;
    }
    return true;
}

} // namespace

QString missingText(const Report& report)
{
    const QString name = QString::fromUtf8(report.templateName);
    const QString prefix = QStringLiteral("Шаблон отчета ");
    const QString suffix = QStringLiteral(" не найден!");
    switch (report.missingWording) {
    case MissingWording::Parenthesized:
        return prefix + QLatin1Char('(') + name + QLatin1Char(')') + suffix;
    case MissingWording::Quoted:
        return prefix + QLatin1Char('"') + name + QLatin1Char('"') + suffix;
    case MissingWording::Bare:
        return prefix + name + suffix;
    case MissingWording::List:
        return QStringLiteral("Шаблон списка") + suffix;
    }
    return {};
}

void tell(IMessages& messages, Box box, const QString& text)
{
    if (box == Box::Warning)
        messages.warning(text);
    else if (box == Box::Error)
        messages.error(text);
}

bool templateExists(const Report& report, const QString& templatePath, IMessages& messages)
{
    if (QFileInfo::exists(templatePath))
        return true;
    tell(messages, report.missingBox, missingText(report));
    return false;
}

bool copy(const Report& report, const QString& templatePath, const QString& target, IMessages& messages)
{
    // The copy is tried only when the template is there, so the operator gets one message at most
    // for a failure.
    return templateExists(report, templatePath, messages) && copyFile(report, templatePath, target, messages);
}

QString openFailureText(const QString& path, const QString& reason)
{
    return QStringLiteral("Не удалось открыть файл \"") + path + QStringLiteral("\"! Ошибка:\n") + reason;
}

std::unique_ptr<printing::Workbook> openAndFill(const Report& report, printing::ExcelTemplateReport& excel,
                                                const QString& target, IMessages& messages, const Fill& fill,
                                                const std::function<void()>& afterStart)
{
    // The hook runs before the result is looked at, so whatever it ends or restores is also done
    // when the start failed.
    const bool running = started(report, excel);
    if (afterStart)
        afterStart();
    if (!running) {
        if (!report.startText.isEmpty())
            tell(messages, report.startBox, report.startText);
        return nullptr;
    }
    printing::Spreadsheet& office = excel.Excel();
    // These two tell the outcomes apart: an error with opened still false means the copy did not
    // open, and filled staying false without an error means the fill refused.
    bool opened = false;
    bool filled = false;
    // The stop request has to be caught ahead of the general handler, which under OnFailure::Show
    // would make the office visible with an unfinished report.
    try {
        std::unique_ptr<printing::Workbook> wb =
            officerun::openAndFill(excel, target, [&](printing::Workbook& b) {
                opened = true;
                filled = fill(b);
            });
        if (!filled)
            return nullptr;
        // Still inside the try, so a failure to show the office is handled as onFailure says;
        // opened is true by now and it is not told as an open failure.
        office.setVisible(true);
        return wb;
    } catch (const StopRequested&) {
        // The unfinished report is closed and its office released.
        throw;
    } catch (const printing::SpreadsheetError& e) {
        // Comes before onFailure: a copy that did not open is told with its reason, and the office
        // is neither shown nor released here, even under OnFailure::Release.
        if (report.toldOpenFailure && !opened) {
            messages.error(openFailureText(target, e.text()));
            return nullptr;
        }
        if (report.onFailure == OnFailure::Release) {
            officerun::failed(excel, [&] { messages.error(report.failureText); });
            return nullptr;
        }
        if (report.onFailure == OnFailure::Show)
            showQuietly(office);
        throw;
    } catch (...) {
        // Failures that are not the office's, such as a database error in the fill.
        // OnFailure::Release has no effect on them: they go on to the caller as with Leave.
        if (report.onFailure == OnFailure::Show)
            showQuietly(office);
        throw;
    }
}

std::unique_ptr<printing::Workbook> run(const Report& report, printing::ExcelTemplateReport& excel,
                                        const QString& templatePath, const QString& target,
                                        IMessages& messages, const Fill& fill, const Steps& steps)
{
    // Checked apart from the copy, so that beforeCopy runs only when there is a template to copy.
    if (!templateExists(report, templatePath, messages)) {
        if (steps.notCopied)
            steps.notCopied();
        return nullptr;
    }
    if (steps.beforeCopy)
        steps.beforeCopy();
    if (!copyFile(report, templatePath, target, messages)) {
        if (steps.notCopied)
            steps.notCopied();
        return nullptr;
    }
    // Wider than the try in openAndFill(): a stop raised by afterCopy or afterStart happens
    // outside that one and is caught only here.
    try {
        if (steps.afterCopy)
            steps.afterCopy();
        return openAndFill(report, excel, target, messages, fill, steps.afterStart);
    } catch (const StopRequested&) {
        // A stop anywhere after the copy: the unfinished report is closed
        // by now, an office started for it is released, the copy goes.
        officerun::abandon(excel, nullptr);
        // Removed after the office is abandoned, since a file still open there may refuse
        // deletion. Other failures leave the copy on disk.
        QFile::remove(target);
        throw;
    }
}

} // namespace templatereport
