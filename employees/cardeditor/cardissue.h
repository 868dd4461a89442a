#pragma once
// Issue of a card to the person the employee card editor shows, and the
// pieces the replacement shares with it: the default level and doors, the
// card-issue period, the validity rule and the writes of the card row,
// validity and photos. The holder's take-over is cards/holder.h, the end of
// the card's vehicle passes vehicles/autopass.h.
//
// The issue asks everything first (the level in "Выдача карты", the transfer
// of a held card, a date when an organisation's lease has passed), draws the
// pass number apart (a number of a failed issue is skipped, never given
// twice), and then makes the change in one card-change unit without waiting
// on the operator: the card row and the person row locked, holder and the
// person's own card read again, every row written, one AcsCommand row, one
// commit, then the notice. A failure leaves nothing of the issue.
//
// Statements take the caller's transaction; values are always bound.

#include "cards/cardreaderpanel.h"
#include "cards/holder.h"
#include "core/cardchange/carddesk.h"
#include "core/cardchange/cardrows.h"
#include "core/cardchange/changesequence.h"
#include "core/cardchange/doormask.h"
#include "core/data/TMainDM.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class IClock;
class IMessages;
struct TOperatorSession;

namespace issuesql
{
// pID
inline const char* const QPersonCard = "select CLI_N from PERSONNEL where USER_ID=?";
// pCode
inline const char* const QDepName = "select NAME from DEPARTMENT where CODE=?";
// pID
inline const char* const QOrgLease = "select NAME, DATE_END from AlienOrg where ORG_ID=?";
} // namespace issuesql

