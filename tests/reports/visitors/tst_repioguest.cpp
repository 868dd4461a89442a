// The visitors' entries and exits on the fixture day, read back from a
// headless office: blocks of none, one and three events, the paper pass
// left out, the search bound, the collector's text, the data from row 5,
// the kept application and the messages.

#include "guestfixture.h"

#include "printing/libreoffice.h"
#include "reports/visitors/repioguest.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "shared/timefield.h"
#include "support/fakeoffice.h"

#include <QFile>
#include <QTest>

using guestfixture::at;
using repioguest::Request;

// The refusals table carries a whole Request in one column, as its rows spoil different fields,
// and QVariant can hold the type once it is declared.
Q_DECLARE_METATYPE(repioguest::Request)

namespace
{

// The period picks the cards by time of issue, and the bound ends the search for their passages.
// The default of 13:30 falls between the 13:05 entry and the 14:00 exit of the card reissued at
// 13:00, so that block shows the bound at work.
Request day(int boundHour = 13, int boundMinute = 30)
{
    Request r;
    r.d1 = QDate(2024, 3, 5);
    r.d2 = QDate(2024, 3, 5);
    r.dEnd = QDate(2024, 3, 5);
    r.tEnd = QTime(boundHour, boundMinute);
    return r;
}

// Every cell of the sheet down to the row after the last used one: its text,
// its typed value and its looks; then row heights and column widths.
QStringList dump(printing::Sheet& sheet)
{
    QStringList out;
    // One row past the last used one is read as well, so the row below the data is pinned down
    // too.
    const int last = sheet.lastUsedRow() + 1;
    for (int row = 1; row <= last; ++row) {
        for (int col = 1; col <= 8; ++col) {
            const printing::CellFormat f = sheet.format(row, col);
            const QVariant v = sheet.typedCell(row, col);
            // The three texts go into one arg call, so a percent sign in one isn't taken for the
            // marker of another. The enums are written as integers, which ties
            // repioguest_cells.txt to their numeric values. A change to this pattern, or to the
            // order of the arguments, needs that file made anew.
            out << QStringLiteral("%1,%2 [%3] %4:%5 b%6 %7 %8 w%9 m%10 h%11 v%12 t%13.%14 b%15.%16 l%17.%18 "
                                  "r%19.%20 [%21]")
                       .arg(row)
                       .arg(col)
                       .arg(sheet.cellText(row, col), QString::fromLatin1(v.typeName()), v.toString())
                       .arg(f.bold)
                       .arg(f.fontName)
                       .arg(f.fontSize)
                       .arg(f.wrap)
                       .arg(f.merged)
                       .arg(int(f.horizontal))
                       .arg(int(f.vertical))
                       .arg(int(f.topStyle))
                       .arg(int(f.top))
                       .arg(int(f.bottomStyle))
                       .arg(int(f.bottom))
                       .arg(int(f.leftStyle))
                       .arg(int(f.left))
                       .arg(int(f.rightStyle))
                       .arg(int(f.right))
                       .arg(f.numberFormat);
        }
        out << QStringLiteral("row %1 height %2").arg(row).arg(sheet.rowHeight(row));
    }
    for (int col = 1; col <= 8; ++col)
        out << QStringLiteral("column %1 width %2").arg(col).arg(sheet.columnWidth(col));
    return out;
}

} // namespace

// One office application serves most tests through m_starter and m_excel; the refusals and the
// failed opening build their own, so their faults stay out of the shared pair. The slots run in
// the order of declaration. nextDayWindows adds its rows after the tests of 5 March are done, and
// stopPoints works on 12 March, a day filled in initTestCase that no other test asks for.
class TstRepIOGuest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void bound_data();
    void bound();
    void blocks();
    void boundBeforeLaterIssues();
    void collector();
    void refusals_data();
    void refusals();
    void unreadableWorkbookIsTold();
    void sameCellsAndLooks();
    void nextDayWindows();
    void stopPoints_data();
    void stopPoints();

private:
    guestfixture::ReportFixture m_f;
    // Made in initTestCase, once the fixture has its office. The order of the members matters:
    // m_excel is built on *m_starter, which is built on the fixture's office, and destruction runs
    // the other way round.
    std::unique_ptr<guestfixture::SharedStarter> m_starter;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
};

