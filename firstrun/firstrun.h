#pragma once
// The first-run tool's work that needs no window: the database path check,
// the door model, the ACS rights-mask clean-up and the user types.

#include <QByteArray>
#include <QList>
#include <QString>

#include "shared/usertypes.h"

namespace db
{
class Database;
}

namespace firstrun
{

// Whether the script may run against this database path: a local file (the
// embedded engine: no ":" or an absolute path) or "host:path" whose host
// begins with a digit (an IP address) or with "localhost" in any case.
bool databasePathAllowed(const QString& databasePath);

// True when the ACS keeps a card's doors as USRDOORACCESS rows: its
// VERSIONTAB row "Tavren" has a version beginning with "1.18", or
// USRDOORACCESS has the column CLI_N.
bool detectPerDoorRows(db::Database& database);

// The user types, shared with the workstation (shared/usertypes.h).
using UserType = usertypes::UserType;
inline QList<QString> userKindValues()
{
    return usertypes::kindValues();
}
inline QString userKindText(const QString& indication)
{
    return usertypes::kindText(indication);
}
inline QString userKindFromText(const QString& text)
{
    return usertypes::kindFromText(text);
}
// All user types ordered by INDICATION (the editor's list).
inline QList<UserType> userTypesByKind(db::Database& database)
{
    return usertypes::byKind(database);
}
// All user types ordered by KIND_OPIS (the dismissed-type choice).
inline QList<UserType> userTypesByName(db::Database& database)
{
    return usertypes::byName(database);
}
// Inserts name and kind only; the ACS numbers the type. Returns its number.
inline int insertUserType(db::Database& database, const QString& name, const QString& indication)
{
    return usertypes::insert(database, {0, name, indication, QString()});
}
inline void updateUserType(db::Database& database, const UserType& type)
{
    usertypes::update(database, type);
}
// Refusal when cards or people still have the type.
inline void deleteUserType(db::Database& database, int cliKind)
{
    usertypes::remove(database, cliKind);
}

} // namespace firstrun
