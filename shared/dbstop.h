#pragma once
// A statement the engine works on for long before its first row (a sort of a
// whole table) gives a run no point between rows to ask for a stop. While a
// StopWatch lives, a stop request (shared/termination.h) cancels the
// operation running on its connection: the statement then fails with a
// database error, which the run turns into StopRequested by rethrow().
//
// A statement that wrote many rows is undone by the engine row by row when
// it is cancelled, and nothing hurries that: it can take longer than the
// work itself. A run of such statements gives the watch an end: when the
// watched work is still running that long after the request, the watch
// calls `beforeEnd` on its own thread and ends the process at once, exit
// code 0. Nothing of the statement in flight is committed: its transaction
// is left to the engine, which takes a transaction of a vanished connection
// as rolled back.
//
// One run's watch per connection at a time (beside the program's, below);
// the watch asks every 50 ms.
//
// A program gives its whole life that end (ProgramStopWatch): a stop
// request cancels whatever statement runs on each of its connections (a
// scan for a maximum, a count, an insert of a whole table) and the program
// ends kEndAfterStop after the request at the latest, whatever phase it was
// in. Every start makes one over the connections it made (the tools' common
// start, the first-run tool).

#include <QList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace db
{

class Database;

class StopWatch
{
public:
    explicit StopWatch(Database& database);
    StopWatch(Database& database, std::chrono::milliseconds endAfter, std::function<void()> beforeEnd);
    ~StopWatch();
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

    // For a catch block of the watched work: throws StopRequested when a
    // stop was requested (the error was the cancel), else rethrows the
    // exception in hand.
    [[noreturn]] static void rethrow();

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// A step a stop must not cut (a run's closing step that puts back what the
// run switched off): while one lives no watch cancels; a request taken
// meanwhile cancels what runs after it. The end time still counts from the
// request. Nor does a watch cancel once the run took the stop itself
// (stopTaken()): it ends its unit and closes by itself.
class KeepFromCancel
{
public:
    KeepFromCancel();
    ~KeepFromCancel();
    KeepFromCancel(const KeepFromCancel&) = delete;
    KeepFromCancel& operator=(const KeepFromCancel&) = delete;
};

// From a stop request to the end of the program at the latest.
inline constexpr std::chrono::milliseconds kEndAfterStop{5000};

// A watch over each of the program's connections (connected ones; made
// after connecting) for as long as it lives. The first ends the program
// kEndAfterStop after a request, with StopRequested's text as its last line
// on the error output; the others only cancel.
class ProgramStopWatch
{
public:
    explicit ProgramStopWatch(const QList<Database*>& databases);
    ~ProgramStopWatch();
    ProgramStopWatch(const ProgramStopWatch&) = delete;
    ProgramStopWatch& operator=(const ProgramStopWatch&) = delete;

private:
    std::vector<std::unique_ptr<StopWatch>> m_watches;
};

} // namespace db
