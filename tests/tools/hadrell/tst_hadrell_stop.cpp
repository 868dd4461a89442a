// SIGTERM to a child process repairing 20,000 employees (every one
// re-pointed), sent while it reads, while it locks the employees and halfway
// through its writes: each time it ends within 10 s, stopped, and both
// databases hold exactly what they held before. Sent after the run, it ends
// the program with the whole repair committed. Sent while it plans, it ends
// the plan within 10 s.

#include "hadrellsupport.h"
#include "support/signalledchild.h"
#include "tests/support/filebytes.h"

#include <QFile>
#include <QtTest>

using namespace hadrelltest;

namespace
{

constexpr int kEmployees = 20000;
constexpr int EndWithinMs = 10000;

using testsupport::fileBytes;
using testsupport::writeFile;

// The child on args, sent SIGTERM once it says `phase`: it must end within
// 10 s, done or stopped, with exit code 0.
testsupport::SignalledRun signalledChild(const QStringList& args, const QByteArray& phase)
{
    return testsupport::signalled(QStringLiteral(HADRELL_CHILD), args, phase, 0, "done", EndWithinMs);
}

} // namespace

class TstHadrellStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signalled_data();
    void signalled();
    void signalledWhilePlanning();

private:
    std::unique_ptr<testsupport::TestDb> m_new = schemaDb();
    std::unique_ptr<testsupport::TestDb> m_old = schemaDb();
    QByteArray m_fresh;
    QStringList m_newBefore;
    QStringList m_oldBefore;
};

void TstHadrellStop::initTestCase()
{
    swappedPairs(*m_new, false, kEmployees);
    swappedPairs(*m_old, true, kEmployees);
    auto n = m_new->connect();
    auto o = m_old->connect();
    m_newBefore = dump(*n);
    m_oldBefore = dump(*o);
    n.reset();
    m_fresh = fileBytes(m_new->path());
    QVERIFY(!m_fresh.isEmpty());
}

void TstHadrellStop::signalled_data()
{
    QTest::addColumn<QByteArray>("at");
    QTest::addColumn<bool>("stops");
    QTest::newRow("reading") << QByteArray("start") << true;
    QTest::newRow("locking") << QByteArray("planned") << true;
    QTest::newRow("writing") << QByteArray("half") << true;
    QTest::newRow("after the run") << QByteArray("done") << false;
}

void TstHadrellStop::signalled()
{
    QFETCH(QByteArray, at);
    QFETCH(bool, stops);
    QVERIFY(writeFile(m_new->path(), m_fresh));

    const testsupport::SignalledRun r =
        signalledChild({m_new->path(), m_old->path(), QStringLiteral("signal")}, at);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(stops ? r.stopped() : r.done(), r.said.constData());

    auto n = m_new->connect();
    auto o = m_old->connect();
    QCOMPARE(dump(*o), m_oldBefore);
    if (stops) {
        QCOMPARE(dump(*n), m_newBefore);
    } else {
        QCOMPARE(
            db::scalar(*n, QStringLiteral("select count(*) from PERSONNEL where mod(CLI_N + USER_ID, 2) = 0"))
                .toInt(),
            0);
        QCOMPARE(db::scalar(*n, QStringLiteral("select count(*) from DBCMDS")).toInt(), kEmployees);
    }
}

// SIGTERM while the child plans a chain of 20,000 employees (the head's card
// missing) over and over: the plan asks for the stop and the child ends
// within 10 s.
void TstHadrellStop::signalledWhilePlanning()
{
    std::unique_ptr<testsupport::TestDb> newDb = schemaDb();
    std::unique_ptr<testsupport::TestDb> oldDb = schemaDb();
    shiftedChain(*newDb, false, kEmployees);
    shiftedChain(*oldDb, true, kEmployees);
    const testsupport::SignalledRun r =
        signalledChild({newDb->path(), oldDb->path(), QStringLiteral("plan")}, "planning");
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(r.stopped(), r.said.constData());
}

QTEST_MAIN(TstHadrellStop)
#include "tst_hadrell_stop.moc"