// Besides opening the fixture it fills 12 March for stopPoints. Card i of 60 is issued at 08:00
// plus i minutes, the last at 08:59. Its five passages fall at 09:00 plus 10 * i + k minutes, with
// k from 1 to 5, so they run from 09:01 to 18:55. Each passage thus comes after its card's issue
// and on the same day, which gives 60 * 5 = 300 rows.
void TstRepIOGuest::initTestCase()
{
    QVERIFY(m_f.open(QFINDTESTDATA("../../../reports/templates/Template_IOGuest.fods")));
    // The day of many blocks (stopPoints).
    m_f.db->execute(QStringLiteral(
        "execute block as declare i integer = 0; declare k integer; "
        "declare t timestamp = '2024-03-12 08:00'; begin while (i < 60) do begin "
        "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (1000 + :i, 7000 + :i, "
        "'7' || :i, 'x', 3); "
        "insert into CARDLOG (N, DT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, PLANT_ID) values "
        "(1000 + :i, dateadd(:i minute to :t), 'Гость', 'Имя', 'Отч', 700 + :i, 7000 + :i, 2); "
        "k = 1; while (k <= 5) do begin "
        "insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT) values (0, "
        "dateadd(:i * 10 + :k minute to timestamp '2024-03-12 09:00'), 'E', 7 + mod(:k, 2), 100, "
        "1000 + :i, 'Проходная', 'Гость'); k = k + 1; end "
        "i = i + 1; end end"));
    m_starter = std::make_unique<guestfixture::SharedStarter>(*m_f.office);
    m_excel = std::make_unique<printing::ExcelTemplateReport>(*m_starter);
}

// Closes the documents after each test function and data row but leaves m_starter and m_excel
// standing, so the next report finds the same application.
void TstRepIOGuest::cleanup()
{
    m_f.closeAll();
}

// The bound has to be later than the start of the period, here 00:00 on 5 March. The time is
// judged on its own first sight: 24:00 gets the message about the time, not the one about the
// date.
void TstRepIOGuest::bound_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("error");
    const QDate d(2024, 3, 5);
    QTest::newRow("inside the period") << d << "12:00"
                                       << "";
    // Equal to the start is already too early, since no passage could lie between the two.
    QTest::newRow("at the start: refused") << d << "00:00"
                                           << "Некорректная дата окончания поиска событий!";
    // The hour is late but the day is the one before: date and time are compared together.
    QTest::newRow("before the start") << d.addDays(-1) << "23:59"
                                      << "Некорректная дата окончания поиска событий!";
    QTest::newRow("bad time") << d << "24:00"
                              << "Некорректно указано время в группе \"Искать входы-выходы до\"!";
}

// An accepted bound is told by an empty error text. The checks after the first comparison don't
// depend on the row and are repeated for each.
void TstRepIOGuest::bound()
{
    QFETCH(QDate, date);
    QFETCH(QString, time);
    QFETCH(QString, error);
    const repioguest::BoundResult b = repioguest::searchBound(date, timefield::read(time).time, at(0, 0));
    QCOMPARE(b.error, error);
    // The bound's time whole.
    const QDateTime last(QDate(2024, 3, 5), QTime(23, 59, 59, 999), Qt::UTC);
    // 23:59:59.999 must come back to the millisecond; a bound cut to the minute would lose the
    // passages of the day's last minute.
    QCOMPARE(repioguest::searchBound(last.date(), last.time(), at(0, 0)).bound, last);
    // The later of the two dates wins: 5 and 7 March give 7 March, while 5 and 4 March leave 5
    // March.
    QCOMPARE(repioguest::deEndAfterDe2Exit(QDate(2024, 3, 5), QDate(2024, 3, 7)), QDate(2024, 3, 7));
    QCOMPARE(repioguest::deEndAfterDe2Exit(QDate(2024, 3, 5), QDate(2024, 3, 4)), QDate(2024, 3, 5));
}

