// The guest-pass journal as the visitor reports read it, on a real fixture
// database: the period, the enterprise scope, the visitor's details, the
// place, the card's use window and its passage events.

#include "guestfixture.h"

#include "reports/passages/passages.h"
#include "reports/visitors/visitorjournal.h"
#include "shared/timefield.h"
#include "support/localzone.h"

#include <QTest>

using namespace guestlog;
using guestfixture::at;

// Checks how guest-pass rows are selected and how a card's passages are assigned to the visitor
// who held it. Most database slots follow one path: a JournalStatement picks rows through a
// JournalRun, useWindows() turns a row into the time span in which the card was that visitor's,
// and events() reads the passages inside that span. The database is filled once in initTestCase()
// and shared; slots that insert rows of their own use other days, so they do not disturb the
// counts for 5 March 2024. The period and text helpers are checked directly.
Q_DECLARE_METATYPE(std::optional<int>)

namespace
{

// Journal row n of the fixture day.
QList<JournalRow> rowsOf(JournalRun& run, int n)
{
    JournalStatement s;
    s.period = {at(0, 0), at(23, 59)};
    s.filter.add(QStringLiteral(") and (N=?)"), {n});
    return run.rows(s);
}

// Passes a list of one row and takes its one answer, which is empty when the pass has no window.
// The run is told of no other row, which sameMinuteReissue() relies on.
std::optional<UseWindow> windowOf(JournalRun& run, const JournalRow& row, const QDateTime& bound)
{
    return run.useWindows({row}, bound).first();
}

// The answer holds one list per window, so a single window gives a single list.
QList<PassageEvent> eventsOf(JournalRun& run, const UseWindow& window, bool withDevice)
{
    return run.events({window}, withDevice).first();
}

} // namespace

class TstVisitorJournal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void period_data();
    void period();
    void periodTimesWhole();
    void de2Exit();
    void plantScope_data();
    void plantScope();
    void details_data();
    void details();
    void places();
    void useWindowAndEvents_data();
    void useWindowAndEvents();
    void lastMinuteCounts_data();
    void lastMinuteCounts();
    void sameMinuteReissue();
    void zonelessTimesRead_data();
    void zonelessTimesRead();
    void texts();

private:
    QList<int> journalNs(const TOperatorSession& session, std::optional<int> chosen,
                         const QList<Plant>& plants);

    // Members are destroyed in reverse order, so the connection below goes before the test
    // database it was opened from.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    // Used wherever the operator does not matter; plantScope() builds its own sessions.
    TOperatorSession m_session = guestfixture::superadmin();
    // The enterprises within reach. The scope follows this list, and the place texts take their
    // enterprise names from it.
    const QList<Plant> m_plants{{2, QStringLiteral("Завод")}, {3, QStringLiteral("Фабрика")}};
};

void TstVisitorJournal::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    guestfixture::fill(*m_db);
    // 06.03.2024: card 508 issued at 23:59:30, out at 23:59:40; the next
    // entry is the next day's first moment.
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (8, 1008, "
                                 "'00001008', 'x', 3)"));
    // The last argument of at() is the day of March 2024, which is 5 when left out. Row 8, client
    // 8 and card code 1008 belong together: the journal row leads to the client through the card
    // code, and the passages carry the client's number.
    guestfixture::journal(*m_db, 8, QStringLiteral("508"), 1008, at(23, 59, 30, 6));
    guestfixture::log(*m_db, 8, at(23, 59, 40, 6), 8, 100, QStringLiteral("Проходная"));
    // This entry lies exactly on the excluded end of 6 March. If the end were included,
    // lastMinuteCounts() would see a second event.
    guestfixture::log(*m_db, 8, at(0, 0, 0, 7), 7, 100, QStringLiteral("Проходная"));
}

