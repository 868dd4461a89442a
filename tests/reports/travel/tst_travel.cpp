// One person's entries and exits: the texts of the events, the checks and
// their messages, the text list to the character, the workbook read back
// from a headless office, and the window (employee boxes, period, grid).

#include "core/coresupport.h"
#include "passages/passagefixture.h"
#include "staffdoubles.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "reports/travel/TFTravel.h"
#include "reports/travel/travel.h"
#include "shared/TFErrList.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/errorreport.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/periodgroup.h"
#include "tests/support/commandtable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace passagetest;

namespace
{

using stafftest::HeadlessStarter;

// The braces fill Passage by position, so the arguments depend on the order of its fields. Only
// the time, the event number and the point vary between the passages of these tests.
passages::Passage move(const QDateTime& dt, int ev, const QString& point)
{
    return {1, dt, ev, 1, point, QString()};
}

} // namespace

// The slots share one database, which initTestCase fills once. Qt Test runs them in the order
// declared here, so the rows that holdingToTheTenThousandth adds come after the other tests have
// read theirs. A new slot that writes rows must not disturb the counts expected for persons 1 and
// 2.
class TstTravel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void vv_data();
    void vv();
    void checks_data();
    void checks();
    void textList();
    void workbook_data();
    void workbook();
    void window();
    void commandTable();
    void holdingToTheTenThousandth();

private:
    // Declared before m_db because members are destroyed in reverse order: the connection goes
    // first, then the database it came from.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
};

// Person 1 holds two cards in turn and person 2 holds none, which gives the later tests a result
// joined over cards and a refusal for want of a card.
void TstTravel::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // The apostrophe and the leading slash are deliberate test data: window() expects both in the
    // employee box, but only the apostrophe in the suggested file name.
    person(*m_db, 1, QStringLiteral("О'Нил"), QStringLiteral("Шон"), QStringLiteral("/Петрович"));
    person(*m_db, 2, QStringLiteral("Без"), QStringLiteral("Карты"));
    // The window test picks person 1 by this number in ComboTab, and expects person 2's number to
    // appear there once that employee is chosen by name.
    m_db->execute(QStringLiteral("update PERSONNEL set TABN='0012' where USER_ID=1"));
    m_db->execute(QStringLiteral("update PERSONNEL set TABN='0099' where USER_ID=2"));
    // Card 10 ends at 09:00 on 10 March and card 11 begins at 10:00 with no end given, so a period
    // over the whole of March spans both holdings.
    holding(*m_db, 1, 10, at(2024, 1, 1), at(2024, 3, 10, 9));
    holding(*m_db, 1, 11, at(2024, 3, 10, 10));
    logEvent(*m_db, 10, at(2024, 3, 5, 8, 1, 30), 7, QStringLiteral("Проходная 1"));
    // Event 10 is a permission, not a passage made. The run over all of March with the request's
    // last flag off leaves it out and counts 2 of these 3 events; the window with ChDozv checked
    // lists it.
    logEvent(*m_db, 11, at(2024, 3, 12, 17, 45), 10, QStringLiteral("Ворота"));
    logEvent(*m_db, 11, at(2024, 3, 12, 18, 0), 8, QStringLiteral("Ворота"));
}

void TstTravel::vv_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("text");
    // The space after "вход" is part of the expected text, and the workbook test finds it in the
    // cell as well.
    QTest::newRow("7") << 7 << "вход ";
    QTest::newRow("8") << 8 << "выход";
    QTest::newRow("9") << 9 << "разрешен вход";
    QTest::newRow("10") << 10 << "разрешен выход";
    QTest::newRow("166") << 166 << "въезд";
    QTest::newRow("167") << 167 << "выезд";
    // A number without a text of its own gives an empty string, not an error.
    QTest::newRow("other") << 131 << "";
}

void TstTravel::vv()
{
    QFETCH(int, event);
    QFETCH(QString, text);
    QCOMPARE(travel::VV(event), text);
}

