// The visitor reports read the passage log once for all their use windows;
// the same reports read it once a window (the statements they ran before,
// kept here as the reference) give the same cells. The day holds the awkward
// cases: a card reissued inside the period, a card still out at the bound, a
// card withdrawn after the period's end, two use windows of one card touching
// at one moment, events exactly at a window's start and end (to 1/10000 s), a
// card-collector event and the collector's other events, events of cards in
// no journal row, a paper pass, rows of an enterprise outside the scope, and
// a card issued at a time with a fraction below a millisecond.
//
// 05.03.2024, the operator sees enterprise 2 only:
//
// journal N | card (code)  | issued          | returned              | plant
// 1         | 1 (1001)     | 09:00:00        | -                     | 2
// 2         | 1 (1001)     | 13:00:00        | -                     | 2
// 3         | 2 (1002)     | 10:00:30        | 06.03 08:00           | 2
// 4         | 3 (1003)     | 10:00:15        | 11:00:00              | 2
// 5         | 3 (1003)     | 11:00:20        | 15:30:10.1234         | 2
// 6         | 4 (1004)     | 16:20:05.1234   | -                     | 2
// 7         | paper 77     | 12:00           | -                     | 2
// 8         | 5 (1005)     | 09:30           | -                     | 3 (hidden)
// Card 6 (1006) is in no journal row.

#include "guestfixture.h"

#include "core/data/TMainDM.h"
#include "printing/libreoffice.h"
#include "reports/visitors/repguest.h"
#include "reports/visitors/repioguest.h"
#include "shared/db.h"
#include "shared/timefield.h"

#include <QTest>

using namespace guestlog;
using guestfixture::at;

namespace
{

// Builds a moment in ticks of 1/10000 s since midnight, which a QDateTime with its milliseconds
// cannot hold. For 15:30:10.1234 that is 55810 seconds, so 558100000 + 1234 = 558101234 ticks.
QVariant exact(const QDate& day, int h, int m, int s, quint32 tenThousandths)
{
    return QVariant::fromValue(
        db::Timestamp{day, ((quint32(h) * 60 + quint32(m)) * 60 + quint32(s)) * 10000 + tenThousandths});
}

QVariant exact(int h, int m, int s, quint32 tenThousandths, int day = 5)
{
    return exact(QDate(2024, 3, day), h, m, s, tenThousandths);
}

// Does what guestfixture::log() does, but takes the moment as a QVariant so that an exact
// timestamp reaches the database uncut.
void logAt(db::Database& d, int cli, const QVariant& dt, int ev, int device, const QString& door)
{
    guestfixture::insert(d, QStringLiteral("LOGTAB"),
                         {{QStringLiteral("DT"), dt},
                          {QStringLiteral("EV_N"), ev},
                          {QStringLiteral("POBJ_N"), device},
                          {QStringLiteral("CLI_N"), cli},
                          {QStringLiteral("POBJ_TEXT"), door},
                          {QStringLiteral("CLI_TEXT"), QStringLiteral("Гость %1").arg(cli)}});
}

void fill(db::Database& d)
{
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (2, 'Завод')"));
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (3, 'Фабрика')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (40, 'Цех №1')"));
    // Of the collector's events only number 10 from device 500 is listed here. Events 11 from 500
    // and 10 from 600 are logged below to be dropped.
    d.execute(QStringLiteral("insert into CARD_RETURN (SNSN, EV_N) values (500, 10)"));
    d.execute(QStringLiteral("insert into DOORSTAB (N, OPIS, SNSN) values (1, 'Проходная', 100)"));
    d.execute(QStringLiteral("insert into DOORSTAB (N, OPIS, SNSN) values (2, 'Картоприемник', 500)"));
    // Card n has the code 1000 + n. The journal knows a card by its code and the passage log by n,
    // so every window needs this table to join the two.
    for (int n = 1; n <= 6; ++n)
        d.execute(
            QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, 'x', 3)"),
            {n, 1000 + n, QStringLiteral("0000%1").arg(1000 + n)});
    const auto row = [&d](int n, const QString& num, int code, const QVariant& dt, const QVariantMap& more) {
        QVariantMap v{{QStringLiteral("N"), n},
                      {QStringLiteral("CARDNUM"), num},
                      {QStringLiteral("CARDCODE"), code},
                      {QStringLiteral("DT"), dt},
                      {QStringLiteral("FAMNAME"), QStringLiteral("Гость%1").arg(n)},
                      {QStringLiteral("GIVENNAME"), QStringLiteral("Имя")},
                      {QStringLiteral("MIDNAME"), QStringLiteral("Отч")},
                      {QStringLiteral("DEPARTMENT_ID"), 40},
                      {QStringLiteral("PLANT_ID"), 2}};
        // The given values replace the defaults of the same name: row 8 passes PLANT_ID 3 and
        // loses the default 2.
        for (auto it = more.begin(); it != more.end(); ++it)
            v.insert(it.key(), it.value());
        guestfixture::insert(d, QStringLiteral("CARDLOG"), v);
    };
    const QString ret = QStringLiteral("DT_RETURN");
    // Neither issue of this card has a return, so the first window can end only at the second
    // issue, 13:00.
    row(1, QStringLiteral("501"), 1001, at(9, 0), {});
    row(2, QStringLiteral("501"), 1001, at(13, 0), {});
    row(3, QStringLiteral("502"), 1002, at(10, 0, 30), {{ret, at(8, 0, 0, 6)}});
    // The return at 11:00:00 and the next issue at 11:00:20 share a minute. A window starts at the
    // whole minute of its issue, so without a correction both would claim the exit logged at
    // 11:00:00.
    row(4, QStringLiteral("503"), 1003, at(10, 0, 15), {{ret, at(11, 0)}});
    row(5, QStringLiteral("503"), 1003, at(11, 0, 20), {{ret, exact(15, 30, 10, 1234)}});
    row(6, QStringLiteral("504"), 1004, exact(16, 20, 5, 1234), {});
    row(7, QStringLiteral("NoCard"), 77, at(12, 0), {});
    row(8, QStringLiteral("505"), 1005, at(9, 30), {{QStringLiteral("PLANT_ID"), 3}});

