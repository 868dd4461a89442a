/*
 * Runs cardsql::QGetCard for a card with most of its values null, and picks the level a card gets
 * from a kept one.
 */
#include "core/freecard.h"

#include <QDate>
#include <QDateTime>

namespace cardfree
{

void FreeCard(db::Transaction& tr, const FreeCardRow& row)
{
    const QVariant none;
    const QVariant day(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    db::Query q(tr, QString::fromUtf8(cardsql::QGetCard));
    // The values go by position, so their order must follow the statement's parameters.
    q.exec({row.fName,           none, none,       none,    none, none, row.cliKind, day,  32,
            QStringLiteral("0"), day,  none,       none,    day,  none, none,        none, none,
            row.typeName,        none, row.firmId, row.cliN});
}

int unblockLevel(const QVariant& kept)
{
    if (kept.isNull())
        return 1;
    const int level = kept.toInt();
    // 0 and 32 give 1, as null does; 5 stays 5.
    return level == 0 || level == 32 ? 1 : level;
}

} // namespace cardfree
