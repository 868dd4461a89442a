#pragma once
// SIGINT and SIGTERM end the program by one path, the program's own: the
// signal handler only records the request and wakes the event loop, which
// then leaves every running event loop; main() returns and the data modules
// close their transactions and database connections as on a normal exit.
//
// The Firebird client library reacts to these signals as well: from the
// first database call on, its own handler wakes a thread that shuts every
// connection down (fb_shutdown) while the program is closing them itself,
// and the two race (the engine spinning in a detach, crashes). The library
// asks its shutdown callbacks first; the one registered here refuses a
// shutdown caused by a signal, so the library's thread does nothing.
// The signal also leaves EINTR in errno of the call it interrupted, which
// the engine misreads when it next opens its shared files: the database
// layer clears errno before those calls (shared/db.cpp).

#include <exception>
#include <functional>

class QCoreApplication;

// Call once, right after the application object is made.
void quitOnTerminationSignals(QCoreApplication& app);

// True once SIGINT or SIGTERM has arrived. A request taken while the
// start-up ran ends the event loops that ran then, not the main loop
// entered after it: check this before entering the main loop.
bool terminationRequested();

// Long work stops on a request: every long run (a push to many cards, a pass
// over rows, a file loop, a report) calls stopIfRequested() between its
// units of work (a card, a file, a row batch). It throws StopRequested; the
// run ends the unit in hand (commits it where finished units stay, or lets
// its transaction guard roll it back) and lets the exception go. Windows
// show nothing for it (QtMessages shows no box once a request came), and
// the program ends when control is back in its event loop.
class StopRequested : public std::exception
{
public:
    const char* what() const noexcept override;
};
void stopIfRequested();
// True once stopIfRequested() threw: the run took the stop and ends by
// itself (a stop watch no longer cancels its statements, shared/dbstop.h).
bool stopTaken();
// A progress step of a long run: the request is asked first (a step lies
// between two units of work), then step runs when there is one.
void stepOrStop(const std::function<void()>& step);

// A request as the signal makes it, without waking the event loop: tests of
// long runs, and a program that stops its own work.
void requestTermination();
// Forgets a request (tests only).
void clearTerminationRequest();
