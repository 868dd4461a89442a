// One statement for many rows through execute blocks, on a real database.
#include "shared/rowbatch.h"
#include "support/testdb.h"

#include <QtTest>

// Runs db::RowBatch against a real database and reads back what it stored. One connection and one
// set of tables serve all the tests; the tables of the simple inserts are emptied and the
// generator is reset before each test row, while the copy test empties its own target. Most tests
// follow the same path: open a transaction, add rows to a batch, flush, commit, then read in a new
// transaction. SEQ is drawn from the generator as each row is inserted, so it records the order in
// which the rows really ran. The last tests cover a row the engine refuses and counts that do not
// match.
class TestRowBatch : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestDb> m_fixture;
    // Declared after the fixture so that it is destroyed first: the connection closes while the
    // fixture still exists.
    std::unique_ptr<db::Database> m_db;

    QList<QVariantList> rows()
    {
        // A separate transaction sees only committed rows, so callers must commit their batch's
        // transaction before calling this.
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        return db::selectAll(tr, QStringLiteral("select SEQ, N, NAME, MOMENT from T_BATCH order by SEQ"));
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<testsupport::TestDb>();
        m_db = m_fixture->connect();
        m_db->execute(QStringLiteral("create table T_BATCH (SEQ integer not null primary key, N integer, "
                                     "NAME varchar(20), MOMENT date)"));
        // The primary key matters: it makes a second insert of the same N fail, which the
        // replacing and the failing tests rely on.
        m_db->execute(
            QStringLiteral("create table T_LAST (N integer not null primary key, NAME varchar(20))"));
        m_db->execute(QStringLiteral("create generator G_BATCH"));
        // The rows a copy reads, and two tables it writes: one of the same
        // types, one of others.
        m_db->execute(QStringLiteral("create table T_SRC (N integer, NAME varchar(20), FLAG char(3), "
                                     "STAMP date, AMOUNT numeric(15,2))"));
        // Column for column the types of T_SRC, so fetched bytes can be stored as they are.
        // T_OTHER below differs in N, NAME, FLAG and AMOUNT, which calls for a conversion.
        m_db->execute(QStringLiteral("create table T_SAME (N integer, NAME varchar(20), FLAG char(3), "
                                     "STAMP date, AMOUNT numeric(15,2))"));
        m_db->execute(QStringLiteral("create table T_OTHER (N smallint, NAME varchar(40), FLAG varchar(3), "
                                     "STAMP date, AMOUNT double precision)"));
        // Noon plus 1234 ticks of 1/10000 s, that is 12:00:00.1234. A QDateTime stops at
        // milliseconds and would lose the last digit, so a copy passing through one would show.
        const db::Timestamp stamp{QDate(2024, 2, 29), 12 * 3600 * db::Timestamp::TicksPerSecond + 1234};
        // Rows 4 and 8 hold NULL in everything but N. The others fill NAME to its full 20
        // characters, put one letter into the char(3) so that it is blank-padded, and use amounts
        // such as 1.25 and 11.25 that fit two decimals exactly.
        for (int i = 1; i <= 9; ++i)
            m_db->execute(QStringLiteral("insert into T_SRC values (?, ?, ?, ?, ?)"),
                          i % 4 == 0
                              ? QVariantList{i, QVariant(), QVariant(), QVariant(), QVariant()}
                              : QVariantList{i, QStringLiteral("Ёжик %1 ").arg(i).leftJustified(20, u'Щ'),
                                             QStringLiteral("я"), QVariant::fromValue(stamp), i * 1.25});
    }

    void init()
    {
        // Runs before every data row as well as every test, so the cases of one table cannot see
        // each other's rows.
        m_db->execute(QStringLiteral("delete from T_BATCH"));
        m_db->execute(QStringLiteral("delete from T_LAST"));
        // Rolling back or deleting rows does not turn a generator back. With the reset, the first
        // row of each test gets SEQ 1, which the comparisons with i assume.
        m_db->execute(QStringLiteral("set generator G_BATCH to 0"));
    }

    // Whatever the batch size and however many rows wait at the flush, every
    // row goes in once, in the order added, with its values (nulls too).
    void rowsInOrder_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("count");
        QTest::newRow("one a block") << 1 << 3;
        QTest::newRow("none") << 4 << 0;
        QTest::newRow("fewer than a block") << 4 << 3;
        QTest::newRow("one full block") << 4 << 4;
        // Nine rows by fours make blocks of 4, 4 and 1, so the final flush has to send a block
        // shorter than the others.
        QTest::newRow("two blocks and a part") << 4 << 9;
    }
    void rowsInOrder()
    {
        QFETCH(int, size);
        QFETCH(int, count);
        const QDateTime at(QDate(2026, 3, 5), QTime(10, 20));
        db::Transaction tr(*m_db);
        // The types are given one for each question mark, in order; "type of column" borrows the
        // type from the table. SEQ has no parameter, since the engine numbers the rows itself.
        db::RowBatch batch(
            tr,
            QStringLiteral("insert into T_BATCH (SEQ, N, NAME, MOMENT) values (gen_id(G_BATCH, 1), ?, "
                           "?, ?)"),
            {QStringLiteral("integer"), QStringLiteral("type of column T_BATCH.NAME"),
             QStringLiteral("type of column T_BATCH.MOMENT")},
            size);
        // Even rows carry a NULL name, so NULLs and values alternate within a block, and a value
        // left over from the row before would show.
        for (int i = 1; i <= count; ++i)
            batch.add(
                {i * 10, i % 2 ? QVariant(QStringLiteral("Имя %1").arg(i)) : QVariant(), at.addDays(i)});
        batch.flush();
        batch.flush(); // nothing waits: nothing more
        tr.commit();
        const QList<QVariantList> stored = rows();
        QCOMPARE(stored.size(), count);
        for (int i = 1; i <= count; ++i) {
            const QVariantList& r = stored[i - 1];
            // SEQ equal to i shows that row i ran as the i-th, and N equal to i * 10 that it
            // carried its own values; together they rule out lost, doubled and swapped rows.
            QCOMPARE(r[0].toInt(), i);
            QCOMPARE(r[1].toInt(), i * 10);
            QCOMPARE(r[2], i % 2 ? QVariant(QStringLiteral("Имя %1").arg(i)) : QVariant());
            QCOMPARE(r[3].toDateTime(), at.addDays(i));
        }
    }

    // Fetched rows go in as they were read: byte for byte into columns of
    // their types (the 1/10000 s, the padding, the NULLs kept), into others
    // as value() reads them; beside rows of values in one batch.
    void fetchedRowsGoInUnchanged_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("same types") << QStringLiteral("T_SAME");
        QTest::newRow("other types") << QStringLiteral("T_OTHER");
    }
    void fetchedRowsGoInUnchanged()
    {
        QFETCH(QString, table);
        const QString columns = QStringLiteral("N, NAME, FLAG, STAMP, AMOUNT");
        // init() does not empty the copy targets, so the test does it here.
        m_db->execute(QStringLiteral("delete from ") + table);
        db::Transaction tr(*m_db);
        // Declared outside the inner block, so the rows are used after the query that read them is
        // gone.
        db::FetchedRows fetched;
        {
            db::Query q(tr, QStringLiteral("select ") + columns + QStringLiteral(" from T_SRC order by N"));
            q.exec();
            fetched = q.fetchRows();
        }
        QCOMPARE(fetched.size(), 9);
        QStringList types;
        // The types name the target's columns, not those of T_SRC: for T_OTHER the first is "type
        // of column T_OTHER.N", a smallint, although the fetched value is an integer.
        for (const QString& c : columns.split(QStringLiteral(", ")))
            types << QStringLiteral("type of column %1.%2").arg(table, c);
        db::RowBatch batch(tr,
                           QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns +
                               QStringLiteral(") values (?, ?, ?, ?, ?)"),
                           types, 4);
        for (qsizetype i = 0; i < fetched.size(); ++i) {
            batch.add(fetched, i);
            // The row of plain values goes in right after the fifth fetched row, which is no
            // multiple of the block size 4, so the two kinds of row mix in mid-block. Its N of 100
            // keeps it apart from the fetched rows 1 to 9.
            if (i == 4)
                batch.add({100, QStringLiteral("значение"), QVariant(), QVariant(), 1.5});
        }
        batch.flush();
        tr.commit();

        // Compared as the engine prints them.
        const auto printed = [&](const QString& from) {
            // The engine does the casts, so the fraction of a second and the padding are compared
            // as stored, with no conversion on the client to hide a difference.
            db::Transaction read(*m_db, db::Transaction::ReadOnly);
            return db::selectAll(read, QStringLiteral("select N, NAME, cast(FLAG as varchar(3)), cast(STAMP "
                                                      "as varchar(30)), cast(AMOUNT as varchar(30)) from ") +
                                           from + QStringLiteral(" where N < 100 order by N"));
        };
        const QList<QVariantList> source = printed(QStringLiteral("T_SRC"));
        QCOMPARE(source.size(), 9);
        // Makes sure the source really holds the fourth decimal; otherwise two equally rounded
        // columns would compare equal and prove nothing.
        QCOMPARE(source[0][3].toString(), QStringLiteral("29-FEB-2024 12:00:00.1234"));
        // A double precision amount need not print like a numeric(15,2), so for T_OTHER only the
        // row count is compared here, and the values follow below.
        if (table == u"T_SAME")
            QCOMPARE(printed(table), source);
        else
            QCOMPARE(printed(table).size(), source.size());
        db::Transaction read(*m_db, db::Transaction::ReadOnly);
        db::Query q(read, QStringLiteral("select ") + columns + QStringLiteral(" from ") + table +
                              QStringLiteral(" order by N"));
        q.setExactTimestamps(true);
        q.exec();
        // Both sides are ordered by N, so row i of the table belongs to fetched row i. NULL is
        // compared first, because as text it would look like an empty string.
        for (qsizetype i = 0; i < fetched.size(); ++i) {
            QVERIFY(q.next());
            for (int c = 0; c < fetched.columnCount(); ++c) {
                const QVariant v = fetched.value(i, c);
                QCOMPARE(q.isNull(c), v.isNull());
                if (!v.isNull())
                    QCOMPARE(q.value(c).toString(), v.toString());
            }
        }
        // N of 100 sorts last, so the row of values must come after the nine copies, and nothing
        // may follow it.
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 100);
        QVERIFY(!q.next());
    }

    // With returns, each row's RETURNING comes back in the order added,
    // those of the blocks run by add() too; the last block holds only the
    // rows left.
    void returnsInOrder_data() { rowsInOrder_data(); }
    void returnsInOrder()
    {
        QFETCH(int, size);
        QFETCH(int, count);
        db::Transaction tr(*m_db);
        // Each entry of returns gives the type of one RETURNING column, in order. SEQ is made by
        // the engine, so getting it back is the only way the caller learns it.
        db::RowBatch batch(
            tr,
            QStringLiteral("insert into T_BATCH (SEQ, N, NAME) values (gen_id(G_BATCH, 1), ?, ?) "
                           "returning SEQ, NAME"),
            {QStringLiteral("integer"), QStringLiteral("type of column T_BATCH.NAME")}, size,
            {.returns = {QStringLiteral("type of column T_BATCH.SEQ"), QStringLiteral("varchar(20)")}});
        QList<QVariantList> returned;
        for (int i = 1; i <= count; ++i) {
            batch.add({i * 10, QStringLiteral("Имя %1").arg(i)});
            // A flush in mid-course must hand over only what has gathered since the last one. With
            // size 4 and count 9 it returns rows 1 to 3; rows 4 to 7 then fill a block, 8 and 9
            // wait, and the last flush returns all six.
            if (i == 3)
                returned += batch.flush();
        }
        returned += batch.flush();
        // Results are handed over once; a second flush must not repeat them.
        QVERIFY(batch.flush().isEmpty());
        tr.commit();
        QCOMPARE(returned.size(), count);
        for (int i = 1; i <= count; ++i)
            QCOMPARE(returned[i - 1], (QVariantList{i, QStringLiteral("Имя %1").arg(i)}));
        QCOMPARE(rows().size(), count);
    }

    // Shared parameters go once a block; a row whose shared value differs
    // sends the rows waiting with theirs first, so every row keeps its own.
    void sharedValuesStayWithTheirRows()
    {
        db::Transaction tr(*m_db);
        // The index counts the question marks from 0, so 1 makes NAME the shared parameter while N
        // still goes with each row.
        db::RowBatch batch(
            tr, QStringLiteral("insert into T_BATCH (SEQ, N, NAME) values (gen_id(G_BATCH, 1), ?, ?)"),
            {QStringLiteral("integer"), QStringLiteral("type of column T_BATCH.NAME")}, 4,
            db::RowBatch::Shape{.shared = {1}});
        // With size 4 the rows split into 0 and 1, then 2 alone because its name differs, then 3
        // to 6 as a full block, and 7 left for the flush. Both a change of value and a full block
        // are thus met.
        const QStringList names{QStringLiteral("маска А"), QStringLiteral("маска А"),
                                QStringLiteral("маска Б"), QStringLiteral("маска А"),
                                QStringLiteral("маска А"), QStringLiteral("маска А"),
                                QStringLiteral("маска А"), QStringLiteral("маска А")};
        for (int i = 0; i < names.size(); ++i)
            batch.add({i, names[i]});
        batch.flush();
        tr.commit();
        const QList<QVariantList> stored = rows();
        QCOMPARE(stored.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(stored[i][1].toInt(), i);
            QCOMPARE(stored[i][2].toString(), names[i]);
        }
    }

    // Several statements a row, a parameter used twice: a row replaced.
    void severalStatementsARow()
    {
        // Row 2 is there beforehand, so its insert would break the primary key if the delete had
        // not run first. For rows 1 and 3 the delete finds nothing, which is no error.
        m_db->execute(QStringLiteral("insert into T_LAST (N, NAME) values (2, 'старое')"));
        db::Transaction tr(*m_db);
        const QString n = QStringLiteral("type of column T_LAST.N");
        // Question marks are matched by position, so N is typed and passed twice, once for each
        // statement. The block size of 16 leaves all three rows to the single flush.
        db::RowBatch batch(
            tr, QStringLiteral("delete from T_LAST where N=?; insert into T_LAST (N, NAME) values (?, ?)"),
            {n, n, QStringLiteral("type of column T_LAST.NAME")}, 16);
        for (int i = 1; i <= 3; ++i)
            batch.add({i, i, QStringLiteral("новое %1").arg(i)});
        batch.flush();
        tr.commit();
        db::Transaction read(*m_db, db::Transaction::ReadOnly);
        QCOMPARE(db::selectAll(read, QStringLiteral("select N, NAME from T_LAST order by N")),
                 (QList<QVariantList>{{1, QStringLiteral("новое 1")},
                                      {2, QStringLiteral("новое 2")},
                                      {3, QStringLiteral("новое 3")}}));
    }

    // A failing row fails its block; the rows that waited are not run again.
    void failingRowFailsTheFlush()
    {
        db::Transaction tr(*m_db);
        db::RowBatch batch(tr, QStringLiteral("insert into T_LAST (N, NAME) values (?, ?)"),
                           {QStringLiteral("integer"), QStringLiteral("varchar(20)")}, 4);
        // Two rows are fewer than the block size of 4, so nothing runs until flush(), and the
        // duplicate key is reported there and not by add().
        batch.add({1, QStringLiteral("первый")});
        batch.add({1, QStringLiteral("тот же номер")});
        QVERIFY_THROWS_EXCEPTION(db::Error, batch.flush());
        // Must not throw: the failed flush has dropped its rows. Had they been kept, the same
        // duplicate key would fail again here.
        batch.flush();
        tr.rollback();
    }

    void wrongCountsAreRefused()
    {
        db::Transaction tr(*m_db);
        // One type for two question marks is not refused by the constructor; the mismatch comes
        // out when a row of two values is added.
        db::RowBatch batch(tr, QStringLiteral("insert into T_LAST (N, NAME) values (?, ?)"),
                           {QStringLiteral("integer")}, 4);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, batch.add({1, QStringLiteral("x")}));
        db::Query q(tr, QStringLiteral("select N, NAME from T_LAST"));
        q.exec();
        // init() has emptied T_LAST, so the result has two columns but no rows, and the index 0
        // passed below points at nothing.
        const db::FetchedRows none = q.fetchRows();
        QVERIFY(none.isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, batch.add(none, 0));
        // blockText() is called without a batch and checks for itself: two types against a single
        // question mark.
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            db::RowBatch::blockText(QStringLiteral("insert into T_LAST (N) values (?)"),
                                    {QStringLiteral("integer"), QStringLiteral("integer")}, 2));
        tr.rollback();
    }
};

QTEST_GUILESS_MAIN(TestRowBatch)
#include "tst_rowbatch.moc"
