#pragma once
// The card as every window sees it: the two forms of a card code
// (core/data/cardcode.h), access levels, the names of a card without a
// holder, the status of a person's card with its texts, the reasons a
// card-issue period closes, and the periods themselves (HIST_PCARD),
// written in the caller's transaction.

#include "core/data/cardcode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace db
{
class Transaction;
}

namespace cardlevel
{

// The level that opens no door: free, lost, blocked and returned guest cards.
constexpr int Blocked = 32;
// 32, or 256 when the ACS runs with 256 levels.
constexpr int maximum(bool use256Levels)
{
    return use256Levels ? 256 : 32;
}
constexpr bool valid(int level, bool use256Levels)
{
    return level >= 1 && level <= maximum(use256Levels);
}
constexpr bool opensDoors(int level)
{
    return level != Blocked;
}
// "Уровень доступа должен быть от 1 до 32" (or 256).
QString rangeMessage(bool use256Levels);

} // namespace cardlevel

// CLITAB.F_NAME of a card without a holder.
enum class CardState { Free, Lost, Guest };
// nameGuest is OperFactors.NameGuest, used for a guest card.
QString CardStateName(CardState state, const QString& nameGuest = {});

// PERSONNEL.CARD_STS and HIST_PCARD.CARD_STS.
enum CardStatus { csNotIssued = 0, csIssued = 1, csBlocked = 2, csBlockedDelayed = 3 };
// The editor's text ("Выдан"); empty for an unknown value.
QString cardStatusText(int status);
// The history's text ("выдан"); empty for an unknown value.
QString cardStatusHistoryText(int status);

// HIST_PCARD.REASON: why a period closed.
namespace reason
{
inline const QString Fault = QStringLiteral("0");
inline const QString Loss = QStringLiteral("1");
inline const QString PersonalData = QStringLiteral("2");
inline const QString AccessParams = QStringLiteral("3");
} // namespace reason
// The texts of the reasons in the order of their codes (the pick list).
QStringList reasonTexts();
// The text of a code; empty for null or an unknown code.
QString reasonText(const QString& code);

// One row of HIST_PCARD; a period is opened with the first five.
struct CardIssuePeriod {
    int userId = 0;
    int cliN = 0;
    QDateTime start;
    int status = csIssued;
    QString operFio;      // FIO_OPER
    QString cellPosition; // the pass number
    QDateTime end;        // invalid: open
    QString reason;       // REASON code, empty for none
    QString operFioEnd;   // FIO_OPER_END
};

namespace cardperiod
{

// QEndHist: closes every open period of card cliN (whoever holds it); reason
// empty for null. Returns the number of periods closed.
int close(db::Transaction& tr, int cliN, const QDateTime& at, const QString& reason, const QString& operFio);
// One holder's open periods of card cliN closed; another person's open
// period of the same card stays. Returns the number closed.
int closeOfHolder(db::Transaction& tr, int userId, int cliN, const QDateTime& at, const QString& reason,
                  const QString& operFio);
// QEndAll: every open period of the person closed, whatever card.
int closeAll(db::Transaction& tr, int userId, const QDateTime& at, const QString& reason,
             const QString& operFio);
// Opens a period (cardrows::insertPeriod).
void open(db::Transaction& tr, const CardIssuePeriod& period);
// A change of status: the card's open periods close and the new one opens
// at the same moment.
void change(db::Transaction& tr, const CardIssuePeriod& next, const QString& reason);

} // namespace cardperiod
