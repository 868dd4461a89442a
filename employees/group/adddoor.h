#pragma once
// One door granted to many cardholders at once, without touching their
// other doors. The people are those of a card type (the person's CLI_KIND),
// of a department, of an outside organisation, or a hand-picked list; only
// those holding a card (CLI_N not null and not 0) are reached, blocked cards
// too.
//
// Each card is one card change: the door is written in the card's form
// (a USRDOORACCESS row, deleted and inserted again; or a new 64-byte mask
// that keeps the bits of the listed doors set in the stored mask, missing
// bytes read as zero, plus the chosen door), the journal row 4
// "  разрешен доступ в " + the door's name, the card's AcsCommand row, one
// commit, then its notice. A card that fails is reported and left as it
// was; the run goes on with the next.

#include "core/cardchange/changesequence.h"
#include "core/cardchange/doormask.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class IClock;
class IMessages;
struct TOperatorSession;

namespace db
{
class Database;
}

namespace adddoor
{

namespace sql
{
// The selection line and the card condition follow.
inline const char* const QCli = "select p.USER_ID, p.CLI_N, p.F_NAME, p.S_NAME, p.M_NAME, p.TABN, c.NUM_KD "
                                "from PERSONNEL p inner join CLITAB c on p.CLI_N=c.N";
inline const char* const QCliCards = "and (p.CLI_N is not null) and (p.CLI_N <> 0)";
// pcli, pD
inline const char* const QDelNewDoor = "delete from USRDOORACCESS where CLI_N=? and DOORN=?";
// pCli, pD
inline const char* const QInsNewDoor = "insert into USRDOORACCESS (CLI_N, DOORN) values (?, ?)";
} // namespace sql

// Whom the door is granted to.
enum class Choice { None, Type, Department, Organisation, Chosen };
struct Selection {
    Choice choice = Choice::None;
    std::optional<int> id; // the type, department or organisation
    QList<int> userIds;    // the hand-picked people
};

// The refusal of an incomplete selection; empty when it can run.
QString refusal(const Selection& selection);

// One card to change.
struct Cardholder {
    int userId = 0;
    int cliN = 0;
    QString fName;
    QString sName;
    QString mName;
    QString tabn;
    QString numKd;
};
// The cardholders of a selection, each card once.
QList<Cardholder> cardholders(db::Database& database, const Selection& selection);

// The refusal of a door the cards cannot take (not in the list, or without
// a bit in the mask form); empty when it can.
QString doorRefusal(const QList<Door>& doors, int doorN, bool rowForm);

struct Outcome {
    int changed = 0;
    int failed = 0;
};
// Grants door doorN (of doors, in DOORSTAB order) to each card in turn; step
// runs after each card. Ends with "Выполнено."; a lost connection ends the
// run at once, thrown for the caller to tell once.
Outcome grant(db::Database& database, const TOperatorSession& session, const IClock& clock,
              const QList<Door>& doors, int doorN, const QList<Cardholder>& cards, const NoticeSender& send,
              IMessages& messages, const std::function<void()>& step = {});

} // namespace adddoor
