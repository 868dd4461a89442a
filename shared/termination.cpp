/*
 * Turns SIGINT and SIGTERM into a flag and one byte on a socket pair; a notifier on the other end
 * makes the event loop exit. Long work does not wait for the loop: it polls the flag through
 * stopIfRequested(), which throws. A second flag records that a run has taken the stop.
 */
#include "shared/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <ibase.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// [0] is written by the signal handler, [1] read by the event loop.
int signalPipe[2] = {-1, -1};
std::atomic<bool> requested{false};
std::atomic<bool> taken{false};
// A signal handler may touch an atomic only if it is lock-free; a lock held by the interrupted
// thread would hang it.
static_assert(std::atomic<bool>::is_always_lock_free);

// Runs between any two instructions, so it uses only atomics and write(), and restores errno for
// the interrupted code. Its end of the pair is non-blocking, so it cannot stall.
void onTerminationSignal(int)
{
    const int savedErrno = errno;
    requested.store(true);
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

// Asked by the client library before it shuts down; non-zero refuses.
int refuseShutdownOnSignal(const int reason, const int, void*)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

void quitOnTerminationSignals(QCoreApplication& app)
{
    // A descriptor already set means an earlier call did the work. If the pair cannot be made, no
    // handler is installed and the signals keep their previous action.
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    ::fcntl(signalPipe[0], F_SETFL, ::fcntl(signalPipe[0], F_GETFL) | O_NONBLOCK);

    ISC_STATUS_ARRAY status;
    // Fails only when the library is out of memory; the program starts anyway.
    [[maybe_unused]] const ISC_STATUS rc =
        fb_shutdown_callback(status, refuseShutdownOnSignal, fb_shut_confirmation, nullptr);

    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char bytes[16];
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], bytes, sizeof bytes);
        QCoreApplication::exit(0);
    });
    // The handlers come last, when the pair and its notifier are ready to carry a wake-up.
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool terminationRequested()
{
    return requested.load();
}

const char* StopRequested::what() const noexcept
{
    return "Работа прервана: программа завершается";
}

void stopIfRequested()
{
    if (requested.load()) {
        // Set before the throw, so stopTaken() is already true while the stack unwinds.
        taken.store(true);
        throw StopRequested();
    }
}

bool stopTaken()
{
    return taken.load();
}

void stepOrStop(const std::function<void()>& step)
{
    stopIfRequested();
    if (step)
        step();
}

void requestTermination()
{
    requested.store(true);
}

void clearTerminationRequest()
{
    requested.store(false);
    taken.store(false);
}
