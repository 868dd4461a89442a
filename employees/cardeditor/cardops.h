#pragma once
// The card operations of the employee card editor that need no card reader:
// annulment, loss, blocking and unblocking, the blocking button's state and
// the change of the pass number. Each is a function the editor calls with
// what it shows (ShownCard); each checks the operator's letters itself, asks
// its question before anything is written, then runs in one card change
// (core/cardchange/cardchange.h): the card row, the person rows, the periods, the
// journal rows, the ACS event row and the command row commit together, and
// the notices go out only after the commit. Every message goes through the
// desk's IMessages (cards/runner.h); a failure leaves the database as it was
// and the editor reloads the stored state.

#include "cards/printrequest.h"
#include "cards/runner.h"
#include "core/cardchange/carddesk.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace cardops
{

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

    // The name from the fields' parts (shared/personname.h).
    QString fio() const;
};

// The texts the journal rows of loss, blocking and the number change name
// (the names and the number as shown, not yet saved) under the rule the
// save applies (usercard::checkNameTexts), composed in place; a missing
// surname refused too. The refusal, else empty. Each of those keys runs it
// before its question and writes nothing when refused.
QString journalTextRefusal(ShownCard& shown);

using cards::Outcome;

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

// The letters do not allow it.
QString noRightText();

// "Аннулировать": the card back as a free card; every holder cleared and
// journalled (event 11).
Result annul(CardDesk& desk, const ShownCard& shown);
// "Утеря карты": the card kept as lost, period closed with reason "1",
// event 10.
Result loss(CardDesk& desk, const ShownCard& shown);
// BBBlock: blocks (status 1, or 3 with the caption "Заблокировать") or
// unblocks (status 2); anything else changes nothing.
Result block(CardDesk& desk, const ShownCard& shown);

// BNewNumClick after the dialog returned newNumber: the person's, the
// card's and the open period's number, the counter and event 12, in one
// transaction; no command row, no notice.
Result changeNumber(CardDesk& desk, const ShownCard& shown, const QString& newNumber);

// What BBPrintClick hands the pass printing.
cards::PrintCardRequest BBPrintClick(int cliN, int uid, bool departmentShown);

// BNewNumClick: for a stored person with a card, asks the new number (the
// dialog TFNewNumP in the editor: uid, card type, current number) and
// changes it when it differs.
using NumberDialog = std::function<std::optional<QString>(int uid, int tp, const QString& current)>;
Result BNewNumClick(CardDesk& desk, const ShownCard& shown, const NumberDialog& ask);

} // namespace cardops
