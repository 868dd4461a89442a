#pragma once
// The goods report: the documents of one direction that match the keys, one
// row a document from row 6 of a copy of Template_RepTMC.xls of the program
// folder, the template's columns of unticked boxes deleted before the rows
// go in (only ticked columns are written), row 5 numbered; the copy is left
// open and unsaved for the operator.
//
// Cells: A1 the title, A2 the caption, Q4 the enterprise heading; weights
// are numbers and moments date values, shown by row 6's formats.

#include "core/office/reportmodule.h"
#include "vehicles/goods/goodsfilter.h"

namespace goodsreport
{

inline const char* const TemplateName = "Template_RepTMC.xls";
const templatereport::Report& report();

// The program folder + the title + "_" + today "dd.MM.yyyy" + ".xls".
QString targetPath(const QString& exeDir, int direction, const QDate& today);

// The array of the documents: n rows of 32 cells; step runs once a row.
QList<QVariantList> cells(const QList<goodsfilter::ReportDoc>& docs, const goodsfilter::Ticks& ticks,
                          int direction, const std::function<void()>& step = {});

// Fills a copy of the template: A1, A2, Q4, the deletions (a failing one
// ends them), the rows' cells of the columns left and row 5's numbers.
// Returns the columns left.
int fill(printing::Sheet& sheet, const goodsfilter::Keys& keys, const QList<QVariantList>& rows,
         const goodsfilter::Ticks& ticks);

// The whole build: time check, documents, template copy, the application
// renewed (a report held before is quit and left with the operator), the
// fill, the application shown. The documents are read while the application
// starts. progress starts with -1 as the application starts (the count not known
// yet), then with the documents' count; step once a row. Messages through
// messages; null when the build stopped. A stop request ends it between
// rows and row blocks with StopRequested, the unfinished workbook closed and
// the office released (core/office/officerun.h).
std::unique_ptr<printing::Workbook> make(db::Database& database, printing::ExcelTemplateReport& excel,
                                         const QString& exeDir, const QDate& today,
                                         const goodsfilter::Keys& keys, const goodsfilter::Ticks& ticks,
                                         IMessages& messages, const Progress& progress = {});

} // namespace goodsreport