void TstVisitorJournal::period_data()
{
    QTest::addColumn<QDate>("d1");
    QTest::addColumn<QString>("t1");
    QTest::addColumn<QDate>("d2");
    QTest::addColumn<QString>("t2");
    QTest::addColumn<QString>("error");
    const QDate day(2024, 3, 5);
    QTest::newRow("whole day") << day << "00:00" << day << "23:59"
                               << "";
    // A period of equal ends is valid because its last minute counts whole: 10:00 to 10:00 covers
    // one minute.
    QTest::newRow("equal accepted") << day << "10:00" << day << "10:00"
                                    << "";
    QTest::newRow("end before start") << day << "10:01" << day << "10:00"
                                      << "Некорректный период!";
    // The end's time of day is later than the start's, but its date is a day earlier; whole
    // moments are compared, not times alone.
    QTest::newRow("end day before") << day << "00:00" << day.addDays(-1) << "23:59"
                                    << "Некорректный период!";
    QTest::newRow("hour of one digit") << day << "9:30" << day << "23:59"
                                       << "";
    QTest::newRow("25:70") << day << "25:70" << day << "23:59"
                           << "Некорректно указано время!";
    QTest::newRow("blank mask") << day << "00:00" << day << "__:__"
                                << "Некорректно указано время!";
    QTest::newRow("half typed") << day << "1_:__" << day << "23:59"
                                << "Некорректно указано время!";
    QTest::newRow("empty start") << day << "" << day << "23:59"
                                 << "Некорректно указано время!";
    // A missing digit is accepted. The 5 must be read as five minutes: read as 9:50, the start
    // would be later than 9:30 and the row would give a period error.
    QTest::newRow("digits left out") << day << "9:5" << day << " 9:30"
                                     << "";
    // With good times a missing date is reported as a wrong period, not as a wrong time.
    QTest::newRow("empty date") << QDate() << "00:00" << day << "23:59"
                                << "Некорректный период!";
}

void TstVisitorJournal::period()
{
    QFETCH(QDate, d1);
    QFETCH(QString, t1);
    QFETCH(QDate, d2);
    QFETCH(QString, t2);
    QFETCH(QString, error);
    const PeriodResult r = reportPeriod({d1, timefield::read(t1).time, d2, timefield::read(t2).time});
    QCOMPARE(r.error, error);
    // A refused period has only its error compared; its moments are left alone.
    if (error.isEmpty()) {
        QCOMPARE(r.period.start, QDateTime(d1, timefield::read(t1).time));
        QCOMPARE(r.period.end, QDateTime(d2, timefield::read(t2).time));
        // With an end on a whole minute, after() is simply 60 seconds later. periodTimesWhole()
        // covers an end with seconds.
        QCOMPARE(r.period.after(), QDateTime(d2, timefield::read(t2).time).addSecs(60));
    }
}

// The times reach the period whole; the end's minute still counts whole.
void TstVisitorJournal::periodTimesWhole()
{
    const QDate day(2024, 3, 5);
    const PeriodResult r = reportPeriod({day, QTime(0, 0, 0, 1), day, QTime(23, 59, 59, 999)});
    QVERIFY(r.ok());
    QCOMPARE(r.period.start, QDateTime(day, QTime(0, 0, 0, 1), Qt::UTC));
    QCOMPARE(r.period.end, QDateTime(day, QTime(23, 59, 59, 999), Qt::UTC));
    // after() goes to the start of the next minute and does not just add 60 seconds: from
    // 23:59:59.999 it gives 00:00:00, where plain addition would give 00:00:59.999.
    QCOMPARE(r.period.after(), QDateTime(day.addDays(1), QTime(0, 0), Qt::UTC));
    QCOMPARE(reportPeriod({day, QTime(), day, QTime(23, 59)}).error,
             QStringLiteral("Некорректно указано время!"));
}

// The first date is pulled back to the second when the second is earlier: 5 and 3 March give 3
// March. In the right order it stays, and an empty second date leaves it alone.
void TstVisitorJournal::de2Exit()
{
    const QDate a(2024, 3, 5), b(2024, 3, 3);
    QCOMPARE(de1AfterDe2Exit(a, b), b);
    QCOMPARE(de1AfterDe2Exit(b, a), b);
    QCOMPARE(de1AfterDe2Exit(a, QDate()), a);
}

