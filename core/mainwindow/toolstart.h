#pragma once
// The start of the import and maintenance tools, one path for all: the
// application object whose escaping exceptions go to the error reporter (a
// lost connection ends the program with 1), the signal handling, message
// boxes titled with the tool's name, the settings file of the program's
// folder; then the tool's databases connected in order
// (shared/toolconnection.h). A termination request taken meanwhile ends the
// tool with 0, a failed connection with toolconnection::kExitNoConnection;
// otherwise the tool makes its window.

#include "shared/connection.h"
#include "shared/messages.h"

#include <QList>
#include <QString>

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

// What a tool's window is made with.
struct Tool {
    IniFile& ini;
    QtMessages& messages;
    TAppException& errors;
};

// Starts the tool named name, connects the database of each form, the one
// at its index, then calls window, which makes the window and returns the
// exit code (through exec below).
int run(int& argc, char** argv, const QString& name, const QList<connection::Form>& forms,
        const QList<db::Database*>& databases, const std::function<int(Tool& tool)>& window);

// Shows the tool's window (the parent of its message boxes) and returns the
// exit code: 1 once a connection was lost (reported, or lost() true), else
// 0. A termination request taken while the window was made ends the tool
// with 0 before it shows.
int exec(Tool& tool, QDialog& window, const std::function<bool()>& lost = {});

} // namespace toolstart
