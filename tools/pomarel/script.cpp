/*
 * Runs a script file on an open database and words the result for the window or the error output.
 * A run passes from the file check through reading and judging the lines to the joined runner,
 * whose findings are copied into a ScriptRun; the text functions then work from that structure
 * alone. The small helpers split and join the connection string and tell whether an open
 * connection can be reused.
 */
#include "tools/pomarel/script.h"

#include "shared/db.h"
#include "shared/dbstop.h"
#include "shared/termination.h"

#include <QFileInfo>

#include <atomic>
#include <cstdio>

namespace pomarel
{

// Only the first colon counts. In "C:\a.gdb" it stands at index 1 and marks a drive, so all is
// path; in "srv:C:\a.gdb" it stands at 3 and gives "srv" and "C:\a.gdb".
DatabasePlace splitDatabase(const QString& database)
{
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    if (colon < 0 || colon == 1)
        return {QString(), database};
    return {database.left(colon), database.mid(colon + 1)};
}

QString databaseString(const QString& server, const QString& path)
{
    return server.isEmpty() ? path : server + QLatin1Char(':') + path;
}

QString defaultDatabase()
{
    return QStringLiteral("C:\\ZRN\\SKD\\DB\\tavren.gdb");
}

ScriptRun::Outcome checkLines(const QStringList& lines)
{
    // Asked first, because an empty list has no "@" either and would get the message for a foreign
    // script.
    if (lines.isEmpty())
        return ScriptRun::Outcome::NoCommands;
    return atscript::endsAnyStatement(lines) ? ScriptRun::Outcome::Ran : ScriptRun::Outcome::NotForThisTool;
}

ScriptRun runScriptFile(db::Database& database, const QString& path)
{
    ScriptRun run;
    // An empty path or a folder is answered as not found too.
    if (!QFileInfo(path).isFile()) {
        run.outcome = ScriptRun::Outcome::NotFound;
        return run;
    }
    const QStringList lines = atscript::readHandScriptFile(path);
    run.outcome = checkLines(lines);
    if (run.outcome != ScriptRun::Outcome::Ran)
        return run;
    // A stop cancels the statement in flight; the run lists it as not run.
    // When the engine is still undoing it after db::kEndAfterStop the program
    // ends at once, its line named on the error output.
    std::atomic<qsizetype> inFlight = 0;
    // The watch is declared after inFlight, which its callback reads, and so is destroyed before
    // it. The callback builds a ScriptRun holding just the line, as the real result is not there
    // yet.
    db::StopWatch watch(database, db::kEndAfterStop, [&inFlight] {
        ScriptRun stopped;
        stopped.stoppedAtLine = inFlight + 1;
        std::fputs(qPrintable(errorListLines(stopped).join(QLatin1Char('\n')) + QLatin1Char('\n')), stderr);
    });
    const atscript::JoinedRun joined =
        atscript::runJoinedScript(database, lines, {}, [&inFlight](qsizetype firstLine) {
            inFlight = firstLine;
            return terminationRequested();
        });
    run.failures = joined.failures;
    run.notRun = joined.notRun;
    run.unended = joined.unended;
    run.dropped = joined.dropped;
    run.stoppedAtLine = joined.stoppedAt + 1;
    return run;
}

QString outcomeText(const ScriptRun& run)
{
    switch (run.outcome) {
    case ScriptRun::Outcome::NotFound:
        return QStringLiteral("Скрипт не найден!");
    case ScriptRun::Outcome::NotForThisTool:
        return QStringLiteral("Этот скрипт не предназначен для выполнения данной утилитой!");
    case ScriptRun::Outcome::NoCommands:
        return QStringLiteral("В скрипте нет ни одной команды!");
    case ScriptRun::Outcome::Ran:
        break;
    }
    // Leftover text or a stop counts as errors here, even when no statement failed.
    return run.hasErrors() ? QStringLiteral("Выполнение скрипта завершено с ошибками!")
                           : QStringLiteral("Выполнение скрипта завершено.");
}

QString closingText(const ScriptRun& run, const QString& database)
{
    return outcomeText(run) + QStringLiteral("\nБаза данных: ") + database;
}

// The database string must match exactly, so another spelling of the same path means a new
// connection. The password is not compared.
bool isTypedConnection(const db::Database& database, const db::ConnectParams& wanted)
{
    return database.connected() && database.params().database == wanted.database &&
           database.params().user.compare(wanted.user, Qt::CaseInsensitive) == 0;
}

QStringList errorListLines(const ScriptRun& run)
{
    // The heading is there even when no statement failed, as in a list that holds only a stop.
    QStringList lines{QString(), QStringLiteral("Команды не выполнившиеся в базе Tavren")};
    for (const atscript::Failure& f : run.failures)
        lines << QString() << f.lines << QStringLiteral(";");
    if (!run.notRun.isEmpty()) {
        lines << QString()
              << QStringLiteral("Не выполнено (символ @ внутри комментария или текста в кавычках):");
        for (const QStringList& statement : run.notRun)
            lines << statement << QStringLiteral(";");
    }
    if (!run.dropped.isEmpty())
        lines << QString() << QStringLiteral("Не выполнено (текст после @ в той же строке):") << run.dropped;
    if (!run.unended.isEmpty())
        lines << QString() << QStringLiteral("Не выполнено (нет строки с @):") << run.unended;
    if (run.stopped())
        lines << QString()
              << QStringLiteral("Выполнение прервано по запросу завершения программы: команды, начиная со "
                                "строки %1 скрипта, не выполнены.")
                     .arg(run.stoppedAtLine);
    return lines;
}

} // namespace pomarel
