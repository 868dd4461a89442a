// velcora_hadrell_child NEW OLD: runs the history repair on two databases
// (files of the embedded engine) with yesterday's date; halfway through it
// prints "half" and waits on its input, to be killed there.

#include "shared/clock.h"
#include "shared/db.h"
#include "tools/hadrell/repair.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    db::Database newDb;
    db::Database oldDb;
    db::ConnectParams p;
    p.database = QString::fromLocal8Bit(argv[1]);
    newDb.connect(p);
    p.database = QString::fromLocal8Bit(argv[2]);
    oldDb.connect(p);
    SystemClock clock;
    const auto wait = [] {
        std::fputs("half\n", stdout);
        std::fflush(stdout);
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
    hadrell::run(newDb, oldDb, clock.now().date().addDays(-1), clock, progress);
    std::fputs("done\n", stdout);
    return 0;
}