// A card takes one row for each event found, and one row if there are none. The day gives 3 + 2 +
// 1 + 1 = 7 rows, from 5 to 11, and row 12 is read to see that it is blank. Columns A to E
// describe the card, F to H the event.
void TstRepIOGuest::blocks()
{
    ScriptedMessages messages;
    // Qt Test can run this test alone or after others, so the application may or may not be
    // running yet. The check at the end expects one start if there were none before, and no new
    // one otherwise.
    const int startsBefore = m_starter->starts;
    const std::unique_ptr<printing::Workbook> wb = repioguest::make(*m_f.journal, *m_excel, day(), messages);
    QVERIFY(wb);
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(m_starter->last->visible());
    QVERIFY(QFileInfo::exists(
        m_f.exe.filePath(QStringLiteral("Входы-выходы посетителей 05.03.2024 - 05.03.2024.xls"))));
    const std::unique_ptr<printing::Sheet> sheet = wb->sheet(1);
    QCOMPARE(sheet->cellText(1, 1),
             QStringLiteral("Входы-выходы посетителей с гостевыми картами, выданными в период "
                            "05.03.2024 00:00 - 05.03.2024 23:59"));
    QCOMPARE(sheet->cellText(4, 6), QStringLiteral("Событие"));
    // Card 502 issued 09:00, three events: rows 5-7, A to E merged.
    QCOMPARE(sheet->typedCell(5, 1), QVariant(at(9, 0)));
    QCOMPARE(sheet->cellText(5, 1), QStringLiteral("05.03.24 09:00"));
    // Index n of this list is row n + 5 of the sheet: t[3] is row 8, where the second block
    // begins.
    const QList<QStringList> t = sheet->cellTexts(QStringLiteral("A5:H12"));
    QCOMPARE(t[0].mid(1, 3),
             (QStringList{"502", "Гость2 Имя Отч", "Завод / ООО \"Ромашка\" / Петров Пётр Петрович"}));
    QCOMPARE(t[0].mid(5), (QStringList{"05.03.24 09:05 вход", "Проходная", "Гость 2"}));
    QCOMPARE(t[1].mid(5), (QStringList{"05.03.24 10:30 выход", "Проходная", "Гость 2"}));
    QCOMPARE(t[2][5], QStringLiteral("05.03.24 12:00 выход"));
    for (int col = 1; col <= 5; ++col)
        QVERIFY(sheet->format(5, col).merged);
    // A merged block keeps its value in the top cell, so the lower rows read as empty. The border
    // at the block's foot is therefore looked for in row 7, its last row.
    QCOMPARE(sheet->cellText(7, 1), QString());
    QCOMPARE(sheet->format(7, 3).bottomStyle, printing::LineStyle::Continuous);
    QCOMPARE(sheet->format(7, 3).bottom, printing::BorderWeight::Thin);
    // The event columns differ from row to row and must not be merged with the rest of the block.
    QVERIFY(!sheet->format(7, 6).merged);
    // Card 501 issued 10:15:42, returned 12:00: the same-minute entry, the exit.
    QCOMPARE(t[3][0], QStringLiteral("05.03.24 10:15"));
    QVERIFY(sheet->format(8, 1).merged);
    QCOMPARE(sheet->typedCell(8, 5), QVariant(at(12, 0)));
    QCOMPARE(t[3][3], QStringLiteral("Завод / Цех №1 / Сидоров С.С."));
    QCOMPARE(t[3][5], QStringLiteral("05.03.24 10:15 вход"));
    QCOMPARE(t[4][5], QStringLiteral("05.03.24 11:59 выход"));
    // The paper pass has no row; the card unknown to the ACS one row, F-H empty.
    QCOMPARE(t[5][1], QStringLiteral("509"));
    QCOMPARE(t[5].mid(5), QStringList(3, QString()));
    // Merging starts with two events: a block of one row stays unmerged, whether it has one event
    // or none.
    QVERIFY(!sheet->format(10, 1).merged);
    // Card 502 reissued 13:00, bound 13:30: one event, no merge.
    QCOMPARE(t[6][1], QStringLiteral("502"));
    QCOMPARE(t[6][3], QStringLiteral("Фабрика / Цех №1 / Петров Пётр Петрович"));
    QCOMPARE(t[6][5], QStringLiteral("05.03.24 13:05 вход"));
    QVERIFY(!sheet->format(11, 1).merged);
    QCOMPARE(t[7], QStringList(8, QString()));
    // The application was started once and is kept for the next report.
    QCOMPARE(m_starter->starts, startsBefore + (startsBefore == 0 ? 1 : 0));
    QVERIFY(m_excel->IXLS());
}

