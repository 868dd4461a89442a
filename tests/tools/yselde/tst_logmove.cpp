// The passage log move between two fresh fixture databases: which events
// move and in which windows, values column by column, the check that refuses
// a target with events of its own, a stop on an error and on request, and
// the end step alone.

#include "shared/messages.h"
#include "support/localzone.h"
#include "support/testdb.h"
#include "tools/yselde/logmove.h"
#include "yselde/logmovesupport.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace logmovetest;
using yselde::MoveResult;

namespace
{

// What the hooks saw: the check before the copy (its label first), the
// windows started (their labels), the rows stepped in each, the windows
// committed.
struct Seen {
    bool checkShownFirst = false;
    QStringList started;
    QList<qint64> committed;
    QList<int> rowsPerWindow;
    int ends = 0;
    yselde::MoveHooks hooks()
    {
        yselde::MoveHooks h;
        h.progress.start = [this](int maximum) {
            if (maximum < 0)
                return; // the check: a bar that only shows work
            QCOMPARE(maximum, int(yselde::kWindow));
            rowsPerWindow << 0;
        };
        h.progress.label = [this](const QString& text) {
            if (text == yselde::checkText())
                checkShownFirst = started.isEmpty() && committed.isEmpty();
            else
                started << text;
        };
        h.progress.step = [this] { ++rowsPerWindow.last(); };
        h.progress.end = [this] { ++ends; };
        h.windowCommitted = [this](qint64 p) { committed << p; };
        return h;
    }
    static QStringList windows(const QList<qint64>& from)
    {
        QStringList texts;
        for (qint64 p : from)
            texts << yselde::windowText(p);
        return texts;
    }
};

// 25,000 events in the old log, the first 10,000 copied, and a killed run's
// next window (10,000 to 20,000) written on a connection of its own and not
// yet committed.
struct DeadWindow : Pair {
    DeadWindow()
    {
        addEvents(*source, 1, 25000);
        copyOver(*source, *target, 10000);
        dead = targetDb.connect();
        window = std::make_unique<db::Transaction>(*dead);
        writeWindow(*window, *source, 10000, 20000);
    }
    std::unique_ptr<db::Database> dead;
    std::unique_ptr<db::Transaction> window;
};

} // namespace

class TstLogMove : public QObject
{
    Q_OBJECT

private slots:
    void emptyTargetTakesThreeWindows();
    void otherKindsStayBehind();
    void valuesArriveUnchanged();
    void finishedCopyCopiesNothing();
    void targetWithOwnEventsIsRefused_data();
    void targetWithOwnEventsIsRefused();
    void acsEventsAboveTheSourceStay();
    void restoreWithTheCopyUnfinished_data();
    void restoreWithTheCopyUnfinished();
    void restoreWhileADeadRunCommits();
    void refusedInsertKeepsEarlierWindows();
    void badInputChangesNothing_data();
    void badInputChangesNothing();
    void stopRollsBackTheWindowInHand();
    void endStepAlone();
    void zonelessTimesMoveUnchanged_data();
    void zonelessTimesMoveUnchanged();
    void lostConnectionIsTold();
    void acsLogsWhileTheRestIsCopied();
    void deadWindowMeetsTheNextRun_data();
    void deadWindowMeetsTheNextRun();
    void texts();
};

namespace
{

// N, DT and DTNOW of every event, the times to the 1/10000 s.
QList<QVariantList> exactTimes(db::Database& d)
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select N, DT, DTNOW from LOGTAB order by N"));
    q.setExactTimestamps(true);
    q.exec();
    QList<QVariantList> out;
    while (q.next())
        out.append({q.value(0), q.value(1), q.value(2)});
    return out;
}

} // namespace

