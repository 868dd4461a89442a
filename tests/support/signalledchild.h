#pragma once
// A child program sent SIGTERM in a phase of its run: what it printed and
// how long it took to end. The child prints a line when a phase begins and
// "done" or "stopped" at its end; it must end within endWithinMs of the
// signal, with exit code 0.

#include "shared/termination.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <csignal>

namespace testsupport
{

struct SignalledRun {
    qint64 phaseMs = 0; // the phase's length (measuring run)
    qint64 endedMs = 0; // from the signal to the end
    QByteArray said;
    // The line `phaseEnd` had come when the signal went (a delayed signal).
    bool lateSignal = false;
    bool done() const { return said.contains("\ndone\n"); }
    // "stopped", or the program ended by its stop watch's end time
    // (shared/dbstop.h), the stop's own line its last.
    bool stopped() const
    {
        return said.contains("\nstopped\n") ||
               said.endsWith(QByteArray("\n") + StopRequested().what() + "\n");
    }
};

inline bool readUntil(QProcess& child, QByteArray& out, const QByteArray& line)
{
    while (!out.contains(line) && !out.contains("failed") && child.waitForReadyRead(300000))
        out += child.readAll();
    return out.contains(line);
}

// Starts program; delayMs after the line `phase` it is sent SIGTERM (a
// positive delay: lateSignal tells whether `phaseEnd` was said by then). A
// negative delay measures the phase instead: the signal goes after the line
// `phaseEnd`, phaseMs the time between the two.
inline SignalledRun signalled(const QString& program, const QStringList& args, const QByteArray& phase,
                              int delayMs, const QByteArray& phaseEnd = "done", int endWithinMs = 10000)
{
    SignalledRun r;
    r.said = "\n";
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, args);
    if (!child.waitForStarted() || !readUntil(child, r.said, "\n" + phase + "\n")) {
        QTest::qFail(r.said.constData(), __FILE__, __LINE__);
        return r;
    }
    QElapsedTimer clock;
    clock.start();
    if (delayMs < 0) {
        if (!readUntil(child, r.said, "\n" + phaseEnd + "\n"))
            QTest::qFail(r.said.constData(), __FILE__, __LINE__);
        r.phaseMs = clock.elapsed();
    } else if (delayMs > 0) {
        QTest::qWait(delayMs);
        r.said += child.readAll();
        r.lateSignal = r.said.contains("\n" + phaseEnd + "\n");
    }
    clock.restart();
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    const bool ended = child.waitForFinished(endWithinMs);
    r.endedMs = clock.elapsed();
    r.said += child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished();
        QTest::qFail(qPrintable(QStringLiteral("still running %1 ms after the signal\n").arg(endWithinMs) +
                                QString::fromUtf8(r.said)),
                     __FILE__, __LINE__);
        return r;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || (!r.done() && !r.stopped()))
        QTest::qFail(
            qPrintable(QStringLiteral("exit %1\n").arg(child.exitCode()) + QString::fromUtf8(r.said)),
            __FILE__, __LINE__);
    return r;
}

} // namespace testsupport
