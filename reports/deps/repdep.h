#pragma once
// The department passes report ("Отчет по штатным подразделениям") into a
// copy of Template_RepDep.xls of the program folder: sheet "Itog" one row a
// department (number, department, employees, dismissed, with cards,
// blocked, expired), sheet "Det" one block a department (a bold merged
// heading row, then its card holders: number, full name, profession, user
// type, card, blocked, expired); data from row 7 under the pattern rows
// A6:G6, totals below, both pattern rows deleted at the end (rows shift
// up). A department without card holders takes no row and no number.
//
// The user type of dismissed employees is kept in the settings file
// ("Params", "Выбыл", 4 by default).

#include "core/data/orgtree.h"
#include "core/office/reportmodule.h"

namespace repdep
{

namespace sql
{
// pDep: a department's employees holding a card.
inline const char* const QStDep = "select F_NAME, S_NAME, M_NAME, USER_ID, CLI_N, CARD_STS, PROFESSION_ID, "
                                  "CLI_KIND from PERSONNEL where (DEPARTMENT_ID=?) and (CLI_N > 0) order by "
                                  "F_NAME, S_NAME";
// pDep
inline const char* const QAllWork = "select count(*) as Q from PERSONNEL where DEPARTMENT_ID=?";
// pDep, pTp
inline const char* const QAllFire =
    "select count(*) as Q from PERSONNEL where (DEPARTMENT_ID=?) and (CLI_KIND=?)";
} // namespace sql

inline const char* const TemplateName = "Template_RepDep.xls";
const templatereport::Report& report();
constexpr int DefaultFiredType = 4;

// The dismissed type of the settings file; written back by make.
int firedType(const IniFile& ini);
void writeFiredType(IniFile& ini, int type);

struct Request {
    bool byDep = false; // RBDep
    int depCode = 0;    // 0: none chosen
    QString depText;
    bool withSub = false; // ChIn
    int firedType = DefaultFiredType;
};

// The copy's path for the request made today.
QString reportPath(const QString& exeDir, const Request& request, const QDate& today);

// The departments to report, in the tree's order.
QList<std::pair<int, QString>> departments(db::Transaction& tr, const Request& request,
                                           const orgtree::Scope& scope);

struct Department {
    QString name;
    int employees = 0; // all, with a card or not
    int fired = 0;     // of the dismissed type
    int cards = 0, blocked = 0, expired = 0;
    QList<QVariantList> rows; // "Det", columns A to G
};
// One department's card holders; none when it has no holder.
Department department(db::Transaction& tr, int code, const QString& name, int firedType, const QDate& today,
                      const std::function<void(int maximum)>& start = {},
                      const std::function<void()>& step = {});

// The whole report: the dismissed type written back, checks, the copy, the
// office started unless held, the fill; the office made visible however the
// fill ends. Returns the workbook left open and unsaved; null when refused.
std::unique_ptr<printing::Workbook> make(db::Database& database, const TOperatorSession& session,
                                         IniFile* ini, printing::ExcelTemplateReport& excel,
                                         const Request& request, const orgtree::Scope& scope,
                                         const QDate& today, IMessages& messages,
                                         const Progress& progress = {});

} // namespace repdep