void TstLogMove::emptyTargetTakesThreeWindows()
{
    Pair d;
    addEvents(*d.source, 1, 25000);
    Seen seen;
    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages, seen.hooks()), MoveResult::Done);
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QVERIFY(seen.checkShownFirst);
    QCOMPARE(seen.started, Seen::windows({0, 10000, 20000}));
    QCOMPARE(seen.committed, (QList<qint64>{0, 10000, 20000}));
    QCOMPARE(seen.ends, 1);
    // Event 10000 closes the first window, 20000 the second.
    QCOMPARE(seen.rowsPerWindow, (QList<int>{10000, 10000, 5000}));
    QCOMPARE(rows(*d.target), movable(*d.source));
    QCOMPARE(count(*d.target, QStringLiteral("select count(*) from LOGTAB where N in (10000, 20000)")), 2);
    QCOMPARE(generator(*d.target), 25000);
    QCOMPARE(triggerInactive(*d.target), 0);
}

void TstLogMove::otherKindsStayBehind()
{
    Pair d;
    addEvents(*d.source, 1, 3000, true);
    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages), MoveResult::Done);
    const QList<QVariantList> moved = movable(*d.source);
    QCOMPARE(rows(*d.target), moved);
    QVERIFY(moved.size() < 3000);
    QCOMPARE(count(*d.target, QStringLiteral("select count(*) from LOGTAB where EV_N in (5, 11, 131)")), 0);
    QCOMPARE(count(*d.source, QStringLiteral("select count(*) from LOGTAB where EV_N in (5, 11, 131)")),
             3000 - moved.size());
    // The highest copied event, not the source's highest (3000 is kind 131).
    QCOMPARE(generator(*d.target), moved.last().first().toLongLong());
}

void TstLogMove::valuesArriveUnchanged()
{
    Pair d;
    setTrigger(*d.source, false);
    const QString cyr64 = QString(64, QChar(0x0429)); // Щ
    const QString ins = QStringLiteral("insert into LOGTAB (") + allColumns() +
                        QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Every nullable column NULL.
    d.source->execute(QStringLiteral("insert into LOGTAB (N, EV_N) values (1, 7)"));
    // Full-length Cyrillic texts.
    d.source->execute(ins, {2, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)), QStringLiteral("ё"), 8,
                            1, 2, 3, 4, cyr64, QString(64, QChar(0x0401)), QString(64, QChar(0x044F)), cyr64,
                            QStringLiteral("ЖЖЖЖЖЖЖЖ"), QStringLiteral("ЯЯЯЯЯЯ"),
                            QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0, 1))});
    // Extreme numbers and dates, empty texts (not NULL).
    d.source->execute(ins,
                      {3, QDateTime(QDate(1, 1, 1), QTime(0, 0)), QString(""), 9, 2147483647, -2147483647 - 1,
                       -2147483647 - 1, 2147483647, QString(""), QString(""), QString(""), QString(""),
                       QString(""), QString(""), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999))});
    d.source->execute(QStringLiteral(
        "insert into LOGTAB (N, EV_N, OBJ_N, POBJ_T, POBJ_N, CLI_N) values (4, 10, 0, 0, 0, 0)"));

    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages), MoveResult::Done);
    const QList<QVariantList> got = rows(*d.target);
    const QList<QVariantList> want = rows(*d.source);
    QCOMPARE(got.size(), 4);
    for (int r = 0; r < want.size(); ++r)
        for (int c = 0; c < want[r].size(); ++c) {
            QCOMPARE(got[r][c].isNull(), want[r][c].isNull());
            QCOMPARE(got[r][c], want[r][c]);
        }
    // NULL stays NULL: never 0, an empty text or a zero date-time.
    for (int c = 0; c < got[0].size(); ++c)
        if (c != 0 && c != 3)
            QVERIFY2(got[0][c].isNull(), qPrintable(QString::number(c)));
    QCOMPARE(got[1][8].toString(), cyr64);
    QCOMPARE(got[2][4].toLongLong(), 2147483647LL);
    QCOMPARE(got[2][5].toLongLong(), -2147483648LL);
    QCOMPARE(got[2][8].toString(), QString(""));
    QVERIFY(!got[2][8].isNull());
    QCOMPARE(
        count(*d.target, QStringLiteral("select count(*) from LOGTAB where DT is null and OBJ_N is null")),
        1);
}

