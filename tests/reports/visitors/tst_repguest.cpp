// The visitor report on the fixture day, read back from a headless office:
// first entry and last exit, RGTip, the file names by RGZL, the column
// deletions, an empty period, the typed cells and the messages.

#include "guestfixture.h"

#include "printing/libreoffice.h"
#include "reports/visitors/repguest.h"
#include "shared/messages.h"
#include "shared/timefield.h"

#include <QTest>

using guestfixture::at;
using guestlog::PassageEvent;
using guestlog::PassageKind;

// The firstLast table keeps whole lists of events in one column. Qt derives the metatype of
// QList<PassageEvent> from that of its element, so declaring the element serves both addColumn and
// QFETCH. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(guestlog::PassageEvent)

namespace
{

// Sets just the fields the firstLast rows vary: a time on the fixture day and the kind of passage.
// Whatever else an event holds keeps its default.
PassageEvent ev(int h, int m, PassageKind kind)
{
    PassageEvent e;
    e.DT = at(h, m);
    e.kind = kind;
    return e;
}

// The base request: 5 March 2024 from start to end, the other fields at their defaults. The
// defaults matter to the tests: the times give the 00:00 - 23:59 of the title, and the columns
// begin ticked. A test copies this and changes what it is about.
repguest::Request day()
{
    repguest::Request r;
    r.d1 = QDate(2024, 3, 5);
    r.d2 = QDate(2024, 3, 5);
    return r;
}

} // namespace

// The tests enter the report at different depths. firstLast and fileNames call plain functions,
// tip and nextDayWindows stop at the collected lines, and the others go through make() to a
// finished workbook and read its cells. One fixture serves the whole class. Qt Test runs the slots
// in the order of declaration, so nextDayWindows, which adds rows to the shared database, stands
// last and the tests before it don't meet those rows.
class TstRepGuest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void firstLast_data();
    void firstLast();
    void fileNames_data();
    void fileNames();
    void tip_data();
    void tip();
    void reportReadBack();
    void untickedColumnsGo();
    void emptyPeriod();
    void refusals_data();
    void refusals();
    void nextDayWindows();

private:
    QStringList fios(const repguest::Request& r);
    std::unique_ptr<printing::Sheet> make(const repguest::Request& r, ScriptedMessages& messages);

    guestfixture::ReportFixture m_f;
    // Keeps the workbook open while a test reads the sheet that make() returned. Being declared
    // after m_f, it is destroyed before the fixture.
    std::unique_ptr<printing::Workbook> m_wb;
};

// Runs once. If the fixture can't be opened, QVERIFY fails here and Qt Test runs none of the test
// functions.
void TstRepGuest::initTestCase()
{
    QVERIFY(m_f.open(QFINDTESTDATA("../../../reports/templates/Template_Guest.fods")));
}

// Qt Test calls this after each test function and each data row, a failed one too, so an early
// return from a QCOMPARE leaves no workbook open. The pointer is dropped before the fixture closes
// its documents.
void TstRepGuest::cleanup()
{
    m_wb.reset();
    m_f.closeAll();
}

// The rows fix the rule for the pair: the first entry opens the visit, and an exit counts as the
// last one if it follows that entry. Either end may be missing, which the table writes as an empty
// string.
void TstRepGuest::firstLast_data()
{
    QTest::addColumn<QList<PassageEvent>>("events");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    const auto E = PassageKind::Entry;
    const auto X = PassageKind::Exit;
    const auto C = PassageKind::CollectorExit;
    QTest::newRow("two in, two out") << QList<PassageEvent>{ev(9, 1, E), ev(12, 0, X), ev(13, 0, E),
                                                            ev(17, 30, X)}
                                     << "09:01"
                                     << "17:30";
    QTest::newRow("only an exit") << QList<PassageEvent>{ev(12, 0, X)} << ""
                                  << "12:00";
    QTest::newRow("none") << QList<PassageEvent>{} << ""
                          << "";
    QTest::newRow("only an entry") << QList<PassageEvent>{ev(9, 0, E)} << "09:00"
                                   << "";
    // The exit at 08:00 precedes the entry at 09:00, so it belongs to no visit that began here:
    // first is 09:00 and last stays empty.
    QTest::newRow("exit before the entry is not last")
        << QList<PassageEvent>{ev(8, 0, X), ev(9, 0, E)} << "09:00"
        << "";
    QTest::newRow("collector exit counts") << QList<PassageEvent>{ev(9, 0, E), ev(18, 0, C)} << "09:00"
                                           << "18:00";
    // With no entry there is nothing an exit must follow, so the later of the two is taken: 18:00,
    // not 08:00.
    QTest::newRow("no entry, last is an entry-less collector")
        << QList<PassageEvent>{ev(8, 0, X), ev(18, 0, C)} << ""
        << "18:00";
}

