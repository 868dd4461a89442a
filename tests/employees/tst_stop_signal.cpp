// SIGTERM at random moments of two long runs, each in a child process: a
// mask push to the 20,000 cardholders of a department and the start-up
// expiry pass over 20,000 blocked cards, 20 rounds each. Every round ends
// within 10 s of the signal; the push is there on every card or on none, with
// one command row and one journal row a changed card; every card of the
// expiry pass is blocked whole (status, closed period, blocked period) or
// left as it was; and the card invariants of the kill test hold.

#include "core/coresupport.h"

#include "core/cardchange/cardpush.h"
#include "core/journal/histuser.h"

#include "core/acslistener.h"
#include "support/cardinvariants.h"
#include "tests/support/filebytes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace
{

constexpr int Holders = 20000;
constexpr int Rounds = 20;
constexpr int EndWithinMs = 10000;
const QString kExpiryOper = QStringLiteral("истечение срока действия");

int count(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return db::scalar(d, sql, params).toInt();
}

// The department's 20,000 cardholders, status 1 with one open period each;
// with `blocked` their cards stand at level 32 and their validity has passed.
std::unique_ptr<testsupport::TestDb> holdersDb(bool blocked)
{
    auto t = coretest::schemaDb();
    auto d = t->connect();
    db::Transaction tr(*d);
    db::Query q(tr, QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"));
    for (int n = 1; n <= 8; ++n)
        q.exec({n, QStringLiteral("Турникет %1").arg(n)});
    q.setSql(QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (7, 'Цех', 1)"));
    q.exec();
    db::Query card(tr,
                   QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, S_NAME, M_NAME, LEVEL_KD) "
                                  "values (?, ?, ?, ?, 'Иван', 'Петрович', ?)"));
    db::Query pers(
        tr, QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, TABN, "
                           "DEPARTMENT_ID, CLI_N, CARD_STS) values (?, ?, 'Иван', 'Петрович', ?, 7, ?, "
                           "1)"));
    db::Query expire(tr, QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (?, ?)"));
    db::Query period(tr,
                     QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, "
                                    "FIO_OPER) values (?, ?, ?, '01.01.2024', 1, 'Петров П.П.')"));
    const QDateTime passed(QDate(2024, 6, 1), QTime(8, 0));
    for (int i = 1; i <= Holders; ++i) {
        const QString name = QStringLiteral("Сотрудник%1").arg(i);
        card.exec({i, 100000 + i, QStringLiteral("%1").arg(100000 + i, 8, 16, QChar(u'0')).toUpper(), name,
                   blocked ? 32 : 5});
        pers.exec({i, name, QStringLiteral("Т-%1").arg(i), i});
        period.exec({i, i, i});
        if (blocked)
            expire.exec({i, passed});
    }
    tr.commit();
    d->execute(QStringLiteral("set generator GEN_HIST_PCARD to %1").arg(Holders));
    return t;
}

// The mask each push gives (doors 1..3, 1..6).
QList<QByteArray> pushedMasks(db::Database& d)
{
    QList<QByteArray> pushed;
    db::Transaction tr(d, db::Transaction::ReadOnly);
    const QList<Door> doors = doormask::readDoors(tr);
    for (int last : {3, 6}) {
        QList<bool> ticks;
        for (const Door& door : doors)
            ticks << (door.n <= last);
        pushed << cardpush::DoorSet::fromTicks(doors, ticks).mask;
    }
    tr.commit();
    return pushed;
}

// The checks of the kill test.
void cardInvariants(db::Database& d, const QString& at)
{
    const QStringList broken = testsupport::cardChangeBreaches(d);
    QVERIFY2(broken.isEmpty(), qPrintable(at + QLatin1Char('\n') + broken.join(QLatin1Char('\n'))));
}

struct Round {
    qint64 endedMs = 0; // from the signal to the end of the process
    bool stopped = false;
};

// Starts the child, sends SIGTERM after delayMs from the line `mark` (its
// "start" unless given), waits for its end.
Round signalled(const QStringList& args, int delayMs, const QByteArray& mark = "start\n")
{
    Round r;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(STOP_CHILD), args);
    if (!child.waitForStarted())
        return r;
    QByteArray out;
    while (!out.contains(mark) && child.waitForReadyRead(120000))
        out += child.readAll();
    if (!out.contains(mark)) {
        QTest::qFail(out.constData(), __FILE__, __LINE__);
        return r;
    }
    QTest::qWait(delayMs);
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    const bool ended = child.waitForFinished(EndWithinMs);
    r.endedMs = sinceSignal.elapsed();
    out += child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished();
        QTest::qFail(
            qPrintable(QStringLiteral("still running 10 s after the signal\n") + QString::fromUtf8(out)),
            __FILE__, __LINE__);
        return r;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        QTest::qFail(qPrintable(QStringLiteral("exit %1\n").arg(child.exitCode()) + QString::fromUtf8(out)),
                     __FILE__, __LINE__);
    r.stopped = out.contains("stopped\n");
    return r;
}

