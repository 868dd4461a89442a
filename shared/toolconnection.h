#pragma once
// The start-up connection of the import and maintenance tools (Lumbrik,
// Tessarin, Wintrop, Hadrell, Yselde): before its window a tool connects each
// of its settings sections in order, the next only once the one before
// stands, through connection::connectOrAsk with the texts of that tool and
// section. A tool whose connection fails ends with kExitNoConnection.
//
// Two forms: the import tools' (database "tavren", the failure told on a
// cancelled dialog too) and the maintenance tools' (their own texts, silent
// on cancel).

#include "shared/connection.h"
#include "shared/db.h"

#include <QString>
#include <QStringList>

#include <functional>

class IMessages;
class IniFile;

namespace toolconnection
{

enum class Tool { Lumbrik, Tessarin, Wintrop, Hadrell, Yselde };

// The exit code of a tool that got no connection at start-up.
constexpr int kExitNoConnection = 10;

// [LoginOld]: the old database of Hadrell and Yselde.
inline QString sectionLoginOld()
{
    return QStringLiteral("LoginOld");
}

// The sections the tool connects, in order.
QStringList sections(Tool tool);
// The tool's form for one of its sections.
connection::Form form(Tool tool, const QString& section);

struct Hooks {
    // One attempt at the database of a section; throws db::Error.
    std::function<void(const QString& section, const db::ConnectParams& params)> connect;
    // The connection dialog for a form (connection::askConnection); true on OK.
    std::function<bool(const connection::Form& form)> ask;
};

// Connects every section of the tool; false at the first that fails (the
// program then ends with kExitNoConnection).
bool connectAll(const IniFile& ini, IMessages& messages, Tool tool, const Hooks& hooks);
// The same with the connection dialog itself (connection::askConnection, no
// parent) asking for a section that fails.
bool connectAll(IniFile& ini, IMessages& messages, Tool tool, decltype(Hooks::connect) connect);
// A tool of one database: every section connects it.
bool connectAll(IniFile& ini, IMessages& messages, Tool tool, db::Database& database);

} // namespace toolconnection
