#include "tools/yselde/logmove.h"

#include "shared/db.h"
#include "shared/messages.h"
#include "shared/rowbatch.h"
#include "shared/termination.h"

#include <QVariantList>

#include <algorithm>
#include <future>
#include <vector>

namespace yselde
{

namespace
{

const QString kMaxLog = QStringLiteral("select max(N) MN from LOGTAB");

constexpr int kColumns = 15;
const QStringList kLogColumns{"N",         "DT",       "LOGTYPE", "EV_N",    "OBJ_N",
                              "POBJ_T",    "POBJ_N",   "CLI_N",   "EV_TEXT", "OBJ_TEXT",
                              "POBJ_TEXT", "CLI_TEXT", "NUM_KD",  "NUMBER_", "DTNOW"};
const QString kInsLog = QStringLiteral("insert into LOGTAB(") + kLogColumns.join(QStringLiteral(", ")) +
                        QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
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

// Rows between two progress reports.
constexpr int kProgressStep = 250;

using Rows = std::vector<QVariantList>;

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

qint64 highestN(db::Database& database)
{
    return std::max<qint64>(0, db::scalar(database, kMaxLog).toLongLong());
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

Rows readWindow(db::Database& source, qint64 p)
{
    db::Transaction tr(source, db::Transaction::ReadOnly);
    db::Query q(tr, kWindowRows);
    q.setExactTimestamps(true);
    q.exec({p, p + kWindow});
    Rows rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(kColumns);
        for (int i = 0; i < kColumns; ++i)
            row.append(q.value(i));
        rows.push_back(std::move(row));
    }
    tr.commit();
    return rows;
}

// The end step; each part that failed.
Failures endStep(db::Database& target)
{
    Failures failures;
    try {
        const qint64 top = highestN(target);
        if (top > 0)
            target.execute(QStringLiteral("set generator G_LOGTAB_N to ") + QString::number(top));
    } catch (const std::exception& e) {
        failures.add(e);
    }
    try {
        target.execute(kTriggerOn);
    } catch (const std::exception& e) {
        failures.add(e);
    }
    return failures;
}

void call(const std::function<void(qint64)>& f, qint64 v)
{
    if (f)
        f(v);
}

} // namespace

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

QString mismatchText(qint64 upTo)
{
    return QStringLiteral("События новой БД с номерами до %1 не совпадают с событиями старой БД. Перенос не "
                          "выполнен: старые события были бы пропущены.")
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
    try {
        p = highestN(target);
        b = highestN(source);
        const qint64 upTo = std::min(p, b);
        if (!sameEvents(target, source, upTo)) {
            messages.warning(mismatchText(upTo));
            return MoveResult::Refused;
        }
        target.execute(kTriggerOff);
    } catch (const std::exception& e) {
        messages.error(errorText(e));
        if (isLost(e) && hooks.connectionLost)
            hooks.connectionLost();
        return MoveResult::Refused;
    }

    QString failure;
    bool lost = false;
    bool stopped = false;
    {
        // The next window is read while one is written.
        std::future<Rows> next;
        const auto readAhead = [&](qint64 from) {
            if (from <= b)
                next = std::async(std::launch::async, [&source, from] { return readWindow(source, from); });
        };
        readAhead(p);
        db::Transaction load(target);
        db::RowBatch ins(load, kInsLog, logColumnTypes(), 16);
        while (p <= b) {
            if (stop()) {
                stopped = true;
                break;
            }
            Rows rows;
            try {
                rows = next.get();
            } catch (const std::exception& e) {
                failure = readFailedText(p, errorText(e));
                lost = isLost(e);
                break;
            }
            readAhead(p + kWindow);
            call(hooks.windowStarted, p);
            try {
                load.start();
                int done = 0;
                for (const QVariantList& row : rows) {
                    if (stop()) {
                        stopped = true;
                        break;
                    }
                    ins.add(row);
                    if (++done % kProgressStep == 0 && hooks.rowsCopied)
                        hooks.rowsCopied(done);
                }
                if (stopped) {
                    load.rollback();
                    break;
                }
                ins.flush();
                load.commit();
                if (hooks.rowsCopied)
                    hooks.rowsCopied(done);
            } catch (const std::exception& e) {
                try {
                    if (load.active())
                        load.rollback();
                } catch (const std::exception&) {
                    // A transaction that cannot be rolled back is gone: the server drops its rows.
                }
                failure = copyFailedText(p, errorText(e));
                lost = isLost(e);
                break;
            }
            call(hooks.windowCommitted, p);
            p += kWindow;
        }
        if (next.valid())
            next.wait();
    }

    Failures ended = endStep(target);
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

bool restoreTrigger(db::Database& target, IMessages& messages, const MoveHooks& hooks)
{
    const Failures failures = endStep(target);
    for (const QString& f : failures.texts)
        messages.error(f);
    failures.tell(hooks);
    if (failures.texts.isEmpty())
        messages.information(doneText());
    return failures.texts.isEmpty();
}

} // namespace yselde