namespace cardissue
{

// The default access level: the staffing position's (department cdep,
// profession cjob) when cdep is 1 or more, else the organisation's; 1 when
// there is none. The department's own level is never taken.
int FindLevel(db::Transaction& tr, int CDep, int CJob, int COrg);

// The default door mask. Staff (tp 1): the staffing position's mask when it
// has one, else the department's, else none. Outside organisation (tp 0):
// the mask of organisation cOrg (none when cOrg is below 1).
QByteArray DefDoors(db::Transaction& tr, int Tp, int CDep, int CJob, int COrg);

// AddHistCard: closes every open period of the card at dEnd with no reason
// and opens the person's period at dBeg with the pass number (none: null).
void AddHistCard(db::Transaction& tr, const QString& operFio, int sts, const QDateTime& dEnd,
                 const QDateTime& dBeg, int uid, int cliN, const QString& cellPosition);

// The validity of a card issued on issueDate.
struct Validity {
    QDate until;      // valid when no question is needed
    bool ask = false; // the lease has passed: TFEnterDat asks
    QString question; // its Label1
    QDate offered;    // its DE1: today plus 365 days
};
// One calendar year (29 February gives 28 February); for an employee of an
// organisation with a lease end (leaseEnd valid) that day, asked anew when
// today is on or after it.
Validity validityRule(const QDate& issueDate, const QDate& today, bool outside, const QString& orgName,
                      const QDate& leaseEnd);
// The stored moment: the date with the current time of day in hours and
// minutes (as "hh:nn" shows it).
QDateTime validityMoment(const QDate& until, const QDateTime& now);

// Whom the journal rows of a card change name (the editor's fields).
using JournalSubject = DoorJournalSubject;

// DatExpireCard: replaces the card's validity and journals event 6.
void writeValidity(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int cliN,
                   const QDateTime& until, const JournalSubject& subject);

// SavePhoto: the person's photo (JPEG) stored and journalled (event 3).
void savePersonPhoto(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int uid,
                     const QByteArray& jpeg, const QString& fio, const QString& uin);

// What the issue and the replacement give the new card and its holder.
struct Issued {
    int cliN = 0;
    int level = 1;
    int lost = 0; // LOST_KD
    QString number;
    QDate birth;
    QDate issueDate;
    QDate issueDay;
    QString passNumber;
};
struct IssuePerson;
// The new card's row; `depar` the place written on it.
cardrows::CardRow issuedCardRow(const IssuePerson& person, int tp, const Issued& is, const QString& depar);
// The place a new card names: the staff department's NAME (never its full
// name), the outside organisation's name.
QString cardDepartment(db::Transaction& tr, const IssuePerson& person, int tp);
// The issue's journal row of the new card.
void journalIssued(db::Transaction& tr, const TOperatorSession& session, const IClock& clock,
                   const JournalSubject& subject, const Issued& is);
// The outside employee's doors: the organisation's mask.
QList<bool> orgTicks(db::Transaction& tr, const QList<Door>& doors, const IssuePerson& person);
// A door list fitted to the doors: missing ticks off, extra ones dropped.
QList<bool> fitted(QList<bool> ticks, const QList<Door>& doors);
// After the new card's doors: the person's new photo and the card's photos,
// the edit mark, the person row holding the card (a type change journalled)
// and the new period.
void finishIssue(db::Transaction& tr, CardDesk& desk, const IssuePerson& person, int tp, const Issued& is,
                 const JournalSubject& subject, const QDateTime& now);

// ---- The issue --------------------------------------------------------

// The person as the editor shows it.
struct IssuePerson {
    bool black = false;    // FBlack
    bool notSaved = false; // NewCard
    // The PERSONNEL row as UpdateUserData writes it (USER_ID the person,
    // INDICATION "1" staff or "0", CLI_KIND the chosen type or none, PLANT_ID
    // the plant shown for staff). The issue fills CLI_N, CARD_STS,
    // GettingDATE, CELLPOSITION and LOST_KD.
    PersonRow row;
    int storedType = -1; // CliTp
    QString typeName;    // KIND_OPIS of the chosen type
    int firmId = 0;      // FIRM_ID of the plant shown (staff)
    QString depName;     // staff: the department as the list shows it
    QString profName;    // staff: the profession shown
    QString orgName;     // outside: the organisation shown
    QString heldHex;     // ECHex: the card the person holds, empty when none
    QString heldDec;     // ECDec
    // Staff whose door list was changed by hand (FDoor): its ticks, in
    // DOORSTAB order.
    std::optional<QList<bool>> doors;
    // A new picture chosen (FPhoto): the JPEG to store.
    std::optional<QByteArray> photo;
};

// "Выдача карты" as the issue and the replacement open it.
struct GetCardRequest {
    QString question; // Label1
    QDate date;       // DEDat
    bool dateEnabled = false;
    int level = 1;
    int maxLevel = 32;
    bool replacement = false; // the four reasons shown
    int helpContext = 115;
};
struct GetCardAnswer {
    QDate date;
    int level = 1;
    QString reason = QStringLiteral("1"); // REASON code of the item chosen
};

// The operator's answers, asked before the change.
class IssueQuestions
{
public:
    virtual ~IssueQuestions() = default;
    // TFGetCard; none when not answered "Да".
    virtual std::optional<GetCardAnswer> getCard(const GetCardRequest& request) = 0;
    // TFEnterDat: the date it closes with.
    virtual QDate enterDate(const QString& label, const QDate& offered) = 0;
};

// What the editor shows after the issue.
struct IssueResult {
    bool issued = false;
    bool failed = false;   // refused or failed in the change: the stored state may differ from the shown
    bool focusDec = false; // manual entry with no code: the focus into EDec
    int cliN = 0;
    QString hex;
    int code = 0;
    QDate issueDate;
    int level = 1;
    QString passNumber;
    QString number; // the number field (an outside employee's takes the pass number)
    QDateTime validUntil;
    QDate birth;     // as stored; empty stays empty
    QDate issueDay;  // as stored; empty stays empty
    QString maskOld; // the card's text mask as written
};

// Texts of the issue.
QString failureText(const QString& databaseText);
// Label1 of "Выдача карты" for an issue.
QString issueQuestion(const IssuePerson& person, const QString& hex, qint32 code);

// ---- Steps the issue and the replacement share ---------------------------

// What the operator answered, before the change.
struct IssueAnswers {
    int cliN = 0; // the card given
    qint32 code = 0;
    std::optional<cards::CardHolder> holder; // its holder, who agreed to lose it
    GetCardAnswer card;
    QDate until;
};

// "Выдача карты" as offered for the person: the default level, the question.
GetCardRequest cardRequest(db::Transaction& tr, const IssuePerson& person, int tp, const QString& hex,
                           qint32 code, const QDate& today, bool use256Levels);
// An outside employee's organisation lease end (none for staff or no lease).
QDate orgLeaseEnd(db::Transaction& tr, const IssuePerson& person, int tp);
// The card's end date by the rule, or the one TFEnterDat gives when asked.
QDate askValidity(IssueQuestions& questions, const Validity& v);

// BBGetClick without the window. shown takes the issued card before
// "Карта выдана." is told, so the window shows it first.
IssueResult BBGetClick(CardDesk& desk, IssueQuestions& questions, const IssuePerson& person,
                       const cards::ReaderInput& reader,
                       const std::function<void(const IssueResult&)>& shown = {});

} // namespace cardissue
