#pragma once
// The start-up connection of the import and maintenance tools: before its
// window a tool connects each of its databases in order, the next only once
// the one before stands, through connection::connectOrAsk with the form the
// tool gives for that database's settings section. A tool whose connection
// fails ends with kExitNoConnection. The tools keep their forms themselves.

#include "shared/connection.h"
#include "shared/db.h"

#include <QList>
#include <QString>

#include <functional>

class IMessages;
class IniFile;

namespace toolconnection
{

// The exit code of a tool that got no connection at start-up.
constexpr int kExitNoConnection = 10;

// [LoginOld]: the old database of a tool that moves data into the current one.
inline QString sectionLoginOld()
{
    return QStringLiteral("LoginOld");
}

// A tool's form: failed is told when the attempt after the dialog fails,
// the dialog reads failed, gap and the request for parameters; a cancelled
// dialog tells failed too when announceCancel.
connection::Form form(const QString& section, const QString& defaultDatabase, const QString& failed,
                      bool announceCancel = false, const QString& gap = QStringLiteral("  "));
// The form of the old database: LoginOld, "Нет соединения со старой БД!".
connection::Form oldDatabaseForm();

struct Hooks {
    // One attempt at the database of a section; throws db::Error.
    std::function<void(const QString& section, const db::ConnectParams& params)> connect;
    // The connection dialog for a form (connection::askConnection); true on OK.
    std::function<bool(const connection::Form& form)> ask;
};

// Connects the section of every form, in order; false at the first that
// fails (the program then ends with kExitNoConnection).
bool connectAll(const IniFile& ini, IMessages& messages, const QList<connection::Form>& forms,
                const Hooks& hooks);

// The same for the tool's own databases, the one of each form at its index,
// with the connection dialog itself (connection::askConnection, no parent)
// asking for a section that fails.
bool connectAll(IniFile& ini, IMessages& messages, const QList<connection::Form>& forms,
                const QList<db::Database*>& databases);

} // namespace toolconnection
