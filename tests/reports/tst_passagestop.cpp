// A stop request while a report reads the passage log in its one statement
// (the engine still sorting a log of a million and a half events): the
// visitor report and the entries and exits report end within 10 s, their
// unfinished workbook closed and the office released.

#include "core/coresupport.h"

#include "core/data/orgtree.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "reports/inout/inout.h"
#include "reports/passages/passages.h"
#include "reports/visitors/repguest.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "tests/printing/sharedoffice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

// Large enough that the read takes measurable time: the delay before the stop and the bound on its
// answer are both fractions of the measured read.
constexpr int Events = 1500000;
constexpr int EndWithinMs = 10000;

// Ties both reports to the same 50 people: one number i serves as card holder, person and card,
// and each card history starts before March, so the holder has the card throughout the reported
// month.
void fill(db::Database& d)
{
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (2, 'Завод')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (10, 'Цех', 2)"));
    // The visitor log carries the same card code, 5000 + i, as the holder's row. Its entries are
    // ten minutes apart, so the fiftieth falls at 16:20 on 1 March, inside the requested dates.
    d.execute(
        QStringLiteral(
            "execute block (n integer = ?) as declare i integer = 1; begin while (i <= n) do begin "
            "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (:i, 5000 + :i, :i, 'x', 3); "
            "insert into PERSONNEL (USER_ID, INDICATION, CLI_N, F_NAME, S_NAME, M_NAME, CARD_STS, "
            "DEPARTMENT_ID) values (:i, '1', :i, 'Фамилия' || :i, 'Имя', 'Отчество', 1, 10); "
            "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) values "
            "(gen_id(GEN_HIST_PCARD, 1), :i, :i, '2024-01-01', 1); "
            "insert into CARDLOG (N, DT, FAMNAME, CARDNUM, CARDCODE, PLANT_ID) values "
            "(:i, dateadd(:i * 10 minute to timestamp '2024-03-01 08:00'), 'Гость', :i, 5000 + :i, 2); "
            "i = i + 1; end end"),
        {50});
    // Since i stays below n, the offset stays under 31 days and every event falls in March. Events
    // cycle over 2000 card numbers, of which only 1 to 50 have a holder: 750 events a card, 37500
    // in all for the people filled in.
    d.execute(QStringLiteral("execute block (n integer = ?) as declare i integer = 0; "
                             "declare t timestamp = '2024-03-01 00:00'; begin while (i < n) do begin "
                             "insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT) "
                             "values (0, :t + (:i * 31.0 / :n), 'E', 7 + mod(:i, 2), 1, mod(:i, 2000) + 1, "
                             "'Проходная', 'ok'); i = i + 1; end end"),
              {Events});
}

struct Outcome {
    bool stopped = false;
    // Stays -1 when neither another label nor a positive count follows the reading label, which is
    // how a read cut short is recognised.
    qint64 readMs = -1;    // from the label to the end of the read
    // Stays -1 when no stop was requested.
    qint64 sinceStop = -1; // from the request to the end of the run
};

} // namespace

class TstPassageStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void stopDuringRead_data();
    void stopDuringRead();

private:
    // Runs report `kind`; with stopAfterMs >= 0 a stop is requested that
    // long after the reading label.
    Outcome run(const QString& kind, int stopAfterMs);

    // Declared before the connection, so it is destroyed after it.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<printing::Spreadsheet> m_office;
    QTemporaryDir m_exe;
    TOperatorSession m_session;
};

void TstPassageStop::initTestCase()
{
    QVERIFY(m_exe.isValid());
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    QElapsedTimer t;
    t.start();
    fill(*m_db);
    qInfo("%d events written in %lld ms", Events, t.elapsed());
    m_office = printing::startHeadlessOffice();
    for (const char* name : {"Template_Guest", "Template_RepInOut"})
        testsupport::saveTemplateCopy(
            *m_office,
            QFINDTESTDATA(QStringLiteral("../../reports/templates/%1.fods").arg(QLatin1String(name))),
            m_exe.filePath(QLatin1String(name) + QStringLiteral(".xls")));
    // The reports look here for the templates saved above; the path ends with a separator.
    m_session.ExeDir = m_exe.path() + QLatin1Char('/');
    m_session.IsSuperAdmin = true;
}

// Runs after each data row. A request left standing would also stop the next row's uninterrupted
// run.
void TstPassageStop::cleanup()
{
    clearTerminationRequest();
    m_office->closeAll();
}

