#pragma once
// The workstation's start-up sequence, step by step, without windows: the
// main window supplies the dialogs through hooks, and the steps that later
// parts of the program bring (login, organisation tree, server link, expiry
// pass) slot in through hooks at their places.

#include "core/mainwindow/updatedb.h"
#include "shared/settings.h"

#include <QByteArray>
#include <QString>

#include <compare>
#include <functional>
#include <memory>

class IErrorReporter;
class IniFile;
class ILauncher;
class IMessages;
class TMainDM;
struct TOperatorSession;
namespace db
{
class Database;
struct ConnectParams;
} // namespace db

struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;

    // "a.b.c.d"; missing or invalid fields count as 0.
    static ProgramVersion parse(const QString& text);
    QString text() const;
    // Field by field, major first.
    auto operator<=>(const ProgramVersion&) const = default;
};

// The version this program was built as.
ProgramVersion programVersion();

// The version recorded in OperFactors.
struct RecordedVersion {
    bool hasRow = false;
    ProgramVersion version;
    bool updatesOn = false; // DoUpdate "1" (HTTP) or "2" (network folder)
    bool fullDep = false;
};

// True when the user of this process may administer the computer.
bool IsAdmin();

// The updater's program file in the program folder.
QString updaterFileName();

// What the database lacks of the catalogue the workstation needs
// (firstrun::neededTables()), one message line each: a missing table
// ("В базе данных нет таблицы …. Запустите Ostrand."), a missing column.
// Tables named in `later` (those the schema upgrade makes) and, unless
// `columns`, all columns are not looked at.
QStringList missingSchema(db::Database& database, bool columns = true, const QStringList& later = {});

// The warning of a passage log numbering left off by an unfinished move.
QString logNumberingOffText();

class TStartup
{
public:
    enum class Outcome {
        Ready,      // every step ran
        EndProgram, // a step ended the program
        Stopped,    // an error after the login: the remaining steps did not run
    };

    struct Hooks {
        // The connection dialog (section LoginK, fields from the settings
        // file, the error label set with the reason the attempt failed);
        // true when the operator confirmed.
        std::function<bool(const QString& reason)> connectionDialog;
        // Operator login; false ends the program. Required: the sequence
        // refuses to run without it.
        std::function<bool()> login;
        // Fills the main window's department tree. Skipped while empty.
        std::function<void()> buildOrgTree;
        // Runs work while the wait window shows caption.
        std::function<void(const QString& caption, const std::function<void()>& work)> withWait;
        // Connects the ACS server link; its result (below 1: failed).
        // Skipped while empty.
        std::function<int()> connectServer;
        // Expiry pass over blocked cards. Skipped while empty.
        std::function<void()> checkBlock;
        // Installs the application-wide exception handler.
        std::function<void()> installAppException;
        // Shows the version text in the status bar.
        std::function<void(const QString& text)> showVersion;
        // Connects the database; the main data module's connection unless set.
        std::function<void(const db::ConnectParams& params)> connector;
        UpdateDbUi updateUi;
    };

    // Errors that end the sequence go to `errors`, the program's one
    // reporter.
    TStartup(TMainDM& dm, TOperatorSession& session, IMessages& messages, ILauncher& launcher,
             IErrorReporter& errors, Hooks hooks = {}, ProgramVersion version = programVersion());
    ~TStartup();

    // The whole sequence for the program folder exeDir (with its trailing
    // separator).
    Outcome run(const QString& exeDir);

    // The steps, in order; those returning false end the program.
    void openSettings(const QString& exeDir);
    bool connectDatabase();
    bool checkWritable();
    bool checkFirstRun();
    // Before the upgrade the tables it cannot make, after it every table and
    // column; false (and the missing ones told) ends the program.
    bool checkSchema(bool upgraded);
    void upgradeSchema();
    bool checkVersion();
    void readFlags();
    bool loginOperator();
    // A superadmin is warned when the ACS's passage log numbering was left
    // off by an unfinished log move (logNumberingOffText()).
    void warnLogNumberingOff();
    void buildTree();
    void clearRightMasks();
    // Every pass-office key generator found below its table's keys (a tool
    // or a conversion stopped after its commit) raised to the highest key
    // (keygen::raiseBelowKeys); one it may not move is left as it is.
    void raiseKeyGenerators();
    void readLevels();
    void readDoorTable();
    void readServerName();
    void readHostName();
    void connectServerLink();
    void expiryPass();
    void installHandler();

    RecordedVersion readRecordedVersion();
    IniFile* ini() const { return m_ini.get(); }
    Hooks& hooks() { return m_hooks; }
    const ProgramVersion& version() const { return m_version; }

private:
    TMainDM& m_dm;
    TOperatorSession& m_session;
    IMessages& m_messages;
    ILauncher& m_launcher;
    IErrorReporter& m_errors;
    Hooks m_hooks;
    ProgramVersion m_version;
    std::unique_ptr<IniFile> m_ini;
};