// Returns the row numbers that the session and the chosen enterprise let through on 5 March. The
// list is ordered by N so that it can be compared directly.
QList<int> TstVisitorJournal::journalNs(const TOperatorSession& session, std::optional<int> chosen,
                                        const QList<Plant>& plants)
{
    VisitorJournal journal(*m_db, session, plants);
    JournalRun run(journal);
    JournalStatement s;
    s.period = {at(0, 0), at(23, 59)};
    s.filter.add(QStringLiteral(")"));
    const Clause scope = journal.plantScope(chosen);
    // The scope goes in after the closing bracket, as a further condition outside the one the
    // statement opened. Text and values are added together so that the placeholders and their
    // values stay in the same order.
    s.filter.add(scope.text, scope.params);
    s.order = QStringLiteral("order by N");
    QList<int> ns;
    for (const JournalRow& r : run.rows(s))
        ns << r.N;
    return ns;
}

void TstVisitorJournal::plantScope_data()
{
    QTest::addColumn<int>("plantId");
    QTest::addColumn<bool>("superadmin");
    QTest::addColumn<std::optional<int>>("chosen");
    QTest::addColumn<bool>("noPlants");
    QTest::addColumn<QList<int>>("rows");
    // Row 4 belongs to no enterprise. An operator without one sees only such rows, while a
    // superadmin with the same number 0 gets the rows of the listed enterprises and not row 4.
    QTest::newRow("no enterprise: only 0") << 0 << false << std::optional<int>() << false << QList<int>{4};
    // The operator's own enterprise is 2, yet row 3 of enterprise 3 is included: the list of
    // enterprises decides, not OperPlantId.
    QTest::newRow("scoped operator") << 2 << false << std::optional<int>() << false
                                     << QList<int>{1, 2, 3, 5, 6};
    QTest::newRow("superadmin") << 0 << true << std::optional<int>() << false << QList<int>{1, 2, 3, 5, 6};
    QTest::newRow("chosen") << 2 << false << std::optional<int>(3) << false << QList<int>{3};
    // An empty list must select nothing; dropping the condition instead would show the operator
    // the whole journal.
    QTest::newRow("empty list matches nothing") << 2 << false << std::optional<int>() << true << QList<int>{};
}

void TstVisitorJournal::plantScope()
{
    QFETCH(int, plantId);
    QFETCH(bool, superadmin);
    QFETCH(std::optional<int>, chosen);
    QFETCH(bool, noPlants);
    QFETCH(QList<int>, rows);
    TOperatorSession s;
    s.OperPlantId = plantId;
    s.IsSuperAdmin = superadmin;
    QCOMPARE(journalNs(s, chosen, noPlants ? QList<Plant>{} : m_plants), rows);
}

void TstVisitorJournal::details_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("passport");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("applicant");
    // The number that opens some of the row names is not n: "1, visitor with applicant" is journal
    // row 3. Details that cannot be found are expected as empty strings, not as a failure.
    QTest::newRow("1, FIO_APPLIER, no VISITORS row") << 1 << ""
                                                     << ""
                                                     << "Сидоров С.С.";
    QTest::newRow("2, request with applicant") << 2 << "4502 654321"
                                               << "Монтажник"
                                               << "Петров Пётр Петрович";
    QTest::newRow("1, visitor with applicant") << 3 << "4501 123456"
                                               << "Инженер"
                                               << "Петров Пётр Петрович";
    QTest::newRow("no reason") << 4 << ""
                               << ""
                               << "";
}

void TstVisitorJournal::details()
{
    QFETCH(int, n);
    QFETCH(QString, passport);
    QFETCH(QString, job);
    QFETCH(QString, applicant);
    VisitorJournal journal(*m_db, m_session, m_plants);
    JournalRun run(journal);
    const QList<JournalRow> rows = rowsOf(run, n);
    // Checked before first() is used, which must not be called on an empty list.
    QCOMPARE(rows.size(), 1);
    const VisitorDetails d = run.details(rows.first());
    QCOMPARE(d.passport, passport);
    QCOMPARE(d.job, job);
    QCOMPARE(d.applicant, applicant);
}