void TstRepGuest::firstLast()
{
    QFETCH(QList<PassageEvent>, events);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const repguest::FirstLast f = repguest::firstEntryLastExit(events);
    // Either end can be absent, so it is tested before it is dereferenced. An absent one becomes a
    // null QString, which compares equal to the empty text of the table.
    QCOMPARE(f.first ? f.first->DT.toString(QStringLiteral("hh:mm")) : QString(), first);
    QCOMPARE(f.last ? f.last->DT.toString(QStringLiteral("hh:mm")) : QString(), last);
}

// The value of zl changes the wording of the name, while the dates are written the same way in the
// three rows.
void TstRepGuest::fileNames_data()
{
    QTest::addColumn<int>("zl");
    QTest::addColumn<QString>("name");
    QTest::newRow("all") << 0 << "Отчет по посетителям 05.03.2024 - 06.03.2024.xls";
    QTest::newRow("list") << 1 << "Отчет по посетителям (по списку) 05.03.2024 - 06.03.2024.xls";
    QTest::newRow("requests") << 2
                              << "Отчет по востребованным заявкам на пропуска 05.03.2024 - 06.03.2024.xls";
}

// The directory is joined as it stands, so it has to bring its own closing slash, as "/x/" does.
void TstRepGuest::fileNames()
{
    QFETCH(int, zl);
    QFETCH(QString, name);
    repguest::Request r = day();
    // A second date different from the first shows that each end of the period reaches its own
    // place in the name.
    r.d2 = QDate(2024, 3, 6);
    r.zl = zl;
    QCOMPARE(repguest::reportPath(QStringLiteral("/x/"), r), QStringLiteral("/x/") + name);
}

// Collects the lines without building a workbook and cuts each name at the first space: "Гость2
// Имя Отч" gives "Гость2". Index 1 of a collected line is the name, which the sheet shows in its
// third column. The period is used without a look at its result, so the request has to hold a
// valid one.
QStringList TstRepGuest::fios(const repguest::Request& r)
{
    guestlog::JournalRun run(*m_f.journal);
    const guestlog::PeriodResult p = guestlog::reportPeriod(r);
    QStringList out;
    for (const QVariantList& line : repguest::collect(run, r, p.period))
        out << line[1].toString().section(QLatin1Char(' '), 0, 0);
    return out;
}

// Order counts as well as membership, since the lists are compared whole. With tip 1 the five
// visitors lose Гость2, who came through an organisation; with tip 2 they lose Гость1 and Иванов.
// О'Нил has neither a department nor an organisation and stays under both.
void TstRepGuest::tip_data()
{
    QTest::addColumn<int>("zl");
    QTest::addColumn<int>("tip");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("all") << 0 << 0 << QStringList{"Гость2", "Гость1", "О'Нил", "Гость6", "Иванов"};
    QTest::newRow("staff only drops organisations")
        << 0 << 1 << QStringList{"Гость1", "О'Нил", "Гость6", "Иванов"};
    QTest::newRow("outside only drops departments") << 0 << 2 << QStringList{"Гость2", "О'Нил", "Гость6"};
    QTest::newRow("regular-visitor list") << 1 << 0 << QStringList{"Гость1", "Иванов"};
    QTest::newRow("requests") << 2 << 0 << QStringList{"Гость2"};
}

void TstRepGuest::tip()
{
    QFETCH(int, zl);
    QFETCH(int, tip);
    QFETCH(QStringList, rows);
    repguest::Request r = day();
    r.zl = zl;
    r.tip = tip;
    QCOMPARE(fios(r), rows);
}

// Closes what an earlier call left before it builds anew, so a test may call it twice, but the
// sheet from the first call must not be read after the second. The result is null when the report
// was refused and also when the application was left hidden, so the caller's QVERIFY covers both.
std::unique_ptr<printing::Sheet> TstRepGuest::make(const repguest::Request& r, ScriptedMessages& messages)
{
    m_wb.reset();
    m_f.closeAll();
    guestfixture::SharedStarter starter(*m_f.office);
    printing::ExcelTemplateReport excel(starter);
    m_wb = repguest::make(*m_f.journal, excel, r, messages);
    if (!m_wb)
        return nullptr;
    // Asked after the check of m_wb, because a refused report may have started no application for
    // last to point to.
    if (!starter.last->visible())
        return nullptr;
    return m_wb->sheet(1);
}

