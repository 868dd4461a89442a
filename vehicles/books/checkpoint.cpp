/*
 * Looks up one host's checkpoint name inside a short read-only transaction of its own, committed
 * before the name is returned.
 */
#include "vehicles/books/checkpoint.h"

#include "shared/db.h"
#include "visitors/TDMBuro.h"

namespace checkpoint
{

QString checkpointOf(db::Database& database, const QString& hostName)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QString name = TDMBuro::checkpoint(tr, hostName);
    tr.commit();
    return name;
}

} // namespace checkpoint