void TstVisitorJournal::places()
{
    VisitorJournal journal(*m_db, m_session, m_plants);
    JournalRun run(journal);
    // The rows are built by hand with only the fields a place depends on, so each case shows which
    // field decides.
    JournalRow dep;
    dep.DEPARTMENT_ID = 40;
    dep.PLANT_ID = 2;
    JournalRow depNoPlant = dep;
    depNoPlant.PLANT_ID = 0;
    // Both an organisation and a department are set, and the organisation must win in both forms.
    // Only placeWithApplicant() puts the enterprise before it.
    JournalRow org;
    org.ORG_ID = 10;
    org.DEPARTMENT_ID = 40;
    org.PLANT_ID = 3;
    JournalRow none;
    JournalRow missing;
    // No department 41 is known, so the place is empty and not an error.
    missing.DEPARTMENT_ID = 41;
    QCOMPARE(run.placeDepartmentFirst(dep), QStringLiteral("Завод/ Цех №1"));
    QCOMPARE(run.placeDepartmentFirst(depNoPlant), QStringLiteral("Цех №1"));
    QCOMPARE(run.placeDepartmentFirst(org), QStringLiteral("ООО \"Ромашка\""));
    QCOMPARE(run.placeDepartmentFirst(none), QString());
    QCOMPARE(run.placeDepartmentFirst(missing), QString());
    QCOMPARE(run.placeWithApplicant(dep, QStringLiteral("Петров")),
             QStringLiteral("Завод / Цех №1 / Петров"));
    // The separator before the applicant stays even when the applicant or the place is empty,
    // giving "Цех №1 / " here and " / П" below.
    QCOMPARE(run.placeWithApplicant(depNoPlant, QString()), QStringLiteral("Цех №1 / "));
    QCOMPARE(run.placeWithApplicant(org, QStringLiteral("П")),
             QStringLiteral("Фабрика / ООО \"Ромашка\" / П"));
    QCOMPARE(run.placeWithApplicant(none, QStringLiteral("П")), QStringLiteral(" / П"));
}

// An invalid start means that no window is expected. Rows 2 and 3 are the same card issued at 9:00
// and again at 13:00, so the first window ends where the second begins.
void TstVisitorJournal::useWindowAndEvents_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QDateTime>("bound");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QStringList>("events");
    const QDateTime dayEnd = at(23, 59);
    // The window opens at the start of the minute of issue, so the entry at 10:15:10 belongs to
    // it. It closes at the return at 12:00, long before the bound.
    QTest::newRow("returned before the bound; same-minute entry counts")
        << 1 << dayEnd << at(10, 15) << at(12, 0) << QStringList{"10:15:10 E", "11:59 X"};
    QTest::newRow("reissued within the bound: ends there")
        << 2 << dayEnd << at(9, 0) << at(13, 0) << QStringList{"09:05 E", "10:30 X", "12:00 X"};
    // A bound's minute counts whole: a window ending at the bound ends
    // before the next minute.
    const QDateTime nextDay = at(0, 0, 0, 6);
    QTest::newRow("the reissue runs to the bound")
        << 3 << dayEnd << at(13, 0) << nextDay << QStringList{"13:05 E", "14:00 X"};
    // The bound 13:30 moves to 13:31, the end of its minute, so the exit at 14:00 drops out.
    QTest::newRow("bound before the next events")
        << 3 << at(13, 30) << at(13, 0) << at(13, 31) << QStringList{"13:05 E"};
    // The card was issued again at 13:00, after the bound of 12:30, so the window ends at 12:31
    // and not at 13:00.
    QTest::newRow("reissue after the bound: not an end")
        << 2 << at(12, 30) << at(9, 0) << at(12, 31) << QStringList{"09:05 E", "10:30 X", "12:00 X"};
    QTest::newRow("collector: own event only, listed device only")
        << 4 << dayEnd << at(8, 0) << nextDay << QStringList{"09:00 C"};
    QTest::newRow("no CLITAB card: no window") << 6 << dayEnd << QDateTime() << QDateTime() << QStringList{};
    QTest::newRow("paper pass: no window") << 5 << dayEnd << QDateTime() << QDateTime() << QStringList{};
}

