/*
 * Joins a report, a print step and a printer check into one papercopy::Printing. The default print
 * step reads the printer's choice only when it runs, so a printer picked during the check is the
 * one used.
 */
#include "passprint/paperprinter.h"

#include "passprint/printcard.h"
#include "passprint/printer.h"
#include "printing/spreadsheet.h"

namespace passprint
{

papercopy::Printing paperPrinting(printing::ExcelTemplateReport& excel, IPassPrinter& printer,
                                  IMessages& messages, QWidget* parent, papercopy::Printer print)
{
    if (!print)
        print = [&printer](printing::Sheet& sheet, const QString& area) {
            sheet.printOut(area, {.printer = printer.choice().printer});
        };
    return {excel, std::move(print), [&printer, &messages, parent] {
                QString gone;
                return printerReady(messages, printer, gone,
                                    [&printer, parent] { return printer.setup(parent); });
            }};
}

} // namespace passprint