// The employee and the period are checked independently, so one run can give two messages. The
// card message does not join them: it appears only where both of those checks pass.
void TstTravel::checks_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("rows"); // -1: no result

    const QDate d1(2024, 3, 1);
    QTest::newRow("no employee") << 0 << d1 << d1 << QStringList{"Выберите сотрудника!"} << -1;
    QTest::newRow("end empty") << 1 << d1 << QDate() << QStringList{"Задайте период!"} << -1;
    QTest::newRow("end before start")
        << 1 << d1 << d1.addDays(-1) << QStringList{"Задан некорректный период!"} << -1;
    // Every failing check says so.
    QTest::newRow("no employee, end empty")
        << 0 << d1 << QDate() << QStringList{"Выберите сотрудника!", "Задайте период!"} << -1;
    QTest::newRow("no employee, end before start")
        << 0 << d1 << d1.addDays(-1) << QStringList{"Выберите сотрудника!", "Задан некорректный период!"}
        << -1;
    QTest::newRow("no card") << 2 << d1 << QDate(2024, 3, 31)
                             << QStringList{"В указанный период сотруднику не была выдана карта."} << -1;
    // Card 10 is held on these days but has no events then. That is a successful run with an empty
    // list and no message, unlike the -1 of a refused one.
    QTest::newRow("card, no passages") << 1 << QDate(2024, 3, 6) << QDate(2024, 3, 7) << QStringList{} << 0;
    // The two rows are the entry of 5 March on card 10 and the exit of 12 March at 18:00 on card
    // 11.
    QTest::newRow("two cards") << 1 << d1 << QDate(2024, 3, 31) << QStringList{} << 2;
}

void TstTravel::checks()
{
    QFETCH(int, user);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, shown);
    QFETCH(int, rows);
    ScriptedMessages messages;
    // The request is filled by position. Its last field, false, leaves out the "разрешен" events;
    // the name is left blank and the run still succeeds.
    const auto moves = travel::run(*m_db, {user, QString(), from, to, false}, messages);
    QCOMPARE(messages.texts(), shown);
    // A missing result becomes -1 so that it cannot be mistaken for an empty list, whose size is
    // 0.
    QCOMPARE(moves ? static_cast<int>(moves->size()) : -1, rows);
}

// Compares the whole list with fixed lines. The print date and the locale are passed in, so the
// outcome depends on neither the day nor the machine's settings.
void TstTravel::textList()
{
    const QList<passages::Passage> moves{move(at(2024, 3, 5, 8, 1, 30), 7, QStringLiteral("Проходная 1")),
                                         move(at(2024, 3, 12, 17, 45), 10, QStringLiteral("Ворота"))};
    const QStringList lines = travel::textLines(QStringLiteral("О'Нил Шон"), QStringLiteral("01.03.2024"),
                                                QStringLiteral("31.03.2024"), moves, QDate(2024, 4, 2),
                                                QLocale(QLocale::Russian, QLocale::Russia));
    // The date, time and event fields are padded to 14, 10 and 18 characters: "разрешен выход" has
    // 14, so 4 spaces follow it. The time 08:01:30 is cut to minutes.
    const QStringList expected{
        "Информация о входах-выходах сотрудника О'Нил Шон",
        "за период с 01.03.2024 по 31.03.2024",
        "",
        "",
        "ДАТА          ВРЕМЯ     ВХОД/ВЫХОД        ТУРНИКЕТ",
        "",
        "05.03.2024    08:01     вход              Проходная 1",
        "12.03.2024    17:45     разрешен выход    Ворота",
        "",
        "02.04.2024",
    };
    QCOMPARE(lines, expected);
    // The headings start in columns 1, 15, 25 and 43, and so do the values.
    QCOMPARE(lines[4].indexOf(QStringLiteral("ВРЕМЯ")), 14);
    // indexOf counts from 0, hence 24 for column 25, and 42 below for column 43.
    QCOMPARE(lines[4].indexOf(QStringLiteral("ВХОД")), 24);
    QCOMPARE(lines[4].indexOf(QStringLiteral("ТУРНИКЕТ")), 42);
    QCOMPARE(lines[6].indexOf(QStringLiteral("Проходная")), 42);
    // A longer text is not cut.
    const QStringList longer = travel::textLines(
        QStringLiteral("x"), {}, {}, {move(at(2024, 3, 5), 10, QStringLiteral("Т"))}, QDate(2024, 4, 2));
    QVERIFY(longer[6].endsWith(QStringLiteral("разрешен выход    Т")));
    // "/" and ":" stay out of the file name.
    QCOMPARE(travel::textPath(QStringLiteral("/exe/"), QStringLiteral("О'Нил Шон /Петрович:")),
             QStringLiteral("/exe/Информация о входах-выходах сотрудника О'Нил Шон Петрович.txt"));
}