void TstVisitorJournal::useWindowAndEvents()
{
    QFETCH(int, n);
    QFETCH(QDateTime, bound);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QStringList, events);
    VisitorJournal journal(*m_db, m_session, m_plants);
    JournalRun run(journal);
    const QList<JournalRow> rows = rowsOf(run, n);
    QCOMPARE(rows.size(), 1);
    const std::optional<UseWindow> w = windowOf(run, rows.first(), bound);
    // Covers both directions: a window where none is expected fails, and so does a missing one.
    // The passes without a window stop here.
    QCOMPARE(w.has_value(), start.isValid());
    if (!w)
        return;
    QCOMPARE(w->start.toDateTime(), start);
    QCOMPARE(w->end.toDateTime(), end);
    // The device name is an optional extra: asking for it must not change which events are found
    // or their order, only fill POBJ_TEXT.
    for (bool withDevice : {false, true}) {
        QStringList got;
        for (const PassageEvent& e : eventsOf(run, *w, withDevice)) {
            const QString kind = e.kind == PassageKind::Entry  ? QStringLiteral("E")
                                 : e.kind == PassageKind::Exit ? QStringLiteral("X")
                                                               : QStringLiteral("C");
            // Seconds are written only when they are not zero, which is why the expected lists mix
            // "10:15:10" with "11:59".
            got << e.DT.toString(e.DT.time().second() ? QStringLiteral("hh:mm:ss")
                                                      : QStringLiteral("hh:mm")) +
                       QLatin1Char(' ') + kind;
            QCOMPARE(e.CLI_TEXT, QStringLiteral("Гость %1").arg(w->cliN));
            QCOMPARE(e.POBJ_TEXT.isEmpty(), !withDevice);
        }
        QCOMPARE(got, events);
    }
}

// The period as the reports bound it: the end's minute counted whole, to the
// next minute (the next midnight after 23:59), excluded.
void TstVisitorJournal::lastMinuteCounts_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("t2");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("events");
    // The form travels through the data table as an int, so the enum needs no metatype of its own;
    // lastMinuteCounts() converts it back.
    const int open = int(PeriodForm::Open), closed = int(PeriodForm::Closed);
    QTest::newRow("visitor report, issued 23:59:30, out 23:59:40")
        << open << "23:59" << QList<int>{8} << QStringList{"23:59:40 X"};
    QTest::newRow("selective report, issued 23:59:30")
        << closed << "23:59" << QList<int>{8} << QStringList{"23:59:40 X"};
    // This period stops before 23:59:00, so the pass issued at 23:59:30 is outside it and no rows
    // are left.
    QTest::newRow("period to 23:58: the last minute left out")
        << open << "23:58" << QList<int>{} << QStringList{};
}

void TstVisitorJournal::lastMinuteCounts()
{
    QFETCH(int, form);
    QFETCH(QString, t2);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, events);
    const QDate day(2024, 3, 6);
    const PeriodResult period = reportPeriod({day, QTime(0, 0), day, timefield::read(t2).time});
    QVERIFY(period.ok());
    VisitorJournal journal(*m_db, m_session, m_plants);
    JournalRun run(journal);
    JournalStatement s;
    s.form = PeriodForm(form);
    s.period = period.period;
    // Only the open form leaves a bracket for the filter to close; a bracket added to the closed
    // form would unbalance the statement.
    s.filter.add(s.form == PeriodForm::Open ? QStringLiteral(")") : QString());
    QList<int> ns;
    QStringList got;
    // In the 23:58 case the loop body does not run, and the two empty lists compared at the end
    // are the whole check.
    for (const JournalRow& r : run.rows(s)) {
        ns << r.N;
        // The visitor report's window: to the period's end.
        const std::optional<UseWindow> w = windowOf(run, r, period.period.end);
        QVERIFY(w);
        // The issue at 23:59:30 is lowered to its minute, and the bound 23:59 is raised to the
        // next midnight, so the window is exactly one minute long.
        QCOMPARE(w->start.toDateTime(), at(23, 59, 0, 6));
        QCOMPARE(w->end.toDateTime(), at(0, 0, 0, 7));
        for (const PassageEvent& e : eventsOf(run, *w, true))
            got << e.DT.toString(QStringLiteral("hh:mm:ss")) +
                       (e.kind == PassageKind::Exit ? QStringLiteral(" X") : QStringLiteral(" E"));
    }
    QCOMPARE(ns, rows);
    QCOMPARE(got, events);
}

