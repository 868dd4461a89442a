#pragma once
// "Отчет о выдаче транспортных пропусков": the journal's rows filled into a
// copy of Template_RepAutoCard.xls of the program folder: the filter
// sentence in A2, one pass a row from row 6 in columns A to S, row 6's
// formats copied down. Card codes and form numbers go in as numbers, the
// four moments as date values, everything else as text; the copy is left
// open and visible for the operator.

#include "core/office/reportmodule.h"
#include "vehicles/journal/autojournal.h"

namespace autoreport
{

inline const char* const TemplateName = "Template_RepAutoCard.xls";
const templatereport::Report& report();
constexpr int FirstRow = 6;
constexpr int Columns = 19;

// "Отчет о выдаче транспортных пропусков_" + dd.mm.yyyy + ".xls".
QString outputName(const QDate& today);

// The 19 cells of each row.
QList<QVariantList> cells(const QList<autojournal::Row>& rows);

// Writes the sentence (when not empty) into A2 and the cells from row 6.
void fill(printing::Sheet& sheet, const QString& sentence, const QList<QVariantList>& cells);

// The whole report: the template check, the copy (its progress: captioned
// "Копирование шаблона" and started before, a step once done), the application renewed,
// the fill, shown. Messages go through messages; returns the filled
// workbook, null when the report stopped.
std::unique_ptr<printing::Workbook> make(const QString& exeDir, const QDate& today,
                                         printing::ExcelTemplateReport& excel, const QString& sentence,
                                         const QList<autojournal::Row>& rows, IMessages& messages,
                                         const Progress& progress = {});

} // namespace autoreport
