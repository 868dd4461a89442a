#pragma once
// AtScript: an SQL script held as text lines in which an "@" ends a
// statement; whatever follows that "@" on its line is not run.
//
// One reading rule for every runner: an "@" ends a statement only outside
// quoted text and comments. Quoted text is '...' or "..." (a doubled quote
// inside stays text; dialect 1 takes double-quoted text as a string), a
// comment runs from "--" to the line's end or from "/*" to "*/"; quoted text
// and block comments may span lines. An "@" inside them is text, except one
// that stands at a line's end (only blanks after it): there the writer meant
// an end, but the cut would fall inside an open comment or quote, so that
// statement is not run (listed as such). The comment or quote stays open
// past such a cut: every statement up to its close, the one it closes in
// included, is not run either. The whole text is read with one state: what
// follows an ending "@" on its line does not run, but it is read as well, so
// a comment or quote it opens stays open over the next lines by the same
// rule. The stored scripts, whose every "@" ends a line outside quotes and
// comments, read the same as by the plain line rule.
//
// Two runners:
// - the workstation's upgrade runner takes every line by itself: a line with
//   an ending "@" runs the text before it, any other non-empty line runs
//   whole; a line begun inside a comment or quote, cut inside one, or left
//   inside one without an "@" in code is not run;
// - the first-run tool's and the script tool's runner joins the lines into
//   the statement that the next ending "@" ends (so a statement may span
//   lines); lines after the last ending "@" end no statement and are not run.
// Blank lines are skipped by both.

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

// How a statement of the joined reading ends.
enum class End {
    At,       // an "@" outside quotes and comments: the statement runs
    AtInside, // an "@" at a line's end inside a comment or quoted text: not run
    None,     // the script ended first: not run
};

// One statement of the joined reading.
struct Statement {
    QStringList lines;       // as written, the text before the ending "@" included
    qsizetype firstLine = 0; // index of its first line in the script
    End end = End::At;
    bool startsInside = false; // begun inside a comment or quote left open by a cut
                               // (it may begin with what followed that cut's "@")
    QString dropped;           // code after the ending "@" on its line that leaves
                               // no comment or quote open: not run
};

// The joined reading: every statement in order, the unended rest (End::None)
// last when there is one. Empty statements ("@" with nothing before it) are
// left out, unless code follows their "@" (lines empty, `dropped` set).
QList<Statement> readJoined(const QStringList& lines);

// True when an "@" of the joined reading ends a statement somewhere (an empty
// one, or one not run, counts too).
bool endsAnyStatement(const QStringList& lines);

// One line read by itself (upgrade runner): the statement it holds (empty
// for a blank line) and whether it begins or ends inside a comment or quoted
// text, or its "@" falls inside one (then it is not run). A comment or quote
// open at a line's end stays open on the next.
struct LineStatement {
    QString text;
    bool insideAt = false;
};
QList<LineStatement> readEachLine(const QStringList& lines);

// One statement per line (upgrade runner); the lines not run left out.
QStringList splitEachLine(const QStringList& lines);

// The statements that run in the joined reading, each given as the lines it
// was written on.
QList<QStringList> splitJoined(const QStringList& lines);

// The non-blank lines after the last line that ends a statement (all of
// them when none does): a statement that no "@" ends, which the joined
// runner does not run.
QStringList unendedTail(const QStringList& lines);

// The error of a statement that is not run because its "@" falls inside a
// comment or quoted text.
QString insideAtText();
// The error of code after an ending "@" on its line, which is not run.
QString droppedText();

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
// its own; a failure does not stop the run. A line not run is a failure with
// insideAtText(). `afterLine` is called after every line, skipped ones too.
QList<Failure> runEachLine(db::Database& database, const QStringList& lines,
                           const std::function<void()>& afterLine = {});

// A joined run as the script tool reports it.
struct JoinedRun {
    QList<Failure> failures;   // ran and failed
    QList<QStringList> notRun; // their "@" inside a comment or quoted text
    QStringList unended;       // after the last ending "@" (not when stopped)
    QStringList dropped;       // code after an ending "@" on its line
    qsizetype stoppedAt = -1;  // the line a stop left first unread, or -1
};

// The joined runner: each statement in its own transaction; a failure does
// not stop the run. `stop` is asked before every statement, given the
// statement's first line: true ends the run there, every statement before it
// committed. A statement that fails
// while `stop` is true was cancelled by the stop (db::StopWatch): it is
// rolled back and the run ends at it. `afterStatement` is called
// after every statement that ran.
JoinedRun runJoinedScript(db::Database& database, const QStringList& lines,
                          const std::function<void()>& afterStatement = {},
                          const std::function<bool(qsizetype firstLine)>& stop = {});

// The first-run tool's runner: runJoinedScript without a stop; the
// statements not run are failures with insideAtText(), after those that
// failed, then the dropped code with droppedText().
QList<Failure> runJoined(db::Database& database, const QStringList& lines,
                         const std::function<void()>& afterStatement = {});

} // namespace atscript
