#pragma once
// AtScript: an SQL script held as text lines in which a line holding "@"
// ends a statement; whatever follows the first "@" on that line is ignored.
//
// Two runners read it differently:
// - the workstation's upgrade runner takes every line by itself: a line with
//   "@" runs the text before it, any other non-empty line runs whole;
// - the first-run tool's runner joins the lines without "@" into the
//   statement that the next "@" line ends (so a statement may span lines);
//   lines after the last "@" end no statement and are not run.
// Blank lines are skipped by both.
// Lines after the last "@" end no statement: unendedTail gives them to a
// runner that reports them.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace db
{
class Database;
}

namespace atscript
{

// The lines of a text, line feeds or carriage return + line feed.
QStringList textLines(const QString& text);

// The lines of a text file (UTF-8); a Qt resource path works too.
// Throws std::runtime_error when the file cannot be read.
QStringList readScriptFile(const QString& path);

// The lines of a script file written by hand: UTF-8 when the bytes are valid
// UTF-8, CP1251 otherwise. Throws std::runtime_error when the file cannot be
// read.
QStringList readHandScriptFile(const QString& path);

// One statement per line (upgrade runner).
QStringList splitEachLine(const QStringList& lines);

// Statements joined up to the next "@" line (first-run runner); each
// statement is given as the lines it was written on.
QList<QStringList> splitJoined(const QStringList& lines);

// The non-blank lines after the last "@" line (all of them when there is
// none): a statement that no "@" ends, which the joined runner does not run.
QStringList unendedTail(const QStringList& lines);

// A statement that failed, with the database's message.
struct Failure {
    QStringList lines; // the statement as written (one line for the upgrade runner)
    QString error;
    QString statement() const { return lines.join(QLatin1Char('\n')); }
};

// Both runners stop at a lost connection and throw its db::Error: the rest
// of the script cannot run, and the caller reports it as the lost connection
// it is (IErrorReporter), not as a list of failed statements.

// The workstation's runner: each line by itself, each statement committed on
// its own; a failure does not stop the run. `afterLine` is called after every
// line, skipped ones too.
QList<Failure> runEachLine(db::Database& database, const QStringList& lines,
                           const std::function<void()>& afterLine = {});

// The first-run tool's runner: statements joined up to the next "@", each in
// its own transaction; a failure does not stop the run. `afterStatement` is
// called after every statement.
QList<Failure> runJoined(db::Database& database, const QStringList& lines,
                         const std::function<void()>& afterStatement = {});

} // namespace atscript
