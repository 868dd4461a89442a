#pragma once
// The register of regular visitors (VISITORS) without its windows: the
// list's statement, scope, filter and order, the find, the card's filling,
// type and employee narrowing, the photo's fitting, its save, the removal
// (also after a black-list entry) and the export.
//
// Every write is one transaction that commits all or rolls back and throws
// db::Error. Values are always bound: a filter or a find value never reaches
// a statement's text, and a find prefix matches literally.

#include "core/data/TDMOper.h"
#include "visitors/TDMBuro.h"
#include "visitors/blacklist/blacklist.h"
#include "visitors/whom.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TDMFirm;
struct TOperatorSession;

namespace printing
{
class Spreadsheet;
class Workbook;
} // namespace printing

namespace regulars
{

namespace sql
{
// The list (QWork): line 4 takes the scope and the filter, line 5 the order.
QStringList QWork();
constexpr int WhereLine = 4;
constexpr int OrderLine = 5;
// The row a card is filled from: pN.
inline const char* const QVis = "select * from VISITORS where N=?";
// The employees the card offers (QSt).
inline const char* const QSt = "select USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, PLANT_ID "
                               "from PERSONNEL order by F_NAME, S_NAME";
} // namespace sql

// Column widths the card allows.
namespace len
{
constexpr int Name = 64;
constexpr int Org = 100;
constexpr int Job = 100;
constexpr int Passport = 128;
constexpr int Comment = 255;
} // namespace len

// --- the list ----------------------------------------------------------------

// TFFiltrGuest's choice: each box with its value.
struct Filter {
    bool byPlant = false;
    QVariant plant; // PLANT_ID
    bool byOrg = false;
    QString org; // DEPTORENT
    bool isSet() const { return byPlant || byOrg; }
    bool operator==(const Filter&) const = default;
};
// The warning of a ticked box without its value; empty when the filter is
// complete.
QString filterWarning(const Filter& filter);
// The filter after the dialog's OK: with neither box ticked the current one
// stays.
Filter applied(const Filter& current, const Filter& chosen);

struct Statement {
    QString sql;
    QVariantList params;
};
// The list's statement: the operator's enterprise (with 0) unless a
// superadmin, only 0 without an enterprise; the filter; the order.
Statement listStatement(const TOperatorSession& session, const Filter& filter,
                        const QString& order = QStringLiteral("order by v.FAMNAME, v.GIVENNAME"));
// The order line of a click on the column of field; empty: no change.
QString orderBy(const QString& field);
// "Поиск:": the first of the surnames beginning with the trimmed text,
// regardless of case, literally; 0 for an empty text; -1 when none.
int findRow(const QStringList& surnames, const QString& text);
// "другое", "письменно" or "по телефону" for a stored WRPHONE.
QString wtText(const QVariant& wrPhone);

// "Удалить посетителя " + fio + " из списка?"
QString deleteQuestion(const QString& fio);
// The visitor's photo and row deleted together (also after a black-list
// entry).
void remove(db::Database& database, int n);
// What TFAddVisBlack is prefilled with.
blacklist::Entry blackListEntry(const VisitorRow& row);

// --- the card ------------------------------------------------------------------

// Whom the visitor comes to (ComboTp).
using whom::NoType;
using whom::OutsideEmployee;
using whom::StaffEmployee;
using whom::Whom;
// "Пропуск заказан" (ComboWT): -1 none chosen, stored "P".
enum Ordered { NoOrder = -1, Writing = 0, Phone = 1 };

// What the card shows and saves.
struct Form {
    int CodVis = 0;     // N; 0 for a new visitor
    bool FEdit = false; // saving updates row CodVis
    bool FPhoto = false;
    QString F_NAME, S_NAME, M_NAME, DEPTORENT, NAMESPEC, PASSPORT, COMM;
    int wt = NoOrder;
    int tp = StaffEmployee;
    QVariant dep;     // DEPARTMENT.CODE for staff
    QVariant alOrg;   // AlienOrg.ORG_ID for outside
    QVariant plant;   // PLANT_ID; null: none
    QVariant applier; // PERSONNEL.USER_ID
    QByteArray photo; // JPEG shown; empty: the placeholder
    // The card's texts as read, NULL included, by field name; and those the
    // window left as loaded, which the save writes back as read.
    fieldtext::Kept stored, kept;
};

// A new card: staff type, the operator's enterprise (0 without one).
Form newForm(const TOperatorSession& session);
// The card of row n with its stored photo; throws Refusal when it is gone.
Form fill(db::Database& database, int n);
// The type chosen: staff takes the operator's enterprise when none is
// shown; outside has none.
void applyType(Form& form, int tp, int operPlantId);

// One of the card's choices.
using whom::Choice;
// QSt's rows.
struct Employee {
    int USER_ID = 0;
    QString FIO;
    QString INDICATION;
    int PLANT_ID = 0;
};
struct Lookups {
    QStringList orgs, jobs; // TDMBuro.QOrg, QJob
    QList<Choice> deps, alienOrgs, plants;
    QList<Employee> staff; // QSt
};
// fullNames: departments show FULL_NAME.
Lookups readLookups(db::Database& database, TDMFirm& firm, TDMOper& oper, bool fullNames);
// QSt narrowed: staff of the department's enterprise and of enterprise 0,
// or every outside employee; all of them before a choice.
QList<Employee> employeesFor(const QList<Employee>& all, int tp, const QVariant& depPlant, bool chosen);

// Where ImageF lies in Panel1 for a picture of that size (none: empty).
QRect ResizeImage(const QSize& picture, const QSize& panel);

// "В списке уже есть посетитель … . Отменить запись?"
QString duplicateQuestion(const VisitorRow& found);

struct SaveHooks {
    // The duplicate question; true: the new visitor is not written.
    std::function<bool(const QString& question)> cancelForDuplicate;
};
using whom::Outcome;
using whom::SaveResult;
// The save: names trimmed and capitalised with the rest lowered in form,
// checks, update or (duplicate question) insert, then the photo. A new
// visitor's CodVis and FEdit are set only once its row is written.
SaveResult save(db::Database& database, Form& form, const SaveHooks& hooks);

// --- export ------------------------------------------------------------------

// FIO, DEPTORENT, NAMESPEC, PASSPORT, FIOZ, ORGZ of the list's rows.
QList<QVariantList> readExportRows(db::Database& database, const Statement& statement);
std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QList<QVariantList>& rows,
                                               const QDateTime& now);

} // namespace regulars
