#pragma once
// The issue of a guest card, shared by both guest desks (by request and by
// the regular-visitor list). The desk asks its questions first (the checks
// below, the mask choice, the black-list check, the photo made JPEG bytes),
// then issue() makes one card change:
//   - the card row and, for the desk by request, the request row are locked
//     and read again; a card whose snapshot, PURPOSE, DATE_KD or latest
//     journal row changed since it was shown, or a single-use request used
//     meanwhile, is refused;
//   - the request completed, the desk's own rows (Issue::inUnit: the list
//     desk's visitor) written, the record's photo (PHOTOTAB) and the card's
//     photos, the card's open journal row closed, the card row, its
//     validity and doors, the CARDLOG row, the event-log row, the request
//     marked used, the card's in/out state reset, the command row;
//   - one commit, then the notice; "Карта выдана." after it.
// A failure leaves nothing of the issue and sends nothing. A card has never
// two open CARDLOG rows. Values are always bound.

#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "photo/pictops.h"
#include "visitors/TDMBuro.h"
#include "visitors/blacklist/blacklist.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

struct TOperatorSession;

namespace guestdesk
{

namespace sql
{
// QGTp: the guest card types with their level (NULL: none set).
inline const char* const QGTp =
    "select c.CLI_KIND, c.KIND_OPIS, p.LEVEL_KD from CLITYPES c left join GUEST_PARAM p "
    "on p.CLI_KIND = c.CLI_KIND where c.INDICATION = 4 order by c.KIND_OPIS";
// The card as the desk holds it: pN
inline const char* const QHeldCard =
    "select CLI_KIND, NUMBER_, FIRM_ID, PURPOSE, DATE_KD from CLITAB where N=?";
// The same under the change's lock (after CardChange::lock): pN
inline const char* const QCardAgain = "select PURPOSE, DATE_KD from CLITAB where N=?";
// pN
inline const char* const QRequest =
    "select N, F_NAME, S_NAME, M_NAME, N_ORG, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, "
    "USE_DT, REPEATED, PLANT_ID, DATE_START, DATE_END, COMMENT from BP_REQUEST where N=?";
// pN
inline const char* const QLockRequest =
    "select N, F_NAME, S_NAME, M_NAME, N_ORG, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, "
    "USE_DT, REPEATED, PLANT_ID, DATE_START, DATE_END, COMMENT from BP_REQUEST where N=? with lock";
// The completion: pPass, pS, pM, pN
// A null keeps the stored text: only the texts completed are written.
inline const char* const QCompleteReq = "update BP_REQUEST set PASSPORT=coalesce(?, PASSPORT), "
                                        "S_NAME=coalesce(?, S_NAME), M_NAME=coalesce(?, M_NAME) where N=?";
// pDT, pN
inline const char* const QUseReq = "update BP_REQUEST set USE_DT=? where N=?";
// pPlant
inline const char* const QPlantDoors = "select GDOORS from PLANTS where PLANT_ID=?";
// QInsLog, N from G_CARDLOG_N: pDT, pOrg, pF, pS, pM, pNUM, pCODE, pRES, pID,
// pNICK, pDEP, pAlOrg, pWP, pPlant, pComm, pComp, pBlank, pFioZ
inline const char* const QInsLog =
    "insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, "
    "REASON_ID, NICKNAME, DEPARTMENT_ID, ORG_ID, WRPHONE, PLANT_ID, COMM, COMP, BLANK, FIO_APPLIER) "
    "values (gen_id(G_CARDLOG_N, 1), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// QNPaper: the paper pass's number (keygen::drawPastKeys)
inline const char* const QNPaper = "GEN_BP_NUM";
} // namespace sql

// Reasons of a CARDLOG row (and the first digit of a card's PURPOSE).
constexpr int ReasonList = 1;
constexpr int ReasonRequest = 2;

// --- texts ------------------------------------------------------------------

QString noCardText();    // "Поднесите карту к считывателю!"
QString noRequestText(); // "Выберите заявку в списке!"
QString surnameText();   // "Несовпадение фамилии посетителя с заявкой!"
QString orgText(); // "Несовпадение названия организации посетителя с заявкой!"
// The request's organisation is longer than the card takes: it is to be
// corrected in the request editor.
QString requestOrgTooLongText();
QString timeText(); // "Некорректно указано время!"
QString expiredText(); // "Попытка выдать пропуск с истекшим сроком действия!"
QString noLevelText();  // the card's type has no guest level
QString lostCardText(); // the card is marked lost (faulty)
QString noDoorsText();  // the mask gives the card no door
// The enterprise's mask chosen with no enterprise: none given and the
// operator has none; says what to choose or set, and where.
QString noPlantText();
// The request is locked by another workstation's issue.
QString requestBusyText();
QString usedText();                               // the request was used on another workstation
QString requestGoneText();                        // the request was removed meanwhile
QString issuedText();                             // "Карта выдана."
QString failureText(const QString& databaseText); // "Ошибка при выдаче карты: " + text
QString photoErrorText(const QString& text);      // "Ошибка записи фотографии: " + text
QString returnNote(); // " Изъята автоматически при следующей выдаче."
// The note after a confirmed black-list hit: the mark, then the note, cut to
// 255 characters.
QString blackListNote(const QString& comm);
// "Некорректная дата "<text>"".
QString badDateText(const QString& text);

// --- the guest types and the held card ------------------------------------

struct GuestType {
    int cliKind = 0;
    QString name;
    std::optional<int> level; // GUEST_PARAM.LEVEL_KD; none: not set
};
QList<GuestType> guestTypes(db::Transaction& tr);

// A guest card held at the desk, as it was shown.
struct HeldCard {
    CardSnapshot shown;       // cliN 0: no card
    int code = 0;             // CardN: the decimal code, CARDLOG.CARDCODE
    QString hex;              // NUM_KD
    QString number;           // NUMBER_ as shown ("Карта №:"), CARDLOG.CARDNUM
    std::optional<int> level; // LGuest; none: the type has no guest level
    QString purpose;          // CLITAB.PURPOSE as shown
    QDateTime dateKd;         // CLITAB.DATE_KD as shown
    int lastLog = 0;          // N of the card's latest card journal row; 0: none
    bool lastLogOpen = false; // that row had no DT_RETURN