    const QString gate = QStringLiteral("Проходная");
    const QString collector = QStringLiteral("Картоприемник");
    // Card 1: before its first issue, in both of its windows, at the reissue,
    // the next day, a collector's own event and its other events.
    guestfixture::log(d, 1, at(8, 59, 59), 7, 100, gate);
    guestfixture::log(d, 1, at(9, 0), 7, 100, gate);
    guestfixture::log(d, 1, at(10, 0), 10, 500, collector);
    guestfixture::log(d, 1, at(10, 5), 11, 500, collector);
    guestfixture::log(d, 1, at(10, 6), 10, 600, gate);
    guestfixture::log(d, 1, at(10, 7), 99, 100, gate);
    guestfixture::log(d, 1, at(12, 0), 7, 100, gate);
    // Lies on the border of the card's two windows and belongs to both: the first includes its
    // end, 13:00, and the second includes its start.
    guestfixture::log(d, 1, at(13, 0), 8, 100, gate);
    guestfixture::log(d, 1, at(13, 0, 30), 166, 100, gate);
    guestfixture::log(d, 1, at(23, 59, 59), 167, 100, gate);
    // The first moment outside the day. The event a second earlier still counts for a bound of
    // 23:59, this one does not.
    guestfixture::log(d, 1, at(0, 0, 0, 6), 7, 100, gate);
    guestfixture::log(d, 1, at(9, 0, 0, 6), 8, 100, gate);
    // Card 2: withdrawn the next morning.
    guestfixture::log(d, 2, at(10, 1), 7, 100, gate);
    guestfixture::log(d, 2, at(18, 0), 8, 100, gate);
    guestfixture::log(d, 2, at(7, 59, 59, 6), 7, 100, gate);
    // Exactly at the return, so still inside the window; the next event, one second later, is
    // outside.
    guestfixture::log(d, 2, at(8, 0, 0, 6), 8, 100, gate);
    guestfixture::log(d, 2, at(8, 0, 1, 6), 7, 100, gate);
    // Card 3: the first window from 10:00 to 11:00:00, the second from 11:00;
    // two events in one moment; the end to the 1/10000 s.
    logAt(d, 3, exact(9, 59, 59, 9999), 7, 100, gate);
    guestfixture::log(d, 3, at(10, 0), 7, 100, gate);
    guestfixture::log(d, 3, at(11, 0), 8, 100, gate);
    guestfixture::log(d, 3, at(11, 0, 30), 7, 100, gate);
    // Exit and entry at the same moment. Only their N can settle which comes first, so both ways
    // of reading must order by it.
    guestfixture::log(d, 3, at(12, 0), 8, 100, gate);
    guestfixture::log(d, 3, at(12, 0), 7, 100, gate);
    // Equal to the return to the last digit and therefore counted. The event after it is one tick
    // later and is not; cut to milliseconds the two would look the same.
    logAt(d, 3, exact(15, 30, 10, 1234), 8, 100, gate);
    logAt(d, 3, exact(15, 30, 10, 1235), 7, 100, gate);
    // Card 4: issued at 16:20:05.1234 and still out.
    guestfixture::log(d, 4, at(16, 25), 7, 100, gate);
    guestfixture::log(d, 4, at(17, 0), 8, 100, gate);
    // Card 5 (a hidden row) and card 6 (no row).
    guestfixture::log(d, 5, at(9, 45), 7, 100, gate);
    guestfixture::log(d, 6, at(9, 50), 7, 100, gate);
}