// The bound limits the passages, not the cards. Иванов's card was issued at 13:00, after the bound
// of 12:30 but within the period, so he keeps a row whose event cell is empty. Sorting by name
// puts card 501 before card 502, the reverse of their order by date.
void TstRepIOGuest::boundBeforeLaterIssues()
{
    ScriptedMessages messages;
    const int starts = m_starter->starts;
    Request r = day(12, 30);
    r.byFio = true;
    const std::unique_ptr<printing::Workbook> wb = repioguest::make(*m_f.journal, *m_excel, r, messages);
    QVERIFY(wb);
    // The count may be 0 or 1 before the report, depending on which tests ran, but must not pass
    // 1.
    QVERIFY(m_starter->starts <= 1 && m_starter->starts >= starts);
    const std::unique_ptr<printing::Sheet> sheet = wb->sheet(1);
    // By name: Гость1 (2 events), Гость2 (3 events to 12:30), Гость6, Иванов (issued after the bound).
    const QList<QStringList> t = sheet->cellTexts(QStringLiteral("A5:H12"));
    QCOMPARE(t[0][2], QStringLiteral("Гость1 Имя Отч"));
    QCOMPARE(t[2][2], QStringLiteral("Гость2 Имя Отч"));
    QCOMPARE(t[4][5], QStringLiteral("05.03.24 12:00 выход"));
    QCOMPARE(t[5][2], QStringLiteral("Гость6 Имя Отч"));
    QCOMPARE(t[6][2], QStringLiteral("Иванов Имя Отч"));
    QCOMPARE(t[6][5], QString());
    QCOMPARE(t[7], QStringList(8, QString()));
}

// The same day seen by an operator who is not a super administrator: the sheet holds card 503,
// which is absent from the rows in blocks(), and nothing else. The session is copied before it is
// changed, because the other tests go on using the one in the fixture.
void TstRepIOGuest::collector()
{
    TOperatorSession plain = m_f.session;
    plain.IsSuperAdmin = false;
    guestlog::VisitorJournal journal(*m_f.db, plain, {});
    ScriptedMessages messages;
    const std::unique_ptr<printing::Workbook> wb = repioguest::make(journal, *m_excel, day(23, 59), messages);
    QVERIFY(wb);
    const std::unique_ptr<printing::Sheet> sheet = wb->sheet(1);
    QCOMPARE(sheet->cellTexts(QStringLiteral("A5:H6")),
             (QList<QStringList>{{"05.03.24 08:00", "503", "Иванова Имя Отч", " / ", "",
                                  "05.03.24 09:00 выход через картоприемник", "Картоприемник", "Гость 3"},
                                 QStringList(8, QString())}));
}

// Each row takes a fresh day() and spoils one thing, so one refusal can't hide another. The times
// come from timefield::read, as typed text would: "__:__" is a field left blank and "1_:__" one
// left half filled.
void TstRepIOGuest::refusals_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<bool>("noTemplate");
    QTest::addColumn<IMessages::Kind>("kind");
    QTest::addColumn<QString>("text");
    Request r = day();
    r.t1 = timefield::read(QStringLiteral("__:__")).time;
    QTest::newRow("period time") << r << false << IMessages::Kind::Warning << "Некорректно указано время!";
    r = day();
    r.d2 = QDate(2024, 3, 4);
    QTest::newRow("period") << r << false << IMessages::Kind::Warning << "Некорректный период!";
    r = day();
    r.tEnd = timefield::read(QStringLiteral("1_:__")).time;
    QTest::newRow("bound time") << r << false << IMessages::Kind::Warning
                                << "Некорректно указано время в группе \"Искать входы-выходы до\"!";
    // The bound is 00:00 on 5 March, the very start of the period, and is refused as in
    // bound_data().
    r = day(0, 0);
    QTest::newRow("bound at the start")
        << r << false << IMessages::Kind::Warning << "Некорректная дата окончания поиска событий!";
    QTest::newRow("no template") << day() << true << IMessages::Kind::Warning
                                 << "Шаблон отчета (Template_IOGuest.xls) не найден!";
}