// How long the run takes without a signal: "start" to "done".
qint64 calibrate(const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(STOP_CHILD), args);
    child.waitForStarted();
    QByteArray out;
    QElapsedTimer t;
    while (!out.contains("start\n") && child.waitForReadyRead(120000))
        out += child.readAll();
    t.start();
    while (!out.contains("done\n") && child.waitForReadyRead(120000))
        out += child.readAll();
    const qint64 ms = t.elapsed();
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    child.waitForFinished();
    return out.contains("done\n") ? ms : -1;
}

using testsupport::fileBytes;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        QTest::qFail("database copy", __FILE__, __LINE__);
}

} // namespace

class TstStopSignal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("random seed %u", seed);
        m_random.seed(seed);
    }
    void maskPush();
    void pushWithSlowLink();
    void expiryPass();

private:
    QRandomGenerator m_random;
};

void TstStopSignal::maskPush()
{
    std::unique_ptr<testsupport::TestDb> t = holdersDb(false);
    const QList<QStringList> pushes{{t->path(), QStringLiteral("push"), QStringLiteral("3")},
                                    {t->path(), QStringLiteral("push"), QStringLiteral("6")}};
    // Calibration leaves the first mask on every card.
    const qint64 duration = calibrate(pushes[0]);
    QVERIFY2(duration > 0, "the push did not finish");
    qInfo("push of %d cards: %lld ms", Holders, duration);

    std::unique_ptr<db::Database> d = t->connect();
    const QList<QByteArray> pushed = pushedMasks(*d);
    auto masks = [&] {
        QHash<QByteArray, int> byMask;
        db::Transaction tr(*d, db::Transaction::ReadOnly);
        db::Query q(tr, QStringLiteral("select DOORS from CLIDOORACCESS"));
        q.exec();
        while (q.next())
            ++byMask[q.value(0).toByteArray()];
        return byMask;
    };
    QHash<QByteArray, int> before = masks();
    QCOMPARE(before, (QHash<QByteArray, int>{{pushed[0], Holders}}));
    int commands = count(*d, QStringLiteral("select count(*) from DBCMDS"));
    int journal = count(*d, QStringLiteral("select count(*) from HIST_USER where COD_EVENT = ?"),
                        {histuser::heTurnstileMaskChanged});
    QCOMPARE(commands, Holders);
    QCOMPARE(journal, Holders);
    d->disconnect();

    qint64 longest = 0;
    int stopped = 0;
    for (int round = 1; round <= Rounds; ++round) {
        const int delay = m_random.bounded(static_cast<int>(duration));
        const int push = round % 2;
        const Round r = signalled(pushes[push], delay);
        if (QTest::currentTestFailed())
            return;
        longest = std::max(longest, r.endedMs);
        stopped += r.stopped ? 1 : 0;
        const QString at = QStringLiteral("round %1, signal %2 ms after the start").arg(round).arg(delay);

        d->connect(t->params());
        const QHash<QByteArray, int> after = masks();
        const int nowCommands = count(*d, QStringLiteral("select count(*) from DBCMDS"));
        const int nowJournal = count(*d, QStringLiteral("select count(*) from HIST_USER where COD_EVENT = ?"),
                                     {histuser::heTurnstileMaskChanged});
        // Every card or none: committed, each card has the push's mask, its
        // command row and its journal row; else nothing changed.
        const bool committed = nowCommands - commands == Holders;
        QVERIFY2(committed || nowCommands == commands, qPrintable(at));
        QVERIFY2(nowJournal - journal == nowCommands - commands, qPrintable(at));
        QVERIFY2(after == (committed ? QHash<QByteArray, int>{{pushed[push], Holders}} : before),
                 qPrintable(at));
        QVERIFY2(!(r.stopped && committed), qPrintable(at + QStringLiteral(": stopped, yet committed")));
        cardInvariants(*d, at);
        if (QTest::currentTestFailed())
            return;
        before = after;
        commands = nowCommands;
        journal = nowJournal;
        d->disconnect();
    }
    qInfo("mask push: %d of %d rounds stopped in the work; longest signal to end %lld ms", stopped, Rounds,
          longest);
    QVERIFY(stopped > 0);
}