// The reading before: one statement a row for the next issue, one a window
// for its events.
class PerWindowRun : public JournalRun
{
public:
    using JournalRun::JournalRun;

    // The result has one entry for each row, in the same order. A row without a usable card keeps
    // an empty entry instead of being left out, since callers match rows and windows by position.
    QList<std::optional<UseWindow>> useWindows(const QList<JournalRow>& rows, const QDateTime& bound) override
    {
        QList<std::optional<UseWindow>> out;
        const db::Timestamp after = db::Timestamp::fromDateTime(afterMinute(bound));
        for (const JournalRow& row : rows) {
            // Appended first, so that each continue below leaves the empty entry in place.
            out.append(std::nullopt);
            if (row.paper() || row.CARDCODE.isNull())
                continue;
            UseWindow w;
            if (row.returned.isValid()) {
                w.end = row.returned;
            } else {
                // The card's next issue ends the window. The statement has no condition on the
                // enterprise, so an issue by one the operator does not see ends it as well.
                db::Query q(transaction(), QStringLiteral("select DT from CARDLOG\nwhere (CARDCODE=?)\n"
                                                          "and ((DT>?) and (DT<?))\norder by DT"));
                // Asked for before the statement runs, so that DT arrives as a db::Timestamp with
                // all its digits, the type read below.
                q.setExactTimestamps(true);
                q.exec({row.CARDCODE, QVariant::fromValue(row.issued), QVariant::fromValue(after)});
                if (q.next()) {
                    w.end = q.value(0).value<db::Timestamp>();
                } else {
                    // Still out with no later issue: the window runs up to this moment without
                    // including it, hence the flag that turns the end comparison into a strict
                    // one.
                    w.end = after;
                    w.endExcluded = true;
                }
            }
            db::Query card(transaction(), QString::fromUtf8(mdmsql::QFindCard));
            card.exec({row.CARDCODE});
            if (!card.next())
                continue;
            w.cliN = card.value(0).toInt();
            // A minute is 600000 ticks, and the remainder cuts the issue down to it: 10:00:15 is
            // 360150000, less 150000 gives 360000000, 10:00:00. An entry logged shortly before the
            // issue was written down still counts.
            w.start = {row.issued.date, row.issued.ticks - row.issued.ticks % 600000};
            // After the previous holder's return in the issue's minute.
            db::Query back(transaction(),
                           QStringLiteral("select max(DT_RETURN) from CARDLOG\n"
                                          "where (CARDCODE=?) and (DT_RETURN>=?) and (DT_RETURN<=?)"));
            back.setExactTimestamps(true);
            back.exec({row.CARDCODE, QVariant::fromValue(w.start), QVariant::fromValue(row.issued)});
            // An aggregate gives a row even when nothing matched, with a null in it, so both
            // checks are needed.
            if (back.next() && !back.value(0).isNull()) {
                const db::Timestamp r = back.value(0).value<db::Timestamp>();
                // Starts one tick after the previous return. For card 3, returned at 11:00:00 and
                // issued at 11:00:20, that is 11:00:00.0001, so the exit at 11:00:00 stays with
                // the earlier holder. A return in the day's last tick carries over to midnight of
                // the next day.
                w.start = r.ticks + 1 < db::Timestamp::TicksPerDay ? db::Timestamp{r.date, r.ticks + 1}
                                                                   : db::Timestamp{r.date.addDays(1), 0};
            }
            out.last() = w;
        }
        return out;
    }

