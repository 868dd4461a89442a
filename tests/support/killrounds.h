#pragma once
// A child program that writes a line per committed unit of work, killed with
// SIGKILL at random moments, again and again, the database checked after
// each kill.

#include <QProcess>
#include <QRandomGenerator>
#include <QString>

#include <functional>

namespace testsupport
{

// Starts `program` with the database path and a seed `kills` times; each
// time it is killed after 1 to 6 committed units (lines read), then `check`
// runs with the round's number and returns false to stop. The units seen in
// all, or -1 when a child fell silent before its units (its error output in
// `silent`) or a check stopped the rounds.
inline int killRounds(const QString& program, const QString& databasePath, quint32 seed, int kills,
                      const std::function<bool(int round)>& check, QByteArray* silent)
{
    QRandomGenerator random(seed);
    int units = 0;
    for (int round = 1; round <= kills; ++round) {
        QProcess child;
        child.start(program, {databasePath, QString::number(random.generate())});
        if (!child.waitForStarted()) {
            *silent = "not started";
            return -1;
        }
        // Killed in the middle of whatever comes after the units awaited.
        const int wait = 1 + random.bounded(6);
        int seen = 0;
        while (seen < wait && child.waitForReadyRead(60000))
            while (child.canReadLine()) {
                child.readLine();
                ++seen;
            }
        if (seen < wait) {
            *silent = child.readAllStandardError();
            child.kill();
            child.waitForFinished();
            return -1;
        }
        units += seen;
        child.kill();
        child.waitForFinished();
        if (!check(round))
            return -1;
    }
    return units;
}

} // namespace testsupport
