// SIGTERM into a long script: Pomarel, started as its own start makes it,
// ends within 10 s; the statements run before the signal stay committed, the
// one in flight is rolled back, and the list it leaves names the line where
// the run stopped.

#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/settings.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace
{

constexpr int kSignalAfterMs = 10000;
constexpr int kEndWithinMs = 10000;
// Statements of the script; each takes a moment of the engine's work.
constexpr int kStatements = 60000;

// Pomarel in a folder of its own, running `script` on the fixture; SIGTERM
// `signalAfterMs` after its run began.
struct StoppedRun {
    bool ended = false;
    qint64 tookMs = 0;
    int stoppedAt = 0; // the line the list names, 0 when it names none
    QString out;
};

StoppedRun runAndStop(const testsupport::TestDb& fixture, const QByteArray& script, int signalAfterMs)
{
    StoppedRun result;
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    const QString scriptPath = dir.filePath(QStringLiteral("long.sql"));
    {
        QFile f(scriptPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size())
            throw std::runtime_error("cannot write the script");
    }
    const QString program = dir.filePath(QStringLiteral("Pomarel"));
    if (!QFile::copy(QStringLiteral(POMAREL_CHILD), program) ||
        !QFile::setPermissions(program, QFile::permissions(QStringLiteral(POMAREL_CHILD))))
        throw std::runtime_error("cannot copy the program");
    {
        IniFile ini(dir.filePath(settings::fileName()));
        settings::writeConnection(ini, {fixture.path(), QStringLiteral("SYSDBA"), QString()});
        ini.writeString(QStringLiteral("Pomarel"), QStringLiteral("FESkr"), scriptPath);
    }

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, {});
    child.waitForStarted();
    QByteArray said;
    while (!said.contains("start\n") && child.waitForReadyRead(60000))
        said += child.readAll();
    if (!said.contains("start\n"))
        throw std::runtime_error(said.toStdString());
    QTest::qWait(signalAfterMs);
    said += child.readAll();
    if (said.contains("ran\n"))
        throw std::runtime_error("the script ended before the signal: make it longer");

    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    result.ended = child.waitForFinished(kEndWithinMs) && child.exitStatus() == QProcess::NormalExit &&
                   child.exitCode() == 0;
    result.tookMs = clock.elapsed();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    said += child.readAll();
    result.out = QString::fromUtf8(said);
    const QRegularExpression where(QStringLiteral(
        "Выполнение прервано по запросу завершения программы: команды, начиная со строки (\\d+) "
        "скрипта, не выполнены\\."));
    const QRegularExpressionMatch m = where.match(result.out);
    if (m.hasMatch())
        result.stoppedAt = m.captured(1).toInt();
    return result;
}

} // namespace

class TstPomarelStop : public QObject
{
    Q_OBJECT

private slots:
    void sigtermEndsTheRunBetweenStatements();
    void sigtermCancelsTheStatementInFlight_data();
    void sigtermCancelsTheStatementInFlight();
};

void TstPomarelStop::sigtermEndsTheRunBetweenStatements()
{
    testsupport::TestDb fixture;
    fixture.connect()->execute(QStringLiteral("create table T_STOP (X integer not null)"));
    // Line n inserts n.
    QByteArray script;
    for (int n = 1; n <= kStatements; ++n)
        script +=
            QStringLiteral("execute block as declare i integer = 0; begin while (i < 3000) do i = i + 1; "
                           "insert into T_STOP (X) values (%1); end@\n")
                .arg(n)
                .toUtf8();
    const StoppedRun run = runAndStop(fixture, script, kSignalAfterMs);
    QVERIFY2(run.ended, qPrintable(QStringLiteral("still running %1 ms after SIGTERM").arg(run.tookMs)));
    qInfo("stopped at line %d, %lld ms after SIGTERM", run.stoppedAt, run.tookMs);
    QVERIFY2(run.stoppedAt > 1 && run.stoppedAt <= kStatements, qPrintable(run.out));

    // Every statement before that line is committed, none after it ran.
    std::unique_ptr<db::Database> database = fixture.connect();
    QCOMPARE(db::scalar(*database, QStringLiteral("select count(*) from T_STOP")).toInt(), run.stoppedAt - 1);
    QCOMPARE(db::scalar(*database, QStringLiteral("select max(X) from T_STOP")).toInt(), run.stoppedAt - 1);
}

// One statement that runs for minutes: the stop cancels it, its inserts are
// rolled back and the list names its line. After 10 s of inserts the engine
// would take longer than that to undo them: the program ends all the same.
void TstPomarelStop::sigtermCancelsTheStatementInFlight_data()
{
    QTest::addColumn<int>("inFlightMs");
    QTest::newRow("3 s into it") << 3000;
    QTest::newRow("10 s into it") << 10000;
}

void TstPomarelStop::sigtermCancelsTheStatementInFlight()
{
    QFETCH(int, inFlightMs);
    testsupport::TestDb fixture;
    fixture.connect()->execute(QStringLiteral("create table T_LONG (X integer not null)"));
    const QByteArray script = "insert into T_LONG (X) values (0)@\n"
                              "execute block as declare i integer = 0; begin\n"
                              "  while (i < 2000000000) do begin\n"
                              "    i = i + 1;\n"
                              "    insert into T_LONG (X) values (:i);\n"
                              "  end\n"
                              "end@\n";
    const StoppedRun run = runAndStop(fixture, script, inFlightMs);
    QVERIFY2(run.ended, qPrintable(QStringLiteral("still running %1 ms after SIGTERM").arg(run.tookMs)));
    qInfo("%lld ms after SIGTERM", run.tookMs);
    QCOMPARE(run.stoppedAt, 2);
    std::unique_ptr<db::Database> database = fixture.connect();
    QCOMPARE(db::scalar(*database, QStringLiteral("select count(*) from T_LONG")).toInt(), 1);
}

QTEST_MAIN(TstPomarelStop)
#include "tst_pomarelstop.moc"
