#pragma once
// The key generators of the ACS and pass-office tables and the key columns
// each numbers: the one list every program that moves a generator past its
// keys reads (Wintrop, the first-run tool's start, the workstation's start).
//
// A generator only rises (db::Database::raiseGenerator): a key numbered by
// another connection and not yet committed is never numbered again.
// GEN_DEPJOB numbers both PROFESSION and DEPARTMENT and goes past both.

#include <QList>
#include <QString>

namespace db
{
class Database;
}

namespace keygen
{

struct KeyColumn {
    QString table;
    QString column;
};

// A generator and the key columns it numbers; acs: the ACS's own.
struct KeyGenerator {
    QList<KeyColumn> keys;
    QString generator;
    bool acs = false;
};

// In the order Wintrop sets them.
const QList<KeyGenerator>& all();

// True when the tables, columns and generator are in the database.
bool inSchema(db::Database& database, const KeyGenerator& row);

// The generator raised to the highest of its keys + past (an empty table
// counts 0); returns its value after. Only keys at or above the generator's
// value are read (through the key's index), so a generator already past its
// keys costs one short look. Throws db::Error.
qint64 raiseToKeys(db::Database& database, const KeyGenerator& row, qint64 past);

// Every pass-office generator of all() (with acs the ACS's too) found below
// its keys raised to the highest key; a table, column or generator the
// database lacks is passed over. Throws db::Error.
void raiseBelowKeys(db::Database& database, bool acs = false);

} // namespace keygen
