// SIGTERM and SIGINT sent to the real programs at random moments (while they
// start, once their window is up): every round ends within 10 s, without a
// crash, and the embedded database opens afterwards.
#include "schema/schema.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/settings.h"
#include "support/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

namespace
{

using db::scalar;

constexpr int kEndWithinMs = 10000;

// True when process pid has the file open (the embedded engine holds the
// database file from the first connection to the last detach).
bool holdsFile(qint64 pid, const QString& canonicalPath)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)) == canonicalPath)
            return true;
    return false;
}

} // namespace

class TestTermination : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TestDb> m_db;
    QTemporaryDir m_exeDir;
    QString m_dbPath;
    QRandomGenerator m_random;

private slots:
    void initTestCase()
    {
        QVERIFY(m_exeDir.isValid());
        m_db = std::make_unique<testsupport::TestDb>();
        m_dbPath = QFileInfo(m_db->path()).canonicalFilePath();
        {
            // A workstation database as the demo has it: no start-up message
            // box stands between the start and the main window.
            auto database = m_db->connect();
            testsupport::runFixtureScript(*database, QStringLiteral(VELCORA_DEMO_DIR "/acs_demo.sql"));
            const QList<atscript::Failure> failures = firstrun::createPassOfficeSchema(*database);
            QVERIFY(failures.isEmpty());
            testsupport::runFixtureScript(*database, QStringLiteral(VELCORA_DEMO_DIR "/passoffice_demo.sql"));
        }
        for (const QString& program : {QStringLiteral(VELCORA_PROGRAM), QStringLiteral(OSTRAND_PROGRAM)})
            QVERIFY(QFile::copy(program, m_exeDir.filePath(QFileInfo(program).fileName())));
        IniFile ini(m_exeDir.filePath(settings::fileName()));
        settings::writeConnection(ini, {m_db->path(), settings::defaultUser(), QString()});

        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("random seed %u", seed);
        m_random.seed(seed);
    }

    void rounds_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("rounds");
        QTest::newRow("Velcora SIGTERM") << "Velcora" << SIGTERM << 14;
        QTest::newRow("Velcora SIGINT") << "Velcora" << SIGINT << 6;
        QTest::newRow("Ostrand SIGTERM") << "Ostrand" << SIGTERM << 14;
        QTest::newRow("Ostrand SIGINT") << "Ostrand" << SIGINT << 6;
    }

    void rounds()
    {
        QFETCH(QString, program);
        QFETCH(int, signal);
        QFETCH(int, rounds);

        qint64 longestEnd = 0;
        int startingRounds = 0;
        for (int round = 1; round <= rounds; ++round) {
            QProcess process;
            process.setProgram(m_exeDir.filePath(program));
            process.setWorkingDirectory(m_exeDir.path());
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start();
            QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
            const qint64 pid = process.processId();

            // One round in three while the program starts, the others once
            // it holds the database (its window comes up right after).
            const bool whileStarting = m_random.bounded(3) == 0;
            QString moment;
            if (whileStarting) {
                const int ms = m_random.bounded(600);
                QTest::qWait(ms);
                moment = QStringLiteral("%1 ms after the start").arg(ms);
            } else {
                if (!QTest::qWaitFor([&] { return holdsFile(pid, m_dbPath); }, kEndWithinMs)) {
                    process.kill();
                    process.waitForFinished();
                    QFAIL(qPrintable(QStringLiteral("%1 never opened the database\n").arg(program) +
                                     QString::fromLocal8Bit(process.readAll())));
                }
                const int ms = m_random.bounded(1500);
                QTest::qWait(ms);
                moment = QStringLiteral("%1 ms after it opened the database").arg(ms);
            }
            const bool heldDatabase = holdsFile(pid, m_dbPath);
            QElapsedTimer sinceSignal;
            sinceSignal.start();
            QVERIFY(::kill(static_cast<pid_t>(pid), signal) == 0);

            const QString where =
                QStringLiteral("%1 round %2, signal %3 %4").arg(program).arg(round).arg(signal).arg(moment);
            if (!process.waitForFinished(kEndWithinMs)) {
                process.kill();
                process.waitForFinished();
                QFAIL(qPrintable(where + QStringLiteral(": still running after 10 s")));
            }
            longestEnd = std::max(longestEnd, sinceSignal.elapsed());
            startingRounds += heldDatabase ? 0 : 1;
            const QString output = QString::fromLocal8Bit(process.readAll());
            if (process.exitStatus() == QProcess::CrashExit) {
                // Killed by a signal: only by the one sent, and only before
                // the program took the database (before its handler stood).
                QVERIFY2(process.exitCode() == signal && !heldDatabase,
                         qPrintable(where + QStringLiteral(": ended by signal %1\n").arg(process.exitCode()) +
                                    output));
            } else {
                QVERIFY2(
                    process.exitCode() == 0,
                    qPrintable(where + QStringLiteral(": exit code %1\n").arg(process.exitCode()) + output));
            }

            auto database = m_db->connect();
            QCOMPARE(scalar(*database, QStringLiteral("select count(*) from RDB$DATABASE")).toInt(), 1);
        }
        qInfo("%d rounds (%d before the database was open), longest end %lld ms", rounds, startingRounds,
              longestEnd);
    }
};

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"
