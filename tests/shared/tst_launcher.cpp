// A program the launcher starts (the updater, a browser for the help)
// inherits none of the program's descriptors: it may outlive the program,
// and the database it worked on opens in another process while it runs.

#include "shared/db.h"
#include "shared/launcher.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

class TstLauncher : public QObject
{
    Q_OBJECT

private slots:
    void startedProgramHoldsNoDatabase();
};

void TstLauncher::startedProgramHoldsNoDatabase()
{
    testsupport::TestDb fixture;
    std::unique_ptr<db::Database> database = fixture.connect();
    QCOMPARE(db::scalar(*database, QStringLiteral("select count(*) from RDB$DATABASE")).toInt(), 1);
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    ProcessLauncher launcher;
    // The program tells its number, then waits holding what it inherited.
    QVERIFY(launcher.startProgram(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\" "
                                                  "&& exec sleep 60"),
                                   pidFile}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile), 10000);
    QFile f(pidFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const qint64 pid = f.readAll().trimmed().toLongLong();
    QVERIFY(pid > 0);
    QCOMPARE(testsupport::databaseDescriptors(pid, fixture.path()), QStringList());
    database->disconnect();
    QCOMPARE(testsupport::openFromAnotherProcess(fixture.path()), QString());
    ::kill(static_cast<pid_t>(pid), SIGTERM);
}

QTEST_GUILESS_MAIN(TstLauncher)
#include "tst_launcher.moc"