void TstTravel::workbook_data()
{
    QTest::addColumn<bool>("empty");
    QTest::newRow("two passages") << false;
    QTest::newRow("no passages: headings only") << true;
}

// Writes the workbook in a real headless office and reads it back through the same interface, so
// texts, types and formats are checked as the office holds them.
void TstTravel::workbook()
{
    QFETCH(bool, empty);
    QList<passages::Passage> moves;
    if (!empty)
        moves = {move(at(2024, 3, 5, 8, 1, 30), 7, QStringLiteral("Проходная 1")),
                 move(at(2024, 3, 12, 17, 45), 167, QStringLiteral("Ворота \"Юг\""))};
    // Declared before the workbook and the sheet, so the office is destroyed after them.
    auto office = printing::startHeadlessOffice();
    auto wb = travel::toWorkbook(*office, QStringLiteral("О'Нил Шон"), QStringLiteral("01.03.2024"),
                                 QStringLiteral("31.03.2024"), moves);
    auto sheet = wb->sheet(1);
    QCOMPARE(sheet->cellText(1, 1), QStringLiteral("Информация о входах-выходах сотрудника О'Нил Шон"));
    QCOMPARE(sheet->cellText(2, 1), QStringLiteral("за период с 01.03.2024 по 31.03.2024"));
    // The titles take rows 1 and 2, the headings row 4, and the passages begin in row 5.
    QCOMPARE(sheet->cellTexts(QStringLiteral("A4:D4")),
             (QList<QStringList>{{"Дата", "Время", "Вход/Выход", "Турникет"}}));
    QVERIFY(sheet->format(1, 1).bold);
    QVERIFY(sheet->format(4, 4).bold);
    QCOMPARE(sheet->format(4, 2).topStyle, printing::LineStyle::Continuous);
    QCOMPARE(sheet->format(4, 2).top, printing::BorderWeight::Medium);
    // Column A fits the dates, not the title above them.
    QVERIFY2(sheet->columnWidth(1) < 20, qPrintable(QString::number(sheet->columnWidth(1))));
    if (empty) {
        // Row 5 would hold the first passage, so a null cell there shows that nothing was written
        // below the headings.
        QVERIFY(sheet->cell(5, 1).isNull());
        return;
    }
    QCOMPARE(sheet->cellTexts(QStringLiteral("A5:D6")),
             (QList<QStringList>{{"05.03.2024", "08:01", "вход ", "Проходная 1"},
                                 {"12.03.2024", "17:45", "выезд", "Ворота \"Юг\""}}));
    // cellTexts compares only what is displayed. These checks make sure that the cells hold a real
    // date and a real time rather than text that looks like them.
    QCOMPARE(sheet->typedCell(5, 1), QVariant(QDate(2024, 3, 5)));
    QCOMPARE(sheet->typedCell(6, 2), QVariant(QTime(17, 45)));
    // Row 6 is the last passage, so this also shows that the formatting reaches the end of the
    // list.
    QCOMPARE(sheet->format(6, 3).horizontal, printing::HAlign::Center);
    QCOMPARE(sheet->format(6, 3).bottom, printing::BorderWeight::Thin);
    QCOMPARE(sheet->format(6, 3).bottomStyle, printing::LineStyle::Continuous);
}

