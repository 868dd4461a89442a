// SIGTERM ten seconds into a long script: Pomarel, started as its own start
// makes it, ends within 10 s; the statements run before the signal stay
// committed and the list it leaves names the line where the run stopped.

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

} // namespace

class TstPomarelStop : public QObject
{
    Q_OBJECT

private slots:
    void sigtermEndsTheRunBetweenStatements();
};

void TstPomarelStop::sigtermEndsTheRunBetweenStatements()
{
    testsupport::TestDb fixture;
    fixture.connect()->execute(QStringLiteral("create table T_STOP (X integer not null)"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Line n inserts n.
    const QString script = dir.filePath(QStringLiteral("long.sql"));
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int n = 1; n <= kStatements; ++n)
            f.write(
                QStringLiteral("execute block as declare i integer = 0; begin while (i < 3000) do i = i + 1; "
                               "insert into T_STOP (X) values (%1); end@\n")
                    .arg(n)
                    .toUtf8());
    }
    const QString program = dir.filePath(QStringLiteral("Pomarel"));
    QVERIFY(QFile::copy(QStringLiteral(POMAREL_CHILD), program));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(QStringLiteral(POMAREL_CHILD))));
    {
        IniFile ini(dir.filePath(settings::fileName()));
        settings::writeConnection(ini, {fixture.path(), QStringLiteral("SYSDBA"), QString()});
        ini.writeString(QStringLiteral("Pomarel"), QStringLiteral("FESkr"), script);
    }

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, {});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    while (!said.contains("start\n") && child.waitForReadyRead(60000))
        said += child.readAll();
    QVERIFY2(said.contains("start\n"), said.constData());
    QTest::qWait(kSignalAfterMs);
    said += child.readAll();
    QVERIFY2(!said.contains("ran\n"), "the script ended before the signal: make it longer");

    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    const bool ended = child.waitForFinished(kEndWithinMs);
    const qint64 tookMs = clock.elapsed();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    said += child.readAll();
    QVERIFY2(ended, qPrintable(QStringLiteral("still running %1 ms after SIGTERM").arg(tookMs)));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    const QString out = QString::fromUtf8(said);
    const QRegularExpression where(QStringLiteral(
        "Выполнение прервано по запросу завершения программы: команды, начиная со строки (\\d+) "
        "скрипта, не выполнены\\."));
    const QRegularExpressionMatch m = where.match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    const int stoppedAt = m.captured(1).toInt();
    qInfo("stopped at line %d, %lld ms after SIGTERM", stoppedAt, tookMs);
    QVERIFY2(stoppedAt > 1 && stoppedAt <= kStatements, qPrintable(out));

    // Every statement before that line is committed, none after it ran.
    std::unique_ptr<db::Database> database = fixture.connect();
    QCOMPARE(db::scalar(*database, QStringLiteral("select count(*) from T_STOP")).toInt(), stoppedAt - 1);
    QCOMPARE(db::scalar(*database, QStringLiteral("select max(X) from T_STOP")).toInt(), stoppedAt - 1);
}

QTEST_MAIN(TstPomarelStop)
#include "tst_pomarelstop.moc"
