// A child process repairing 5,000 employees (every one re-pointed: their
// cards were swapped in pairs) is killed with SIGKILL halfway through: both
// databases then hold exactly what they held before, and a full run
// afterwards repairs them all.

#include "hadrellsupport.h"

#include "shared/clock.h"
#include "tools/hadrell/repair.h"

#include <QProcess>
#include <QtTest>

using namespace hadrelltest;

namespace
{

constexpr int kEmployees = 5000;

} // namespace

class TstHadrellKill : public QObject
{
    Q_OBJECT

private slots:
    void killedHalfway()
    {
        auto newFixture = schemaDb();
        auto oldFixture = schemaDb();
        swappedPairs(*newFixture, false, kEmployees);
        swappedPairs(*oldFixture, true, kEmployees);
        QStringList newBefore, oldBefore;
        {
            auto n = newFixture->connect();
            auto o = oldFixture->connect();
            newBefore = dump(*n);
            oldBefore = dump(*o);
        }

        QProcess child;
        child.start(QStringLiteral(HADRELL_CHILD), {newFixture->path(), oldFixture->path()});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains("half\n") && child.waitForReadyRead(120000))
            out += child.readAllStandardOutput();
        QVERIFY2(out.contains("half\n"), child.readAllStandardError().constData());
        child.kill();
        QVERIFY(child.waitForFinished());

        auto n = newFixture->connect();
        auto o = oldFixture->connect();
        QCOMPARE(dump(*n), newBefore);
        QCOMPARE(dump(*o), oldBefore);

        // The databases work on: a whole run repairs every employee.
        SystemClock clock;
        const QStringList lines = hadrell::run(*n, *o, clock.now().date().addDays(-1), clock, {});
        QCOMPARE(lines.size(), kEmployees);
        QCOMPARE(lines.filter(QStringLiteral(" - ошибка исправлена")).size(), kEmployees);
        QCOMPARE(db::scalar(*n, QStringLiteral("select count(*) from DBCMDS")).toInt(), kEmployees);
    }
};

QTEST_MAIN(TstHadrellKill)
#include "tst_hadrell_kill.moc"