void TstLogMove::finishedCopyCopiesNothing()
{
    Pair d;
    addEvents(*d.source, 1, 500);
    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages), MoveResult::Done);
    // The ACS logs its own events after the copy: numbered from the generator.
    for (int i = 0; i < 10; ++i)
        d.target->execute(QStringLiteral("insert into LOGTAB (N, EV_N) values (0, 7)"));
    QCOMPARE(count(*d.target, QStringLiteral("select max(N) from LOGTAB")), 510);
    const QList<QVariantList> before = rows(*d.target);

    Seen seen;
    messages.clear();
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages, seen.hooks()), MoveResult::Done);
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QVERIFY(seen.checkShownFirst);
    QVERIFY(seen.started.isEmpty());
    QCOMPARE(rows(*d.target), before);
    QCOMPARE(generator(*d.target), 510);
    QCOMPARE(triggerInactive(*d.target), 0);
}

void TstLogMove::targetWithOwnEventsIsRefused_data()
{
    QTest::addColumn<qint64>("generatorStart");
    QTest::addColumn<int>("ownEvents");
    QTest::addColumn<qint64>("upTo");
    // The ACS logged in the new database before the move: 1..100.
    QTest::newRow("own events 1..100") << qint64(0) << 100 << qint64(100);
    // The ACS numbered on from the copied part (501) with the copy
    // unfinished.
    QTest::newRow("own event above copied ones") << qint64(500) << 1 << qint64(501);
}

void TstLogMove::targetWithOwnEventsIsRefused()
{
    QFETCH(qint64, generatorStart);
    QFETCH(int, ownEvents);
    QFETCH(qint64, upTo);
    Pair d;
    addEvents(*d.source, 1, 1000);
    if (generatorStart > 0) {
        copyOver(*d.source, *d.target, generatorStart);
        setTrigger(*d.target, true);
    }
    d.target->execute(QStringLiteral("set generator G_LOGTAB_N to ") + QString::number(generatorStart));
    for (int i = 0; i < ownEvents; ++i)
        d.target->execute(QStringLiteral("insert into LOGTAB (N, DT, EV_N, CLI_N) values (0, ?, 7, ?)"),
                          {QDateTime(QDate(2025, 5, 1), QTime(8, 0)).addSecs(i), 900 + i});
    const QList<QVariantList> before = rows(*d.target);
    const qint64 gen = generator(*d.target);

    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages), MoveResult::Refused);
    QCOMPARE(messages.texts(), QStringList{yselde::mismatchText(upTo)});
    // When the move must run, and what can be done now.
    QCOMPARE(
        messages.texts().first(),
        QStringLiteral(
            "События новой БД с номерами до %1 не совпадают с событиями старой БД. Перенос не выполнен: "
            "старые события были бы пропущены.\n"
            "Перенос журнала выполняют до того, как СКД начнёт записывать события в новую БД. В новой БД уже "
            "есть события с номерами, которые заняты событиями старой БД, и перенести старые события с их "
            "номерами нельзя.\n"
            "Проверьте, что раздел LoginOld указывает на ту старую БД, из которой сделана новая. События до "
            "переноса можно смотреть в отчётах по старой БД; чтобы перенести журнал, восстановите новую БД "
            "из "
            "копии, сделанной до начала записи в неё событий СКД, и выполните перенос до запуска СКД.")
            .arg(upTo));
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Warning);
    QCOMPARE(rows(*d.target), before);
    QCOMPARE(generator(*d.target), gen);
    QCOMPARE(triggerInactive(*d.target), 0);
}

