#pragma once
// The listener program that stands in for the ACS server's service, run by
// a test on 127.0.0.1: started on a port (0: a free one), read line by line,
// stopped by its process id.

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#ifndef VELCORA_ACSLISTENER
#error "VELCORA_ACSLISTENER names the listener program"
#endif

namespace coretest
{

class AcsListener
{
public:
    AcsListener() = default;
    ~AcsListener() { stop(); }
    AcsListener(const AcsListener&) = delete;
    AcsListener& operator=(const AcsListener&) = delete;

    // Starts the listener and waits until it listens; false when it did not
    // within 10 s. delayMs: each answer waits that long; logFile: the card
    // numbers go there instead of to nextCard().
    bool start(quint16 port = 0, int delayMs = 0, const QString& logFile = {})
    {
        m_errors.clear();
        QStringList args{QStringLiteral("--port"), QString::number(port), QStringLiteral("--delay-ms"),
                         QString::number(delayMs)};
        if (!logFile.isEmpty())
            args << QStringLiteral("--log") << logFile;
        m_process.start(QStringLiteral(VELCORA_ACSLISTENER), args);
        if (!m_process.waitForStarted(10000))
            return false;
        const QDeadlineTimer deadline(10000);
        m_process.setReadChannel(QProcess::StandardError);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
                m_errors << line;
                if (line.startsWith(QLatin1String("listening 127.0.0.1:"))) {
                    m_port = static_cast<quint16>(line.section(QLatin1Char(':'), -1).toUInt());
                    m_process.setReadChannel(QProcess::StandardOutput);
                    return true;
                }
            }
            if (!m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                return false;
        }
        return false;
    }

    // Sends SIGTERM to the listener's process and waits for its end.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }

    // The next card number the listener logged; empty after 5 s without one.
    QString nextCard()
    {
        m_process.setReadChannel(QProcess::StandardOutput);
        const QDeadlineTimer deadline(5000);
        while (!m_process.canReadLine())
            if (deadline.hasExpired() ||
                !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                return {};
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    // Card numbers logged and not read yet.
    QStringList pendingCards()
    {
        m_process.setReadChannel(QProcess::StandardOutput);
        QStringList cards;
        while (m_process.canReadLine())
            cards << QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return cards;
    }
    // What the listener told on standard error so far.
    QStringList told()
    {
        m_errors += QString::fromLocal8Bit(m_process.readAllStandardError())
                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return m_errors;
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
    QStringList m_errors;
};

} // namespace coretest
