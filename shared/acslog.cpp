/*
 * Reads the trigger's inactive flag from Firebird's system table RDB$TRIGGERS; a value of 1 means
 * switched off.
 */
#include "shared/acslog.h"

#include "shared/db.h"

namespace acslog
{

bool numberingOff(db::Database& database)
{
    return db::scalar(database, QStringLiteral("select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where "
                                               "RDB$TRIGGER_NAME = 'TR_LOGTAB_N'"))
               .toInt() == 1;
}

} // namespace acslog
