#include "vehicles/books/checkpoint.h"

#include "shared/db.h"

namespace checkpoint
{

QString checkpointOf(db::Database& database, const QString& hostName)
{
    return db::scalar(database, QString::fromUtf8(sql::QFKpp), {hostName.toUpper()}).toString();
}

} // namespace checkpoint
