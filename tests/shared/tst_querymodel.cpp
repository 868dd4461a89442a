// The lazily fetching table model.
#include "shared/errorreport.h"
#include "shared/querymodel.h"
#include "support/testdb.h"

#include <QTableView>
#include <QtTest>

// Runs the table model against a test database whose door table holds 1000 numbered rows, so that
// the row at index r has N = r + 1 and a misplaced row shows at once. The model reads its first
// batch when a query is set and the rest on demand; with a row limit it counts the remaining rows,
// keeps a few pages and reads dropped ones again. The tests share one fixture and one connection,
// so those that change the table put it back, and those that kill a connection open their own.
// Failures are thrown, or go to a reporter when one is set.
class TestQueryModel : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestDb> m_fixture;
    // Declared after the fixture so that it is destroyed first: the connection closes before the
    // database it belongs to goes away.
    std::unique_ptr<db::Database> m_db;

private slots:
    // Runs once, before the other slots. The commit makes the rows visible to the other
    // transactions and connections the tests open later.
    void initTestCase()
    {
        m_fixture = std::make_unique<testsupport::TestDb>();
        m_db = m_fixture->connect();
        db::Transaction tr(*m_db);
        db::Query q(tr, QStringLiteral("insert into DOORSTAB (N, OPIS, SNSN, FIRM_ID) values (?, ?, ?, 1)"));
        for (int i = 1; i <= 1000; ++i)
            q.exec({i, QStringLiteral("Дверь %1").arg(i), 100 + i});
        tr.commit();
    }

    void fetchesInBatches()
    {
        QueryModel model(*m_db);
        model.setQuery(QStringLiteral("select N, OPIS from DOORSTAB where N > ? order by N"), {0});
        // The header is set for opis while the column comes back as OPIS: the match ignores case.
        // Column 0 gets no header and shows its own name.
        model.setHeader(QStringLiteral("opis"), QStringLiteral("Дверь"));
        QCOMPARE(model.rowCount(), QueryModel::BatchSize);
        QVERIFY(model.canFetchMore());
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Дверь"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("N"));
        QCOMPARE(model.valueAt(0, QStringLiteral("OPIS")).toString(), QStringLiteral("Дверь 1"));
        model.fetchAll();
        QCOMPARE(model.rowCount(), 1000);
        QVERIFY(!model.canFetchMore());
        QCOMPARE(model.data(model.index(999, 0)).toInt(), 1000);
    }

    void viewOpensOnFirstBatch()
    {
        QueryModel model(*m_db);
        QTableView view;
        view.setModel(&model);
        // The view is attached before the query is set, so it sees the model being filled; showing
        // it must not draw in the whole table.
        model.setQuery(QStringLiteral("select N from DOORSTAB order by N"));
        view.show();
        QVERIFY(model.rowCount() < 1000);
        model.refresh();
        QCOMPARE(model.valueAt(0, 0).toInt(), 1);
    }

    void badStatementThrowsAndLeavesEmptyModel()
    {
        QueryModel model(*m_db);
        // The error comes from setQuery itself, and the model is left with no columns as well as
        // no rows.
        QVERIFY_THROWS_EXCEPTION(db::Error, model.setQuery(QStringLiteral("select NOPE from DOORSTAB")));
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
    }

    void failedFetchEndsTheList()
    {
        // Row 400 cannot be read: the fetch that meets it throws, the rows
        // read before it stay and nothing more is fetched.
        QueryModel model(*m_db);
        // Only the row with N = 400 has the text x to convert, and the conversion fails when that
        // row is read. The query therefore opens normally and the first batch arrives whole.
        model.setQuery(
            QStringLiteral("select N, cast(iif(N = 400, 'x', N) as integer) from DOORSTAB order by N"));
        QCOMPARE(model.rowCount(), QueryModel::BatchSize);
        QVERIFY_THROWS_EXCEPTION(db::Error, model.fetchMore());
        QVERIFY(!model.canFetchMore());
        // Once the list has ended a further fetch does nothing, so it neither throws again nor
        // tries the bad row a second time.
        model.fetchMore();
        // The count is still one batch: what the failing fetch had read ahead of row 400 is not
        // added here, while the test with a reporter ends at 399 rows.
        QCOMPARE(model.rowCount(), QueryModel::BatchSize);
        QCOMPARE(model.valueAt(QueryModel::BatchSize - 1, 0).toInt(), QueryModel::BatchSize);
    }

    void failedFetchGoesToTheReporter()
    {
        // A fetch the grid starts while scrolling has no caller to catch:
        // with a reporter the failure goes there and the list ends.
        QueryModel model(*m_db);
        RecordingReporter reporter;
        model.setErrorReporter(&reporter);
        model.setQuery(
            QStringLiteral("select N, cast(iif(N = 400, 'x', N) as integer) from DOORSTAB order by N"));
        model.fetchAll();
        // One report for the whole fetchAll, which stops at the failure. The connection is still
        // good, so it must not be taken for lost.
        QCOMPARE(reporter.reported.size(), 1);
        QVERIFY(!reporter.connectionLost());
        QVERIFY(!model.canFetchMore());
        // Every row before the one that cannot be read stays.
        QCOMPARE(model.rowCount(), 399);
    }

    void boundedModelHoldsFewRows()
    {
        // Scrolled to the end and back, the model keeps a few pages; rows
        // dropped are read again as they were.
        QueryModel model(*m_db);
        // The limit is set before the query, so it holds from the first batch on.
        model.setRowLimit(2 * QueryModel::BatchSize);
        model.setQuery(QStringLiteral("select N, OPIS from DOORSTAB where N > ? order by N"), {0});
        model.fetchAll();
        QCOMPARE(model.rowCount(), 1000);
        QVERIFY(model.rowsHeld() <= 2 * QueryModel::BatchSize);
        // The jumps between far rows force pages to be dropped and read again; index 300 must give
        // 301 whichever pages were held before.
        for (int r : {999, 0, 300, 998, 511, 512, 1})
            QCOMPARE(model.valueAt(r, 0).toInt(), r + 1);
        QVERIFY(model.rowsHeld() <= 2 * QueryModel::BatchSize);
        QCOMPARE(model.data(model.index(700, 1)).toString(), QStringLiteral("Дверь 701"));
    }

    void boundedModelReadsItsSnapshot()
    {
        // Another workstation's change after the list was opened does not
        // shift the rows read again.
        auto other = m_fixture->connect();
        QueryModel model(*m_db);
        // With room for a single page the first rows do not stay held after fetchAll, so the
        // checks below really go back to the database.
        model.setRowLimit(QueryModel::BatchSize);
        model.setQuery(QStringLiteral("select N from DOORSTAB order by N"));
        model.fetchAll();
        other->execute(QStringLiteral("delete from DOORSTAB where N = 2"));
        // Had the change been seen, row 2 would be gone and index 1 would hold 3.
        QCOMPARE(model.valueAt(1, 0).toInt(), 2);
        QCOMPARE(model.valueAt(2, 0).toInt(), 3);
        // The deleted row is put back, since the tests that follow count on all 1000.
        other->execute(
            QStringLiteral("insert into DOORSTAB (N, OPIS, SNSN, FIRM_ID) values (2, 'Дверь 2', 102, 1)"));
    }

    void boundedModelGoesToItsEndWithoutReadingAll()
    {
        // Counted to its end, the list reads its last page only; the rows
        // above are read when they are shown.
        QueryModel model(*m_db);
        model.setRowLimit(2 * QueryModel::BatchSize);
        QTableView view;
        view.setModel(&model);
        view.show();
        model.setQuery(QStringLiteral("select N, OPIS from DOORSTAB where N > ? order by N"), {0});
        // The spy starts after setQuery so that the arrival of the first batch is not counted.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.fetchAll();
        QCOMPARE(model.rowCount(), 1000);
        QVERIFY(!model.canFetchMore());
        // The rest arrive at once, not batch by batch.
        QCOMPARE(inserted.size(), 1);
        view.selectRow(999);
        view.scrollTo(model.index(999, 0));
        QCOMPARE(view.currentIndex().row(), 999);
        QCOMPARE(model.data(view.currentIndex()).toInt(), 1000);
        QCOMPARE(model.valueAt(999, 1).toString(), QStringLiteral("Дверь 1000"));
        QVERIFY(model.rowsHeld() <= 2 * QueryModel::BatchSize);
        view.scrollToTop();
        for (int r : {0, 1, 255, 256, 600, 998})
            QCOMPARE(model.valueAt(r, 0).toInt(), r + 1);
        QVERIFY(model.rowsHeld() <= 2 * QueryModel::BatchSize);
        // The search starts at the row given and hands the predicate the values of a row; N = 700
        // stands at index 699.
        QCOMPARE(model.findRow(0, [](const QVariantList& v) { return v.value(0).toInt() == 700; }), 699);

        // Another filter is counted anew.
        model.setQuery(model.sql(), {900});
        model.fetchAll();
        QCOMPARE(model.rowCount(), 100);
        QCOMPARE(model.valueAt(99, 0).toInt(), 1000);
        QCOMPARE(model.valueAt(0, 0).toInt(), 901);
        // No N is above 1000, so the count is zero and the model must settle on an empty list.
        model.setQuery(model.sql(), {1000});
        model.fetchAll();
        QCOMPARE(model.rowCount(), 0);
    }

    void boundedCountKeepsTheRowsReadSoFar_data()
    {
        QTest::addColumn<int>("found");
        QTest::newRow("first page whole") << QueryModel::BatchSize;
        QTest::newRow("within a page") << 300;
    }

    void boundedCountKeepsTheRowsReadSoFar()
    {
        // The cursor stopped part way through a page: that page is read
        // again whole once the rest are counted.
        QFETCH(int, found);
        QueryModel model(*m_db);
        model.setRowLimit(4 * QueryModel::BatchSize);
        model.setQuery(QStringLiteral("select N, OPIS from DOORSTAB order by N"));
        // The search reads only as far as it must, which puts the cursor where the row of test
        // data wants it before fetchAll takes over.
        QCOMPARE(model.findRow(0, [found](const QVariantList& v) { return v.value(0).toInt() == found; }),
                 found - 1);
        model.fetchAll();
        QCOMPARE(model.rowCount(), 1000);
        // Every row is compared, so a row lost or doubled where the rows already read meet the
        // counted ones would be found.
        for (int r = 0; r < 1000; ++r)
            QCOMPARE(model.valueAt(r, 0).toInt(), r + 1);
    }

    void boundedCountByTheCallersStatement_data()
    {
        QTest::addColumn<QString>("count");
        QTest::newRow("given") << "select count(*) from DOORSTAB where N > ?";
        // The table does not exist, so the count fails, but the statement still takes one
        // parameter like the good one. The model then falls back to the rows themselves, and the
        // reporter must hear nothing of it.
        QTest::newRow("failing: the rows are read") << "select count(*) from NOPE where 1 > ?";
    }

    void boundedCountByTheCallersStatement()
    {
        QFETCH(QString, count);
        QueryModel model(*m_db);
        RecordingReporter reporter;
        model.setErrorReporter(&reporter);
        model.setRowLimit(QueryModel::BatchSize);
        // The same value goes to both statements: N > 400 gives 600 rows, from 401 to 1000.
        model.setQuery(QStringLiteral("select N, OPIS from DOORSTAB where N > ? order by N"), {400}, count);
        model.fetchAll();
        QVERIFY(reporter.reported.isEmpty());
        QCOMPARE(model.rowCount(), 600);
        QCOMPARE(model.valueAt(599, 0).toInt(), 1000);
        QCOMPARE(model.valueAt(0, 0).toInt(), 401);
        // A refresh keeps the statement and its parameter, so the count comes out at 600 again.
        model.refresh();
        model.fetchAll();
        QCOMPARE(model.rowCount(), 600);
    }

    void boundedCountReadsTheSnapshot()
    {
        // Rows another workstation adds after the list was opened are not
        // counted: the count agrees with the pages read.
        auto other = m_fixture->connect();
        QueryModel model(*m_db);
        model.setRowLimit(QueryModel::BatchSize);
        model.setQuery(QStringLiteral("select N from DOORSTAB order by N"));
        other->execute(QStringLiteral(
            "insert into DOORSTAB (N, OPIS, SNSN, FIRM_ID) values (1001, 'Дверь 1001', 2001, 1)"));
        model.fetchAll();
        QCOMPARE(model.rowCount(), 1000);
        QCOMPARE(model.valueAt(999, 0).toInt(), 1000);
        // A refresh takes a new view of the data, and only now does the added row appear.
        model.refresh();
        model.fetchAll();
        QCOMPARE(model.rowCount(), 1001);
        other->execute(QStringLiteral("delete from DOORSTAB where N = 1001"));
    }

    void boundedCountOfUnnamedColumns()
    {
        // Columns without a name or with the same name are counted too.
        QueryModel model(*m_db);
        model.setRowLimit(QueryModel::BatchSize);
        // The order is given by position because the name N stands twice in the list.
        model.setQuery(
            QStringLiteral("select N, N, 'Д' || OPIS, (select count(*) from DOORSTAB) from DOORSTAB "
                           "where OPIS like ? order by 1"),
            {QStringLiteral("Дверь 5%")});
        model.fetchAll();
        // The pattern fits 5, then 50 to 59, then 500 to 599: 1 + 10 + 100 = 111 rows, the last
        // being 599 at index 110.
        QCOMPARE(model.rowCount(), 111);
        QCOMPARE(model.valueAt(110, 0).toInt(), 599);
        QCOMPARE(model.valueAt(110, 2).toString(), QStringLiteral("ДДверь 599"));
    }

    void lostConnectionWhileCountingIsReported()
    {
        // A connection of its own, because it is killed below and the shared one is needed by
        // later tests.
        auto database = m_fixture->connect();
        QueryModel model(*database);
        RecordingReporter reporter;
        model.setErrorReporter(&reporter);
        model.setRowLimit(QueryModel::BatchSize);
        model.setQuery(QStringLiteral("select N from DOORSTAB order by N"));
        testsupport::killConnection(*m_fixture, *database);
        model.fetchAll();
        // Unlike a count statement that merely fails, a lost connection is not followed by an
        // attempt to read the rows: there is one report, and the batch already shown stays.
        QCOMPARE(reporter.reported.size(), 1);
        QVERIFY(reporter.connectionLost());
        QVERIFY(!model.canFetchMore());
        QCOMPARE(model.rowCount(), QueryModel::BatchSize);
    }

    void findRowReadsOnWithoutHolding_data()
    {
        QTest::addColumn<int>("limit");
        // The limit is one page, yet the check below allows two pages to be held at a time.
        QTest::newRow("bounded") << QueryModel::BatchSize;
        // Zero means no limit, so the check on the rows held is left out for this row.
        QTest::newRow("every row") << 0;
    }

    void findRowReadsOnWithoutHolding()
    {
        QFETCH(int, limit);
        QueryModel model(*m_db);
        model.setRowLimit(limit);
        model.setQuery(QStringLiteral("select N, OPIS from DOORSTAB order by N"));
        QCOMPARE(model.rowCount(), QueryModel::BatchSize);
        // Builds a predicate for the wanted N, so that the searches below differ only in number
        // and starting row.
        const auto n = [](int want) {
            return [want](const QVariantList& v) { return v.value(0).toInt() == want; };
        };
        QCOMPARE(model.findRow(0, n(900)), 899);
        QVERIFY(model.rowCount() >= 900);
        if (limit > 0)
            QVERIFY(model.rowsHeld() <= 2 * QueryModel::BatchSize);
        QCOMPARE(model.valueAt(899, 1).toString(), QStringLiteral("Дверь 900"));
        QCOMPARE(model.findRow(0, n(5)), 4);
        // The starting row is included in the search and earlier ones are not: N = 5 stands at
        // index 4, so from 5 on it is not found. Looking for it in vain reads to the end, which is
        // why the count is 1000 afterwards.
        QCOMPARE(model.findRow(5, n(5)), -1);
        QCOMPARE(model.rowCount(), 1000);
        QCOMPARE(model.findRow(10, n(1000)), 999);
    }

    void lostConnectionWhileScrollingIsReported()
    {
        auto database = m_fixture->connect();
        QueryModel model(*database);
        RecordingReporter reporter;
        model.setErrorReporter(&reporter);
        model.setQuery(QStringLiteral("select N from DOORSTAB order by N"));
        QCOMPARE(model.rowCount(), QueryModel::BatchSize);
        testsupport::killConnection(*m_fixture, *database);
        QTableView view;
        view.setModel(&model);
        view.show();
        view.scrollToBottom();
        // Scrolling may already have met the lost connection. The list ends at the first failure,
        // so this call must not add a second report.
        model.fetchAll();
        QCOMPARE(reporter.reported.size(), 1);
        QVERIFY(reporter.connectionLost());
        QVERIFY(!model.canFetchMore());
    }
};

// The views in these tests are widgets, so the full application object is needed here and not the
// one without a GUI.
QTEST_MAIN(TestQueryModel)
#include "tst_querymodel.moc"
