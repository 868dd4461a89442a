/*
 * Overwrites a card's row with one that has no holder, and turns a kept access level back into a
 * usable one.
 */
#include "core/cardchange/freecard.h"

#include "core/cardchange/cardrows.h"

#include <QDate>

namespace cardfree
{

void FreeCard(db::Transaction& tr, const FreeCardRow& row)
{
    const QDate day(2000, 1, 1);
    cardrows::CardRow card;
    card.cliN = row.cliN;
    card.fName = row.fName;
    // A null kind is not assigned, so the field keeps the CardRow default.
    if (!row.cliKind.isNull())
        card.cliKind = row.cliKind.toInt();
    card.birth = day;
    card.level = cardlevel::Blocked;
    card.issueDate = day;
    card.issueDay = day;
    card.typeName = row.typeName;
    card.firmId = row.firmId;
    cardrows::writeCard(tr, card);
}

int unblockLevel(const QVariant& kept)
{
    if (kept.isNull())
        return 1;
    const int level = kept.toInt();
    return level == 0 || level == 32 ? 1 : level;
}

} // namespace cardfree
