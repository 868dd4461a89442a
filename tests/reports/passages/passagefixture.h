/*
 * Inserts the rows a passage test needs, each helper running its own statement with bound values.
 * People come first, then the periods in which they held cards, then events, which are tied to a
 * card number and not to a person. Times may be given to the millisecond as QDateTime or to
 * 1/10000 s as db::Timestamp, with exact() leading from one to the other. clearPassages drops
 * holdings and events but keeps the people, so one set of people can serve many cases.
 */
#pragma once
// Rows the passage tests write: people, card holdings and events of the
// ACS event log, on a fixture database with the pass-office schema.

#include "shared/db.h"

#include <QDateTime>
#include <QString>

namespace passagetest
{

// The hour defaults to noon, so midnight must be asked for: at(2024, 3, 1, 0).
inline QDateTime at(int y, int m, int d, int h = 12, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms));
}

// INDICATION follows from org: '0' when an organisation is given, otherwise '1'.
inline void person(db::Database& database, int userId, const QString& f, const QString& s = {},
                   const QString& m = {}, const QVariant& department = {}, const QVariant& org = {})
{
    database.execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, "
                       "DEPARTMENT_ID, ORG_ID) values (?, ?, ?, ?, ?, ?, ?)"),
        {userId, org.isNull() ? QStringLiteral("1") : QStringLiteral("0"), f, s, m, department, org});
}

// t and tenths of a millisecond more: a moment as the database stores it,
// to 1/10000 s.
inline db::Timestamp exact(const QDateTime& t, int tenths)
{
    // A tick is 1/10000 s: 23:59:59.999 with 9 tenths becomes 23:59:59.9999. Only the ticks grow,
    // so nothing carries into the date.
    db::Timestamp ts = db::Timestamp::fromDateTime(t);
    ts.ticks += static_cast<quint32>(tenths);
    return ts;
}

// A card holding; end null while held.
inline void holding(db::Database& database, int userId, int cliN, const QDateTime& start,
                    const QDateTime& end = {}, int status = 1)
{
    database.execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, DATE_END, "
                                    "CARD_STS) values (gen_id(GEN_HIST_PCARD, 1), ?, ?, ?, ?, ?)"),
                     {userId, cliN, start, end.isValid() ? QVariant(end) : QVariant(), status});
}

inline void holding(db::Database& database, int userId, int cliN, const db::Timestamp& start,
                    const db::Timestamp& end)
{
    database.execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, DATE_END, "
                                    "CARD_STS) values (gen_id(GEN_HIST_PCARD, 1), ?, ?, ?, ?, 1)"),
                     {userId, cliN, QVariant::fromValue(start), QVariant::fromValue(end)});
}

inline void logEvent(db::Database& database, int cliN, const QVariant& dt, int ev,
                     const QString& point = QStringLiteral("Проходная 1"))
{
    database.execute(QStringLiteral("insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, "
                                    "CLI_TEXT) values (0, ?, 'E', ?, 1, ?, ?, 'ok')"),
                     {dt, ev, cliN, point});
}

inline void logEvent(db::Database& database, int cliN, const db::Timestamp& dt, int ev,
                     const QString& point = QStringLiteral("Проходная 1"))
{
    // Wrapping the timestamp selects the QVariant overload, so this does not call itself.
    logEvent(database, cliN, QVariant::fromValue(dt), ev, point);
}

inline void clearPassages(db::Database& database)
{
    database.execute(QStringLiteral("delete from LOGTAB"));
    database.execute(QStringLiteral("delete from HIST_PCARD"));
}

} // namespace passagetest
