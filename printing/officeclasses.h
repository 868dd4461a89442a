#pragma once
// The office's sheets, workbooks and application behind the spreadsheet
// interface; private to the printing library (see unobridge.h).

#include "printing/unobridge.h"

#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <memory>

namespace printing::office
{

class OfficeProcess;

// A sheet of a workbook; open is the workbook's flag, false once it closed.
std::unique_ptr<Sheet> makeSheet(std::shared_ptr<Office> office, std::shared_ptr<bool> open,
                                 Reference<sheet::XSpreadsheetDocument> doc,
                                 Reference<sheet::XSpreadsheet> sh);
// Prints a whole document on the printer of the options; fails when there
// is no such printer.
void printDocument(const Office& office, const Reference<sheet::XSpreadsheetDocument>& doc,
                   const PrintOptions& options);

std::unique_ptr<Workbook> makeWorkbook(std::shared_ptr<Office> office,
                                       Reference<sheet::XSpreadsheetDocument> doc);

// The application over a connected office and the process it runs in.
std::unique_ptr<Spreadsheet> makeApplication(std::shared_ptr<Office> office,
                                             std::unique_ptr<OfficeProcess> process);

} // namespace printing::office
