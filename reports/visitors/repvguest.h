#pragma once
// The selective visitor report: the guest passes of a period that meet the
// chosen filters, in one of eight orders, in a copy of Template_Guest.xls
// whose first-entry and last-exit columns (O, P) are deleted, so the
// comment is in O. No passage events.
//
// Every filter value is bound: a surname or an organisation may hold any
// character. The surname matches whole, in any letter case.

#include "core/office/reportmodule.h"
#include "reports/visitors/visitorjournal.h"

namespace repvguest
{

struct Request : guestlog::TypedPeriod {
    bool chFio = false;
    QString fio; // EFio
    bool chDep = false;
    std::optional<int> dep; // ComboDep's key
    bool chOrg = false;
    std::optional<int> org; // ComboOrg's key
    bool chOrgP = false;
    QString orgP; // ComboOrgP's text
    bool chPlant = false;
    std::optional<int> plant; // ComboPlant's key
    bool chTp = false;
    int tp = -1; // 0 "бумажный", 1 "карточка"
    bool chIz = false;
    bool chNIz = false;
    int sort = 0; // ComboSort, -1 none
};

// Characters CARDLOG.FAMNAME and CARDLOG.DEPTORENT take.
constexpr int FamNameLength = 32;
constexpr int DeptOrEntLength = 100;

// "order by ..." of ComboSort's item (0 to 7).
QString orderLine(int sort);
// The warning of an unfilled ticked filter, or of a surname or visitor
// organisation its column cannot hold (too long, a character outside CP1251,
// a control character); empty when none.
QString check(const Request& request);
// The conditions of the ticked filters after the enterprise scope.
guestlog::Clause filter(const guestlog::VisitorJournal& journal, const Request& request);
QString reportPath(const QString& exeDir, const Request& request);

// The journal rows' fifteen cells each, A to O.
QList<QVariantList> collect(guestlog::JournalRun& run, const Request& request, const guestlog::Period& period,
                            const std::function<void(int total)>& start = {},
                            const std::function<void()>& step = {});
void fill(printing::Sheet& sheet, const guestlog::Period& period, const QList<QVariantList>& lines);

// The whole report: warnings, the template copy (errors), a renewed
// application ("Не удается вызвать MS Excel!" when it cannot start), the fill
// (the application shown however it ends).
std::unique_ptr<printing::Workbook> make(guestlog::VisitorJournal& journal,
                                         printing::ExcelTemplateReport& excel, Request request,
                                         IMessages& messages, const Progress& progress = {});

} // namespace repvguest
