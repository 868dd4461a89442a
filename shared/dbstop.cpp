/*
 * Each watch runs a thread that asks for a stop request every 50 ms and then raises a cancel on
 * its connection's attachment. A process-wide count of kept steps, under one mutex, holds that
 * cancel back. With a positive endAfter the thread goes on waiting for the destructor and ends the
 * process at the deadline; with zero it finishes there.
 */
#include "shared/dbstop.h"

#include "shared/db.h"
#include "shared/termination.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace db
{

namespace
{

// Steps kept from a cancel, and the lock a cancel is made under.
std::mutex keptMutex;
int kept = 0;

} // namespace

// Blocks while a watch holds the mutex to cancel, so the step starts only after that call
// returned.
KeepFromCancel::KeepFromCancel()
{
    std::lock_guard lock(keptMutex);
    ++kept;
}

KeepFromCancel::~KeepFromCancel()
{
    std::lock_guard lock(keptMutex);
    --kept;
}

StopWatch::StopWatch(Database& database) : StopWatch(database, std::chrono::milliseconds::zero(), {}) {}

StopWatch::StopWatch(Database& database, std::chrono::milliseconds endAfter, std::function<void()> beforeEnd)
{
    // Read once: the database must be connected by now and stay so while the watch lives.
    Firebird::IAttachment* att = database.attachment();
    m_thread = std::thread([this, att, endAfter, beforeEnd = std::move(beforeEnd)] {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            if (terminationRequested()) {
                // Fixed once, so waiting uses it up: with 5000 ms, a kept step that takes 3000
                // leaves 2000 for the undo.
                const auto deadline = std::chrono::steady_clock::now() + endAfter;
                // A step kept from a cancel is waited for.
                for (;;) {
                    std::unique_lock keptLock(keptMutex);
                    // A run that took the stop ends by itself: its closing is not cut.
                    if (stopTaken())
                        break;
                    if (kept == 0) {
                        Firebird::IMaster* master = Firebird::fb_get_master_interface();
                        Firebird::CheckStatusWrapper st(master->getStatus());
                        // A failure only means nothing was running to cancel.
                        if (att)
                            att->cancelOperation(&st, fb_cancel_raise);
                        st.dispose();
                        break;
                    }
                    // Held on, it would block ~KeepFromCancel and the count could never fall.
                    keptLock.unlock();
                    const bool ends = endAfter > std::chrono::milliseconds::zero();
                    const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
                    if (m_wake.wait_until(lock, ends ? std::min(deadline, next) : next,
                                          [this] { return m_done; }))
                        return;
                    if (ends && std::chrono::steady_clock::now() >= deadline)
                        break;
                }
                if (endAfter <= std::chrono::milliseconds::zero())
                    return;
                if (m_wake.wait_until(lock, deadline, [this] { return m_done; }))
                    return;
                // The engine is still undoing the cancelled statement.
                if (beforeEnd)
                    beforeEnd();
                std::fflush(nullptr);
                // Skips destructors and exit handlers, so the streams are flushed by hand first.
                std::_Exit(0);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50));
        }
    });
}

StopWatch::~StopWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    // The thread uses the mutex and the flag, so it must end before they are destroyed.
    m_thread.join();
}

ProgramStopWatch::ProgramStopWatch(const QList<Database*>& databases)
{
    for (Database* database : databases) {
        // One deadline is enough to end the process, so later watches get none.
        if (!m_watches.empty()) {
            m_watches.push_back(std::make_unique<StopWatch>(*database));
            continue;
        }
        m_watches.push_back(std::make_unique<StopWatch>(*database, kEndAfterStop, [] {
            std::fputs(StopRequested().what(), stderr);
            std::fputs("\n", stderr);
        }));
    }
}

ProgramStopWatch::~ProgramStopWatch() = default;

void StopWatch::rethrow()
{
    if (terminationRequested())
        throw StopRequested();
    // Needs an exception in hand; without one this calls std::terminate.
    throw;
}

} // namespace db
