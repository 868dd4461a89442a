#pragma once
// Pomarel without its window: where the connection edits come from, the
// connection string they make, and one run of a script file.
//
// A script file is AtScript read by the joined runner (shared/atscript.h):
// lines up to an "@" outside quotes and comments make one statement, blank
// lines are skipped, each statement runs and commits on its own and a failing
// one does not stop the run. A statement whose "@" at a line's end falls
// inside a comment or quoted text (and every one up to that comment's or
// quote's close), code after an "@" on its line, and the lines after the last
// "@" are not run; they are reported as not run. A stop request
// (shared/termination.h) ends the run between two statements, or cancels the
// one in flight, which is rolled back; those before stay committed and the
// report names the line where it stopped. A cancelled statement that wrote
// many rows takes the engine long to undo: when that is not done 5 s after
// the request, the program ends at once, the line named on the error output,
// and the engine drops the statement's writes as its transaction is never
// committed (shared/dbstop.h). The file is UTF-8 when valid,
// CP1251 otherwise.

#include "shared/atscript.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db
{
class Database;
struct ConnectParams;
} // namespace db

namespace pomarel
{

// [LoginK] Database split into the server and the path: a server of two or
// more characters before the first ":" goes to `server`, the rest to `path`;
// a value without ":" or with a one-letter drive before it is all path (the
// local database, opened in-process), the server left empty.
struct DatabasePlace {
    QString server;
    QString path;
};
DatabasePlace splitDatabase(const QString& database);
// server + ":" + path, or the path alone when server is empty.
QString databaseString(const QString& server, const QString& path);

// Pomarel's default database when [LoginK] has none.
QString defaultDatabase();

struct ScriptRun {
    enum class Outcome {
        NotFound,       // no such file
        NotForThisTool, // lines, but no "@" ends a statement
        NoCommands,     // no lines at all
        Ran,
    };
    Outcome outcome = Outcome::Ran;
    QList<atscript::Failure> failures;
    QList<QStringList> notRun;   // their "@" inside a comment or quoted text
    QStringList unended;         // lines after the last "@", not run
    QStringList dropped;         // code after an "@" on its line, not run
    qsizetype stoppedAtLine = 0; // the script's line (from 1) a stop request left first unrun, or 0

    bool stopped() const { return stoppedAtLine > 0; }
    bool hasErrors() const
    {
        return !failures.isEmpty() || !notRun.isEmpty() || !unended.isEmpty() || !dropped.isEmpty() ||
               stopped();
    }
};

// Whether lines read from a file can run: NoCommands when there are none,
// NotForThisTool when no "@" ends a statement, else Ran.
ScriptRun::Outcome checkLines(const QStringList& lines);

// Reads and runs the script file; a refused file runs nothing. A stop
// request ends the run between statements (stoppedAtLine). Throws
// db::Error on a lost connection (the rest cannot run) and
// std::runtime_error when the file is there but cannot be read.
ScriptRun runScriptFile(db::Database& database, const QString& path);

// The message after a run: "Скрипт не найден!", "Этот скрипт не предназначен
// для выполнения данной утилитой!", "В скрипте нет ни одной команды!",
// "Выполнение скрипта завершено с ошибками!" or "Выполнение скрипта
// завершено.".
QString outcomeText(const ScriptRun& run);
// The message after a run: outcomeText, a line break, "База данных: " and the
// database the script ran on.
QString closingText(const ScriptRun& run, const QString& database);

// True when database is connected to the database and user of wanted (the
// user in any letter case, as the server takes it).
bool isTypedConnection(const db::Database& database, const db::ConnectParams& wanted);

// The lines of the error list: an empty line, "Команды не выполнившиеся в
// базе Tavren", for each failed statement an empty line, its lines and ";";
// then, for the statements not run, an empty line, "Не выполнено (символ @
// внутри комментария или текста в кавычках):" and each one's lines and ";";
// then, for code after an "@" on its line, an empty line, "Не выполнено
// (текст после @ в той же строке):" and each such text; then, when the
// script ends without "@", an empty line, "Не выполнено (нет строки с @):"
// and those lines; after a stop, an empty line and where the run stopped.
QStringList errorListLines(const ScriptRun& run);

} // namespace pomarel