// 08.03.2024: card 510 given back at 10:20:10.5 and issued again at 10:20:40
// to the next visitor. The first visitor's exits at 10:20:08 and at his
// return's moment (the collector) are his; the second's window starts after
// the return, whether or not the first visitor's row is in the report.
void TstVisitorJournal::sameMinuteReissue()
{
    const auto on8 = [](int h, int m, int s, int ms = 0) {
        return QDateTime(QDate(2024, 3, 8), QTime(h, m, s, ms));
    };
    // Passages refer to the client number, 10, while the journal rows are 12 and 13. Both visitors
    // therefore share one stream of events, and only the windows can separate them.
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (10, 1010, "
                                 "'00001010', 'x', 3)"));
    guestfixture::journal(*m_db, 12, QStringLiteral("510"), 1010, on8(10, 0, 5),
                          {{QStringLiteral("DT_RETURN"), on8(10, 20, 10, 500)}});
    guestfixture::journal(*m_db, 13, QStringLiteral("510"), 1010, on8(10, 20, 40));
    // A passage one minute before the first issue at 10:00:05. Lowering the window's start to
    // 10:00:00 must not bring it in.
    guestfixture::log(*m_db, 10, on8(9, 59, 0), 7, 100, QStringLiteral("Проходная"));
    guestfixture::log(*m_db, 10, on8(10, 20, 8), 8, 100, QStringLiteral("Проходная"));
    guestfixture::log(*m_db, 10, on8(10, 20, 10, 500), 8, 100, QStringLiteral("Проходная"));
    guestfixture::log(*m_db, 10, on8(10, 20, 50), 7, 100, QStringLiteral("Проходная"));
    VisitorJournal journal(*m_db, m_session, m_plants);
    JournalRun run(journal);
    JournalStatement s;
    s.period = {on8(0, 0, 0), on8(23, 59, 0)};
    s.filter.add(QStringLiteral(")"));
    // Puts the first visitor at index 0 and the second at index 1, as the checks below expect.
    s.order = QStringLiteral("order by DT");
    const QList<JournalRow> rows = run.rows(s);
    QCOMPARE(rows.size(), 2);
    const auto times = [&](const UseWindow& w) {
        QStringList got;
        for (const PassageEvent& e : eventsOf(run, w, false))
            got << e.DT.toString(QStringLiteral("hh:mm:ss.zzz"));
        return got;
    };
    const QDateTime bound = on8(23, 59, 0);
    // Both rows in one report, and the second one alone.
    const QList<std::optional<UseWindow>> both = run.useWindows(rows, bound);
    QVERIFY(both.at(0) && both.at(1));
    // The exit at exactly the moment of return still belongs to the first visitor, although the
    // card changes hands within that same minute.
    QCOMPARE(times(*both.at(0)), (QStringList{"10:20:08.000", "10:20:10.500"}));
    // Lowered to its minute, the issue at 10:20:40 would open the window at 10:20:00 and take in
    // the exits at 10:20:08 and 10:20:10.5. The start must come strictly after the return instead,
    // also when the second row is passed alone, so the earlier return cannot be taken from the
    // rows passed in.
    for (const std::optional<UseWindow>& second : {both.at(1), windowOf(run, rows.at(1), bound)}) {
        QVERIFY(second);
        QVERIFY(passages::earlier(db::Timestamp::fromDateTime(on8(10, 20, 10, 500)), second->start));
        QCOMPARE(times(*second), QStringList{"10:20:50.000"});
    }
    // The first visitor's window alone is not moved: no return before it.
    QCOMPARE(windowOf(run, rows.at(0), bound)->start.toDateTime(), on8(10, 0, 0));
}

// A pass issued in the spring-forward hour of the local zone is read with
// its own time, its events found, its texts as stored.
void TstVisitorJournal::zonelessTimesRead_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("n");
    // The year serves as journal row, client and card code at once, which keeps the rows inserted
    // for different years apart in the shared database.
    for (const testsupport::GapMoment& g : testsupport::gapMoments)
        QTest::addRow("%s", g.zone) << QByteArray(g.zone) << g.date << int(g.date.year());
}

