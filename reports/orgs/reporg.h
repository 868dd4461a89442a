#pragma once
// The outside organisations report ("Отчет по сторонним организациям") into a
// copy of Template_RepOrg.xls of the program folder: every organisation on
// sheet 1 (eight columns, the date in H2), or one organisation's employees
// with the state of their cards on sheet 2 (six columns, the title in A1,
// the date in F2); data from row 6, the pattern row's formats copied down,
// "ИТОГО" and the sums in row n+6, the other sheet hidden.
//
// A card is blocked when CARD_STS is 2, expired when today's midnight is
// later than its EXPDATETIME. Numbers go in as numbers, dates as date values.

#include "core/office/reportmodule.h"
#include "reports/cardstate.h"

namespace reporg
{

inline const char* const TemplateName = "Template_RepOrg.xls";
const templatereport::Report& report();

struct Request {
    bool single = false; // "по организации"
    int orgId = 0;       // 0: none chosen
    QString orgName;     // as the window shows it
};

// The error that stops the report; empty when it can run.
QString check(const Request& request);
// "Отчет по сотрудникам организации 'NAME'", NAME without the characters a
// file name cannot hold.
QString singleTitle(const QString& orgName);
// The copy's path for the request made today.
QString reportPath(const QString& exeDir, const Request& request, const QDate& today);

// Sheet 1's rows: number, name, start, end, employees, with cards, blocked,
// expired.
QList<QVariantList> allRows(db::Transaction& tr, const QDate& today, const std::function<void()>& step = {});
// Sheet 2's rows: number, full name, position, card, blocked, expired.
QList<QVariantList> singleRows(db::Transaction& tr, int orgId, const QDate& today,
                               const std::function<void()>& step = {});

// Writes the rows from row 6 with the totals below; the summed columns
// from firstSum to the last.
void fillRows(printing::Sheet& sheet, const QList<QVariantList>& rows, int columns, int firstSum);

// The whole report: checks and messages, the template copy, the office
// started unless held, the fill; the office made visible however the fill
// ends. Progress: started (shown) with the count once the copy is made,
// ended (freed) when the run ends. Returns the workbook left open and
// unsaved; null when refused.
std::unique_ptr<printing::Workbook> make(db::Database& database, const TOperatorSession& session,
                                         printing::ExcelTemplateReport& excel, const Request& request,
                                         const QDate& today, IMessages& messages,
                                         const Progress& progress = {});

} // namespace reporg
