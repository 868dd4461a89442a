#pragma once
// The visitor report: a period's guest passes, one line a journal row, in a
// copy of Template_Guest.xls of the program folder (title in A1, the
// formatted data row 5, columns A to Q), with the columns the operator chose
// and each guest card's first entry and last exit while its visitor held it.
// The copy is left open and unsaved for the operator.
//
// Cells: A the running number and L the blank number as numbers, B and M
// date values; the pass number "'" + number stays text.

#include "core/office/reportmodule.h"
#include "reports/visitors/visitorjournal.h"

#include <array>

namespace repguest
{

inline const char* const TemplateName = "Template_Guest.xls";
// The visitor reports on Template_Guest.xls (this and the selective one).
const templatereport::Report& report();

// The check boxes of columns B to Q in their order; O is "Первый вход",
// P "Последний выход".
enum Column {
    ChDT,
    ChFIO,
    ChPass,
    ChOrg,
    ChJob,
    ChDep,
    ChAppl,
    ChNum,
    ChOper,
    ChOsn,
    ChBlank,
    ChDtR,
    ChOperR,
    ChIn,
    ChOut,
    ChComm,
    ColumnCount
};

struct Request : guestlog::TypedPeriod {
    std::optional<int> plant; // ComboPlant's key when its text is not empty
    int zl = 0;               // RGZL: 0 all, 1 the regular-visitor list, 2 requests; -1 none
    int tip = 0;              // RGTip: 0 all, 1 staff departments, 2 outside organisations; -1 none
    int sort = 0;             // ComboSort
    std::array<bool, ColumnCount> columns{true, true, true, true, true, true, true, true,
                                          true, true, true, true, true, true, true, true};
    bool inOut() const { return columns[ChIn] || columns[ChOut]; }
};

// "order by ..." of ComboSort's item.
QString orderLine(int sort);
// The program folder + the file name by RGZL with the dates "dd.mm.yyyy".
QString reportPath(const QString& exeDir, const Request& request);

// The first entry, and the last exit after it (with no entry: the last
// event, when it is an exit).
struct FirstLast {
    std::optional<guestlog::PassageEvent> first;
    std::optional<guestlog::PassageEvent> last;
};
FirstLast firstEntryLastExit(const QList<guestlog::PassageEvent>& events);

// The collected lines: the sixteen values of columns B to Q each. The
// passages of all card rows are read at once first, then the rows counted
// through the progress.
QList<QVariantList> collect(guestlog::JournalRun& run, const Request& request, const guestlog::Period& period,
                            const Progress& progress = {});
// Writes the title, the lines and deletes the unticked columns.
void fill(printing::Sheet& sheet, const Request& request, const guestlog::Period& period,
          const QList<QVariantList>& lines);

// The whole report: its messages (errors), the template copy, a renewed
// spreadsheet application, the fill; the application is shown at the end.
// Returns the workbook; null when the report ended early.
std::unique_ptr<printing::Workbook> make(guestlog::VisitorJournal& journal,
                                         printing::ExcelTemplateReport& excel, const Request& request,
                                         IMessages& messages, const Progress& progress = {});

} // namespace repguest
