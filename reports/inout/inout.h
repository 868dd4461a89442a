#pragma once
// The entries and exits report ("Отчет о входах-выходах"): every passage of
// the people of a department (optionally with the departments below it) or
// of an outside organisation over a period of days, read through the cards
// each person held (reports/passages), into a copy of Template_RepInOut.xls
// of the program folder: the subject and period in A2, the pattern row
// A6:E6, blocks from row 7, the pattern row deleted at the end.
//
// A person block: the name in A of its first row (A merged down, top,
// wrapped, medium edges above and below when it has several rows), then one
// row a passage: B the date and C the time as date values, D the passage
// kind, E the passage point. A person without a card in the period gets "не
// выдана карта", one with no passages "входы-выходы не найдены" in E; with
// "only people with passages" neither is listed. With departments below, each
// department gets a bold heading row. One block a person, also when the
// department history holds him several times in the period.

#include "core/data/orgtree.h"
#include "core/office/reportmodule.h"
#include "reports/passages/passages.h"

namespace inout
{

namespace sql
{
// pDep
inline const char* const QStDep = "select F_NAME, S_NAME, M_NAME, "
                                  "USER_ID from PERSONNEL where DEPARTMENT_ID=? order by F_NAME, S_NAME";
// pOrg
inline const char* const QStOrg = "select F_NAME, S_NAME, M_NAME, "
                                  "USER_ID from PERSONNEL where ORG_ID=? order by F_NAME, S_NAME";
// pDep, pde, pdb: everybody the department history places in the department
// at some time in the period, once.
inline const char* const QStFromDep =
    "select distinct p.F_NAME, p.S_NAME, p.M_NAME, h.USER_ID "
    "from PERS_HISTORY h inner join PERSONNEL p on h.USER_ID=p.USER_ID where (h.DEPARTMENT_ID=?) and "
    "((h.DATE_START<=?) and ((h.DATE_END is null) or (h.DATE_END>=?))) order by 1, 2, 3, 4";
} // namespace sql

inline const char* const TemplateName = "Template_RepInOut.xls";
const templatereport::Report& report();

struct Request {
    bool byOrg = false; // "по организации"
    int depCode = 0;    // 0: none chosen
    QString depText;
    int orgId = 0; // 0: none chosen
    QString orgText;
    QDate d1, d2;
    bool withSub = false;   // ChIn
    bool onlyMoves = false; // ChIO
    bool history = false;   // ChLvrd: the department history
};

// The warning that stops the report; empty when it can run.
QString check(const Request& request);
// "подразделения X" or "организации X".
QString subject(const Request& request);
// The program folder + "Отчет по входам-выходам сотрудников " + the subject,
// without the characters a file name cannot hold, + ".xls".
QString reportPath(const QString& exeDir, const Request& request);

struct Block {
    bool heading = false; // a department heading row
    QString name;
    bool noCard = false;
    QList<passages::Passage> moves;
};

// The cells of a person block, one list a row (A to E).
QList<QVariantList> cells(const Block& block);

// The departments of a request in the tree's order: the chosen one, with
// the departments below it when withSub, in scope.
QList<std::pair<int, QString>> departments(db::Transaction& tr, const Request& request,
                                           const orgtree::Scope& scope);

// The blocks of the report; "В подразделении не числятся сотрудники!" for
// each department without employees (not with the history).
QList<Block> collect(db::Database& database, const Request& request, const orgtree::Scope& scope,
                     IMessages& messages, const Progress& progress = {});

// Fills a copy of the template: A2, the blocks from row 7, the pattern row
// deleted. The rows and the blocks' looks go in a few bulk calls; a stop
// request is asked before each.
void fill(printing::Sheet& sheet, const Request& request, const QList<Block>& blocks);

// The whole report: checks, the template copy, the office started unless
// held (a warning when it cannot), the fill; the office is made visible
// however the fill ends. Returns the workbook left open and unsaved; null
// when refused.
std::unique_ptr<printing::Workbook> make(db::Database& database, const TOperatorSession& session,
                                         printing::ExcelTemplateReport& excel, const Request& request,
                                         const orgtree::Scope& scope, IMessages& messages,
                                         const Progress& progress = {});

} // namespace inout
