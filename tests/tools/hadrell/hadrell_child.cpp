// velcora_hadrell_child NEW OLD: runs the history repair on two databases
// (files of the embedded engine) with yesterday's date; halfway through it
// prints "half" and waits on its input, to be killed there.
//
// velcora_hadrell_child NEW OLD signal: the same run with SIGTERM handled as
// the programs handle it; prints "start" before the run, "planned" once the
// employees are read, "half" halfway through the writes, and "done" or
// "stopped" after it, then waits in its event loop for the signal.
//
// velcora_hadrell_child NEW OLD plan: reads both databases as the run does,
// prints "planning" and plans over and over, SIGTERM handled as the programs
// handle it, until a stop ends the plan; then prints "stopped".

#include "shared/clock.h"
#include "shared/db.h"
#include "shared/termination.h"
#include "tools/hadrell/repair.h"

#include <QCoreApplication>

#include <cstdio>

namespace
{

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool signalled = argc == 4 && QByteArray(argv[3]) == "signal";
    const bool planning = argc == 4 && QByteArray(argv[3]) == "plan";
    if (argc != 3 && !signalled && !planning)
        return 2;
    if (signalled || planning)
        quitOnTerminationSignals(app);
    db::Database newDb;
    db::Database oldDb;
    db::ConnectParams p;
    p.database = QString::fromLocal8Bit(argv[1]);
    newDb.connect(p);
    p.database = QString::fromLocal8Bit(argv[2]);
    oldDb.connect(p);
    if (planning) {
        db::Transaction newTr(newDb, db::Transaction::ReadOnly);
        db::Transaction oldTr(oldDb, db::Transaction::ReadOnly);
        newTr.start();
        oldTr.start();
        const hadrell::Snapshot s = hadrell::readSnapshot(newTr, oldTr);
        say("planning");
        try {
            for (;;)
                hadrell::plan(s);
        } catch (const StopRequested&) {
            say("stopped");
        }
        return 0;
    }
    SystemClock clock;
    const QDate d = clock.now().date().addDays(-1);
    if (signalled) {
        qint64 half = 0;
        qint64 written = 0;
        Progress told;
        told.start = [&](qint64 total) {
            half = total / 2;
            say("planned");
        };
        told.step = [&] {
            if (++written == half)
                say("half");
        };
        say("start");
        bool done = false;
        try {
            hadrell::run(newDb, oldDb, d, clock, told);
            done = true;
        } catch (const StopRequested&) {
            // Told below.
        }
        say(done ? "done" : terminationRequested() ? "stopped" : "failed");
        return terminationRequested() ? 0 : app.exec();
    }
    const auto wait = [] {
        say("half");
        std::getchar();
    };
    qint64 half = 0;
    qint64 done = 0;
    Progress progress;
    progress.start = [&](qint64 total) {
        half = total / 2;
        if (half == 0)
            wait();
    };
    progress.step = [&] {
        if (++done == half)
            wait();
    };
    hadrell::run(newDb, oldDb, d, clock, progress);
    say("done");
    return 0;
}
