#pragma once
// The passage log move: the events 7-10 of LOGTAB in an old database (the
// source) copied into the current ACS database (the target) with their own
// numbers N, so the entries-and-exits reports cover the time before a move.
//
// b is the source's highest N (a maximum below 1 counts 0), p the target's
// highest N up to b: the copied part. Rows of the target above b are the
// ACS's own, logged after a restore numbered them past both databases; they
// stay as they are. A run copies windows of event numbers p < N <= p +
// kWindow up to b. Before anything changes it checks that the target's rows
// numbered up to p are exactly the source's events 7-10 of that range (same
// N, DT, EV_N, CLI_N): otherwise the ACS logged into the new database with
// numbers the old one holds, and the run refuses.
//
// When the ACS may log meanwhile (the trigger on and G_LOGTAB_N at or past b:
// a restore put it past the old database) the trigger stays on: each row is
// inserted as the ACS inserts, then given its own number in the same
// transaction, and the ACS's events go on being numbered past both
// databases (the trigger's numbers for the copied rows are left unused).
// Otherwise (the first move, before the ACS logs) the trigger is off while
// rows are copied. Each window is one transaction, committed in number
// order, so a stopped or killed run is started again and copies exactly the
// rest. A window whose numbers another connection writes (a dead run's last
// window still committing) is rolled back and the run goes on after what
// that connection committed, or waits for it to end.
//
// The end step runs after every run: at the end, after an error and after a
// stop. After a whole copy G_LOGTAB_N rises to the target's highest N (it is
// never lowered: a passage the ACS numbered and has not committed keeps its
// number), then the trigger goes on if the run switched it off. With the
// copy unfinished and the trigger off the generator rises past the highest
// N of both databases before the trigger goes on, and once more past both
// as read after it is on, so no event the ACS logs takes a number the old
// database holds or a dead run is still writing. Every failure is shown
// with the database's text; nothing is thrown. A statement cancelled by a
// stop (db::ProgramStopWatch) is the stop, not a failure; the end step is
// kept from a cancel (db::KeepFromCancel).
//
// Values pass unchanged: byte for byte into columns of the source's types,
// else as db::Query reads them (NULL stays NULL, a timestamp to its
// 1/10000 s).

#include "shared/progress.h"

#include <QString>
#include <QStringList>

#include <functional>

class IMessages;

namespace db
{
class Database;
}

namespace yselde
{

// Event numbers a window spans.
constexpr qint64 kWindow = 10000;

struct MoveHooks {
    // First begin(-1) and item(checkText()) while the run reads both logs
    // before it copies. Then a window at a time: begin(kWindow) and
    // item(windowText(p)) when the window from p is started, a step per row
    // written; finish() once the run ends, however it ends.
    Progress progress;
    // The window from p is committed.
    std::function<void(qint64 p)> windowCommitted;
    // Asked between rows, beside the program's stop request
    // (shared/termination.h): true stops the run as an error does, without
    // a message (the window rolled back, the end step run).
    std::function<bool()> stopRequested;
    // A failure of the run was a lost connection (called once, at its end).
    std::function<void()> connectionLost;
};

enum class MoveResult {
    Done,    // every window copied, the end step run, "Выполнено." shown
    Refused, // nothing changed: a failure before the trigger, or the check
    Failed,  // stopped on an error after the trigger was switched off
    Stopped, // stopped on request
};

MoveResult moveLog(db::Database& target, db::Database& source, IMessages& messages,
                   const MoveHooks& hooks = {});

// Where a move stands. Throws db::Error when a log cannot be read.
struct MoveState {
    qint64 sourceTop = 0; // b
    qint64 copied = 0;    // p
    // The source holds events 7-10 above p: a move to finish.
    bool unfinished = false;
};
MoveState moveState(db::Database& target, db::Database& source);

// The end step alone, the copy's state read first: "Выполнено." or each
// failure's text. True when it succeeded. Of the hooks only connectionLost
// is called.
bool restoreTrigger(db::Database& target, db::Database& source, IMessages& messages,
                    const MoveHooks& hooks = {});

// The operator's texts.
QString checkText();      // the label while a run checks what was moved before
QString triggerOffText(); // the question at start when the trigger was left off
// The question at start when the trigger was left off with the copy
// unfinished: copied up to p of the source's events up to b.
QString unfinishedText(qint64 p, qint64 b);
QString restoreOnlyText();        // asked after the operator chose not to finish
QString windowText(qint64 p);     // "Перенос событий от p до p+10000"
QString windowDoneText(qint64 p); // "Выполнено: от p до p+10000"
QString readFailedText(qint64 p, const QString& error);
QString copyFailedText(qint64 p, const QString& error);
// A window another connection kept writing for as long as the run waits.
QString takenText(qint64 p);
QString mismatchText(qint64 upTo);
QString doneText();

} // namespace yselde
