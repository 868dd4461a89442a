#pragma once
// The steps the template-copy reports share: the template of the program
// folder copied to the report's file, with the report's own messages, and a
// fill after which the office is shown however it ended.

#include <QString>

#include <functional>
#include <memory>

class IMessages;

namespace printing
{
class ExcelTemplateReport;
class Spreadsheet;
class Workbook;
} // namespace printing

namespace templatereport
{

enum class CopyWording {
    CouldNotCopy, // "Не удалось скопировать шаблон в файл PATH ! Ошибка:" CR reason
    CreatingFile,         // "Ошибка при создании файла PATH:" CR reason
    CreatingFileLineFeed, // "Ошибка при создании файла PATH:" LF reason
};

// Copies exeDir + templateName to path. False after an error message:
// missingText when there is no template, the copy's failure in wording.
bool copy(const QString& exeDir, const QString& templateName, const QString& path, const QString& missingText,
          CopyWording wording, IMessages& messages);

// Opens path in the office (the held one, started unless held; with
// Start::Renew a new one in place of the held; false start: startText as a
// warning or an error, nothing when empty, and null) and runs fill on it;
// the office is made visible however fill ends, but for a stop request,
// which closes the unfinished workbook and releases the office
// (core/officerun.h).
enum class StartBox { Warning, Error };
enum class Start { Held, Renew };
std::unique_ptr<printing::Workbook> openAndFill(printing::ExcelTemplateReport& excel, const QString& path,
                                                const QString& startText, StartBox box, IMessages& messages,
                                                const std::function<void(printing::Workbook&)>& fill,
                                                Start start = Start::Held);

} // namespace templatereport