    QList<QList<PassageEvent>> events(const QList<std::optional<UseWindow>>& windows, bool withDevice,
                                      const Progress&) override
    {
        // One mark for each event number. The numbers go first in the parameters because their
        // list stands first in the statement, before start, end and card.
        QStringList marks;
        QVariantList params;
        for (int n : eventNumbers()) {
            marks << QStringLiteral("?");
            params << n;
        }
        QList<QList<PassageEvent>> out;
        for (const std::optional<UseWindow>& w : windows) {
            // Added before the check, so a row without a window gets an empty list and the
            // positions still match.
            out.append(QList<PassageEvent>());
            if (!w)
                continue;
            // Without the device text the columns after it move up by one, which is why CLI_TEXT
            // is read at 5 or at 4 below. Ordering by N after DT settles events of the same
            // moment.
            db::Query q(transaction(),
                        (withDevice
                             ? QStringLiteral("select N, DT, EV_N, POBJ_N, POBJ_TEXT, CLI_TEXT from LOGTAB")
                             : QStringLiteral("select N, DT, EV_N, POBJ_N, CLI_TEXT from LOGTAB")) +
                            QStringLiteral("\nwhere (EV_N in (") + marks.join(QLatin1Char(',')) +
                            QStringLiteral("))\n") +
                            (w->endExcluded ? QStringLiteral("and ((DT>=?) and (DT<?))")
                                            : QStringLiteral("and ((DT>=?) and (DT<=?))")) +
                            QStringLiteral("\nand (CLI_N=?)\norder by DT,N"));
            // The exact bounds are compared inside the database. The DT read back below may
            // therefore be an ordinary QDateTime without moving an event across a border.
            q.exec(params +
                   QVariantList{QVariant::fromValue(w->start), QVariant::fromValue(w->end), w->cliN});
            while (q.next()) {
                PassageEvent e;
                e.DT = q.value(1).toDateTime();
                e.EV_N = q.value(2).toInt();
                e.POBJ_N = q.value(3).toInt();
                e.POBJ_TEXT = withDevice ? q.value(4).toString() : QString();
                e.CLI_TEXT = q.value(withDevice ? 5 : 4).toString();
                // The statement filters by event number alone, so event 10 of the unlisted device
                // 600 still comes through. It gets no kind here and is dropped.
                const std::optional<PassageKind> kind = passageKind(e.EV_N, e.POBJ_N, journal().collectors());
                if (!kind)
                    continue;
                e.kind = *kind;
                out.last().append(e);
            }
        }
        return out;
    }
};

} // namespace

class TstOnePass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void visitorReport_data();
    void visitorReport();
    void visitorEntriesAndExits_data();
    void visitorEntriesAndExits();
    void subMillisecondIssue();

private:
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<printing::Spreadsheet> m_office;
    TOperatorSession m_session = guestfixture::superadmin();
    // The scope holds enterprise 2 only, so row 8, of enterprise 3, must stay out of the reports
    // although its card has an entry.
    const QList<Plant> m_plants{{2, QStringLiteral("Завод")}};
};

void TstOnePass::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    fill(*m_db);
}

// Periods: the day; a part of it that leaves the first issue out; the
// morning only (the reissue after it).
void TstOnePass::visitorReport_data()
{
    QTest::addColumn<QString>("t1");
    QTest::addColumn<QString>("t2");
    QTest::newRow("the day") << "00:00"
                             << "23:59";
    QTest::newRow("from 10:00 to 14:00") << "10:00"
                                         << "14:00";
    QTest::newRow("morning to 11:00") << "00:00"
                                      << "11:00";
}

// Runs the same collect() over both kinds of run. They differ only in the two overridden methods,
// so any difference in the cells comes from how the windows or the passages were read.
void TstOnePass::visitorReport()
{
    QFETCH(QString, t1);
    QFETCH(QString, t2);
    repguest::Request r;
    r.d1 = r.d2 = QDate(2024, 3, 5);
    r.t1 = timefield::read(t1).time;
    r.t2 = timefield::read(t2).time;
    const PeriodResult p = reportPeriod(r);
    QVERIFY(p.ok());
    VisitorJournal journal(*m_db, m_session, m_plants);
    QList<QVariantList> once, perWindow;
    {
        // Each run lives in its own block, so the first is gone before the second begins.
        JournalRun run(journal);
        once = repguest::collect(run, r, p.period);
    }
    {
        PerWindowRun run(journal);
        perWindow = repguest::collect(run, r, p.period);
    }
    QVERIFY(!once.isEmpty());
    QCOMPARE(once, perWindow);
    int withPassages = 0;
    // Two reports that had both lost their passages would still be equal. At least two lines with
    // an entry show that the comparison covers something.
    for (const QVariantList& line : once)
        withPassages += line.value(repguest::ChIn).toString().isEmpty() ? 0 : 1;
    QVERIFY(withPassages >= 2);
}

