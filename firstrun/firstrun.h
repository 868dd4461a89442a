#pragma once
// The first-run tool's work that needs no window: the database path check,
// the door model, the ACS rights-mask clean-up and the user types.

#include <QByteArray>
#include <QList>
#include <QString>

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


// A user type of the ACS (CLITYPES) as the first-run tool edits it.
struct UserType {
    int cliKind = 0;
    QString name;       // KIND_OPIS
    QString indication; // UserKind: "1", "0", "3", "4" or empty
};

// The choices of the user-kind pick list, in its order, and their texts.
QList<QString> userKindValues();
QString userKindText(const QString& indication);
QString userKindFromText(const QString& text);

// All user types ordered by INDICATION (the editor's list).
QList<UserType> userTypesByKind(db::Database& database);
// All user types ordered by KIND_OPIS (the dismissed-type choice).
QList<UserType> userTypesByName(db::Database& database);
// Inserts name and kind only; the ACS numbers the type. Returns its number.
int insertUserType(db::Database& database, const QString& name, const QString& indication);
void updateUserType(db::Database& database, const UserType& type);
void deleteUserType(db::Database& database, int cliKind);

} // namespace firstrun
