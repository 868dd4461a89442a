/*
 * Derives the three flags from a holder's row plus one expiry query, which is skipped when CLI_N
 * is null.
 */
#include "reports/cardstate.h"

#include "core/data/TMainDM.h"
#include "shared/db.h"

CardState cardState(db::Transaction& tr, const QVariant& cliN, const QVariant& cardSts, const QDate& today)
{
    CardState s;
    if (cliN.isNull())
        return s;
    s.card = true;
    s.blocked = cardSts.toInt() == 2;
    const QVariant exp = db::scalar(tr, QString::fromUtf8(mdmsql::QExpire), {cliN});
    // A card without an expiry date never counts as expired.
    s.expired = !exp.isNull() && QDateTime(today, QTime(0, 0), Qt::UTC) > exp.toDateTime();
    return s;
}
