#pragma once
// The visitors' entries and exits: for each guest card issued in a period
// (paper passes are left out) a block of rows in a copy of
// Template_IOGuest.xls: the pass in A to E of its first row, one row per
// passage event in F to H, A to E merged down a block of two events or more
// with thin borders. Row 5 of the template is the prototype row: the blocks
// start in row 6 and the prototype is deleted at the end, so they finally
// start in row 5.
//
// Cells: A and E date values; B "'" + the card number, text; F to H text.

#include "core/office/reportmodule.h"
#include "reports/visitors/visitorjournal.h"

namespace repioguest
{

inline const char* const TemplateName = "Template_IOGuest.xls";
const templatereport::Report& report();

struct Request : guestlog::TypedPeriod {
    QDate dEnd; // "Искать входы-выходы до"
    QTime tEnd{23, 59};
    std::optional<int> plant; // ComboPlant's key when its text is not empty
    bool byFio = false;       // RBFio, else RBDat
};

// The latest time an event may have, or the warning that stops the report.
struct BoundResult {
    QDateTime bound;
    QString error;
};
BoundResult searchBound(const QDate& date, const QTime& time, const QDateTime& periodStart);

// Leaving DE2: DEEnd's new date (DE2's when that is later).
QDate deEndAfterDe2Exit(const QDate& deEnd, const QDate& de2);

QString reportPath(const QString& exeDir, const Request& request, const QDateTime& bound);

// " вход", " выход" or " выход через картоприемник" after the time.
QString eventText(const guestlog::PassageEvent& event);

// Fills the blocks from row 6, the passages of all card rows read at once
// first: every block's rows written, then all blocks' merges and borders,
// many ranges to an office call (core/office/officerun.h: a stop asked
// before each block of rows or ranges); returns the next free row.
int fill(guestlog::JournalRun& run, printing::Sheet& sheet, const Request& request,
         const guestlog::Period& period, const QDateTime& bound, const Progress& progress = {});

// The whole report: warnings, the template copy, the application started
// when not held (kept for the next report), the fill; the application is
// shown at the end. A workbook that cannot be opened is told with the
// office's reason.
std::unique_ptr<printing::Workbook> make(guestlog::VisitorJournal& journal,
                                         printing::ExcelTemplateReport& excel, const Request& request,
                                         IMessages& messages, const Progress& progress = {});

} // namespace repioguest
