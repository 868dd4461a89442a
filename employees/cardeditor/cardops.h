#pragma once
// The card operations of the employee card editor that need no card reader:
// annulment, loss, blocking and unblocking, the blocking button's state and
// the change of the pass number. Each is a function the editor calls with
// what it shows (ShownCard); each checks the operator's letters itself, asks
// its question before anything is written, then runs in one card change
// (core/cardchange.h): the card row, the person rows, the periods, the
// journal rows, the ACS event row and the command row commit together, and
// the notices go out only after the commit. Every message goes through the
// main data module's IMessages; a failure leaves the database as it was and
// the editor reloads the stored state.

#include "core/changesequence.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class CardChange;
class IClock;
class TMainDM;
struct CardSnapshot;

namespace db
{
class Transaction;
}

namespace cardops
{

// What an operation needs from the workstation.
struct Env {
    TMainDM& dm; // connection, login context, messages, event log
    const IClock& clock;
    NoticeSender send; // TFMain::ipnsend in the workstation
};

// The editor's person and card as shown.
struct ShownCard {
    int uid = 0;    // PERSONNEL.USER_ID
    int cliN = 0;   // the held card's N; 0: none
    int status = 0; // CARD_STS shown; -1: none shown
    QString hex;    // ECHex: the held card's code
    QString fName;  // the name fields as typed
    QString sName;
    QString mName;
    QString number;     // ETabN: TABN of staff, NUM of an outside employee
    QVariant cliKind;   // the chosen type (CLI_KIND); null: none
    QString typeName;   // its KIND_OPIS
    QString indication; // its INDICATION: "1" staff, "0" outside organisation
    int firmId = 0;     // FIRM_ID of the plant shown; 0: none
    QString passNumber; // ENumProp
    QDateTime validUntil;
    int level = 0;        // SpinLevel
    int lost = 0;         // SpinLost
    QString blockCaption; // BBBlock's caption

    // The three names joined by single blanks, as typed.
    QString fio() const;
    // The same of the trimmed names.
    QString trimmedFio() const;
};

enum class Outcome {
    Done,      // committed (the notices are sent)
    Cancelled, // the operator said "Нет", or nothing to do
    Refused,   // a rule or another workstation refused it; a message was shown
    Failed,    // the database refused it; rolled back, the message was shown
};

struct Result {
    Outcome outcome = Outcome::Cancelled;
    int level = 0;      // the card's level after blocking or unblocking
    QString passNumber; // the number after a number change
    // What the editor shows after a change that committed (the shown card
    // with the operation's changes: after annulment and loss no card, the
    // pass number cleared only by annulment).
    ShownCard after;
    bool done() const { return outcome == Outcome::Done; }
};

// The blocking button's caption and availability for a status (-1: none
// shown); status 3 offers "Разблокировать" once validUntil is at or before
// now.
struct BlockButton {
    QString caption;
    bool enabled = false;
};
BlockButton StatusChange(int status, const QDateTime& validUntil, const QDateTime& now);

// The letters: replacement needs Z; annulment and loss V or Z; the pass
// number З or the built-in administrator (operator 1).
bool mayReplace(const QString& letters);
bool mayAnnul(const QString& letters);
bool mayChangeNumber(const QString& letters, int operId);

// Messages of the operations.
QString staleText();   // the card is no longer as shown
QString noRightText(); // the letters do not allow it

// Locks card cliN, its holders and person uid, and refuses (staleText)
// unless the person still holds the card in the status shown.
CardSnapshot lockHeld(CardChange& change, int uid, int cliN, int status);

// "Аннулировать": the card back as a free card; every holder cleared and
// journalled (event 11).
Result annul(Env& env, const ShownCard& shown);
// "Утеря карты": the card kept as lost, period closed with reason "1",
// event 10.
Result loss(Env& env, const ShownCard& shown);
// BBBlock: blocks (status 1, or 3 with the caption "Заблокировать") or
// unblocks (status 2); anything else changes nothing.
Result block(Env& env, const ShownCard& shown);

// TFNewNumP's check of a typed pass number for card type tp: empty when it
// is accepted, else the message. uid 0 or less looks for no other holder.
QString checkPassNumber(db::Transaction& tr, int uid, int tp, const QString& number);

// The counter of type tp after its held number changed from oldNumber to
// newNumber: the tail after the type's own prefix is the counter value.
// Conditional updates in the counter row.
void adjustCounter(db::Transaction& tr, int tp, const QString& prefix, const QString& oldNumber,
                   const QString& newNumber);

// BNewNumClick after the dialog returned newNumber: the person's, the
// card's and the open period's number, the counter and event 12, in one
// transaction; no command row, no notice.
Result changeNumber(Env& env, const ShownCard& shown, const QString& newNumber);

// What BBPrintClick hands the pass printing (TFPrintCard): the card, the
// person, FPrint when there is no card, Ind 1 for staff (department shown).
struct PrintCardRequest {
    int CLI_N = 0;
    int UID = 0;
    bool FPrint = false;
    int Ind = 0;
};
PrintCardRequest BBPrintClick(int cliN, int uid, bool departmentShown);

// BNewNumClick: for a stored person with a card, asks the new number (the
// dialog TFNewNumP in the editor: uid, card type, current number) and
// changes it when it differs.
using NumberDialog = std::function<std::optional<QString>(int uid, int tp, const QString& current)>;
Result BNewNumClick(Env& env, const ShownCard& shown, const NumberDialog& ask);

} // namespace cardops