// The ACS logged in the new database only above the old database's
// numbers: the old events go beneath, the ACS's keep theirs.
void TstLogMove::acsEventsAboveTheSourceStay()
{
    Pair d;
    addEvents(*d.source, 1, 1000);
    d.target->execute(QStringLiteral("set generator G_LOGTAB_N to 5000"));
    for (int i = 0; i < 10; ++i)
        logAsTheAcs(*d.target, 900 + i);
    const QList<QVariantList> own = rows(*d.target);
    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages), MoveResult::Done);
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QCOMPARE(rows(*d.target, QStringLiteral("where N <= 1000")), movable(*d.source));
    QCOMPARE(rows(*d.target, QStringLiteral("where N > 1000")), own);
    // The trigger stayed on: it numbered each copied row before it took its own.
    QCOMPARE(generator(*d.target), 5010 + movable(*d.source).size());
    QCOMPARE(triggerInactive(*d.target), 0);
}

void TstLogMove::restoreWithTheCopyUnfinished_data()
{
    QTest::addColumn<qint64>("copied");
    QTest::addColumn<qint64>("generatorBefore");
    QTest::addColumn<bool>("committed");
    QTest::newRow("a window copied") << qint64(10000) << qint64(0) << true;
    QTest::newRow("killed in the first window") << qint64(0) << qint64(0) << true;
    QTest::newRow("the ACS's insert rolled back") << qint64(10000) << qint64(0) << false;
    // A generator above both databases is not lowered.
    QTest::newRow("generator above both") << qint64(10000) << qint64(90000) << true;
}

// A run killed after the windows to `copied`, the end step alone, an event
// the ACS logs, then a whole run: every old event copied once, the ACS's
// event kept with its number.
void TstLogMove::restoreWithTheCopyUnfinished()
{
    QFETCH(qint64, copied);
    QFETCH(qint64, generatorBefore);
    QFETCH(bool, committed);
    Pair d;
    addEvents(*d.source, 1, 15000, true);
    copyOver(*d.source, *d.target, copied);
    d.target->execute(QStringLiteral("set generator G_LOGTAB_N to ") + QString::number(generatorBefore));
    const yselde::MoveState state = yselde::moveState(*d.target, *d.source);
    QVERIFY(state.unfinished);
    QCOMPARE(state.sourceTop, 15000);
    QCOMPARE(state.copied, copied == 0 ? 0 : count(*d.target, QStringLiteral("select max(N) from LOGTAB")));

    ScriptedMessages messages;
    QVERIFY(yselde::restoreTrigger(*d.target, *d.source, messages));
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QCOMPARE(triggerInactive(*d.target), 0);
    const qint64 past = std::max<qint64>(15000, generatorBefore);
    QCOMPARE(generator(*d.target), past);

    qint64 acs = 0;
    if (committed) {
        acs = logAsTheAcs(*d.target);
    } else {
        db::Transaction tr(*d.target);
        tr.start();
        db::Query q(tr,
                    QStringLiteral("insert into LOGTAB (DT, EV_N, CLI_N) values (current_timestamp, 8, 5)"));
        q.exec();
        tr.rollback();
    }
    QCOMPARE(acs, committed ? past + 1 : 0);
    const QList<QVariantList> own = rows(*d.target, QStringLiteral("where N > 15000"));
    QCOMPARE(own.size(), committed ? 1 : 0);

    messages.clear();
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages), MoveResult::Done);
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QCOMPARE(checksum(*d.target, QStringLiteral("where N <= 15000")),
             checksum(*d.source, QStringLiteral("where EV_N in (7,8,9,10)")));
    QCOMPARE(rows(*d.target, QStringLiteral("where N <= 15000")), movable(*d.source));
    QCOMPARE(rows(*d.target, QStringLiteral("where N > 15000")), own);
    QCOMPARE(triggerInactive(*d.target), 0);
    // The rest was copied with the trigger on: it numbered each row before
    // the row took its own; the ACS numbers on past them.
    const qint64 rest = count(*d.source,
                              QStringLiteral("select count(*) from LOGTAB where N > ? and EV_N in "
                                             "(7,8,9,10)"),
                              {copied});
    QCOMPARE(generator(*d.target), past + 1 + rest);
    QCOMPARE(logAsTheAcs(*d.target), past + 2 + rest);
    QVERIFY(!yselde::moveState(*d.target, *d.source).unfinished);
}