// cellText gives what a reader sees and typedCell the value stored, so numbers and dates are
// checked in both forms. Cell addresses count from 1, but the lists from cellTexts count from 0:
// t[0][14] is row 5, column 15, under "Первый вход".
void TstRepGuest::reportReadBack()
{
    ScriptedMessages messages;
    const std::unique_ptr<printing::Sheet> sheet = make(day(), messages);
    QVERIFY(sheet);
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(QFileInfo::exists(
        m_f.exe.filePath(QStringLiteral("Отчет по посетителям 05.03.2024 - 05.03.2024.xls"))));
    QCOMPARE(sheet->cellText(1, 1),
             QStringLiteral("Отчет по посетителям за период 05.03.24 00:00 - 05.03.24 23:59"));
    QCOMPARE(sheet->cellText(4, 15), QStringLiteral("Первый вход"));
    // Running numbers and the blank as numbers, the issue and the return as dates.
    QCOMPARE(sheet->typedCell(5, 1), QVariant(1.0));
    QCOMPARE(sheet->typedCell(5, 2), QVariant(at(9, 0)));
    QCOMPARE(sheet->cellText(5, 2), QStringLiteral("05.03.24 09:00"));
    QCOMPARE(sheet->typedCell(6, 12), QVariant(15.0));
    QCOMPARE(sheet->typedCell(6, 13), QVariant(at(12, 0)));
    const QList<QStringList> t = sheet->cellTexts(QStringLiteral("A5:Q10"));
    // Line 1: journal row 2, a request through an outside organisation.
    QCOMPARE(t[0].mid(2, 9),
             (QStringList{"Гость2 Имя Отч", "4502 654321", "ООО О'Нил", "Монтажник", "ООО \"Ромашка\"",
                          "Петров Пётр Петрович", "502", "", "по телефону"}));
    QCOMPARE(t[0][14], QStringLiteral("05.03.24 09:05  Проходная"));
    QCOMPARE(t[0][15], QStringLiteral("05.03.24 12:00  Проходная"));
    // Line 2: journal row 1: returned at 12:00, the later entry not counted.
    QCOMPARE(t[1][6], QStringLiteral("Завод/ Цех №1"));
    QCOMPARE(t[1][7], QStringLiteral("Сидоров С.С."));
    QCOMPARE(t[1][13], QStringLiteral("Оператор Б"));
    QCOMPARE(t[1][14], QStringLiteral("05.03.24 10:15  Проходная"));
    QCOMPARE(t[1][15], QStringLiteral("05.03.24 11:59  Проходная"));
    QCOMPARE(t[1][16], QStringLiteral("примечание 1"));
    // Line 3: the paper pass: no events; neither department nor organisation.
    QCOMPARE(t[2][8], QStringLiteral("Разовый пропуск 77"));
    // The cell holds a single space, not an empty text.
    QCOMPARE(t[2][6], QStringLiteral(" "));
    QCOMPARE(t[2][14], QString());
    QCOMPARE(t[2][15], QString());
    // Line 4: a card unknown to the ACS: no events.
    QCOMPARE(t[3][14], QString());
    // Line 5: the reissue runs to the period's end.
    QCOMPARE(t[4][14], QStringLiteral("05.03.24 13:05  Проходная"));
    QCOMPARE(t[4][15], QStringLiteral("05.03.24 14:00  Проходная"));
    // The sixth row read, across the 17 columns A to Q, is blank: the five lines are not followed
    // by another.
    QCOMPARE(t[5], QStringList(17, QString()));
    // The data rows carry the formatted row's look.
    QCOMPARE(sheet->format(9, 3).bottomStyle, printing::LineStyle::Continuous);
}

// A deleted column pulls those to its right leftwards. Five of the 17 go, so 12 headers are left
// and the thirteenth cell of A4:M4 is empty. With the issue date gone, the name moves from column
// 3 to column 2.
void TstRepGuest::untickedColumnsGo()
{
    repguest::Request r = day();
    for (repguest::Column c :
         {repguest::ChDT, repguest::ChPass, repguest::ChIn, repguest::ChOut, repguest::ChComm})
        r.columns[c] = false;
    ScriptedMessages messages;
    const std::unique_ptr<printing::Sheet> sheet = make(r, messages);
    QVERIFY(sheet);
    const QStringList headers = sheet->cellTexts(QStringLiteral("A4:M4")).first();
    QCOMPARE(headers, (QStringList{"№ п/п", "ФИО посетителя", "Из какой организации", "Должность", "Куда",
                                   "К кому", "Номер выданной карты", "Оператор, выполнивший выдачу",
                                   "Как заказан пропуск", "Номер бланка", "Дата и время изъятия пропуска",
                                   "Оператор, выполнивший изъятие", ""}));
    QCOMPARE(sheet->cellText(5, 2), QStringLiteral("Гость2 Имя Отч"));

    // Only "Первый вход" keeps both event columns.
    r = day();
    // Compare the first half of the test: with ChIn and ChOut both unticked the two event columns
    // go, but with ChIn still ticked the last exit stays at column 16.
    r.columns[repguest::ChOut] = false;
    const std::unique_ptr<printing::Sheet> both = make(r, messages);
    QVERIFY(both);
    QCOMPARE(both->cellText(4, 16), QStringLiteral("Последний выход"));
    QCOMPARE(both->cellText(5, 16), QStringLiteral("05.03.24 12:00  Проходная"));
}

