#pragma once
// A template report: the template of the program folder copied to the
// report's file, opened in the office and filled, then shown. Each report
// is a descriptor (its template, messages, release kind and what happens to
// the office before each run) and a fill, run by run(). A stop request
// closes the unfinished workbook unsaved, releases the office
// (core/office/officerun.h) and removes the copy.

#include "printing/spreadsheet.h"

#include <QString>

#include <functional>
#include <memory>

class IMessages;

namespace templatereport
{

enum class Box { None, Warning, Error };

// How a missing template is told (NAME the template's file name).
enum class MissingWording {
    Parenthesized, // "Шаблон отчета (NAME) не найден!"
    Quoted,        // "Шаблон отчета "NAME" не найден!"
    Bare,          // "Шаблон отчета NAME не найден!"
    List,          // "Шаблон списка не найден!"
};

// How a failed copy is told (PATH the copy's path, REASON the failure).
enum class CopyWording {
    CouldNotCopy, // "Не удалось скопировать шаблон в файл PATH ! Ошибка:" CR REASON
    CreatingFile,         // "Ошибка при создании файла PATH:" CR REASON
    CreatingFileLineFeed, // "Ошибка при создании файла PATH:" LF REASON
    CreatingFileNameOnly, // "Ошибка при создании файла NAME:" LF REASON, NAME the file's name
    CreatingFileQuoted, // "Ошибка при создании файла "PATH"! Ошибка:" LF REASON
    CouldNotCreate,     // "Не удалось создать файл "PATH"!"
};

// The office before each run: the held one (started unless held) or a new
// one in place of the held.
enum class Start { Held, Renew };

// A failure of the office while opening or filling (a stop request aside):
enum class OnFailure {
    Show,    // the office is made visible and the failure goes on
    Leave,   // the failure goes on, nothing shown
    Release, // the office released, failureText as an error, no report
};

// Start messages of the reports.
inline const char* const CannotCall = "Не удается вызвать MS Excel!";
inline const char* const NoLink = "Нет связи с MS Excel!";

// A report's descriptor; a field left out is what most reports do (the
// missing template "Шаблон отчета (NAME) не найден!" and the copy's failure
// "Не удалось скопировать …" and "Не удается вызвать MS Excel!" as errors,
// the held office, shown on a failure).
struct Report {
    const char* templateName;
    MissingWording missingWording = MissingWording::Parenthesized; // the template is not there
    Box missingBox = Box::Error;
    CopyWording copyWording = CopyWording::CouldNotCopy;
    QString startText = QString::fromUtf8(CannotCall); // the office does not start
    Box startBox = Box::Error;
    printing::ReleaseKind release = printing::ReleaseKind::ShowAndRelease;
    Start start = Start::Held;
    OnFailure onFailure = OnFailure::Show;
    QString failureText; // OnFailure::Release
    // "Не удалось открыть файл "PATH"! Ошибка:" LF REASON when the copy does
    // not open; otherwise the failure is handled as onFailure says.
    bool toldOpenFailure = false;
};

// The message of the report's missing template, in its wording.
QString missingText(const Report& report);

// Shows text in box; nothing for Box::None.
void tell(IMessages& messages, Box box, const QString& text);

// False after the missing-template message when templatePath is no file.
bool templateExists(const Report& report, const QString& templatePath, IMessages& messages);

// Copies templatePath to target. False after a message: the missing
// template's, or the copy's failure in the report's wording.
bool copy(const Report& report, const QString& templatePath, const QString& target, IMessages& messages);

// "Не удалось открыть файл "PATH"! Ошибка:" LF reason.
QString openFailureText(const QString& path, const QString& reason);

// Fills the opened copy; false when it refused after its own message (the
// run then ends with no report and nothing shown).
using Fill = std::function<bool(printing::Workbook&)>;

// Hooks of a run at its seams; any may be empty.
struct Steps {
    std::function<void()> beforeCopy;
    std::function<void()> afterCopy;
    // The template missing or its copy failed, after the message.
    std::function<void()> notCopied;
    // After the office's start was tried, whether or not it started.
    std::function<void()> afterStart;
};

// The whole run: the copy, the office as the report starts it (false
// start: the start message, no report), the fill, the office shown. A stop
// request anywhere after the copy (the seams afterCopy and afterStart
// included) closes the workbook, releases the office and removes the copy.
// Returns the filled workbook, left open and unsaved; null when the run
// ended after a message.
std::unique_ptr<printing::Workbook> run(const Report& report, printing::ExcelTemplateReport& excel,
                                        const QString& templatePath, const QString& target,
                                        IMessages& messages, const Fill& fill, const Steps& steps = {});

// The part of run() after the copy: the office started, the fill, shown.
std::unique_ptr<printing::Workbook> openAndFill(const Report& report, printing::ExcelTemplateReport& excel,
                                                const QString& target, IMessages& messages, const Fill& fill,
                                                const std::function<void()>& afterStart = {});

} // namespace templatereport