    bool held() const { return shown.cliN != 0; }
};
// The card is marked lost ("Карта утеряна (неисправна)"): no desk issues it.
bool isLost(const HeldCard& card);

// What a code read or typed finds.
enum class Found { Held, NotRegistered, NotGuest, OtherFirm };
struct LookUp {
    Found found = Found::NotRegistered;
    HeldCard card;    // Held only
    QString cardText; // "Карта №:" (ECard)
    QString hexText;  // "Код карты, hex:" (EHex)
};
// The card of a hexadecimal code (any length up to 8 digits; already
// rotated for a HID reader). A firm other than 0 and the operator's holds
// only for a superadmin.
LookUp lookUp(db::Transaction& tr, const TOperatorSession& session, const QList<GuestType>& types,
              const QString& hex);
// "нет карты": what the reader group shows with no card.
QString noCardShown();

// --- the desk by request ----------------------------------------------------

// A request as the desk reads it.
struct Request {
    int N = 0;
    QString F_NAME, S_NAME, M_NAME, N_ORG, PASSPORT, WRPHONE, INDICATION, COMMENT;
    QVariant APPLIER, APPDEPT, PLANT_ID;
    QDateTime USE_DT, DATE_START, DATE_END;
    int REPEATED = 0;
};
std::optional<Request> readRequest(db::Transaction& tr, int n);
// The request and its stored photo (PHOTOTAB; empty when none), read
// together for the desk's fill.
struct RequestFill {
    Request request;
    QByteArray photo;
};
std::optional<RequestFill> readFill(db::Database& database, int n);
// Where a request sends its visitor, as the desk's fill shows it: to a
// department unless INDICATION is "0".
bool toDepartment(const Request& request);
// The enterprise of a request as the fill chooses it: its PLANT_ID, or for
// a staff visit without one the operator's enterprise; 0 when none.
int requestPlant(const Request& request, const TOperatorSession& session);
// FioZ: the names of the employee visited joined by blanks; empty when none.
QString applierName(db::Transaction& tr, const QVariant& applier);

// What the operator typed at the desk by request (trimmed or not: the
// checks trim).
struct Typed {
    QString f, s, m, org, passport, comm;
    QTime endTime; // null: the box holds no time
    QDate endDate;
};
// The refusals of the issue in their order, before anything is asked: no
// card, no request, surname, the request's organisation longer than the
// card takes (orgOnCard), organisation, end time, expired, no level, a lost
// card. Empty when the issue may go on; end is set then.
QString requestRefusal(const HeldCard& card, const std::optional<Request>& request, const Typed& typed,
                       const QDateTime& now, QDateTime* end, bool orgOnCard);

// The typed texts under the text rule (shared/fieldtext.h) before any
// question, each against the narrowest column it goes to: the names as the
// journal takes them, where from as the card row when it goes there (else
// as the journal), the passport as passportCaption and the note. The
// message refusing the first field, empty when every one can be stored.
QString textRefusal(const Typed& typed, const QString& passportCaption, bool orgOnCard);

// --- the issue --------------------------------------------------------------

// The door mask: RGMask 0 the enterprise's guest mask (PLANTS.GDOORS; no
// enterprise chosen: the operator's), 1 the mask of the department
// (toDepartment) or outside organisation visited; empty for appDept 0 or a
// missing row.
struct MaskChoice {
    int rgMask = 0;
    int plantId = 0; // 0: none chosen
    bool toDepartment = true;
    int appDept = 0;
};
QByteArray guestMask(db::Transaction& tr, const TOperatorSession& session, const MaskChoice& choice);
// The mask of a choice; Refusal(noDoorsText()) when it opens none of the
// doors of DOORSTAB, Refusal(noPlantText()) when that is for want of an
// enterprise.
QByteArray doorMaskOrRefuse(db::Transaction& tr, const TOperatorSession& session, const MaskChoice& choice);
// The desk by request's mask choice: the destination and enterprise of the
// request row.
MaskChoice requestMask(const Request& request, int rgMask, const TOperatorSession& session);
// The card refusals a desk makes before its questions (read-only): a lost
// card, a mask without a door. Empty when none.
QString cardRefusal(db::Database& database, const TOperatorSession& session, const HeldCard& card,
                    const MaskChoice& choice);

// The photo chosen at the desk: kept as stored, or replaced by JPEG bytes
// (a removed photo: the placeholder picture).
struct Photo {
    enum Kind { Keep, Store } kind = Keep;
    QByteArray jpeg;
};

// The CARDLOG columns the desk decides. The desk by request takes the
// request's columns (organisation, names, phone, destination, enterprise,
// applicant) from the row locked in the change.
struct Journal {
    QString deptOrEnt;
    QString fam, given, mid;
    QString wrPhone; // "W", "P" or empty: NULL
    std::optional<int> departmentId, orgId;
    int plantId = 0;
    QString comm;
    QString fioApplier;
    std::optional<int> blank;
};

// The request of the desk by request: locked, checked again against what
// was typed, completed and marked used in the change.
struct RequestUse {
    int n = 0;
    QString surname, org;           // typed, trimmed: checked again
    QString passport, sName, mName; // typed, trimmed: fill the request's empty ones
};

struct Issue {
    HeldCard card;
    int reason = ReasonRequest; // CARDLOG.REASON, PURPOSE's first digit
    int recordN = 0;            // request N or regular visitor N (see inUnit)
    std::optional<RequestUse> request;
    // Runs in the change after the locks and the request, before any card
    // row: the desk's own rows (the list desk registers or updates the
    // visitor there). Returns the record's N; it replaces recordN.
    std::function<int(CardChange& change)> inUnit;
    // The card row: names and organisation typed, trimmed.
    QString f, s, m, org;
    bool writeNames = false;  // CliGuest
    bool holderOnly = false;  // with writeNames: f the holder, S_NAME/M_NAME ''
    bool writeDepar = false;  // CliGuest (the list desk: always)
    bool photoOnCard = false; // CliGuest: the photo also as the card's
    QDateTime end;
    MaskChoice mask;
    Photo photo;
    TDMBuro::PhotoTab photoTab = TDMBuro::PhotoTab::Request;
    Journal journal;
};

// The change alone, in the caller's unit (tests, the runner below). The
// moment of the issue is the desk clock's now.
void write(CardDesk& desk, CardChange& change, const Issue& in);
// The change run by the card runner: "Карта выдана." after the commit, the
// failure shown as failureText. True when issued.
bool issue(CardDesk& desk, const Issue& in);

// The journal row of an issue or paper pass as written (texts cut to the
// columns here).
struct LogRow {
    QDateTime dt;
    Journal journal;
    QString cardNum; // pass number, or "NoCard"
    int cardCode = 0;
    int reason = ReasonRequest;
    int reasonId = 0;
    QString nick, comp;
};
void insertLog(db::Transaction& tr, const LogRow& row);

// The request of use locked and read again: refused when it is gone, used
// (single-use) or no longer of the surname and organisation typed; the typed
// passport and names fill its empty ones. The request as it now stands.
Request useRequest(db::Transaction& tr, const RequestUse& use);

// The journal columns of a request (after its completion): its destination
// and enterprise as the fill shows them.
void requestJournal(db::Transaction& tr, const TOperatorSession& session, const Request& request,
                    Journal& journal);

// --- the desk by request's click ----------------------------------------------

// The photo to store from the picture shown when the desk is to store one
// (FPhoto): its bytes, or the placeholder picture for a removed photo. A
// picture that does not convert keeps the stored photo: Keep, and error
// gets photoErrorText(reason).
Photo photoToStore(bool set, bool removed, const photo::Picture& picture, QString* error);

// What the desk by request gives its issue.
struct RequestIssue {
    HeldCard card;
    std::optional<Request> request; // the current request, as listed
    Typed typed;
    int rgMask = 0;
    bool cliGuest = false;
    Photo photo;
};
struct RequestHooks {
    // Writes RGMask_ItemIndex of [TFVRequest].
    std::function<void(int rgMask)> saveMask;
    // The hit window: true goes on despite the black list.
    blacklist::HitWindow hits;
    // The photo to store, asked once the request's refusals pass (its own
    // error shown there); unset: RequestIssue::photo.
    std::function<Photo()> photo;
};
// BBGetClick without its window: the refusals (shown as errors), the photo, the mask
// choice saved, the black-list check (a confirmed hit marks the note), then
// issue(). The destination and enterprise come from the request, not from
// the window. True when the card was issued.
bool issueByRequest(CardDesk& desk, const RequestIssue& in, const RequestHooks& hooks);

} // namespace guestdesk