// A dead run's last window still commits while the end step runs: the ACS
// numbers past it, and no insert of the ACS fails afterwards.
void TstLogMove::restoreWhileADeadRunCommits()
{
    DeadWindow d;
    db::Transaction& window = *d.window;

    ScriptedMessages messages;
    QVERIFY(yselde::restoreTrigger(*d.target, *d.source, messages));
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    window.commit();
    QCOMPARE(count(*d.target, QStringLiteral("select max(N) from LOGTAB")), 20000);

    QList<qint64> acs;
    for (int i = 0; i < 20; ++i)
        acs << logAsTheAcs(*d.target, i);
    QCOMPARE(acs.first(), 25001);
    QCOMPARE(acs.last(), 25020);

    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages), MoveResult::Done);
    QCOMPARE(rows(*d.target, QStringLiteral("where N <= 25000")), movable(*d.source));
    QCOMPARE(count(*d.target, QStringLiteral("select count(*) from LOGTAB where N > 25000")), 20);
    QCOMPARE(generator(*d.target),
             25020 + count(*d.source, QStringLiteral("select count(*) from LOGTAB where N > 20000")));
}

void TstLogMove::refusedInsertKeepsEarlierWindows()
{
    Pair d;
    addEvents(*d.source, 1, 25000);
    d.target->execute(QStringLiteral("create exception E_REFUSED 'refused'"));
    d.target->execute(QStringLiteral("create trigger TR_TEST for LOGTAB active before insert position 10 as "
                                     "begin if (new.N = 24321) then exception E_REFUSED; end"));
    Seen seen;
    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages, seen.hooks()), MoveResult::Failed);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].kind, IMessages::Kind::Error);
    QVERIFY2(messages.last().startsWith(
                 QStringLiteral("Ошибка при переносе записей с LOGTAB.N от 20000до30000: \n")),
             qPrintable(messages.last()));
    QVERIFY(messages.last().contains(QStringLiteral("E_REFUSED")));
    QCOMPARE(seen.committed, (QList<qint64>{0, 10000}));
    QCOMPARE(seen.ends, 1);
    QCOMPARE(rows(*d.target), rows(*d.source, QStringLiteral("where N <= 20000")));
    // The copy unfinished: the ACS numbers past the old database.
    QCOMPARE(generator(*d.target), 25000);
    QCOMPARE(triggerInactive(*d.target), 0);

    d.target->execute(QStringLiteral("drop trigger TR_TEST"));
    messages.clear();
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages), MoveResult::Done);
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QCOMPARE(rows(*d.target), movable(*d.source));
    // The ACS could log meanwhile: the trigger stayed on and numbered each row
    // before it took its own.
    QCOMPARE(generator(*d.target),
             25000 + count(*d.source, QStringLiteral("select count(*) from LOGTAB where N > 20000")));
}

void TstLogMove::badInputChangesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("triggerAfter");
    QTest::newRow("no LOGTAB in the source") << "source" << 0;
    QTest::newRow("no trigger in the target") << "trigger" << -1;
    QTest::newRow("no right to alter the trigger") << "rights" << 0;
}

