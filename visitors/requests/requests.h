#pragma once
// Visitors' pass requests (BP_REQUEST) without their windows: the editor's
// three fillings (new, edit, copy), its save and the endorsement, the search
// of earlier requests, and the request list's statement, filter, order,
// colours, removal, black-list entry and export.
//
// Every write is one transaction that commits all or rolls back and throws
// db::Error. Values are always bound: a filter, a search or a find value
// never reaches a statement's text, and a prefix matches literally.

#include "core/cardchange/cardrows.h"
#include "visitors/TDMBuro.h"
#include "visitors/blacklist/blacklist.h"
#include "visitors/whom.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class IClock;
class TDMFirm;
class TDMOper;
struct TOperatorSession;

namespace printing
{
class Spreadsheet;
class Workbook;
} // namespace printing

namespace requests
{

namespace sql
{
// pD1, pD2, pF, pS, pM, pOrg, pJob, pPass, pWT, pComm, pIDZ, pDepZ, pInd,
// pOpID, pNick, pMult, pPlant, pN
inline const char* const QUpdReq =
    "update BP_REQUEST set DATE_START=?, DATE_END=?, F_NAME=?, S_NAME=?, M_NAME=?, N_Org=?, JOB=?, "
    "PASSPORT=?, WRPHONE=?, COMMENT=?, APPLIER=?, APPDEPT=?, INDICATION=?, OPERID=?, NickName=?, "
    "REPEATED=?, PLANT_ID=? where N=?";
// pVis, pN
inline const char* const QVis = "update BP_REQUEST set VIS=? where N=?";
// pN: the request a filling reads.
inline const char* const QReq = "select * from BP_REQUEST where N=?";

// The list (QWork). Line 3 takes :pD2 and :pD1; line 4 is the enterprise
// condition with the filter, line 5 the unused condition, line 6 the order.
QStringList QWork();
constexpr int FilterLine = 4;
constexpr int UnusedLine = 5;
constexpr int OrderLine = 6;
} // namespace sql

// Column widths of BP_REQUEST.
namespace len
{
constexpr int Name = 64;
// A name the desks can journal (CARDLOG's names): the save takes no longer
// one, so a request it accepts can be issued.
constexpr int IssuedName = 32;
constexpr int Org = 100;
// An organisation the desks write onto the guest card (CLITAB.DEPAR) while
// the site puts names on cards: the save takes no longer one then, so a
// request it accepts can be issued.
constexpr int CardOrg = cardrows::len::Name;
constexpr int Job = 100;
constexpr int Passport = 128;
constexpr int Comment = 128;
} // namespace len

// --- the editor ----------------------------------------------------------------

// How the request was received (ComboWT): "W", "P" or null.
enum class Received { Writing = 0, Phone = 1, Other = 2 };
// Whom the visitor comes to (ComboTp).
using whom::NoType;
using whom::OutsideEmployee;
using whom::StaffEmployee;
using whom::Whom;

// What the editor shows and saves.
struct Form {
    int CodVis = 0;     // N; 0 until the first save of a new request
    bool FEdit = false; // saving updates row CodVis
    QDate D1, D2;
    QString T1, T2; // "hh:nn" as typed
    QString F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, COMMENT;
    Received wt = Received::Writing;
    bool multi = false;
    int tp = StaffEmployee;
    QVariant dep;        // DEPARTMENT.CODE for staff
    QVariant alOrg;      // AlienOrg.ORG_ID for outside
    QVariant plant;      // PLANT_ID; null or 0: none
    QVariant applier;    // PERSONNEL.USER_ID
    bool used = false;   // USE_DT set ("Востребована" shown)
    QString VIS;         // "0", "1", "2" as stored
    QByteArray photo;    // the picture shown, JPEG; empty: the placeholder
    bool FPhoto = false; // photo is stored with the request on the next save
    // The request's texts as read (an edited one), NULL included, by field
    // name; and those the window left as loaded, which the save writes back
    // as read.
    fieldtext::Kept stored, kept;
    bool operator==(const Form&) const = default;
};

// What a new form starts with.
struct Defaults {
    QDate today;
    QString tStart, tEnd; // OperFactors GUEST_START, GUEST_END as "hh:nn"
    int operPlantId = 0;
    bool visReq = false;   // OperFactors VISREQ: endorsement in force
    bool cliGuest = false; // OperFactors CliGuest: names and organisation go onto the card
};
// The type chosen (ComboTp): staff takes the operator's enterprise when none
// is shown; outside has none.
void applyType(Form& form, int tp, int operPlantId);
Defaults defaults(db::Database& database, const TOperatorSession& session, const IClock& clock);

// The three fillings: a new request; request n to edit (its photo shown,
// not to be stored again); request n copied as a new one (no dates, times,
// comment or multi-use mark; its photo, when it has one, stored with the
// copy). Throws Refusal when request n is gone.
enum class Filling { New, Edit, Copy };
Form fill(db::Transaction& tr, Filling kind, int n, const Defaults& d);
Form fill(db::Database& database, Filling kind, int n, const Defaults& d);

// The refusal of editing a used single-use request; empty when it opens.
QString editRefusal(bool used, bool multi);

// The person's organisation list entries and look-ups the editor offers.
using whom::Choice;
struct Lookups {
    QStringList orgs; // QBPOrg
    QStringList jobs; // QBPJob
    QList<Choice> deps, alienOrgs, plants;
};
// fullNames: departments show FULL_NAME.
Lookups readLookups(db::Database& database, TDMOper& oper, bool fullNames);
// QStDep (staff) or QStAlOrg: the employees of a department or an outside
// organisation, key USER_ID, name FIO.
QList<Choice> employees(db::Database& database, int tp, int code);

// The earlier requests' people whose surname, first name, middle name and
// organisation begin with the non-empty trimmed inputs, regardless of case,
// each taken literally.
QList<TDMBuro::RequestPerson> matching(const QList<TDMBuro::RequestPerson>& people, const QString& f,
                                       const QString& s, const QString& m, const QString& org);
// BBFill: the last earlier request of exactly that person gives document,
// position and photo; unset when there is none.
struct Earlier {
    QString PASSPORT, JOB;
    QByteArray photo;
};
std::optional<Earlier> earlier(db::Database& database, const TDMBuro::RequestPerson& person);

// The save's questions.
struct SaveHooks {
    // The duplicate question; true: the new request is not written.
    std::function<bool(const QString& question)> cancelForDuplicate;
    // The black-list hit window; true: go on.
    blacklist::HitWindow blackList;
};
using whom::Outcome;
using whom::SaveResult;
// The save: names trimmed and capitalised in form (rest kept), checks,
// update or (duplicate question, black-list check) insert with the photo.
// A new request's CodVis and FEdit are set only once its row is written.
// orgOnCard (CliGuest): the organisation is refused above len::CardOrg.
SaveResult save(db::Database& database, const TOperatorSession& session, const IClock& clock, Form& form,
                const SaveHooks& hooks, bool orgOnCard);
// The request edited was deleted on another workstation.
QString deletedText();
// "В системе уже найдена заявка на посетителя …".
QString duplicateQuestion(const Form& form, const TDMBuro::RequestPeriod& found);

// Endorse (VIS "1") or decline ("2") row codVis. Refused with its message
// (empty when written): no endorsement in force or no right C; not saved
// or saved with edits since ("Сначала запишите заявку!").
enum class Decision { Endorse = 1, Decline = 2 };
QString decide(db::Database& database, const TOperatorSession& session, bool visReq, int codVis, bool unsaved,
               Decision decision);

// --- the list ------------------------------------------------------------------

enum class FilterKind { None, Org, Oper, Whom, DepZ, OrgZ };
struct Filter {
    FilterKind kind = FilterKind::None;
    QVariant value; // the organisation, the nickname, USER_ID, CODE or ORG_ID
};
// The lists of the filter dialog: QBPOrg, QBPOper, QBPWhom (USER_ID,
// FIOZ), TDMFirm.QDep (CODE, NAME) and the outside organisations.
struct FilterLists {
    QStringList orgs, opers;
    QList<Choice> whom, deps, alienOrgs;
};
FilterLists readFilterLists(db::Database& database, TDMOper& oper, TDMFirm& firm);
// The warning of a filter chosen without its value; empty when it is set.
QString filterWarning(const Filter& filter);

struct ListState {
    QDate D1, D2;
    Filter filter;
    bool onlyUnused = false;
    QString order = QStringLiteral("order by z.DATE_START, z.DATE_END, z.F_NAME");
};
struct Statement {
    QString sql;
    QVariantList params;
};
// The list's statement: overlapping D1 from midnight to D2 23:59:59, the
// operator's enterprise, the one filter, the unused mark, the order.
Statement listStatement(const TOperatorSession& session, const ListState& state);
// The order line of a click on the column of field; empty: no change.
QString orderBy(const QString& field);
// The range a list opens on: [Заявки] "Начало интервала" (else the first of
// the month) to the day after tomorrow.
std::pair<QDate, QDate> openingRange(const QString& stored, const QDate& today);

// How a row is drawn.
enum class Shade { Normal, Grey, Teal, Red };
struct Look {
    Shade shade = Shade::Normal;
    bool bold = false;
};
Look look(const QVariant& useDt, int repeated, const QDateTime& end, const QString& vis, bool fVis,
          const QDateTime& now);

// "Удалить заявку на посетителя " + fio + "?"
QString deleteQuestion(const QString& fio);
// The request and its photo deleted together.
void remove(db::Database& database, int n);
// "Ошибка при удалении заявки: " + reason.
QString removeErrorText(const QString& reason);
// After a black-list entry: the photo deleted, and the request too when it
// is unused, together.
void afterBlackList(db::Database& database, int n, bool used);

// --- export ------------------------------------------------------------------

struct ExportHead {
    bool fragment = false; // an enterprise-bound operator or a statement filter
    bool onlyUnused = false;
    QString D1, D2;
    QString org; // the organisation filter's value; empty: none
};
// Fragment or whole list, from the state.
bool isFragment(const TOperatorSession& session, const Filter& filter);
QString exportTitle(const ExportHead& head);
// The thirteen exported columns of the list's rows, in its order.
QList<QVariantList> readExportRows(db::Database& database, const Statement& statement);
// The rows on a new workbook; a stop request closes it unfinished
// (officerun::addAndFill).
std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const ExportHead& head,
                                               const QList<QVariantList>& rows, const QDateTime& now);

} // namespace requests
