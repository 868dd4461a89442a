#pragma once
// Fixtures of the history repair's tests: the new and the old database (ACS
// tables and pass-office tables each), rows put in by hand, and a dump of
// every table to compare a database with its earlier state.

#include "schema/schema.h"
#include "shared/db.h"
#include "support/testdb.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace hadrelltest
{

inline std::unique_ptr<testsupport::TestDb> schemaDb()
{
    auto t = std::make_unique<testsupport::TestDb>();
    auto d = t->connect();
    if (!firstrun::createPassOfficeSchema(*d).isEmpty())
        throw std::runtime_error("the create script failed");
    return t;
}

struct Databases {
    std::unique_ptr<testsupport::TestDb> newFixture = schemaDb();
    std::unique_ptr<testsupport::TestDb> oldFixture = schemaDb();
    std::unique_ptr<db::Database> newDb = newFixture->connect();
    std::unique_ptr<db::Database> oldDb = oldFixture->connect();
};

inline void card(db::Database& d, int n, qint32 code)
{
    d.execute(
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, 'x', 1)"),
        {n, code, QStringLiteral("%1").arg(quint32(code), 8, 16, QLatin1Char('0')).toUpper()});
}

// cliN 0 writes NULL.
inline void person(db::Database& d, int uid, const QString& fName, const QVariant& sName,
                   const QVariant& mName, int cliN, int status = 1)
{
    d.execute(QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, CLI_N, "
                             "CARD_STS) values (?, '1', ?, ?, ?, ?, ?)"),
              {uid, fName, sName, mName, cliN ? QVariant(cliN) : QVariant(), status});
}

// Runs, for i = 1..total, the statements `cards` and then employee i
// holding card N = i, with an open period in the new database (isOld = 0).
inline void employeesBlock(const testsupport::TestDb& fixture, bool old, int total, const char* cards)
{
    auto d = fixture.connect();
    d->execute(
        QStringLiteral("execute block (total integer = ?, isOld integer = ?) as declare i integer = 1; "
                       "begin while (i <= total) do begin ") +
            QString::fromUtf8(cards) +
            QStringLiteral(
                "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, CLI_N, CARD_STS) "
                "values (:i, '1', 'Сотрудник ' || :i, 'Иван', 'Иванович', :i, 1); "
                "if (isOld = 0) then insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, "
                "CARD_STS, FIO_OPER) values (gen_id(GEN_HIST_PCARD, 1), :i, :i, '2025-01-01', 1, "
                "'Оператор'); "
                "i = i + 1; end end"),
        {total, old ? 1 : 0});
}

// Employees 1..total each holding card N = their USER_ID with an open
// period (new database), or, in the old one, the code that now belongs to
// the other card of the pair: a run re-points every one.
inline void swappedPairs(const testsupport::TestDb& fixture, bool old, int total)
{
    employeesBlock(fixture, old, total,
                   "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (:i, 100000 + "
                   "iif(:isOld = 1, iif(mod(:i, 2) = 1, :i + 1, :i - 1), :i), 'K' || :i, 'x', 1); ");
}

// Employees 1..total, each with an open period of card N = their USER_ID in
// the new database, where the cards moved down one number (code 100000 + i
// now on N = i - 1) and the head's code 100001 is missing; in the old one
// employee i held card N = i with code 100000 + i. A run re-points every
// employee but the head onto N = USER_ID - 1.
inline void shiftedChain(const testsupport::TestDb& fixture, bool old, int total)
{
    employeesBlock(fixture, old, total,
                   "if (isOld = 1) then insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values "
                   "(:i, 100000 + :i, 'K' || :i, 'x', 1); "
                   "else if (i > 1) then insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values "
                   "(:i - 1, 100000 + :i, 'K' || :i, 'x', 1); ");
}

// An invalid end leaves the period open.
inline void period(db::Database& d, int uid, int cliN, const QDateTime& start, const QDateTime& end = {})
{
    d.execute(
        QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, "
                       "DATE_END, FIO_OPER) values (gen_id(GEN_HIST_PCARD, 1), ?, ?, ?, 1, ?, 'Оператор')"),
        {uid, cliN, start, end.isValid() ? QVariant(end) : QVariant()});
}

inline QString text(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return v.toString();
}

// Every row of every table, table by table, rows sorted.
inline QStringList dump(db::Database& d)
{
    db::Transaction tr(d, db::Transaction::ReadOnlySnapshot);
    tr.start();
    QStringList tables;
    for (const QVariantList& r :
         db::selectAll(tr, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where "
                                          "RDB$SYSTEM_FLAG = 0 and RDB$VIEW_BLR is null order by 1")))
        tables.append(r.value(0).toString());
    QStringList out;
    for (const QString& t : tables) {
        QStringList rows;
        db::Query q(tr, QStringLiteral("select * from ") + t);
        q.setRawBlobs(true);
        q.exec();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.columnCount(); ++i)
                cells.append(text(q.value(i)));
            rows.append(cells.join(QLatin1Char('|')));
        }
        std::sort(rows.begin(), rows.end());
        out.append(QStringLiteral("== ") + t + QStringLiteral(" ") + QString::number(rows.size()));
        out.append(rows);
    }
    return out;
}

} // namespace hadrelltest
