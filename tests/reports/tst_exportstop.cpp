// The exports that lay a list out in a new workbook of their own, on an
// office with no application behind it that counts every write: a stop
// requested during any write, the last one included (a fill asks no stop
// after its last step), ends the export stopped: StopRequested, its
// workbook closed unsaved and nothing handed back to be shown. One row an
// export; the system users report, which holds its office itself, also
// releases it and never shows it.

#include "core/cardchange/doormask.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "core/office/listsheet.h"
#include "employees/expiry/termin.h"
#include "employees/list/listusers.h"
#include "printing/spreadsheet.h"
#include "reports/passages/passages.h"
#include "reports/travel/travel.h"
#include "reports/users/repusers.h"
#include "shared/termination.h"
#include "support/fakeoffice.h"
#include "vehicles/cards/vehiclelist.h"
#include "visitors/requests/requests.h"

#include <QTest>

#include <functional>
#include <memory>

namespace
{

// What the office was asked, over every office one starter made.
struct Steps {
    // Adds up over every sheet of one starter, since they share this struct. The undisturbed run's
    // total sets how many stops are tried.
    int writes = 0;
    int stopAt = 0; // the write during which a stop is requested; 0: none
    int added = 0;
    int closed = 0;
    // Counts offices let go, not calls: an office adds one at its first release only.
    int releases = 0;
    bool visible = false;
};

// A sheet that takes every write, counts it and reads as empty.
class StepSheet : public testsupport::RefusingSheet
{
public:
    // The sheet keeps a reference, so the Steps must outlive it. Here they live in the starter,
    // which the test declares before anything that uses it.
    explicit StepSheet(Steps& steps) : m_steps(steps) {}
    // Activating and selecting count as writes too, so a stop is also tried during them.
    void activate() override { write(); }
    void select(const QString&) override { write(); }

protected:
    // The count goes up before it is compared, so writes are numbered from 1 and a stopAt of 0
    // never matches. With stopAt 3 the third write raises the request and still returns normally;
    // the export ends only when it next looks for a stop.
    void write() override
    {
        if (++m_steps.writes == m_steps.stopAt)
            requestTermination();
    }

private:
    Steps& m_steps;
};

class StepWorkbook : public printing::Workbook
{
public:
    explicit StepWorkbook(Steps& steps) : m_steps(steps) {}
    int sheetCount() const override { return 1; }
    // A new sheet object a call, by number or by name. Nothing is lost between them, as the count
    // is kept in the shared Steps.
    std::unique_ptr<printing::Sheet> sheet(int) override { return std::make_unique<StepSheet>(m_steps); }
    std::unique_ptr<printing::Sheet> sheet(const QString&) override
    {
        return std::make_unique<StepSheet>(m_steps);
    }
    QString path() const override { return {}; }
    bool isModified() const override { return true; }
    void save() override {}
    void saveAs(const QString&) override {}
    void printOut(const printing::PrintOptions&) override {}
    // Not guarded against a second call: closing twice gives 2 and fails the test's check for
    // exactly one.
    void close() override { ++m_steps.closed; }

private:
    Steps& m_steps;
};

class StepOffice : public printing::Spreadsheet
{
public:
    explicit StepOffice(Steps& steps) : m_steps(steps) {}
    bool headless() const override { return true; }
    std::unique_ptr<printing::Workbook> addWorkbook() override
    {
        ++m_steps.added;
        return std::make_unique<StepWorkbook>(m_steps);
    }
    // The exports tested here make their workbook with addWorkbook. One that tried to open a file
    // would end in this error, which the test does not catch as a stop.
    std::unique_ptr<printing::Workbook> open(const QString&) override
    {
        throw printing::SpreadsheetError(QStringLiteral("файл не открывается"));
    }
    std::unique_ptr<printing::Workbook> openToRead(const QString& path) override { return open(path); }
    int workbookCount() const override { return 0; }
    std::unique_ptr<printing::Workbook> workbook(int) override { return nullptr; }
    void closeAll() override {}
    bool visible() const override { return m_steps.visible; }
    void setVisible(bool visible) override { m_steps.visible = visible; }
    // The flag belongs to this office and the counter to the starter, so releasing one office
    // twice still counts 1, while two offices released count 2.
    bool release(printing::ReleaseKind) override
    {
        if (!m_released)
            ++m_steps.releases;
        m_released = true;
        return false;
    }
    bool released() const override { return m_released; }

private:
    Steps& m_steps;
    bool m_released = false;
};

class StepStarter : public printing::SpreadsheetStarter
{
public:
    // Held by the starter and lent to each office by reference, so the figures can still be read
    // after an office is gone, and a second start adds to the same counts.
    Steps steps;
    std::unique_ptr<printing::Spreadsheet> start() override { return std::make_unique<StepOffice>(steps); }
};

using Export = std::function<std::unique_ptr<printing::Workbook>(printing::ExcelTemplateReport&)>;

// An export run as its window runs it: into the office the window holds.
Export into(const std::function<std::unique_ptr<printing::Workbook>(printing::Spreadsheet&)>& make)
{
    // Takes its own copy of make: the parameter is a reference that may be gone by the time the
    // export is run from the test table.
    return [make](printing::ExcelTemplateReport& excel) {
        // The office has to be started before Excel() is asked for it. A failed start becomes an
        // error of another type than StopRequested, so it cannot pass for a stop.
        if (!excel.ensureStarted())
            throw printing::SpreadsheetError(QStringLiteral("нет приложения"));
        return make(excel.Excel());
    };
}

// A fixed moment handed to the exports that take one, so their runs do not depend on the day of
// the test.
const QDateTime Now(QDate(2024, 3, 10), QTime(15, 0));

// Two rows of each list: the looks over a body of rows are laid too.
Export expiry()
{
    return into([](printing::Spreadsheet& office) {
        QList<termin::Row> rows;
        // The number makes the rows differ: the first carries T1 and 00000001, the second T2 and
        // 00000002.
        for (int i = 1; i <= 2; ++i)
            rows << termin::Row{i,
                                i,
                                QStringLiteral("Петров Пётр Петрович"),
                                QStringLiteral("T%1").arg(i),
                                QStringLiteral("T%1").arg(i),
                                QStringLiteral("0000000%1").arg(i),
                                QDateTime(QDate(2024, 3, 11), QTime(0, 0)),
                                5,
                                QStringLiteral("Цех"),
                                QStringLiteral("Штатный"),
                                QStringLiteral("Завод")};
        return termin::exportList(office, rows, termin::AllUsers, false, 3, {});
    });
}

Export employees()
{
    return into([](printing::Spreadsheet& office) {
        const QVariantList row{QStringLiteral("Петров Пётр Петрович"),
                               QStringLiteral("'007"),
                               QStringLiteral("Цех"),
                               QStringLiteral("Инженер"),
                               QStringLiteral("Штатный"),
                               QStringLiteral("Выдан"),
                               1002,
                               QStringLiteral("000003EA"),
                               3,
                               QDate(2024, 3, 5)};
        return listusers::exportUsers(office, {row, row}, Now);
    });
}

Export systemUsers()
{
    // Not wrapped in into(): make takes the report object itself, so starting, showing and
    // releasing the office are left to it. Its table row therefore has holdsOffice set.
    return [](printing::ExcelTemplateReport& excel) {
        TOperatorSession session;
        session.IsSuperAdmin = true;
        const repusers::Prepared p = repusers::prepare(repusers::Request{}, session, QStringLiteral("Гость"));
        QVariantList cells;
        // Bounded by BoxCount rather than a number, so the row keeps one cell a box (x0, x1 and
        // on) if boxes are added.
        for (int i = 0; i < repusers::BoxCount; ++i)
            cells << QStringLiteral("x%1").arg(i);
        return repusers::make(excel, p, {repusers::User{cells}, repusers::User{cells}}, {});
    };
}

Export travelList()
{
    return into([](printing::Spreadsheet& office) {
        QList<passages::Passage> moves;
        // The first passage is number 1 at 15:00, the second number 2 at 15:01; both fall within
        // the March period given below.
        for (int i = 0; i < 2; ++i)
            moves << passages::Passage{i + 1, Now.addSecs(i * 60),         7 + i,
                                       1,     QStringLiteral("Проходная"), QStringLiteral("ok")};
        return travel::toWorkbook(office, QStringLiteral("Петров Пётр Петрович"),
                                  QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"), moves);
    });
}

Export requestList()
{
    return into([](printing::Spreadsheet& office) {
        QVariantList row;
        for (int i = 0; i < 13; ++i)
            row << QStringLiteral("r%1").arg(i);
        requests::ExportHead head;
        head.org = QStringLiteral("Ромашка");
        head.onlyUnused = true;
        return requests::exportList(office, head, {row, row}, Now);
    });
}

Export journal()
{
    // The values follow the column order named below. AUTO_NUM is left null, so a row with a
    // missing value is laid out as well.
    return into([](printing::Spreadsheet& office) {
        // DT, COD_EVENT, FIO_OPER, NUM_KD, FIO_USER, UIN, AUTO_NUM, EVENT_, COMM
        const QVariantList row{Now,
                               1,
                               QStringLiteral("Иванов И.И."),
                               QStringLiteral("000003EA"),
                               QStringLiteral("Петров Пётр Петрович"),
                               QStringLiteral("T7"),
                               QVariant(),
                               QStringLiteral("Выдана карта"),
                               QStringLiteral("примечание")};
        return histuser::exportProto(office, {row, row}, QString());
    });
}

Export vehicleCards()
{
    return into([](printing::Spreadsheet& office) {
        QVariantList row;
        // Fills v0 to v13 first; cells 7 and 12 are then replaced by a date and a date with time,
        // so this loop must come before them.
        for (int i = 0; i < 14; ++i)
            row << QStringLiteral("v%1").arg(i);
        row[7] = QDate(2024, 3, 5);
        row[12] = Now;
        return vehiclelist::exportList(office, {row, row}, Now, {});
    });
}

Export plainList()
{
    return into([](printing::Spreadsheet& office) {
        return listsheet::exportList(office, QStringLiteral("Список"),
                                     {QStringLiteral("А"), QStringLiteral("Б")}, {{1, 2}, {3, 4}});
    });
}

Export datedList()
{
    return into([](printing::Spreadsheet& office) {
        // The list of plainList with a Dated part added, so that stops are also tried in whatever
        // writes that part brings.
        return listsheet::exportList(office, QStringLiteral("Список"),
                                     {QStringLiteral("А"), QStringLiteral("Б")}, {{1, 2}, {3, 4}},
                                     listsheet::Dated{Now, 1, QStringLiteral("A"), QStringLiteral("B")});
    });
}

} // namespace

// Lets an Export be stored in a test data column and fetched back. It has to stand outside the
// unnamed namespace, because it specialises a Qt template.
Q_DECLARE_METATYPE(Export)

class TstExportStop : public QObject
{
    Q_OBJECT

private slots:
    // The stop request is not part of Steps and outlives a starter. Qt Test calls this after each
    // data row, even a failed one, so a request left over cannot stop the next row's undisturbed
    // run.
    void cleanup() { clearTerminationRequest(); }
    void stopInAnyWrite_data();
    void stopInAnyWrite();
};

void TstExportStop::stopInAnyWrite_data()
{
    // The column names must match the variable names given to QFETCH in the test.
    QTest::addColumn<Export>("run");
    QTest::addColumn<bool>("holdsOffice"); // the run releases and shows the office itself
    QTest::newRow("card expiry list") << expiry() << false;
    QTest::newRow("employee list") << employees() << false;
    QTest::newRow("system users report") << systemUsers() << true;
    QTest::newRow("one person's entries and exits") << travelList() << false;
    QTest::newRow("visitor requests") << requestList() << false;
    QTest::newRow("operator journal") << journal() << false;
    QTest::newRow("vehicle cards") << vehicleCards() << false;
    QTest::newRow("laid-out list") << plainList() << false;
    QTest::newRow("dated laid-out list") << datedList() << false;
}

void TstExportStop::stopInAnyWrite()
{
    QFETCH(Export, run);
    QFETCH(bool, holdsOffice);

    // Undisturbed: the workbook is handed back open.
    int writes = 0;
    {
        // The order of declaration matters: the workbook goes first, then the report, and the
        // starter with the counters last.
        StepStarter starter;
        printing::ExcelTemplateReport excel(starter);
        const std::unique_ptr<printing::Workbook> wb = run(excel);
        QVERIFY(wb);
        QCOMPARE(starter.steps.added, 1);
        QCOMPARE(starter.steps.closed, 0);
        // Only the export that holds its office shows it; the others leave that to their caller.
        QCOMPARE(starter.steps.visible, holdsOffice);
        writes = starter.steps.writes;
    }
    // With no writes the loop below would not run and the test would pass having tried nothing;
    // with one, no stop would fall before the last write.
    QVERIFY(writes > 1);

    // A whole new run for each write: an export of 40 writes is run 40 times more, the last with
    // the stop in write 40.
    for (int k = 1; k <= writes; ++k) {
        // The request of the previous round is still set, and cleanup() comes only after the whole
        // row; without this, the export could stop before reaching write k.
        clearTerminationRequest();
        StepStarter starter;
        starter.steps.stopAt = k;
        printing::ExcelTemplateReport excel(starter);
        bool stopped = false;
        std::unique_ptr<printing::Workbook> wb;
        try {
            wb = run(excel);
        } catch (const StopRequested&) {
            stopped = true;
        }
        // If the writes done exceed k, the export went on writing after the request.
        const QString at = QStringLiteral("stop in write %1 of %2: %3 writes, %4 closed, %5 released")
                               .arg(k)
                               .arg(writes)
                               .arg(starter.steps.writes)
                               .arg(starter.steps.closed)
                               .arg(starter.steps.releases);
        // An export that misses a stop in its last write returns normally, so stopped stays false
        // and the workbook is set: this is the check that catches it.
        QVERIFY2(stopped && !wb, qPrintable(at));
        QVERIFY2(starter.steps.closed == 1, qPrintable(at));
        QVERIFY2(!starter.steps.visible, qPrintable(at));
        // Read while the report object is still alive, so a release made only by its destructor
        // would not count. For the other exports the office stays with the caller's report.
        if (holdsOffice)
            QVERIFY2(starter.steps.releases == 1 && !excel.IXLS(), qPrintable(at));
    }
}

QTEST_GUILESS_MAIN(TstExportStop)
#include "tst_exportstop.moc"
