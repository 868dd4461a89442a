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
// One watch per connection at a time; the watch asks every 50 ms.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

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

} // namespace db