// Takes one window through refusals, a run, the text export and a change of employee. The steps
// build on each other: each relies on the dates, the selection and the emptied messages left by
// the one before. The doubles are declared before the window, so they outlive it.
void TstTravel::window()
{
    TOperatorSession session;
    session.IsSuperAdmin = true;
    session.ExeDir = QStringLiteral("/exe/");
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock(at(2024, 3, 13, 9));
    TMainDM dm(session, messages, launcher, clock);
    dm.connect(m_t->params());
    RecordingReporter reporter;
    HeadlessStarter starter;
    TFTravel w({dm, session, messages, reporter, clock, starter});

    // The period opens as the week up to the clock's day: 13 March less 7 days is 6 March.
    QCOMPARE(w.DEn->date(), QDate(2024, 3, 6));
    QCOMPARE(w.DEk->date(), QDate(2024, 3, 13));
    // The period is the period group of dates, "с" and "по".
    const auto* dates = w.findChild<PeriodGroup*>();
    QVERIFY(dates);
    QCOMPARE(dates->fromDate, w.DEn);
    QCOMPARE(dates->toDate, w.DEk);
    QVERIFY(!dates->fromTime && !dates->toTime);
    QStringList captions;
    for (const QLabel* l : dates->findChildren<QLabel*>())
        captions << l->text();
    QCOMPARE(captions, (QStringList{QStringLiteral("с"), QStringLiteral("по")}));
    QVERIFY(w.ChDozv->text().contains(QStringLiteral("\"разрешен вход\" и \"разрешен выход\"")));
    // Nobody is selected at first, which is what makes the next two runs ask for an employee.
    QCOMPARE(w.ComboSotr->currentIndex(), -1);

    w.BBDoItClick();
    QCOMPARE(messages.texts(), QStringList{"Выберите сотрудника!"});
    messages.clear();
    // Every failing check is told, in the order of the checks.
    w.DEk->setDate(QDate(2024, 3, 1));
    w.BBDoItClick();
    QCOMPARE(messages.texts(), (QStringList{"Выберите сотрудника!", "Задан некорректный период!"}));
    messages.clear();
    // Restores a valid end, since 1 March lies before the start of 6 March and would be refused
    // again.
    w.DEk->setDate(QDate(2024, 3, 13));

    // Choosing a number selects its employee; the reverse is checked further down, where choosing
    // a name changes the number.
    w.ComboTab->setCurrentIndex(w.ComboTab->findText(QStringLiteral("0012")));
    QCOMPARE(w.ComboSotr->currentText(), QStringLiteral("О'Нил Шон /Петрович"));
    w.ChDozv->setChecked(true);
    w.BBDoItClick();
    QVERIFY(messages.texts().isEmpty());
    QVERIFY(w.moveOpen());
    // From 6 to 13 March there are the permission at 17:45 and the exit at 18:00 on 12 March. The
    // entry of 5 March falls before the period.
    QCOMPARE(w.DBGrid1->rowCount(), 2);
    QCOMPARE(w.DBGrid1->item(0, 0)->text(), QStringLiteral("12.03.2024 17:45"));
    QCOMPARE(w.DBGrid1->item(0, 1)->text(), QStringLiteral("разрешен выход"));
    QCOMPARE(w.DBGrid1->item(1, 2)->text(), QStringLiteral("Ворота"));
    QCOMPARE(w.DBGrid1->item(1, 3)->text(), QStringLiteral("ok"));

    QStringList listed;
    QString file;
    // Receives the filled list and copies out its lines and file name for the checks below.
    w.execList = [&](TFErrList& list) {
        listed = list.lines();
        file = list.suggestedFile();
    };
    w.BBPrintClick();
    QCOMPARE(listed.value(1), QStringLiteral("за период с 06.03.2024 по 13.03.2024"));
    // Six lines up to the blank one under the headings, two passages, a blank line and the date
    // make 10.
    QCOMPARE(listed.size(), 10);
    QCOMPARE(file, QStringLiteral("/exe/Информация о входах-выходах сотрудника О'Нил Шон Петрович.txt"));

    // Another employee closes the result; the exports then do nothing.
    w.ComboSotr->setCurrentIndex(w.ComboSotr->findText(QStringLiteral("Без Карты")));
    QCOMPARE(w.ComboTab->currentText(), QStringLiteral("0099"));
    QVERIFY(!w.moveOpen());
    // Emptied first, so that lines found afterwards could only come from a new call of execList.
    listed.clear();
    w.BBPrintClick();
    QVERIFY(listed.isEmpty());
    w.BBDoItClick();
    // The exact comparison also shows that the export without a result gave no message of its own.
    QCOMPARE(messages.texts(), QStringList{"В указанный период сотруднику не была выдана карта."});

    w.DEk->setDate({});
    // Leaving the start field while the end is empty copies the start date, 6 March, into the end.
    w.DEnExit();
    QCOMPARE(w.DEk->date(), QDate(2024, 3, 6));
    QVERIFY(reporter.reported.isEmpty());
}