void TstLogMove::badInputChangesNothing()
{
    QFETCH(QString, fault);
    QFETCH(int, triggerAfter);
    Pair d;
    addEvents(*d.source, 1, 100);
    db::Database* target = d.target.get();
    db::Database asUser;
    if (fault == QLatin1String("source"))
        d.source->execute(QStringLiteral("drop table LOGTAB"));
    if (fault == QLatin1String("trigger"))
        d.target->execute(QStringLiteral("drop trigger TR_LOGTAB_N"));
    if (fault == QLatin1String("rights")) {
        // Reads and writes the log, but may not alter its trigger.
        d.target->execute(QStringLiteral("grant select, insert on LOGTAB to CLERK"));
        db::ConnectParams p = d.targetDb.params();
        p.user = QStringLiteral("CLERK");
        asUser.connect(p);
        target = &asUser;
    }
    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*target, *d.source, messages), MoveResult::Refused);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].kind, IMessages::Kind::Error);
    QVERIFY(!messages.last().isEmpty());
    QCOMPARE(count(*d.target, QStringLiteral("select count(*) from LOGTAB")), 0);
    QCOMPARE(triggerInactive(*d.target), triggerAfter);
}

void TstLogMove::stopRollsBackTheWindowInHand()
{
    Pair d;
    addEvents(*d.source, 1, 25000);
    Seen seen;
    yselde::MoveHooks hooks = seen.hooks();
    hooks.stopRequested = [&] { return seen.started.size() == 2 && seen.rowsPerWindow.last() >= 500; };
    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages, hooks), MoveResult::Stopped);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(seen.committed, QList<qint64>{0});
    QCOMPARE(seen.ends, 1);
    QCOMPARE(rows(*d.target), rows(*d.source, QStringLiteral("where N <= 10000")));
    QCOMPARE(generator(*d.target), 25000);
    QCOMPARE(triggerInactive(*d.target), 0);

    // What the ACS logs meanwhile keeps its number; the next run copies the rest.
    QCOMPARE(logAsTheAcs(*d.target), 25001);
    messages.clear();
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages), MoveResult::Done);
    QCOMPARE(rows(*d.target, QStringLiteral("where N <= 25000")), movable(*d.source));
    QCOMPARE(count(*d.target, QStringLiteral("select count(*) from LOGTAB where N > 25000")), 1);
    // The rest went with the trigger on: each row numbered before it took its own.
    QCOMPARE(generator(*d.target),
             25001 + count(*d.source, QStringLiteral("select count(*) from LOGTAB where N > 10000")));
}

void TstLogMove::zonelessTimesMoveUnchanged_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("day");
    for (const testsupport::GapMoment& g : testsupport::gapMoments)
        QTest::addRow("%s", g.zone) << QByteArray(g.zone) << g.date;
}

void TstLogMove::zonelessTimesMoveUnchanged()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, day);
    testsupport::LocalZone local(zone);
    QVERIFY(testsupport::LocalZone::inLocalGap(day, QTime(2, 30)));
    Pair d;
    setTrigger(*d.source, false);
    using testsupport::exactMoment;
    const QList<db::Timestamp> moments{exactMoment(day, 2, 0, 0, 0), exactMoment(day, 2, 30, 0, 1234),
                                       exactMoment(day, 2, 59, 59, 9999), exactMoment(day, 3, 0, 0, 1),
                                       exactMoment(day, 12, 0, 0, 1234)};
    for (int i = 0; i < moments.size(); ++i)
        d.source->execute(
            QStringLiteral("insert into LOGTAB (N, DT, EV_N, CLI_N, DTNOW) values (?, ?, ?, 5, ?)"),
            {i + 1, QVariant::fromValue(moments[i]), 7 + i % 2,
             QVariant::fromValue(moments[moments.size() - 1 - i])});
    setTrigger(*d.source, true);

    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages), MoveResult::Done);
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    const QList<QVariantList> moved = exactTimes(*d.target);
    QCOMPARE(moved, exactTimes(*d.source));
    QCOMPARE(moved.size(), moments.size());
    for (int i = 0; i < moments.size(); ++i)
        QCOMPARE(moved[i][1].value<db::Timestamp>(), moments[i]);

    // A second run checks the moved events to the 1/10000 s: equal, nothing
    // to copy; one tick apart, refused.
    messages.clear();
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages), MoveResult::Done);
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    db::Timestamp shifted = moments[1];
    ++shifted.ticks;
    d.target->execute(QStringLiteral("update LOGTAB set DT = ? where N = 2"), {QVariant::fromValue(shifted)});
    messages.clear();
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages), MoveResult::Refused);
    QCOMPARE(messages.texts(), QStringList{yselde::mismatchText(moments.size())});
}

