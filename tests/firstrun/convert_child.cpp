// Converts the cards of an embedded database and stops at a given step of
// the progress, waiting there until it is killed. Used by the conversion's
// kill test: arguments are the database file, "rows" or "mask" for the door
// model, and the step at which to stop ("end": where the progress ends, just
// before the commit; "commit": right after the commit).
#include "firstrun/convert.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    db::Database database;
    db::ConnectParams p;
    p.database = args.at(1);
    database.connect(p);
    firstrun::ConvertOptions options;
    options.TFire = 5;
    options.PerDoorRows = args.at(2) == QLatin1String("rows");
    const bool atEnd = args.at(3) == QLatin1String("end");
    const bool atCommit = args.at(3) == QLatin1String("commit");
    const int stopAt = atEnd || atCommit ? 0 : args.at(3).toInt();
    if (atCommit)
        options.committed = [] {
            std::printf("committed\n");
            std::fflush(stdout);
            std::getchar();
        };
    ScriptedMessages messages;
    FixedClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30)));
    qint64 total = 0;
    int done = 0;
    Progress progress;
    progress.start = [&](qint64 maximum) { total = maximum; };
    progress.step = [&] {
        if (++done == stopAt) {
            std::printf("stopped %d %lld\n", done, static_cast<long long>(total));
            std::fflush(stdout);
            // Waits for the kill; the parent never writes.
            std::getchar();
        }
    };
    progress.end = [&] {
        if (atEnd) {
            std::printf("stopped end %d %lld\n", done, static_cast<long long>(total));
            std::fflush(stdout);
            std::getchar();
        }
    };
    firstrun::convertCards(database, options, messages, clock, progress);
    std::printf("finished\n");
    return 0;
}
