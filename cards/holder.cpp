/*
 * Moves a card away from its present holder and guards changes to a card that a person holds.
 * CheckVCard looks the holder up and asks the operator; takeFromHolder then clears the person's
 * row and journals the return. The lookup has to come first: once the row is cleared, findHolder
 * can no longer reach the person through the card, and the journal needs the name and number kept
 * in CardHolder.
 */
#include "cards/holder.h"

#include "core/cardchange/cardchange.h"
#include "core/data/TMainDM.h"
#include "core/journal/histuser.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/personname.h"
#include "shared/refusal.h"

namespace cards
{

std::optional<CardHolder> findHolder(db::Transaction& tr, int cliN)
{
    // The name from its parts: a NULL patronymic must not empty it.
    db::Query q(tr, QString::fromUtf8(mdmsql::QFUserByCli));
    q.exec({cliN});
    if (!q.next())
        return std::nullopt;
    CardHolder h;
    h.userId = q.value(0).toInt();
    h.fio = personname::full(q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    h.indication = q.value(4).toString().trimmed();
    h.uin = TMainDM::QFPersByCliCalcFields(h.indication, q.value(5).toString(), q.value(6).toString());
    return h;
}

QString transferQuestion(const CardHolder& holder)
{
    return QStringLiteral("Эта карта числится выданной ") +
           (holder.indication == QLatin1String("1") ? QStringLiteral("сотруднику ")
                                                    : QStringLiteral("сотруднику сторонней организации ")) +
           holder.fio + QStringLiteral(".\nПередать карту новому сотруднику?");
}

// True alone does not tell whether the card was free: the caller looks at holder, which is empty
// when nobody had the card. It stays filled after a "no" as well, and nothing is written here in
// either case.
bool CheckVCard(db::Transaction& tr, IMessages& messages, int cliN, std::optional<CardHolder>& holder)
{
    holder = findHolder(tr, cliN);
    if (!holder)
        return true;
    return messages.question(transferQuestion(*holder));
}

void releaseHolder(db::Transaction& tr, int cliN)
{
    db::Query(tr, QString::fromUtf8(::holder::sql::QUserByCli)).exec({cliN});
}

void takeFromHolder(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int cliN,
                    const CardHolder& holder, const QString& hexCode, const QString& event)
{
    releaseHolder(tr, cliN);
    histuser::InsHistUser(tr, session, clock,
                          {.CEv = histuser::heCardReturned,
                           .UID = holder.userId,
                           .SHex = hexCode,
                           .FIO = holder.fio,
                           .UIN = holder.uin,
                           .Ev = event});
}

QString staleText()
{
    return QStringLiteral("Карта изменена на другом рабочем месте! Операция не выполнена.");
}

CardSnapshot lockHeld(CardChange& change, int uid, int cliN, int status)
{
    // The card is locked before the people, and the person's row is read only after all the locks,
    // so the comparison below sees the state the change will work on.
    const CardSnapshot now = change.lock(cliN);
    for (const QVariantList& row :
         db::selectAll(change.transaction(), QString::fromUtf8(cardsql::QHolders), {cliN}))
        change.lockPerson(row.value(0).toInt());
    change.lockPerson(uid);
    db::Query q(change.transaction(), QString::fromUtf8(::holder::sql::QHeld));
    q.exec({uid});
    // The null test matters because a null converts to 0 and would pass for card number 0. A card
    // shown with status 1 that now has status 2 is refused as well.
    if (!q.next() || q.value(0).isNull() || q.value(0).toInt() != cliN || q.value(1).toInt() != status)
        throw Refusal(staleText());
    return now;
}

} // namespace cards
