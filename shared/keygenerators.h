#pragma once
// The key generators of the ACS and pass-office tables and the key columns
// each numbers: the one list every program that moves a generator past its
// keys reads (Wintrop, the first-run tool's start and rebuild, the
// workstation's start). Wintrop sets the rows marked so; the starts and the
// rebuild raise every row.
//
// A generator only rises (db::Database::raiseGenerator): a key numbered by
// another connection and not yet committed is never numbered again.
// GEN_DEPJOB numbers both PROFESSION and DEPARTMENT and goes past both;
// GEN_AUTO numbers AUTO_BOOK and MODEL_BOOK, GEN_KPP KPP and SCHEME_KPP,
// GEN_BPReq BP_REQUEST and the ACS's VISITORS. The pass-number generators
// number rows of their own kind in a column that also holds other numbers
// (GEN_BP_NUM the paper passes of CARDLOG, GEN_AUTO_BP_NUM the paper
// vehicle passes of CARDLOG_AUTO, GEN_GuestCard the guest cards of CLITAB);
// their keys are those rows only, and a text column counts only its values
// of digits alone. The pass-number counters per user type live in a table
// (GEN_NUMCARD) and rise with the generators.

#include <QList>
#include <QString>

namespace db
{
class Database;
class Transaction;
} // namespace db

namespace keygen
{

struct KeyColumn {
    QString table;
    QString column;
    // The rows that are keys (a condition on the table); empty: every row.
    QString where = {};
    // A text column: only values of digits alone (at most 9 past leading
    // zeros) are keys; any other text is passed over.
    bool digits = false;
};

// A generator and the key columns it numbers; acs: the ACS's own;
// wintrop: one the generator reset sets.
struct KeyGenerator {
    QList<KeyColumn> keys;
    QString generator;
    bool acs = false;
    bool wintrop = true;
};

// Every key generator: Wintrop's in the order it sets them, then the
// vehicle, goods and journal ones, then the pass numbers.
const QList<KeyGenerator>& all();

// The rows of all() Wintrop sets, in its order.
const QList<KeyGenerator>& wintrop();

// True when the generator and its first key column (its own table) are in
// the database; a further key column the database lacks is not read.
bool inSchema(db::Database& database, const KeyGenerator& row);

// The generator raised to the highest of its keys + past (an empty table
// counts 0); returns its value after. Only keys at or above the generator's
// value are read (through the key's index), so a generator already past its
// keys costs one short look. Throws db::Error.
qint64 raiseToKeys(db::Database& database, const KeyGenerator& row, qint64 past);

// The next value of a generator of all() drawn in the caller's transaction,
// the generator first raised past its keys: the paper passes' and guest
// cards' numbers draw through it, so a number another writer stored above
// the generator (an import, a number changed by hand or in an editor) is
// never drawn again. Throws db::Error.
qint64 drawPastKeys(db::Transaction& tr, const QString& generator);

// Every pass-office generator of all() (with acs the ACS's too) found below
// its keys raised to the highest key; a table, column or generator the
// database lacks is passed over. Throws db::Error.
void raiseBelowKeys(db::Database& database, bool acs = false);

// The pass-number counters (GEN_NUMCARD: the last number drawn per user
// type) raised to the highest number stored on a card or a person of the
// type: its prefix followed by digits alone (at most 9 past leading zeros);
// a type without a counter row gets one. Only raises; nothing happens
// without the tables. A counter row another connection holds is waited for
// a moment, then left as it is (the others still rise). Throws db::Error.
void raisePassCounters(db::Database& database);
// The counter of one user type raised the same way in the caller's
// transaction (the tables are there): the pass-number draw calls it first,
// so a number another program stored above the counter is never drawn.
// Throws db::Error, a lock conflict when another connection holds the row.
void raisePassCounter(db::Transaction& tr, int kind);

} // namespace keygen