// The visitors' entries and exits with its search bound: the period's end,
// and the next day after card 2's withdrawal.
void TstOnePass::visitorEntriesAndExits_data()
{
    QTest::addColumn<QString>("t2");
    QTest::addColumn<int>("endDay");
    QTest::addColumn<QString>("endTime");
    QTest::newRow("bound at the period's end") << "23:59" << 5 << "23:59";
    // 08:30 is past card 2's return at 08:00, so its window must end at the return and not at the
    // bound: the entry at 08:00:01 stays out.
    QTest::newRow("bound the next morning") << "23:59" << 6 << "08:30";
    // The reissue of card 1 falls exactly on this bound, so its first window may close at the new
    // issue and not run on through the bound's minute.
    QTest::newRow("bound at 13:00, period to 11:00") << "11:00" << 5 << "13:00";
}

void TstOnePass::visitorEntriesAndExits()
{
    QFETCH(QString, t2);
    QFETCH(int, endDay);
    QFETCH(QString, endTime);
    // Started by the first data row that needs it and kept for the others, since this report
    // writes straight into a sheet.
    if (!m_office)
        m_office = printing::startHeadlessOffice();
    repioguest::Request r;
    r.d1 = r.d2 = QDate(2024, 3, 5);
    r.t2 = timefield::read(t2).time;
    r.dEnd = QDate(2024, 3, endDay);
    r.tEnd = timefield::read(endTime).time;
    const PeriodResult p = reportPeriod(r);
    QVERIFY(p.ok());
    const repioguest::BoundResult bound = repioguest::searchBound(r.dEnd, r.tEnd, p.period.start);
    QVERIFY(bound.error.isEmpty());
    VisitorJournal journal(*m_db, m_session, m_plants);
    // Fills a fresh workbook and reads its cells back before closing it. The range depends on the
    // row number fill() returns, so a different number of lines shows up as a difference too.
    const auto filled = [&](JournalRun& run) {
        auto book = m_office->addWorkbook();
        auto sheet = book->sheet(1);
        const int next = repioguest::fill(run, *sheet, r, p.period, bound.bound);
        const QList<QVariantList> cells = sheet->values(QStringLiteral("A1:H%1").arg(next));
        book->close();
        return cells;
    };
    QList<QVariantList> once, perWindow;
    {
        JournalRun run(journal);
        once = filled(run);
    }
    {
        PerWindowRun run(journal);
        perWindow = filled(run);
    }
    // Keeps two nearly empty sheets from passing as equal.
    QVERIFY(once.size() > 8);
    QCOMPARE(once, perWindow);
}

// Card 4, issued at 16:20:05.1234 and not withdrawn: its entry and exit are
// its first entry and last exit.
void TstOnePass::subMillisecondIssue()
{
    // If the issue were cut to 16:20:05.123, the row's own stored DT, 16:20:05.1234, would be
    // later than it and pass for the card's next issue. The window would then close at the issue,
    // and both passages would be lost.
    repguest::Request r;
    r.d1 = r.d2 = QDate(2024, 3, 5);
    const PeriodResult p = reportPeriod(r);
    VisitorJournal journal(*m_db, m_session, m_plants);
    JournalRun run(journal);
    bool seen = false;
    for (const QVariantList& line : repguest::collect(run, r, p.period)) {
        // The cell holds the number with a leading apostrophe, the spreadsheet's mark for text, so
        // the comparison includes it.
        if (line.value(repguest::ChNum).toString() != QLatin1String("'504"))
            continue;
        seen = true;
        QCOMPARE(line.value(repguest::ChIn).toString(), QStringLiteral("05.03.24 16:25  Проходная"));
        QCOMPARE(line.value(repguest::ChOut).toString(), QStringLiteral("05.03.24 17:00  Проходная"));
    }
    // Without this the case would pass when the card's line was missing altogether.
    QVERIFY(seen);
}

// No window is shown here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TstOnePass)
#include "tst_onepass.moc"