void TstRepIOGuest::refusals()
{
    QFETCH(Request, request);
    QFETCH(bool, noTemplate);
    QFETCH(IMessages::Kind, kind);
    QFETCH(QString, text);
    guestfixture::RefusedRun run(m_f, noTemplate);
    ScriptedMessages messages;
    QVERIFY(!repioguest::make(run.journal, run.excel, request, messages));
    run.check(messages, kind, text);
}

// Here the request is good and the opening fails, so the message is an error, where the refusals
// above are warnings. It names the report's own file in ExeDir, not the template, and puts the
// cause on a second line. The starter is local so that failOpen doesn't reach the shared one.
void TstRepIOGuest::unreadableWorkbookIsTold()
{
    guestfixture::SharedStarter starter(*m_f.office);
    starter.failOpen = true;
    printing::ExcelTemplateReport excel(starter);
    ScriptedMessages messages;
    QVERIFY(!repioguest::make(*m_f.journal, excel, day(), messages));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
    QCOMPARE(messages.shown.first().text,
             QStringLiteral("Не удалось открыть файл \"") + m_f.session.ExeDir +
                 QStringLiteral(
                     "Входы-выходы посетителей 05.03.2024 - 05.03.2024.xls\"! Ошибка:\nthe file is damaged"));
}

