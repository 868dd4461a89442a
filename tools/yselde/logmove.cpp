#include "tools/yselde/logmove.h"

#include "shared/acslog.h"
#include "shared/db.h"
#include "shared/dbstop.h"
#include "shared/messages.h"
#include "shared/rowbatch.h"
#include "shared/termination.h"

#include <QThread>

#include <algorithm>
#include <future>

namespace yselde
{

namespace
{

const QString kMaxLog = QStringLiteral("select max(N) MN from LOGTAB");
const QString kMaxLogFrom = QStringLiteral("select max(N) MN from LOGTAB where N >= ?");
const QString kMaxLogUpTo = QStringLiteral("select max(N) MN from LOGTAB where N <= ?");
const QString kMovableAbove =
    QStringLiteral("select first 1 N from LOGTAB where (N > ?) and (EV_N in (7,8,9,10))");
const QString kGenerator = QStringLiteral("G_LOGTAB_N");

const QStringList kLogColumns{"N",         "DT",       "LOGTYPE", "EV_N",    "OBJ_N",
                              "POBJ_T",    "POBJ_N",   "CLI_N",   "EV_TEXT", "OBJ_TEXT",
                              "POBJ_TEXT", "CLI_TEXT", "NUM_KD",  "NUMBER_", "DTNOW"};
const QString kInsLog = QStringLiteral("insert into LOGTAB(") + kLogColumns.join(QStringLiteral(", ")) +
                        QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// With the trigger on: the trigger's number returned, then the row given
// its own.
const QString kInsLogNumbered = kInsLog + QStringLiteral(" returning N");
const QString kRenumber = QStringLiteral("update LOGTAB set N = ? where N = ?");
// The events of one window, in the insert's column order.
const QString kWindowRows =
    QStringLiteral("select ") + kLogColumns.join(QStringLiteral(", ")) +
    QStringLiteral(" from LOGTAB where ((N > ?) and (N <= ?)) and (EV_N in (7,8,9,10))");

QStringList logColumnTypes()
{
    QStringList types;
    for (const QString& c : kLogColumns)
        types << QStringLiteral("type of column LOGTAB.") + c;
    return types;
}

// What the check compares, in number order.
const QString kTargetKeys = QStringLiteral("select N, DT, EV_N, CLI_N from LOGTAB where N <= ? order by N");
const QString kSourceKeys = QStringLiteral(
    "select N, DT, EV_N, CLI_N from LOGTAB where (N <= ?) and (EV_N in (7,8,9,10)) order by N");
constexpr int kKeyColumns = 4;

const QString kTriggerOff = QStringLiteral("ALTER TRIGGER TR_LOGTAB_N INACTIVE");
const QString kTriggerOn = QStringLiteral("ALTER TRIGGER TR_LOGTAB_N ACTIVE");

QString errorText(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::Error*>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

bool isLost(const std::exception& e)
{
    const auto* d = dynamic_cast<const db::Error*>(&e);
    return d && d->isConnectionLost();
}

// The failures of a run; lost: one of them was a lost connection.
struct Failures {
    QStringList texts;
    bool lost = false;
    void add(const std::exception& e)
    {
        texts << errorText(e);
        lost = lost || isLost(e);
    }
    void tell(const MoveHooks& hooks) const
    {
        if (lost && hooks.connectionLost)
            hooks.connectionLost();
    }
};

// The highest N (0 when it is below 1). The rows from N = from on are
// looked at first, through the key: when there are any, it is among them.
qint64 highestN(db::Database& database, qint64 from = 0)
{
    QVariant top;
    if (from > 0)
        top = db::scalar(database, kMaxLogFrom, {from});
    if (top.isNull())
        top = db::scalar(database, kMaxLog);
    return std::max<qint64>(0, top.toLongLong());
}

// The highest N up to upTo (0 when there is none above 0).
qint64 highestUpTo(db::Database& database, qint64 upTo)
{
    return std::max<qint64>(0, db::scalar(database, kMaxLogUpTo, {upTo}).toLongLong());
}

// b and p of a move; target: the target's highest N.
struct Tops {
    qint64 target = 0;
    qint64 source = 0;
    qint64 copied = 0;
};

Tops readTops(db::Database& target, db::Database& source)
{
    Tops t;
    t.target = highestN(target);
    t.source = highestN(source, t.target);
    t.copied = t.target <= t.source ? t.target : highestUpTo(target, t.source);
    return t;
}

// Raises G_LOGTAB_N to n at least, never lowers it: the ACS may be drawing
// numbers from it meanwhile.
void raiseGenerator(db::Database& target, qint64 n)
{
    target.raiseGenerator(kGenerator, n);
}

// True when the target's rows numbered up to upTo are the source's events
// 7-10 of that range: one ordered pass on each side.
bool sameEvents(db::Database& target, db::Database& source, qint64 upTo)
{
    db::Transaction tt(target, db::Transaction::ReadOnlySnapshot);
    db::Transaction ts(source, db::Transaction::ReadOnlySnapshot);
    db::Query qt(tt, kTargetKeys);
    db::Query qs(ts, kSourceKeys);
    qt.setExactTimestamps(true);
    qs.setExactTimestamps(true);
    qt.exec({upTo});
    qs.exec({upTo});
    for (;;) {
        const bool more = qt.next();
        if (more != qs.next())
            return false;
        if (!more)
            return true;
        for (int i = 0; i < kKeyColumns; ++i)
            if (qt.value(i) != qs.value(i))
                return false;
    }
}

// A window's rows as the engine hands them over (they go into the target's
// parameters unchanged) and their highest N.
struct Window {
    db::FetchedRows rows;
    qint64 top = 0;
};

Window readWindow(db::Database& source, qint64 p)
{
    db::Transaction tr(source, db::Transaction::ReadOnly);
    db::Query q(tr, kWindowRows);
    q.exec({p, p + kWindow});
    Window w{q.fetchRows()};
    tr.commit();
    for (qsizetype i = 0; i < w.rows.size(); ++i)
        w.top = std::max(w.top, w.rows.value(i, 0).toLongLong());
    return w;
}

// The end step after a whole copy; each part that failed. from: an N the
// target holds, if known (0: none); triggerOn: the trigger is to be
// switched on.
Failures endStep(db::Database& target, qint64 from = 0, bool triggerOn = true)
{
    // Not cut by a stop: the trigger is put back.
    const db::KeepFromCancel kept;
    Failures failures;
    try {
        raiseGenerator(target, highestN(target, from));
    } catch (const std::exception& e) {
        failures.add(e);
    }
    if (!triggerOn)
        return failures;
    try {
        target.execute(kTriggerOn);
    } catch (const std::exception& e) {
        failures.add(e);
    }
    return failures;
}

// The end step with the copy unfinished: the generator past sourceTop() and
// the target's highest N, then the trigger on, then past both as read once
// it is on. A generator that cannot be raised leaves the trigger off.
Failures endStepUnfinished(db::Database& target, const std::function<qint64()>& sourceTop, qint64 from)
{
    const db::KeepFromCancel kept;
    Failures failures;
    const auto raise = [&] {
        try {
            raiseGenerator(target, std::max(highestN(target, from), sourceTop()));
            return true;
        } catch (const std::exception& e) {
            failures.add(e);
            return false;
        }
    };
    if (!raise())
        return failures;
    try {
        target.execute(kTriggerOn);
    } catch (const std::exception& e) {
        failures.add(e);
        return failures;
    }
    raise();
    return failures;
}

// A window's numbers written by another connection meanwhile (its key
// taken, or held by a transaction not ended).
bool isTaken(const std::exception& e)
{
    const auto* d = dynamic_cast<const db::Error*>(&e);
    return d && (d->isUnique() || d->isLockConflict());
}

// How long a run waits for another connection's window to end: rounds of
// kTakenWaitMs with nothing new committed.
constexpr int kTakenWaitMs = 200;
constexpr int kTakenWaits = 300;

void call(const std::function<void(qint64)>& f, qint64 v)
{
    if (f)
        f(v);
}

} // namespace

QString checkText()
{
    return QStringLiteral("Проверка событий, перенесённых ранее…");
}

QString triggerOffText()
{
    return QStringLiteral(
        "Триггер TR_LOGTAB_N новой БД выключен: прежний перенос событий не был завершён. Пока "
        "триггер выключен, СКД не может записывать события проходов.\n"
        "Восстановить триггер сейчас (если перенос не выполняется на другом компьютере)?");
}

QString unfinishedText(qint64 p, qint64 b)
{
    return QStringLiteral(
               "Триггер TR_LOGTAB_N новой БД выключен: прежний перенос событий не был завершён, "
               "перенесены события с номерами до %1, а в старой БД они есть до %2. Пока триггер выключен, "
               "СКД не может записывать события проходов.\n"
               "Завершить перенос сейчас (если перенос не выполняется на другом компьютере)? В его конце "
               "триггер будет восстановлен.")
        .arg(p)
        .arg(b);
}

QString restoreOnlyText()
{
    return QStringLiteral("Восстановить триггер, не завершая перенос? СКД снова сможет записывать события "
                          "проходов. Остальные события старой БД можно будет перенести позже кнопкой "
                          "\"Выполнить\": СКД будет записывать события и во время переноса.");
}

QString windowText(qint64 p)
{
    return QStringLiteral("Перенос событий от %1 до %2").arg(p).arg(p + kWindow);
}

QString windowDoneText(qint64 p)
{
    return QStringLiteral("Выполнено: от %1 до %2").arg(p).arg(p + kWindow);
}

QString readFailedText(qint64 p, const QString& error)
{
    return QStringLiteral("Ошибка при выборке событий с N от %1 до %2 из таблицы LOGTAB: \n%3")
        .arg(p)
        .arg(p + kWindow)
        .arg(error);
}

QString copyFailedText(qint64 p, const QString& error)
{
    return QStringLiteral("Ошибка при переносе записей с LOGTAB.N от %1до%2: \n%3")
        .arg(p)
        .arg(p + kWindow)
        .arg(error);
}

QString takenText(qint64 p)
{
    return QStringLiteral("Ошибка при переносе записей с LOGTAB.N от %1до%2: \n"
                          "события с этими номерами записывает другое подключение к новой БД (прерванный "
                          "перенос или перенос на другом компьютере), и оно не завершилось за %3 с. "
                          "Перенесённые события сохранены; повторите перенос кнопкой \"Выполнить\" позже.")
        .arg(p)
        .arg(p + kWindow)
        .arg(kTakenWaits * kTakenWaitMs / 1000);
}

QString mismatchText(qint64 upTo)
{
    return QStringLiteral(
               "События новой БД с номерами до %1 не совпадают с событиями старой БД. Перенос не "
               "выполнен: старые события были бы пропущены.\n"
               "Перенос журнала выполняют до того, как СКД начнёт записывать события в новую БД. В новой БД "
               "уже есть события с номерами, которые заняты событиями старой БД, и перенести старые события "
               "с их номерами нельзя.\n"
               "Проверьте, что раздел LoginOld указывает на ту старую БД, из которой сделана новая. События "
               "до переноса можно смотреть в отчётах по старой БД; чтобы перенести журнал, восстановите "
               "новую БД из копии, сделанной до начала записи в неё событий СКД, и выполните перенос до "
               "запуска СКД.")
        .arg(upTo);
}

QString doneText()
{
    return QStringLiteral("Выполнено.");
}

MoveResult moveLog(db::Database& target, db::Database& source, IMessages& messages, const MoveHooks& hooks)
{
    const auto stop = [&] {
        return terminationRequested() || (hooks.stopRequested && hooks.stopRequested());
    };
    qint64 p = 0;
    qint64 b = 0;
    // The last p a window starts from: with the ACS's rows above b, p = b
    // leaves nothing to copy.
    qint64 last = 0;
    // The ACS may log meanwhile: its numbers lie past the old database, and
    // the trigger stays on.
    bool live = false;
    hooks.progress.begin(-1);
    hooks.progress.item(checkText());
    try {
        const Tops tops = readTops(target, source);
        p = tops.copied;
        b = tops.source;
        last = tops.target > b ? b - 1 : b;
        if (!sameEvents(target, source, p)) {
            hooks.progress.finish();
            messages.warning(mismatchText(p));
            return MoveResult::Refused;
        }
        live = !acslog::numberingOff(target) && target.genId(kGenerator, 0) >= b;
        if (!live)
            target.execute(kTriggerOff);
    } catch (const std::exception& e) {
        hooks.progress.finish();
        // A read cancelled by a stop (db::ProgramStopWatch): nothing switched yet.
        if (stop())
            return MoveResult::Stopped;
        messages.error(errorText(e));
        if (isLost(e) && hooks.connectionLost)
            hooks.connectionLost();
        return MoveResult::Refused;
    }

    QString failure;
    bool lost = false;
    bool stopped = false;
    // The highest N the target holds: where the end step looks first.
    qint64 top = p;
    // Windows in a row found taken with nothing new committed.
    int waits = 0;
    {
        // The next window is read while one is written.
        std::future<Window> next;
        const auto readAhead = [&](qint64 from) {
            if (from <= last)
                next = std::async(std::launch::async, [&source, from] { return readWindow(source, from); });
        };
        readAhead(p);
        db::Transaction load(target);
        while (p <= last) {
            if (stop()) {
                stopped = true;
                break;
            }
            Window window;
            try {
                window = next.get();
            } catch (const std::exception& e) {
                if (stop()) {
                    stopped = true;
                    break;
                }
                failure = readFailedText(p, errorText(e));
                lost = isLost(e);
                break;
            }
            readAhead(p + kWindow);
            hooks.progress.begin(static_cast<int>(kWindow));
            hooks.progress.item(windowText(p));
            try {
                load.start();
                db::RowBatch ins(
                    load, live ? kInsLogNumbered : kInsLog, logColumnTypes(), 16,
                    {live ? QStringList{QStringLiteral("type of column LOGTAB.N")} : QStringList{}, {}});
                for (qsizetype i = 0; i < window.rows.size(); ++i) {
                    if (stop()) {
                        stopped = true;
                        break;
                    }
                    ins.add(window.rows, i);
                    hooks.progress.next();
                }
                if (stopped) {
                    load.rollback();
                    break;
                }
                const QList<QVariantList> numbered = ins.flush();
                if (live) {
                    const QString n = QStringLiteral("type of column LOGTAB.N");
                    db::RowBatch renumber(load, kRenumber, {n, n}, 16);
                    for (qsizetype i = 0; i < window.rows.size(); ++i)
                        renumber.add({window.rows.value(i, 0), numbered.at(i).at(0)});
                    renumber.flush();
                }
                load.commit();
            } catch (const std::exception& e) {
                try {
                    if (load.active())
                        load.rollback();
                } catch (const std::exception&) {
                    // A transaction that cannot be rolled back is gone: the server drops its rows.
                }
                // A window cancelled by a stop (db::ProgramStopWatch) is rolled back.
                if (stop()) {
                    stopped = true;
                    break;
                }
                if (!isTaken(e)) {
                    failure = copyFailedText(p, errorText(e));
                    lost = isLost(e);
                    break;
                }
                // Another connection writes these numbers: a dead run's last
                // window still committing. Go on after what it committed, or
                // wait for it to end.
                if (next.valid())
                    next.wait();
                next = {};
                qint64 copied = p;
                try {
                    copied = highestUpTo(target, b);
                } catch (const std::exception& r) {
                    failure = copyFailedText(p, errorText(r));
                    lost = isLost(r);
                    break;
                }
                if (copied > p) {
                    waits = 0;
                    top = std::max(top, copied);
                    p = copied;
                } else if (++waits > kTakenWaits) {
                    failure = takenText(p);
                    break;
                } else {
                    for (int t = 0; t < kTakenWaitMs / 20 && !stop(); ++t)
                        QThread::msleep(20);
                }
                readAhead(p);
                continue;
            }
            waits = 0;
            top = std::max(top, window.top);
            call(hooks.windowCommitted, p);
            p += kWindow;
        }
        if (next.valid())
            next.wait();
    }
    hooks.progress.finish();

    // The loop ends by itself only when every window is copied.
    Failures ended = failure.isEmpty() && !stopped ? endStep(target, top, !live)
                     : live                        ? Failures{}
                                                   : endStepUnfinished(
                                                         target, [b] { return b; }, top);
    ended.lost = ended.lost || lost;
    const QStringList& endFailures = ended.texts;
    if (!failure.isEmpty())
        messages.error(failure);
    for (const QString& f : endFailures)
        messages.error(f);
    ended.tell(hooks);
    if (!failure.isEmpty())
        return MoveResult::Failed;
    if (stopped)
        return MoveResult::Stopped;
    if (!endFailures.isEmpty())
        return MoveResult::Failed;
    messages.information(doneText());
    return MoveResult::Done;
}

MoveState moveState(db::Database& target, db::Database& source)
{
    const Tops tops = readTops(target, source);
    MoveState state;
    state.sourceTop = tops.source;
    state.copied = tops.copied;
    state.unfinished = !db::scalar(source, kMovableAbove, {tops.copied}).isNull();
    return state;
}

bool restoreTrigger(db::Database& target, db::Database& source, IMessages& messages, const MoveHooks& hooks)
{
    MoveState state;
    try {
        state = moveState(target, source);
    } catch (const std::exception& e) {
        // Cancelled by a stop: nothing written.
        if (terminationRequested())
            return false;
        messages.error(errorText(e));
        if (isLost(e) && hooks.connectionLost)
            hooks.connectionLost();
        return false;
    }
    // A dead run may still be committing its last window: its rows lie
    // below the source's highest N.
    const Failures failures =
        state.unfinished ? endStepUnfinished(
                               target, [&] { return highestN(source, state.sourceTop); }, state.copied)
                         : endStep(target);
    for (const QString& f : failures.texts)
        messages.error(f);
    failures.tell(hooks);
    if (failures.texts.isEmpty())
        messages.information(doneText());
    return failures.texts.isEmpty();
}

} // namespace yselde
