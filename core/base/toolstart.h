#pragma once
// The start of the import and maintenance tools, one path for all: the
// application object whose escaping exceptions go to the error reporter (a
// lost connection ends the program with 1), the signal handling, message
// boxes titled with the tool's name, the settings file of the program's
// folder; then the tool's databases connected in order
// (shared/toolconnection.h), each then checked against what the tool needs
// of it before anything runs: the tables it works on, and a database it
// writes not in the engine's read-only mode. A termination request taken
// meanwhile ends the tool with 0, a failed connection or a database that
// cannot serve the tool with toolconnection::kExitNoConnection; otherwise the
// tool makes its window, its connections watched for a stop as long as it
// runs (db::ProgramStopWatch: a stop cancels the statement in flight and the
// tool ends within db::kEndAfterStop).

#include "shared/connection.h"
#include "shared/messages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class IniFile;
class QDialog;
class TAppException;

namespace db
{
class Database;
}

namespace toolstart
{

// What a tool needs of one of its databases.
struct Needs {
    QStringList tables; // upper case, as the catalogue stores them
    bool writes = true; // false: the tool only reads it
};

// Why the database cannot serve a tool with these needs, in Russian, one
// line each, and the database's path on the last; empty when it can. None
// of the tables there: not a database of the ACS; some missing: each named
// (a pass-office table sends the operator to Ostrand, an ACS table to the
// connection settings); then, for a tool that writes, the read-only mode.
QString unfitReason(db::Database& database, const Needs& needs);

// The start check of one connected database: why it cannot serve a tool
// with these needs (unfitReason; a failure to read its catalogue told by
// connection::failureReason) shown as an error. False when the tool cannot
// go on. Every tool runs it at its start, the first-run tool too.
bool checkDatabase(db::Database& database, const Needs& needs, IMessages& messages);

// The start-up connection of the tool's databases, the one of each form at
// its index, each checked against the needs at its index (none: nothing is
// checked); an unfit database is told as an error. False when the tool
// cannot go on.
bool connectDatabases(IniFile& ini, IMessages& messages, const QList<connection::Form>& forms,
                      const QList<db::Database*>& databases, const QList<Needs>& needs);

// What a tool's window is made with.
struct Tool {
    IniFile& ini;
    QtMessages& messages;
    TAppException& errors;
};

// Starts the tool named name, connects the database of each form, the one
// at its index, checks it against the needs at its index
// (connectDatabases), then calls window, which makes the window and returns
// the exit code (through exec below).
int run(int& argc, char** argv, const QString& name, const QList<connection::Form>& forms,
        const QList<db::Database*>& databases, const QList<Needs>& needs,
        const std::function<int(Tool& tool)>& window);

// Shows the tool's window (the parent of its message boxes) and returns the
// exit code: 1 once a connection was lost (reported, or lost() true), else
// 0. A termination request taken while the window was made ends the tool
// with 0 before it shows.
int exec(Tool& tool, QDialog& window, const std::function<bool()>& lost = {});

} // namespace toolstart