void TstTravel::commandTable()
{
    TOperatorSession session;
    session.IsSuperAdmin = true;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock(at(2024, 3, 13, 9));
    TMainDM dm(session, messages, launcher, clock);
    dm.connect(m_t->params());
    RecordingReporter reporter;
    HeadlessStarter starter;
    TFTravel w({dm, session, messages, reporter, clock, starter});
    w.show();
    // Qt delivers a window's shortcuts only while that window is active, so the F9 press further
    // down depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    testsupport::checkCommands(&w,
                               {
                                   {"NDoIt", Qt::Key_F9, "Выполнить", "BBDoIt"},
                                   {"NClose", Qt::Key_Escape, "Выход", "BBClose"},
                                   {"BBExcel", {}, "В MSExcel", "BBExcel"},
                                   {"BBPrint", {}, "В текстовый файл", "BBPrint"},
                               },
                               &messages);
    // The pop-up menu lists the two commands with a key; the button and F9 run the same one once.
    QStringList popup;
    for (const QAction* a : w.actions())
        popup << a->text();
    QCOMPARE(popup, (QStringList{"Выполнить", "Выход"}));
    // The captions name the keys.
    QCOMPARE(w.BBDoIt->text(), QStringLiteral("Выполнить - F9"));
    QCOMPARE(w.BBClose->text(), QStringLiteral("Выход - Esc"));
    // With no employee chosen, each run of the command gives exactly one message, so a command
    // wired twice would show as two.
    w.BBDoIt->click();
    QCOMPARE(messages.texts(), QStringList{"Выберите сотрудника!"});
    messages.clear();
    QTest::keyClick(&w, Qt::Key_F9);
    QCOMPARE(messages.texts(), QStringList{"Выберите сотрудника!"});
    QVERIFY(reporter.reported.isEmpty());
}

// A card that changes hands at 12:00:00.0003: each holder gets exactly the
// passages inside his holding, its bounds compared as stored.
void TstTravel::holdingToTheTenThousandth()
{
    // New persons and a new card keep these holdings apart from the rows the other tests count on.
    person(*m_db, 3, QStringLiteral("Точнов"), QStringLiteral("Тимур"));
    person(*m_db, 4, QStringLiteral("Прежний"), QStringLiteral("Пётр"));
    const QDateTime noon = at(2024, 3, 5, 12);
    const QDateTime evening = at(2024, 3, 5, 18);
    // The second argument of exact counts ten-thousandths of a second. QDateTime keeps only whole
    // milliseconds, so bounds passed through it could not tell 12:00:00.0000 from 12:00:00.0003.
    holding(*m_db, 4, 20, exact(at(2024, 1, 1), 0), exact(noon, 0));
    // Both ends belong to the holding: the events at exactly .0003 and .0007 are this holder's,
    // while the one at .0008 is already outside.
    holding(*m_db, 3, 20, exact(noon, 3), exact(evening, 7));
    logEvent(*m_db, 20, exact(noon, 0), 7);      // the earlier holder's, 0.3 ms before
    logEvent(*m_db, 20, exact(noon, 3), 8);      // his own, as the holding begins
    logEvent(*m_db, 20, exact(evening, 7), 166); // his own, as it ends
    logEvent(*m_db, 20, exact(evening, 8), 167); // nobody's
    // Runs the report for one person over March and gives each passage as its time and event
    // number. A refused run yields an empty list, which then fails the comparison.
    const auto kinds = [&](int user) {
        ScriptedMessages messages;
        const auto moves =
            travel::run(*m_db, {user, QString(), QDate(2024, 3, 1), QDate(2024, 3, 31), false}, messages);
        QStringList out;
        for (const passages::Passage& p : moves.value_or(QList<passages::Passage>{}))
            out << p.dt.toString(QStringLiteral("dd.MM hh:mm:ss ")) + QString::number(p.event);
        return out;
    };
    // The printed time stops at seconds, so both noon events read 12:00:00; the event number, 8
    // here and 7 below, tells whose passage it is.
    QCOMPARE(kinds(3), (QStringList{"05.03 12:00:00 8", "05.03 18:00:00 166"}));
    QCOMPARE(kinds(4), QStringList{"05.03 12:00:00 7"});
}

// The test class is defined in this source file, so the moc output has to be included here for its
// slots to be found.
QTEST_MAIN(TstTravel)
#include "tst_travel.moc"