void TstLogMove::lostConnectionIsTold()
{
    Pair d;
    addEvents(*d.source, 1, 50);
    int told = 0;
    yselde::MoveHooks hooks;
    hooks.connectionLost = [&] { ++told; };
    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages, hooks), MoveResult::Done);
    QCOMPARE(told, 0);

    testsupport::killConnection(d.targetDb, *d.target);
    messages.clear();
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages, hooks), MoveResult::Refused);
    QCOMPARE(told, 1);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].kind, IMessages::Kind::Error);
    messages.clear();
    QVERIFY(!yselde::restoreTrigger(*d.target, *d.source, messages, hooks));
    QCOMPARE(told, 2);

    // The source lost while the target copies: the run fails, the end step
    // runs on the target, and the loss is told.
    Pair e;
    addEvents(*e.source, 1, 50);
    testsupport::killConnection(e.sourceDb, *e.source);
    told = 0;
    messages.clear();
    QCOMPARE(yselde::moveLog(*e.target, *e.source, messages, hooks), MoveResult::Refused);
    QCOMPARE(told, 1);
    QCOMPARE(triggerInactive(*e.target), 0);
}

void TstLogMove::endStepAlone()
{
    Pair d;
    addEvents(*d.target, 1, 50);
    setTrigger(*d.target, false);
    QCOMPARE(triggerInactive(*d.target), 1);
    QCOMPARE(generator(*d.target), 0);
    ScriptedMessages messages;
    QVERIFY(yselde::restoreTrigger(*d.target, *d.source, messages));
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QCOMPARE(triggerInactive(*d.target), 0);
    QCOMPARE(generator(*d.target), 50);

    // A missing trigger: the database's text, shown.
    d.target->execute(QStringLiteral("drop trigger TR_LOGTAB_N"));
    messages.clear();
    QVERIFY(!yselde::restoreTrigger(*d.target, *d.source, messages));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].kind, IMessages::Kind::Error);
    QVERIFY2(messages.last().contains(QStringLiteral("TR_LOGTAB_N")), qPrintable(messages.last()));
}