// The push's notices go to a server that answers in 2 ms a notice (40 s
// for the 20,000 cards): a signal while they go ends the sending, and the
// program, within 10 s; the change and all its command rows stay committed
// (the server reads the cards not told from DBCMDS). One signal 10 s after
// the start, two soon after the first notice.
void TstStopSignal::pushWithSlowLink()
{
    std::unique_ptr<testsupport::TestDb> t = holdersDb(false);
    QTemporaryDir dir;
    const QString told = dir.filePath(QStringLiteral("told.txt"));
    coretest::AcsListener listener;
    QVERIFY(listener.start(0, 2, told));
    const QString port = QString::number(listener.port());

    std::unique_ptr<db::Database> d = t->connect();
    const QList<QByteArray> pushed = pushedMasks(*d);
    d->disconnect();

    struct Shot {
        int push;
        QByteArray mark;
        int delayMs;
    };
    const QList<Shot> shots{{0, "start\n", 10000},
                            {1, "sending\n", m_random.bounded(2000)},
                            {0, "sending\n", m_random.bounded(2000)}};
    int commands = 0;
    qint64 lines = 0;
    int stoppedSending = 0;
    qint64 longest = 0;
    for (int round = 0; round < shots.size(); ++round) {
        const Shot& shot = shots[round];
        const QString doors = shot.push == 0 ? QStringLiteral("3") : QStringLiteral("6");
        const Round r = signalled({t->path(), QStringLiteral("push"), doors, port}, shot.delayMs, shot.mark);
        if (QTest::currentTestFailed())
            return;
        longest = std::max(longest, r.endedMs);
        const QString at = QStringLiteral("round %1, signal %2 ms after \"%3\"")
                               .arg(round + 1)
                               .arg(shot.delayMs)
                               .arg(QString::fromLatin1(shot.mark.trimmed()));

        d->connect(t->params());
        const int nowCommands = count(*d, QStringLiteral("select count(*) from DBCMDS"));
        const bool committed = nowCommands - commands == Holders;
        QVERIFY2(committed || nowCommands == commands, qPrintable(at));
        if (committed) {
            int withMask = 0;
            db::Transaction tr(*d, db::Transaction::ReadOnly);
            for (const QVariantList& row :
                 db::selectAll(tr, QStringLiteral("select DOORS from CLIDOORACCESS")))
                withMask += row.value(0).toByteArray() == pushed[shot.push] ? 1 : 0;
            tr.commit();
            QVERIFY2(withMask == Holders, qPrintable(at));
        }
        cardInvariants(*d, at);
        d->disconnect();
        if (QTest::currentTestFailed())
            return;
        // The notices the server was told in this round: after the commit,
        // fewer than the cards when the signal stopped the sending.
        QFile log(told);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const qint64 total = log.readAll().count('\n');
        const qint64 sent = total - lines;
        QVERIFY2(sent <= (committed ? Holders : 0), qPrintable(at));
        if (committed && sent < Holders)
            ++stoppedSending;
        lines = total;
        commands = nowCommands;
    }
    qInfo("push with a slow link: %d of %lld rounds stopped while sending; longest signal to end %lld ms",
          stoppedSending, static_cast<long long>(shots.size()), longest);
    QVERIFY(stoppedSending > 0);
}

void TstStopSignal::expiryPass()
{
    std::unique_ptr<testsupport::TestDb> t = holdersDb(true);
    const QByteArray pristine = fileBytes(t->path());
    const QStringList args{t->path(), QStringLiteral("expiry")};
    const qint64 duration = calibrate(args);
    QVERIFY2(duration > 0, "the pass did not finish");
    qInfo("expiry pass over %d cards: %lld ms", Holders, duration);

    qint64 longest = 0;
    int stopped = 0;
    for (int round = 1; round <= Rounds; ++round) {
        writeFile(t->path(), pristine);
        const int delay = m_random.bounded(static_cast<int>(duration));
        const Round r = signalled(args, delay);
        if (QTest::currentTestFailed())
            return;
        longest = std::max(longest, r.endedMs);
        stopped += r.stopped ? 1 : 0;
        const QString at = QStringLiteral("round %1, signal %2 ms after the start").arg(round).arg(delay);

        std::unique_ptr<db::Database> d = t->connect();
        const int blocked = count(*d, QStringLiteral("select count(*) from PERSONNEL where CARD_STS = 2"));
        // A blocked card has its closed period and its blocked period; the
        // others their one open period as before.
        QVERIFY2(count(*d, QStringLiteral("select count(*) from PERSONNEL where CARD_STS not in (1, 2)")) ==
                     0,
                 qPrintable(at));
        QVERIFY2(count(*d,
                       QStringLiteral("select count(*) from HIST_PCARD where DATE_END is not null and "
                                      "FIO_OPER_END = ?"),
                       {kExpiryOper}) == blocked,
                 qPrintable(at));
        QVERIFY2(
            count(*d,
                  QStringLiteral("select count(*) from HIST_PCARD where DATE_END is null and CARD_STS = 2 "
                                 "and FIO_OPER = ?"),
                  {kExpiryOper}) == blocked,
            qPrintable(at));
        QVERIFY2(count(*d, QStringLiteral("select count(*) from HIST_PCARD")) == Holders + blocked,
                 qPrintable(at));
        cardInvariants(*d, at);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("expiry pass: %d of %d rounds stopped in the work; longest signal to end %lld ms", stopped, Rounds,
          longest);
    QVERIFY(stopped > 0);
}

QTEST_GUILESS_MAIN(TstStopSignal)
#include "tst_stop_signal.moc"