void TstVisitorJournal::zonelessTimesRead()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, day);
    QFETCH(int, n);
    testsupport::LocalZone local(zone);
    // Confirms the premise first: 02:30 does not exist in this zone on this day. Without that the
    // slot would pass without testing anything.
    QVERIFY(testsupport::LocalZone::inLocalGap(day, QTime(2, 30)));
    const auto moment = [&](int h, int m, int s, quint32 ticks) {
        return QVariant::fromValue(testsupport::exactMoment(day, h, m, s, ticks));
    };
    m_db->execute(
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, 'x', 3)"),
        {n, n, QStringLiteral("0000%1").arg(n)});
    guestfixture::insert(*m_db, QStringLiteral("CARDLOG"),
                         {{QStringLiteral("N"), n},
                          {QStringLiteral("CARDNUM"), QStringLiteral("600")},
                          {QStringLiteral("CARDCODE"), n},
                          {QStringLiteral("DT"), moment(2, 30, 15, 1234)},
                          {QStringLiteral("DT_RETURN"), moment(2, 45, 0, 9999)},
                          {QStringLiteral("PLANT_ID"), 2}});
    guestfixture::insert(*m_db, QStringLiteral("LOGTAB"),
                         {{QStringLiteral("DT"), moment(2, 30, 5, 1)},
                          {QStringLiteral("EV_N"), 7},
                          {QStringLiteral("POBJ_N"), 100},
                          {QStringLiteral("CLI_N"), n},
                          {QStringLiteral("CLI_TEXT"), QStringLiteral("Гость %1").arg(n)}});

    // Both ends are 02:30. The pass issued at 02:30:15 is found only because the end's minute
    // counts whole.
    const PeriodResult period = reportPeriod({day, QTime(2, 30), day, QTime(2, 30)});
    QVERIFY(period.ok());
    VisitorJournal journal(*m_db, m_session, m_plants);
    JournalRun run(journal);
    JournalStatement s;
    s.period = period.period;
    s.filter.add(QStringLiteral(") and (N=?)"), {n});
    const QList<JournalRow> rows = run.rows(s);
    QCOMPARE(rows.size(), 1);
    const JournalRow& row = rows.first();
    QVERIFY(row.DT.isValid());
    // A value passed through local time could come back shifted or invalid here, since that hour
    // is skipped; the stored hour must survive.
    QCOMPARE(row.DT.time(), QTime(2, 30, 15, 123));
    QCOMPARE(timeText(row.DT), day.toString(QStringLiteral("dd.MM.yy")) + QStringLiteral(" 02:30"));
    QCOMPARE(timeText(row.DT_RETURN), day.toString(QStringLiteral("dd.MM.yy")) + QStringLiteral(" 02:45"));
    const std::optional<UseWindow> w = windowOf(run, row, period.period.end);
    QVERIFY(w);
    const QList<PassageEvent> events = eventsOf(run, *w, false);
    QCOMPARE(events.size(), 1);
    QCOMPARE(timeText(events.first().DT),
             day.toString(QStringLiteral("dd.MM.yy")) + QStringLiteral(" 02:30"));
}

void TstVisitorJournal::texts()
{
    JournalRow card;
    card.CARDNUM = QStringLiteral("000501");
    JournalRow paper;
    paper.CARDNUM = QStringLiteral("NoCard");
    paper.CARDCODE = 77;
    // A leading apostrophe marks a cell as text in spreadsheets, which keeps the zeros of 000501.
    // A CARDNUM of "NoCard" selects the paper form, which shows CARDCODE instead.
    QCOMPARE(passText(card), QStringLiteral("'000501"));
    QCOMPARE(passText(paper), QStringLiteral("Разовый пропуск 77"));
    QCOMPARE(orderWayText(QStringLiteral("W")), QStringLiteral("письменно"));
    QCOMPARE(orderWayText(QStringLiteral("P")), QStringLiteral("по телефону"));
    // An unknown code gives an empty text, as does an unknown device number below.
    QCOMPARE(orderWayText(QStringLiteral("X")), QString());
    // Seconds are cut off, not rounded: 09:05:42 stays 09:05.
    QCOMPARE(timeText(at(9, 5, 42)), QStringLiteral("05.03.24 09:05"));
    VisitorJournal journal(*m_db, m_session, m_plants);
    JournalRun run(journal);
    QCOMPARE(run.deviceName(500), QStringLiteral("Картоприемник"));
    QCOMPARE(run.deviceName(999), QString());
}

// Needs only a core application, as nothing here opens a window or an office.
QTEST_GUILESS_MAIN(TstVisitorJournal)
#include "tst_visitorjournal.moc"