// Restore only, then "Выполнить" copies the rest while the ACS logs into
// the new database: a passage every 20 ms from a thread, and one from inside
// every window while it is written. None is refused; every old event and
// every passage is there after.
void TstLogMove::acsLogsWhileTheRestIsCopied()
{
    Pair d;
    addEvents(*d.source, 1, 40000, true);
    copyOver(*d.source, *d.target, 10000);
    ScriptedMessages messages;
    QVERIFY(yselde::restoreTrigger(*d.target, *d.source, messages));

    std::atomic<bool> copying{true};
    std::atomic<int> logged{0};
    QStringList refused; // written by the thread, read after it ends
    std::thread acs([&] {
        auto own = d.targetDb.connect();
        while (copying) {
            try {
                logAsTheAcs(*own, 7);
                ++logged;
            } catch (const db::Error& e) {
                refused << e.text();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    auto inWindow = d.targetDb.connect();
    QStringList refusedInWindow;
    int loggedInWindow = 0;
    int rowsSeen = 0;
    yselde::MoveHooks hooks;
    hooks.progress.step = [&] {
        if (++rowsSeen % 5000 != 100)
            return;
        try {
            logAsTheAcs(*inWindow, 8);
            ++loggedInWindow;
        } catch (const db::Error& e) {
            refusedInWindow << e.text();
        }
    };
    messages.clear();
    const MoveResult result = yselde::moveLog(*d.target, *d.source, messages, hooks);
    copying = false;
    acs.join();

    QCOMPARE(result, MoveResult::Done);
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QCOMPARE(refused, QStringList{});
    QCOMPARE(refusedInWindow, QStringList{});
    QVERIFY(logged > 0);
    QVERIFY(loggedInWindow >= 5);
    QCOMPARE(rows(*d.target, QStringLiteral("where N <= 40000")), movable(*d.source));
    QCOMPARE(count(*d.target, QStringLiteral("select count(*) from LOGTAB where N > 40000 and CLI_N = 7")),
             logged.load());
    QCOMPARE(count(*d.target, QStringLiteral("select count(*) from LOGTAB where N > 40000 and CLI_N = 8")),
             loggedInWindow);
    QCOMPARE(triggerInactive(*d.target), 0);
    // The ACS numbers on past every event.
    const qint64 top = count(*d.target, QStringLiteral("select max(N) from LOGTAB"));
    QVERIFY(logAsTheAcs(*d.target) > top);
}

void TstLogMove::deadWindowMeetsTheNextRun_data()
{
    QTest::addColumn<int>("atLabel");
    QTest::addColumn<bool>("commit");
    // The run has read where to go on; the dead window commits before the
    // run writes it.
    QTest::newRow("committed as the run starts the window") << 1 << true;
    // The run meets the dead window's rows uncommitted and waits.
    QTest::newRow("committed while the run waits") << 2 << true;
    QTest::newRow("rolled back while the run waits") << 2 << false;
}

// "Выполнить" right after a killed run whose last window is still being
// committed: the run goes on after what that window wrote, or waits for it,
// and never shows the engine's text.
void TstLogMove::deadWindowMeetsTheNextRun()
{
    QFETCH(int, atLabel);
    QFETCH(bool, commit);
    DeadWindow d;
    db::Transaction& window = *d.window;

    Seen seen;
    yselde::MoveHooks hooks = seen.hooks();
    int labels = 0;
    const auto label = hooks.progress.label;
    hooks.progress.label = [&](const QString& text) {
        label(text);
        if (text == yselde::windowText(10000) && ++labels == atLabel) {
            if (commit)
                window.commit();
            else
                window.rollback();
        }
    };
    ScriptedMessages messages;
    QCOMPARE(yselde::moveLog(*d.target, *d.source, messages, hooks), MoveResult::Done);
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QCOMPARE(labels, atLabel);
    QVERIFY(!window.active());
    QCOMPARE(seen.committed.last(), 20000);
    QCOMPARE(seen.committed.contains(10000), !commit);
    QCOMPARE(rows(*d.target), movable(*d.source));
    QCOMPARE(triggerInactive(*d.target), 0);
    QCOMPARE(logAsTheAcs(*d.target), 25001);
}

void TstLogMove::texts()
{
    QCOMPARE(yselde::windowText(20000), QStringLiteral("Перенос событий от 20000 до 30000"));
    QCOMPARE(yselde::windowDoneText(0), QStringLiteral("Выполнено: от 0 до 10000"));
    QCOMPARE(yselde::readFailedText(10000, QStringLiteral("X")),
             QStringLiteral("Ошибка при выборке событий с N от 10000 до 20000 из таблицы LOGTAB: \nX"));
    QCOMPARE(yselde::copyFailedText(10000, QStringLiteral("X")),
             QStringLiteral("Ошибка при переносе записей с LOGTAB.N от 10000до20000: \nX"));
    QCOMPARE(
        yselde::takenText(10000),
        QStringLiteral("Ошибка при переносе записей с LOGTAB.N от 10000до20000: \nсобытия с этими номерами "
                       "записывает другое подключение к новой БД (прерванный перенос или перенос на другом "
                       "компьютере), и оно не завершилось за 60 с. Перенесённые события сохранены; повторите "
                       "перенос кнопкой \"Выполнить\" позже."));
}

QTEST_MAIN(TstLogMove)
#include "tst_logmove.moc"