// A period with no issues is not refused: the workbook is made with its title, its headers and a
// blank row 5. Column deletion works without data too, since unticking ChComm empties column 17
// and leaves column 16 in place.
void TstRepGuest::emptyPeriod()
{
    repguest::Request r = day();
    r.d1 = r.d2 = QDate(2024, 4, 1);
    r.columns[repguest::ChComm] = false;
    ScriptedMessages messages;
    const std::unique_ptr<printing::Sheet> sheet = make(r, messages);
    QVERIFY(sheet);
    QCOMPARE(sheet->cellText(1, 1),
             QStringLiteral("Отчет по посетителям за период 01.04.24 00:00 - 01.04.24 23:59"));
    QCOMPARE(sheet->cellTexts(QStringLiteral("A5:Q5")).first(), QStringList(17, QString()));
    QCOMPARE(sheet->cellText(4, 17), QString());
    QCOMPARE(sheet->cellText(4, 16), QStringLiteral("Последний выход"));
}

// Each row spoils one thing: a time past both 23 hours and 59 minutes, an end on 4 March before a
// start on 5 March, or the template.
void TstRepGuest::refusals_data()
{
    QTest::addColumn<QString>("t1");
    QTest::addColumn<QDate>("d2");
    QTest::addColumn<bool>("noTemplate");
    QTest::addColumn<QString>("error");
    const QDate d(2024, 3, 5);
    QTest::newRow("bad time") << "25:70" << d << false << "Некорректно указано время!";
    QTest::newRow("end before start") << "00:00" << d.addDays(-1) << false << "Некорректный период!";
    QTest::newRow("no template") << "00:00" << d << true << "Шаблон отчета (Template_Guest.xls) не найден!";
}

// The journal and the Excel report come from RefusedRun, not from make() above, because the run
// has to be set up with or without a template. A refusal means a null workbook and an error
// message.
void TstRepGuest::refusals()
{
    QFETCH(QString, t1);
    QFETCH(QDate, d2);
    QFETCH(bool, noTemplate);
    QFETCH(QString, error);
    guestfixture::RefusedRun run(m_f, noTemplate);
    repguest::Request r = day();
    r.t1 = timefield::read(t1).time;
    r.d2 = d2;
    ScriptedMessages messages;
    QVERIFY(!repguest::make(run.journal, run.excel, r, messages));
    run.check(messages, IMessages::Kind::Error, error);
}

// Stops at the collected lines, so values appear as they are before the sheet: card numbers carry
// a leading apostrophe, while card 502 reads back from the workbook without one. The lines are
// indexed with the Column enumerators, whose order must therefore match that of the collected
// values. A paper pass has neither entry nor exit and ends in two bare bars.
void TstRepGuest::nextDayWindows()
{
    guestfixture::fillNextDay(*m_f.db);
    repguest::Request r;
    r.d1 = QDate(2024, 3, 6);
    r.d2 = QDate(2024, 3, 6);
    guestlog::JournalRun run(*m_f.journal);
    QStringList got;
    for (const QVariantList& line : repguest::collect(run, r, guestlog::reportPeriod(r).period))
        got << line[repguest::ChNum].toString() + QLatin1Char('|') + line[repguest::ChIn].toString() +
                   QLatin1Char('|') + line[repguest::ChOut].toString();
    // 505 keeps its passages past the paper pass numbered 1005; 507, given
    // back weeks later, keeps its last exit after the period.
    QCOMPARE(got, (QStringList{"'507|06.03.24 08:30  Проходная|20.03.24 17:00  Проходная",
                               "'505|06.03.24 11:00  Проходная|06.03.24 12:00  Проходная",
                               "'506|06.03.24 10:00  Проходная|06.03.24 16:00  Проходная",
                               "Разовый пропуск 1005||"}));
}

QTEST_MAIN(TstRepGuest)
#include "tst_repguest.moc"
