#pragma once
// The duplicate passes report: the card-issue periods closed with a reason
// within a span of days whose holder got a later period (the new card),
// old and new card side by side, filled into a copy of Template_Doubl.xls of
// the program folder: the title in A1, one line a duplicate from row 6 in
// columns A to N, row 6's formats copied down; the copy is left open and
// unsaved for the operator.
//
// The lines are ordered by their values: department or organisation, name,
// the issue date as a date, then the other columns as text, any case. Each
// value goes into its own cell.

#include "core/office/reportmodule.h"

#include <QLocale>
#include <QPair>

namespace listdubl
{

namespace sql
{
// The closed periods with their card, their holder (QCliPar) and the
// holder's next period with its card (QNextHist: the first later HIST_ID);
// a period whose holder is gone or who has no later period is not read.
// The reason condition and the span follow.
inline const char* const QSelHist =
    "select h.HIST_ID, h.USER_ID, h.REASON, h.DATE_END, h.FIO_OPER_END, h.CELLPOSITION, c.NUM_KD, c.CODE, "
    "p.F_NAME, p.S_NAME, p.M_NAME, p.TABN, p.NUM, p.JOB, p.INDICATION, p.DEPARTMENT_ID, p.PROFESSION_ID, "
    "p.ORG_ID, p.PLANT_ID, n.DATE_START, n.CELLPOSITION, c2.NUM_KD, c2.CODE "
    "from HIST_PCARD h join PERSONNEL p on p.USER_ID=h.USER_ID "
    "join HIST_PCARD n on n.HIST_ID=(select min(x.HIST_ID) from HIST_PCARD x where x.USER_ID=h.USER_ID and "
    "x.HIST_ID>h.HIST_ID) "
    "left join CLITAB c on h.CLI_N=c.N left join CLITAB c2 on n.CLI_N=c2.N ";
inline const char* const QSelHistAll = "where (h.REASON in ('0','1','2','3'))";
// preason
inline const char* const QSelHistReason = "where (h.REASON=?)";
// pd1, pd2
inline const char* const QSelHistSpan = "and ((h.DATE_END >= ?) and (h.DATE_END <= ?))";
} // namespace sql

inline const char* const TemplateName = "Template_Doubl.xls";
const templatereport::Report& report();

enum class Kind { All, Staff, Outside, Plant };

struct Request {
    Kind kind = Kind::All;
    int plantId = 0; // Plant: the enterprise (0: none chosen)
    QString plantName;
    int reason = -1; // -1: all duplicates; 0..3 the reason code
    bool byReason = false;
    QDate d1;
    QDate d2;
};

// The warning that stops the report; empty when it can run.
QString check(const Request& request);
// "Список дубликатов" with the reason and kind texts.
QString title(const Request& request);
// From the day before d1 to d2, both at 23:59:59.059.
QPair<QDateTime, QDateTime> span(const QDate& d1, const QDate& d2);
// The program folder + the title and the dates in the short date format,
// without the characters a file name cannot hold, + ".xls".
QString reportPath(const QString& exeDir, const Request& request, const QLocale& locale = QLocale());

// One duplicate.
struct Line {
    QDate issued;  // B: the new period's start
    QString place; // C
    QString fio;   // D
    QString num;   // E
    QString job;   // F
    QString oldCode, oldHex, oldCell;
    QString newCode, newHex, newCell;
    QString reason;  // M
    QString operEnd; // N
};

// The duplicates of a request, in report order; progress starts with the
// number of closed periods with a successor and steps once each.
QList<Line> collect(db::Database& database, const TOperatorSession& session, const Request& request,
                    const Progress& progress = {});
void sortLines(QList<Line>& lines);
// The 14 cells of each line (A the running number); step runs once a line.
QList<QVariantList> cells(const QList<Line>& lines, const std::function<void()>& step = {});
// Fills a report sheet: A1, then the lines from row 6.
void fill(printing::Sheet& sheet, const Request& request, const QList<Line>& lines,
          const std::function<void()>& step = {});

// The whole report: checks (warnings and errors through messages), the
// template copy, the office started unless held, the fill, shown. The lines
// are read while the office opens the copy; progress shows work, then starts
// with the number of lines and steps once each as they are written. Returns
// the filled workbook, left open and unsaved; null when the report was
// refused, the copy failed or the office did not start.
std::unique_ptr<printing::Workbook> make(db::Database& database, const TOperatorSession& session,
                                         printing::ExcelTemplateReport& excel, const Request& request,
                                         IMessages& messages, const Progress& progress = {},
                                         const QLocale& locale = QLocale());

} // namespace listdubl
