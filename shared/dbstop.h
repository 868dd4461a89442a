#pragma once
// A statement the engine works on for long before its first row (a sort of a
// whole table) gives a run no point between rows to ask for a stop. While a
// StopWatch lives, a stop request (shared/termination.h) cancels the
// operation running on its connection: the statement then fails with a
// database error, which the run turns into StopRequested by rethrow().
//
// One watch per connection at a time; the watch asks every 50 ms.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace db
{

class Database;

class StopWatch
{
public:
    explicit StopWatch(Database& database);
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
