#pragma once
// The card's holder when the card goes to somebody else: who holds it, the
// operator's question, the take-over in the change's transaction, and the
// lock of a card a person holds as shown with its refusal when another
// workstation changed it.
//
// Statements take the caller's transaction; values are always bound.

#include <QString>

#include <optional>

class CardChange;
class IClock;
class IMessages;
struct CardSnapshot;
struct TOperatorSession;

namespace db
{
class Transaction;
}

namespace holder::sql
{
// pCli
inline const char* const QUserByCli =
    "update PERSONNEL set CLI_N=null, CARD_STS=0, GettingDATE=null where CLI_N=?";
// pID: the card the person holds and its status, read under the lock
inline const char* const QHeld = "select CLI_N, CARD_STS from PERSONNEL where USER_ID=?";
} // namespace holder::sql

namespace cards
{

// The person holding a card (QFUserByCli, the name from its parts:
// shared/personname.h).
struct CardHolder {
    int userId = 0;
    QString fio;
    QString indication; // "1" staff
    QString uin;        // TABN for staff, NUM otherwise
};
std::optional<CardHolder> findHolder(db::Transaction& tr, int cliN);
// "Эта карта числится выданной сотруднику ...\nПередать карту новому сотруднику?"
QString transferQuestion(const CardHolder& holder);
// CheckVCard: true when nobody holds the card or the operator answers "Да".
// The holder found is put into holder.
bool CheckVCard(db::Transaction& tr, IMessages& messages, int cliN, std::optional<CardHolder>& holder);

// Every person holding card cliN lets it go (QUserByCli): no card, status
// 0, no issue date.
void releaseHolder(db::Transaction& tr, int cliN);

// The previous holder loses the card: person row cleared and their event 11
// with the text event.
void takeFromHolder(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int cliN,
                    const CardHolder& holder, const QString& hexCode, const QString& event);

// "Карта изменена на другом рабочем месте! Операция не выполнена."
QString staleText();

// Locks card cliN, its holders and person uid, and refuses (staleText)
// unless the person still holds the card in the status shown.
CardSnapshot lockHeld(CardChange& change, int uid, int cliN, int status);

} // namespace cards
