#pragma once
// The ACS's user types (CLITYPES) as the pass office uses them: the name,
// the UserKind (INDICATION: "1" staff, "0" outside organisation, "3"
// vehicle, "4" guest, empty: not used) and the pass-number prefix PREFCARD.
// Each write commits at once. The ACS numbers a new type (CLI_KIND).

#include "shared/fieldtext.h"

#include <QList>
#include <QString>

namespace db
{
class Database;
}

namespace usertypes
{

struct UserType {
    int cliKind = 0;
    QString name;       // KIND_OPIS
    QString indication; // UserKind
    QString prefix;     // PREFCARD
    // The texts as read, by column: one left as read is written back so
    // (the texts above show them on one line).
    fieldtext::Kept stored;
};

// The choices of the user-kind pick list, in its order, and their texts.
QList<QString> kindValues();
QString kindText(const QString& indication);
QString kindFromText(const QString& text);

// All types ordered by INDICATION (the editor's list), with their prefixes.
QList<UserType> byKind(db::Database& database);
// All types ordered by KIND_OPIS; only number and name (before the create
// script the other columns are not there).
QList<UserType> byName(db::Database& database);
// The types of one kind ordered by KIND_OPIS.
QList<UserType> ofKind(db::Database& database, const QString& indication);

// What refuses a type before it is written, empty when it can be: a name
// left empty ("Тип"), or a name or prefix the text rule refuses (naming
// "Тип" or "Префикс"). Both texts are composed in place.
QString check(UserType& type);

// Inserts name, kind and prefix; returns the number the ACS gave. A type
// check() refuses is not written: Refusal with its text.
int insert(db::Database& database, UserType type);
// Name, kind and prefix of type.cliKind, refused as insert() refuses.
void update(db::Database& database, UserType type);
// Deletes a type no card and no person has; Refusal with "Найдены дочерние
// записи! Удаление не возможно." otherwise.
void remove(db::Database& database, int cliKind);
QString inUseText();

} // namespace usertypes
