// A private X server for tests that need a real display: Xvfb picks a free
// display number and writes it once it accepts clients. The server ends with
// the object, or with the test process even when it aborts.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <csignal>
#include <sys/prctl.h>

namespace testsupport
{

class PrivateDisplay
{
public:
    PrivateDisplay() = default;
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    ~PrivateDisplay() { stop(); }

    // Starts the server with a screen of the given size ("1024x768x24");
    // returns an empty text, or why there is no display.
    QString start(const QString& screen)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return QStringLiteral("Xvfb is not installed");
        m_server.setProgram(xvfb);
        // No reset when the last client leaves: a program that drops its first
        // connection and opens the next at once would be refused in between.
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                               QStringLiteral("0"), screen});
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_server.start();
        if (!m_server.waitForStarted(10000))
            return QStringLiteral("Xvfb did not start: %1").arg(m_server.errorString());
        QByteArray ready;
        QDeadlineTimer deadline(20000);
        while (!ready.contains('\n') && m_server.state() == QProcess::Running && !deadline.hasExpired())
            if (m_server.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                ready += m_server.readAllStandardOutput();
        bool numbered = false;
        const int number = ready.trimmed().toInt(&numbered);
        if (!numbered) {
            stop();
            return QStringLiteral("Xvfb is not ready (exit code %1)").arg(m_server.exitCode());
        }
        m_display = QStringLiteral(":%1").arg(number);
        return {};
    }

    // ":N" once started.
    const QString& display() const { return m_display; }

    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

private:
    QProcess m_server;
    QString m_display;
};

} // namespace testsupport
