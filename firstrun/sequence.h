#pragma once
// The first-run tool's work, step by step, without windows: the start-up
// (settings, connection, user types, door model) and the script run (path
// check, the question before data is destroyed, the rights clean-up, drop
// and re-create, the error list). The window fills the hooks; the
// conversion of the cardholders and the diagnosis join as further steps.

#include "core/base/toolstart.h"
#include "firstrun/firstrun.h"
#include "schema/schema.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IMessages;
class IniFile;

namespace db
{
class Database;
class Error;
} // namespace db

namespace firstrun
{

// What the tool needs of its database: the ACS's own tables the script
// alters and the conversion fills (schema's neededTables()); it writes.
QList<toolstart::Needs> databaseNeeds();

class TFirstRun
{
public:
    struct Hooks {
        // The connection dialog (connection::askConnection) with the reason
        // the attempt failed; true when the operator confirmed. Not asked
        // while empty.
        std::function<bool(const QString& reason)> connectionDialog;
        // Runs work while the wait window shows. Work runs bare while empty.
        std::function<void(const std::function<void()>& work)> withWait;
        // The script run's progress (rebuildPassOfficeSchema).
        Progress progress;
        // Shows the list of failed statements (the error list's lines).
        std::function<void(const QStringList& lines)> showErrorList;
        // The program ends.
        std::function<void()> endProgram;
    };

    TFirstRun(db::Database& database, IMessages& messages, Hooks hooks = {});
    ~TFirstRun();

    // Reads the settings file of the program folder exeDir, connects (asking
    // for the connection when it fails), checks the database against
    // databaseNeeds() as every tool's start does, reads the user types and
    // the door model. False: the program ends.
    bool startUp(const QString& exeDir);

    // "Выполнить скрипт": the database path check (a refused path ends the
    // program), the question when pass-office data would be lost, the
    // rights clean-up, then Skript. True when the script ran to its end.
    bool runScript();
    // Drops and re-creates the pass-office tables and reports the result.
    // True when the script ran to its end, its failed statements listed.
    bool Skript();

    QString NameIniFile;
    int TFire = 4; // CLI_KIND of dismissed staff
    QString NGuest;
    // The ACS keeps a card's doors as USRDOORACCESS rows.
    bool PerDoorRows = false;
    // The choices for the dismissed staff's type, ordered by name.
    QList<UserType> UserTypes;

    bool programEnded() const { return m_ended; }
    IniFile* ini() const { return m_ini.get(); }
    Hooks& hooks() { return m_hooks; }

    static QString dataQuestionText();

private:
    void endProgram();
    // A database error of one operator action: a lost connection tells so
    // and ends the program; any other error shows its text.
    void reportError(const db::Error& e);

    db::Database& m_db;
    IMessages& m_messages;
    Hooks m_hooks;
    std::unique_ptr<IniFile> m_ini;
    bool m_ended = false;
};

} // namespace firstrun
