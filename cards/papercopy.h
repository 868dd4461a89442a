#pragma once
// What the paper passes of the desks (the guest desks, the vehicle desk)
// share: the pass printed from a working copy of its template in the
// program folder through the desk's spreadsheet application. The template
// is looked for and the application started, each failure told; the copy is
// made by the pass, opened here, filled and printed; it is closed and
// deleted however the pass ends.

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class IMessages;

namespace printing
{
class ExcelTemplateReport;
class Sheet;
class Workbook;
} // namespace printing

namespace papercopy
{

// Prints a filled sheet; tests record it.
using Printer = std::function<void(printing::Sheet& sheet, const QString& area)>;
Printer defaultPrinter();

struct Printing {
    printing::ExcelTemplateReport& excel;
    Printer print;
    // Asked first, before anything is written: a printer there (the
    // operator told and offered the set-up when not); false, nothing done,
    // when there is none. Empty: not asked.
    std::function<bool()> printerReady = {};
};

// What became of a pass: its number once journalled (empty when it was
// not), printed when the printing went through.
struct Issued {
    QString number;
    bool printed = false;
};

// The text of what an office or a database step threw.
QString what(const std::exception& e);

// The working copy: closed and deleted when it goes.
class WorkingCopy
{
public:
    WorkingCopy() = default;
    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    // Reserves a file of its own name (prefix, a unique tail, ".xls");
    // false, with the reason, when none can be made.
    bool reserve(const QString& prefix, QString* error);

    std::unique_ptr<printing::Workbook> book;
    QString path;
};

// The printer ready (Printing::printerReady), the template (its name in the
// program folder exeDir) there and the application started; false, told,
// when not.
bool ready(IMessages& messages, Printing& printing, const QString& exeDir, const QString& templateName);
// The copy opened: its first sheet; none, told, when it could not be.
std::unique_ptr<printing::Sheet> open(IMessages& messages, Printing& printing, WorkingCopy& copy);
// A pass whose copy could not be opened or filled (e): text told once.
// When the office failed (printing::SpreadsheetError) the copy is closed
// and the office let go through the one ending (core/office/officerun.h),
// so the next pass starts a new one. A refused print is no office failure:
// the office stays for the next pass.
void failed(IMessages& messages, Printing& printing, WorkingCopy& copy, const std::exception& e,
            const QString& text);

} // namespace papercopy