// Drives one report through its progress callbacks: the reading label starts the clock and, if
// asked, the thread that requests the stop. The report itself runs on the calling thread, and a
// stop comes back as StopRequested.
Outcome TstPassageStop::run(const QString& kind, int stopAfterMs)
{
    Outcome o;
    testsupport::SharedStarter starter(*m_office);
    printing::ExcelTemplateReport excel(starter);
    ScriptedMessages messages;
    QElapsedTimer sinceLabel;
    QElapsedTimer sinceStop;
    std::atomic<bool> stopTimed{false};
    // Lives outside the callback so that it can be joined below; destroying or reassigning a
    // thread still joinable would terminate the program. The reading label is therefore expected
    // once a run.
    std::thread stopper;
    Progress progress;
    // The read ends at the next label or count.
    const auto readEnds = [&] {
        // Only the first end counts; later labels and counts come from the filling.
        if (sinceLabel.isValid() && o.readMs < 0)
            o.readMs = sinceLabel.elapsed();
    };
    progress.label = [&](const QString& text) {
        if (text != QString::fromUtf8(passages::ReadingText)) {
            readEnds();
            return;
        }
        sinceLabel.start();
        if (stopAfterMs < 0)
            return;
        // The request lands while the engine works on the statement.
        stopper = std::thread([&, stopAfterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
            // Started before the request, so the measured time covers the whole reaction.
            sinceStop.start();
            stopTimed = true;
            requestTermination();
        });
    };
    progress.start = [&](qint64 maximum) {
        // A maximum of zero carries no row count and does not end the read.
        if (maximum > 0)
            readEnds();
    };
    try {
        if (kind == QLatin1String("visitors")) {
            guestlog::VisitorJournal journal(*m_db, m_session, {{2, QStringLiteral("Завод")}});
            repguest::Request r;
            r.d1 = QDate(2024, 3, 1);
            r.d2 = QDate(2024, 3, 31);
            repguest::make(journal, excel, r, messages, progress);
        } else {
            inout::Request r;
            r.depCode = 10;
            r.depText = QStringLiteral("Цех");
            r.d1 = QDate(2024, 3, 1);
            r.d2 = QDate(2024, 3, 31);
            inout::make(*m_db, m_session, excel, r, orgtree::Scope::all(), messages, progress);
        }
    } catch (const StopRequested&) {
        o.stopped = true;
    }
    // The thread uses this function's locals, so it must finish before they go, even when the
    // report ended ahead of the request.
    if (stopper.joinable())
        stopper.join();
    if (stopTimed)
        o.sinceStop = sinceStop.elapsed();
    if (o.stopped) {
        // The unfinished workbook closed, the office released.
        if (m_office->workbookCount() != 0)
            QTest::qFail("a workbook is left open", __FILE__, __LINE__);
        if (excel.IXLS())
            QTest::qFail("the office is held", __FILE__, __LINE__);
    }
    return o;
}

void TstPassageStop::stopDuringRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("visitor report") << "visitors";
    QTest::newRow("entries and exits") << "inout";
}

void TstPassageStop::stopDuringRead()
{
    QFETCH(QString, kind);
    // The uninterrupted run gives the length of the read on this machine, from which the delay and
    // the bound are derived.
    const Outcome whole = run(kind, -1);
    QVERIFY(!whole.stopped);
    QVERIFY(whole.readMs >= 0);
    qInfo("the read of %d events: %lld ms", Events, whole.readMs);
    // The finished report may leave its workbook open, while the stopped run requires a count of
    // zero.
    m_office->closeAll();

    // A read of 8000 ms gives a stop at 2000 ms; 6000 ms of work then remain, and the run must end
    // in under 3000 ms.
    const int delay = static_cast<int>(whole.readMs / 4);
    const Outcome stopped = run(kind, delay);
    QVERIFY2(stopped.stopped, "the report ran to its end");
    qInfo("stop %d ms into the read: ended %lld ms after the request", delay, stopped.sinceStop);
    QVERIFY(stopped.sinceStop >= 0);
    QVERIFY2(stopped.sinceStop < EndWithinMs, qPrintable(QString::number(stopped.sinceStop)));
    // The engine's work was cut short, not waited for until the rows came.
    QVERIFY2(stopped.sinceStop < (whole.readMs - delay) / 2, qPrintable(QString::number(stopped.sinceStop)));
    QVERIFY(stopped.readMs < 0); // the rows were never counted
}

QTEST_MAIN(TstPassageStop)
#include "tst_passagestop.moc"