void TstRepIOGuest::sameCellsAndLooks()
{
    // The sheets as the report made them event row by event row, read back
    // the same way: by date to 13:30 and by name to the day's end.
    QStringList got;
    // A bound at 23:59 takes in the passages the first request leaves out, such as the exit at
    // 14:00, and the sorting differs as well.
    Request byName = day(23, 59);
    byName.byFio = true;
    for (const Request& r : {day(), byName}) {
        ScriptedMessages messages;
        const std::unique_ptr<printing::Workbook> wb = repioguest::make(*m_f.journal, *m_excel, r, messages);
        QVERIFY(wb);
        got += dump(*wb->sheet(1));
        // Both requests cover the same period, and the file name seen in blocks() is made of the
        // period, so the first workbook is closed before the second is made.
        wb->close();
    }
    QFile expected(QFINDTESTDATA("repioguest_cells.txt"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    // The file ends with a line break; skipping empty parts keeps that from adding an entry at the
    // end. No entry of dump() is empty, so nothing else is dropped.
    const QStringList want =
        QString::fromUtf8(expected.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // On a difference the whole result goes to the temporary folder, where it can be compared with
    // the expected file. If it can't be written, the comparison still goes on.
    if (got != want) {
        QFile actual(QDir::temp().filePath(QStringLiteral("repioguest_cells.actual.txt")));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(got.join(QLatin1Char('\n')).toUtf8() + '\n');
        // QCOMPARE returns at the first entry that differs and shows both texts. The loop ends
        // with the shorter list, and the sizes are compared after it for the case where one list
        // is the beginning of the other.
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
            QCOMPARE(got[i], want[i]);
        QCOMPARE(got.size(), want.size());
    }
}

void TstRepIOGuest::nextDayWindows()
{
    guestfixture::fillNextDay(*m_f.db);
    Request r;
    r.d1 = QDate(2024, 3, 6);
    r.d2 = QDate(2024, 3, 6);
    r.dEnd = QDate(2024, 3, 6);
    // 506 leaves at 16:00 and 507 on 20 March, both after 15:00, so each shows its entry alone,
    // while 505's exit at 12:00 is listed.
    r.tEnd = QTime(15, 0);
    ScriptedMessages messages;
    const std::unique_ptr<printing::Workbook> wb = repioguest::make(*m_f.journal, *m_excel, r, messages);
    QVERIFY(wb);
    QStringList got;
    // The second row of a merged block has no card number, hence "|06.03.24 12:00 выход" for 505.
    // Four rows of data out of the six read leave two that are a bare bar.
    for (const QStringList& row : wb->sheet(1)->cellTexts(QStringLiteral("A5:H10")))
        got << row[1] + QLatin1Char('|') + row[5];
    // 505 keeps its passages past the paper pass numbered 1005; 506 and 507,
    // given back after the bound, list nothing after it.
    QCOMPARE(got, (QStringList{"507|06.03.24 08:30 вход", "505|06.03.24 11:00 вход", "|06.03.24 12:00 выход",
                               "506|06.03.24 10:00 вход", "|", "|"}));
}

// 12.03.2024: 60 cards issued a minute apart from 08:00, five passages
// each: 300 rows and 300 merged columns, several blocks of each. Written
// into a sheet that keeps the calls: the rows and the merges and borders go
// in a few bulk calls, and a stop asked for while reading a row, writing a
// block of rows or a block of ranges ends the fill before its next write.
void TstRepIOGuest::stopPoints_data()
{
    // stopAt is the first word of a recorded call, or "step" for a row being read; empty means the
    // fill runs to its end. lastCalls is how the list of calls must end. The title is written
    // before the first row is read, so a stop there leaves "setCell 1 1" last. A stop at mergeEach
    // still lets the borders of the same 200 ranges through: the two belong to one block.
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<QStringList>("lastCalls");
    QTest::newRow("no stop") << QString() << QStringList{};
    QTest::newRow("reading a row") << "step" << QStringList{"setCell 1 1"};
    QTest::newRow("first block of rows") << "setValues" << QStringList{"setValues 6 1 250"};
    QTest::newRow("first block of ranges")
        << "mergeEach" << QStringList{"mergeEach 200", "setBordersEach 200"};
}

// Calls fill() directly on a sheet that records, so neither an office nor a template takes part.
// The rows are numbered as fill() writes them, from row 6, whereas the finished workbook in
// blocks() has its data from row 5.
void TstRepIOGuest::stopPoints()
{
    QFETCH(QString, stopAt);
    QFETCH(QStringList, lastCalls);
    Request r;
    r.d1 = r.d2 = r.dEnd = QDate(2024, 3, 12);
    const guestlog::PeriodResult period = guestlog::reportPeriod(r);
    QVERIFY(period.ok());
    testsupport::RecordingSheet sheet;
    bool asked = false;
    const auto ask = [&](const QString& at) {
        // The flag makes the request once, at the first match; "step" and setValues come round
        // again in a full run.
        if (!asked && at == stopAt) {
            asked = true;
            requestTermination();
        }
    };
    sheet.onCall = [&](const QString& call) { ask(call.section(u' ', 0, 0)); };
    Progress progress;
    progress.step = [&] { ask(QStringLiteral("step")); };
    bool stopped = false;
    try {
        guestlog::JournalRun run(*m_f.journal);
        repioguest::fill(run, sheet, r, period.period, QDateTime(r.dEnd, r.tEnd), progress);
    } catch (const StopRequested&) {
        stopped = true;
    }
    // The request outlives the fill that it ended, so it is withdrawn before any check can return;
    // otherwise the next data row would start with a stop pending.
    clearTerminationRequest();
    QCOMPARE(stopped, !stopAt.isEmpty());
    if (stopped) {
        QCOMPARE(sheet.calls.mid(sheet.calls.size() - lastCalls.size()), lastCalls);
        return;
    }
    QCOMPARE(sheet.rowsWritten, 300);
    QCOMPARE(sheet.cleared.size(), 60);
    // One range for each of the five columns A to E of each card: 60 * 5 = 300. The borders must
    // cover the same ranges in the same order.
    QCOMPARE(sheet.merged.size(), 300);
    QCOMPARE(sheet.bordered, sheet.merged);
    QCOMPARE(sheet.merged.first(), QStringLiteral("A6:A10"));
    // 300 rows from row 6 end at row 305, so the last card takes rows 301 to 305.
    QCOMPARE(sheet.merged.last(), QStringLiteral("E301:E305"));
    // Many ranges to a call: a few calls for 60 blocks.
    QCOMPARE(sheet.count(QStringLiteral("setValues")), 2);
    // 300 ranges in blocks of up to 200 make two calls, as 300 rows in blocks of up to 250 do for
    // setValues. The 60 cleared ranges fit into one.
    QCOMPARE(sheet.count(QStringLiteral("mergeEach")), 2);
    QCOMPARE(sheet.count(QStringLiteral("clearEach")), 1);
}

QTEST_MAIN(TstRepIOGuest)
#include "tst_repioguest.moc"
