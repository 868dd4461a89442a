#pragma once
// The pass-office tables beside the ACS's own: the built-in create and drop
// scripts and the run that drops and re-creates them.

#include "shared/atscript.h"
#include "shared/progress.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db
{
class Database;
}

namespace firstrun
{

// The rights letters operator 1 ("admin") gets from the create script.
QString adminRights();

// The scripts as AtScript lines (statements joined up to the next "@").
QStringList createScriptLines();
QStringList dropScriptLines();

// Runs the create script, then raises every pass-office key generator
// found below its table's keys (keygen::raiseBelowKeys); the statements that
// failed. A failed raise throws db::Error.
QList<atscript::Failure> createPassOfficeSchema(db::Database& database);

// Runs the drop script; its failures are expected (objects that are not
// there) and only returned.
QList<atscript::Failure> dropPassOfficeSchema(db::Database& database);

// For a PERSONNEL table that survived the drop script: drops it (or renews
// its name columns) and renews the columns of HIST_PCARD and PERS_HISTORY
// that the create script would give. Each group commits on its own; a
// failed group is rolled back and left.
void repairPassOfficeColumns(db::Database& database);

// The whole run: drop script, repair of surviving tables, create script
// and the raise after it (a table the drop left keeps its rows, so its
// generator goes past them). Returns the failed create statements.
// `progress` starts with the count of both scripts' statements; after each
// statement, its first line (trimmed) as the item and a step.
QList<atscript::Failure> rebuildPassOfficeSchema(db::Database& database, const Progress& progress = {});

// A table the workstation needs, with the columns it needs of it.
struct NeededTable {
    QString name;           // upper case, as the catalogue stores it
    QStringList columns;    // upper case; empty: the table alone is checked
    bool passOffice = true; // made by the create script (else the ACS's own)
};

// The catalogue the workstation needs: the tables of the create script with
// their columns, the ACS tables the script adds columns to (with those
// columns), and the ACS tables every card change writes. The door tables are
// not in it: a database has CLIDOORACCESS or USRDOORACCESS.
QList<NeededTable> neededTables();

// True when the database holds pass-office data that the drop script would
// destroy: rows beyond the ones the create script seeds, a seeded row changed
// since (operator 1 given a password, an enterprise renamed), or values in the
// columns it adds to the ACS tables (except those the drop script keeps).
bool hasPassOfficeData(db::Database& database);

} // namespace firstrun
