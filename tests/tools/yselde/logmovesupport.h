#pragma once
// Passage logs for the log move's tests: events written with their own
// numbers, the rows read back, the trigger's and generator's state.

#include "shared/db.h"
#include "support/testdb.h"

#include <QCryptographicHash>
#include <QList>
#include <QVariantList>

#include <memory>

namespace logmovetest
{

// Two fresh fixture databases: the current one and the old one.
struct Pair {
    testsupport::TestDb targetDb;
    testsupport::TestDb sourceDb;
    std::unique_ptr<db::Database> target = targetDb.connect();
    std::unique_ptr<db::Database> source = sourceDb.connect();
};

inline const QString& allColumns()
{
    static const QString c = QStringLiteral("N, DT, LOGTYPE, EV_N, OBJ_N, POBJ_T, POBJ_N, CLI_N, EV_TEXT, "
                                            "OBJ_TEXT, POBJ_TEXT, CLI_TEXT, NUM_KD, NUMBER_, DTNOW");
    return c;
}

inline void setTrigger(db::Database& d, bool active)
{
    d.execute(active ? QStringLiteral("ALTER TRIGGER TR_LOGTAB_N ACTIVE")
                     : QStringLiteral("ALTER TRIGGER TR_LOGTAB_N INACTIVE"));
}

// Events lo..hi with their own numbers, the trigger off meanwhile. Kinds
// 7-10 in turn; with `mixed` every 13th is 5, 11 or 131 instead. Every 17th
// has its nullable columns NULL, every 19th full-length Cyrillic texts.
inline void addEvents(db::Database& d, qint64 lo, qint64 hi, bool mixed = false)
{
    setTrigger(d, false);
    d.execute(
        QStringLiteral(
            "execute block (lo integer = ?, hi integer = ?, mixed integer = ?) as "
            "declare n integer; declare k integer; declare t varchar(64); "
            "begin n = lo; "
            "while (n <= hi) do begin "
            "  k = 7 + mod(n, 4); "
            "  if (mixed = 1 and mod(n, 13) = 0) then k = 5; "
            "  if (mixed = 1 and mod(n, 13) = 4) then k = 11; "
            "  if (mixed = 1 and mod(n, 13) = 8) then k = 131; "
            "  if (mod(n, 17) = 0) then "
            "    insert into LOGTAB (N, EV_N) values (:n, :k); "
            "  else begin "
            "    t = 'Проход ' || n; "
            "    if (mod(n, 19) = 0) then t = rpad('Ё', 64, 'Жщ'); "
            "    insert into LOGTAB (N, DT, LOGTYPE, EV_N, OBJ_N, POBJ_T, POBJ_N, CLI_N, EV_TEXT, OBJ_TEXT, "
            "      POBJ_TEXT, CLI_TEXT, NUM_KD, NUMBER_, DTNOW) values (:n, "
            "      dateadd(:n * 1001 millisecond to cast('01.03.2023' as date)), 'Я', :k, mod(:n, 50), "
            "      mod(:n, 3), mod(:n, 7) - 3, mod(:n, 400), :t, 'Турникет ' || mod(:n, 50), 'Корпус', "
            "      'Иванов Иван ' || mod(:n, 400), 'A' || mod(:n, 1000), 'Ж' || mod(:n, 100000), "
            "      dateadd(:n second to cast('01.03.2023' as date))); "
            "  end "
            "  n = n + 1; "
            "end end"),
        {lo, hi, mixed ? 1 : 0});
    setTrigger(d, true);
}

// Rows of LOGTAB in number order, every column; `where` limits them.
inline QList<QVariantList> rows(db::Database& d, const QString& where = {}, const QVariantList& params = {})
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    return db::selectAll(tr,
                         QStringLiteral("select ") + allColumns() + QStringLiteral(" from LOGTAB ") + where +
                             QStringLiteral(" order by N"),
                         params);
}

// The source's events that move.
inline QList<QVariantList> movable(db::Database& source)
{
    return rows(source, QStringLiteral("where EV_N in (7,8,9,10)"));
}

// The source's events 7-10 numbered from < N <= upTo inserted with their
// numbers in tr, as a run writes a window; tr is not committed.
inline void writeWindow(db::Transaction& tr, db::Database& source, qint64 from, qint64 upTo)
{
    const QList<QVariantList> window =
        rows(source, QStringLiteral("where EV_N in (7,8,9,10) and N > ? and N <= ?"), {from, upTo});
    tr.ensureStarted();
    db::Query q(tr, QStringLiteral("insert into LOGTAB (") + allColumns() +
                        QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariantList& r : window)
        q.exec(r);
}

// The part of a move up to upTo, committed, the target's trigger left off:
// a run killed after its window to upTo.
inline void copyOver(db::Database& source, db::Database& target, qint64 upTo)
{
    setTrigger(target, false);
    db::Transaction tr(target);
    writeWindow(tr, source, 0, upTo);
    tr.commit();
}

// An event as the ACS logs it, committed: the trigger gives its number,
// which is returned.
inline qint64 logAsTheAcs(db::Database& d, int cliN = 5)
{
    db::Transaction tr(d);
    tr.start();
    const qint64 n = db::scalar(tr,
                                QStringLiteral("insert into LOGTAB (DT, LOGTYPE, EV_N, OBJ_N, CLI_N) "
                                               "values (current_timestamp, 'I', 8, 1, ?) returning N"),
                                {cliN})
                         .toLongLong();
    tr.commit();
    return n;
}

// The number of the rows and a checksum of every column of each, in number
// order; where limits them.
inline QPair<qsizetype, QByteArray> checksum(db::Database& d, const QString& where = {},
                                             const QVariantList& params = {})
{
    const QList<QVariantList> all = rows(d, where, params);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QVariantList& r : all) {
        for (const QVariant& v : r) {
            const QString text = v.typeId() == QMetaType::QDateTime
                                     ? v.toDateTime().toString(Qt::ISODateWithMs)
                                     : v.toString();
            hash.addData((v.isNull() ? QStringLiteral("\x01") : text + QLatin1Char('\x02')).toUtf8());
        }
        hash.addData(QByteArrayView("\n"));
    }
    return {all.size(), hash.result().toHex()};
}

inline qint64 count(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return db::scalar(d, sql, params).toLongLong();
}

inline qint64 generator(db::Database& d)
{
    return count(d, QStringLiteral("select gen_id(G_LOGTAB_N, 0) from rdb$database"));
}

// RDB$TRIGGER_INACTIVE of the numbering trigger: 0 active, 1 inactive, -1 none.
inline int triggerInactive(db::Database& d)
{
    const QVariant v = db::scalar(
        d,
        QStringLiteral("select coalesce(RDB$TRIGGER_INACTIVE, 0) from RDB$TRIGGERS where RDB$TRIGGER_NAME = "
                       "'TR_LOGTAB_N'"));
    return v.isNull() ? -1 : v.toInt();
}

} // namespace logmovetest
