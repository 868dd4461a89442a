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

void fill(const testsupport::TestDb& fixture, bool old)
{
    auto d = fixture.connect();
    // The old database gave each employee the code that now belongs to the
    // other card of the pair.
    d->execute(
        QStringLiteral("execute block (total integer = ?, isOld integer = ?) as declare i integer = 1; "
                       "begin while (i <= total) do begin "
                       "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (:i, 100000 + "
                       "iif(:isOld = 1, iif(mod(:i, 2) = 1, :i + 1, :i - 1), :i), 'K' || :i, 'x', 1); "
                       "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, CLI_N, CARD_STS) "
                       "values (:i, '1', 'Сотрудник ' || :i, 'Иван', 'Иванович', :i, 1); "
                       "if (isOld = 0) then insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, "
                       "CARD_STS, FIO_OPER) values (gen_id(GEN_HIST_PCARD, 1), :i, :i, '2025-01-01', 1, "
                       "'Оператор'); "
                       "i = i + 1; end end"),
        {kEmployees, old ? 1 : 0});
}

} // namespace

class TstHadrellKill : public QObject
{
    Q_OBJECT

private slots:
    void killedHalfway()
    {
        auto newFixture = schemaDb();
        auto oldFixture = schemaDb();
        fill(*newFixture, false);
        fill(*oldFixture, true);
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
