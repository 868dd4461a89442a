// The selective visitor report on the fixture day: each filter with bound
// values (apostrophes, Cyrillic in any case), the withdrawn boxes, the eighth
// order, the checks, and the fifteen columns read back from a headless
// office.

#include "guestfixture.h"

#include "printing/libreoffice.h"
#include "reports/visitors/repvguest.h"
#include "shared/fieldtext.h"
#include "shared/messages.h"
#include "shared/timefield.h"

#include <QTemporaryDir>
#include <QTest>

using guestfixture::at;
using repvguest::Request;

// Runs the selective visitor report from request to finished workbook and compares its rows,
// messages and cells with fixed expectations. The data slots start from day() and set the
// conditions under test; filters() passes the request to collect() and looks at rows alone, while
// the slots that deal with messages and workbooks go through make() with scripted messages. One
// fixture, opened in initTestCase(), serves the whole class, so the journal, the office and the
// program folder carry over between slots. Request needs the metatype to travel through QTest's
// data table.
Q_DECLARE_METATYPE(repvguest::Request)

namespace
{

// Only the dates are set; the times and conditions keep Request's defaults. The default times are
// 00:00 and 23:59, as the heading read back in reportReadBack() shows.
Request day()
{
    Request r;
    r.d1 = QDate(2024, 3, 5);
    r.d2 = QDate(2024, 3, 5);
    return r;
}

} // namespace

class TstRepVGuest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void filters_data();
    void filters();
    void checks_data();
    void checks();
    void reportReadBack();
    void emptyReport();
    void officeFailureIsTold();

private:
    QStringList surnames(const Request& r);

    // Opened once for the class; it supplies the journal, the office and the program folder in
    // which the report's copy is made.
    guestfixture::ReportFixture m_f;
};

void TstRepVGuest::initTestCase()
{
    QVERIFY(m_f.open(QFINDTESTDATA("../../../reports/templates/Template_Guest.fods")));
}

// Element 2 of a collected line holds the visitor's name, and the part before its first space is
// the surname, which is enough to tell the fixture's visitors apart. The order is kept, so the
// sort cases can compare it.
QStringList TstRepVGuest::surnames(const Request& r)
{
    guestlog::JournalRun run(*m_f.journal);
    const guestlog::PeriodResult p = guestlog::reportPeriod(r);
    QStringList out;
    for (const QVariantList& line : repvguest::collect(run, r, p.period))
        out << line[2].toString().section(QLatin1Char(' '), 0, 0);
    return out;
}

void TstRepVGuest::filters_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QStringList>("rows");
    const QStringList all{"Гость2", "Гость1", "О'Нил", "Гость6", "Иванов"};
    QTest::newRow("none") << day() << all;
    Request r = day();
    r.chFio = true;
    // The spaces around the name must be ignored as well as the case. Changing r after a row has
    // been added does not touch that row: streaming stores a copy in the data table.
    r.fio = QStringLiteral("  иванов ");
    QTest::newRow("surname in lower case, whole") << r << QStringList{"Иванов"};
    r.fio = QStringLiteral("о'нил");
    QTest::newRow("surname with an apostrophe") << r << QStringList{"О'Нил"};
    r = day();
    r.chOrgP = true;
    r.orgP = QStringLiteral("ООО О'Нил");
    QTest::newRow("visitor organisation with an apostrophe") << r << QStringList{"Гость2"};
    r = day();
    r.chDep = true;
    r.dep = 40;
    QTest::newRow("department") << r << QStringList{"Гость1", "Иванов"};
    r = day();
    r.chOrg = true;
    r.org = 10;
    QTest::newRow("organisation") << r << QStringList{"Гость2"};
    r = day();
    r.chPlant = true;
    r.plant = 3;
    QTest::newRow("enterprise") << r << QStringList{"Иванов"};
    // The plant stays 3 with its box cleared, so the value must be ignored and the rows of the
    // other enterprises come back.
    r.chPlant = false;
    QTest::newRow("enterprise unticked: the scope") << r << all;
    r = day();
    r.chTp = true;
    r.tp = 0;
    QTest::newRow("paper") << r << QStringList{"О'Нил"};
    r.tp = 1;
    QTest::newRow("card") << r << QStringList{"Гость2", "Гость1", "Гость6", "Иванов"};
    r = day();
    r.chIz = true;
    QTest::newRow("withdrawn") << r << QStringList{"Гость1"};
    // With both boxes ticked the result is the same single row as for the withdrawn box alone,
    // neither empty nor the full list.
    r.chNIz = true;
    QTest::newRow("withdrawn wins") << r << QStringList{"Гость1"};
    r.chIz = false;
    QTest::newRow("not withdrawn") << r << QStringList{"Гость2", "О'Нил", "Гость6", "Иванов"};
    r = day();
    // Rows without a return come first in their usual order, and Гость1, the one returned visitor,
    // moves from second place to last.
    r.sort = 7;
    QTest::newRow("order 7: outstanding first")
        << r << QStringList{"Гость2", "О'Нил", "Гость6", "Иванов", "Гость1"};
    r.sort = 1;
    QTest::newRow("order 1") << r << QStringList{"Гость1", "Гость2", "Гость6", "Иванов", "О'Нил"};
}

void TstRepVGuest::filters()
{
    QFETCH(Request, request);
    QFETCH(QStringList, rows);
    QCOMPARE(surnames(request), rows);
}

void TstRepVGuest::checks_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("warning");
    Request r = day();
    r.chFio = true;
    // A ticked box with only spaces counts as not filled in, so the surname is judged after
    // trimming.
    r.fio = QStringLiteral("   ");
    QTest::newRow("surname") << r << "Укажите фамилию!";
    r = day();
    // The box is ticked but the value is left at its default, which has to count as "nothing
    // chosen"; the organisation, enterprise and pass type cases work the same way.
    r.chDep = true;
    QTest::newRow("department") << r << "Укажите подразделение!";
    r = day();
    r.chOrg = true;
    QTest::newRow("organisation") << r << "Укажите организацию заявителя!";
    r = day();
    r.chOrgP = true;
    QTest::newRow("visitor organisation") << r << "Укажите организацию посетителя!";
    r = day();
    r.chPlant = true;
    QTest::newRow("enterprise") << r << "Укажите предприятие!";
    r = day();
    r.chTp = true;
    QTest::newRow("pass type") << r << "Укажите тип пропуска!";
    r = day();
    r.t2 = timefield::read(QStringLiteral("__:__")).time;
    QTest::newRow("time") << r << "Некорректно указано время!";
    r = day();
    r.d1 = QDate();
    QTest::newRow("empty date") << r << "Некорректный период!";
    // Keys the journal's columns cannot hold: refused before the template's
    // copy, as the statement would fail on them.
    r = day();
    r.chFio = true;
    r.fio = QStringLiteral("Константинопольский-Преображенский-Ивано"); // 40
    // The expected texts of this case and the ones below come from the fieldtext helpers, so they
    // pin which field, limit and characters are reported, not the wording.
    QTest::newRow("a 40-character surname")
        << r << fieldtext::tooLongText(QStringLiteral("По фамилии"), repvguest::FamNameLength, r.fio);
    r.fio = QStringLiteral("Müller");
    QTest::newRow("a surname outside CP1251")
        << r << fieldtext::badCharactersText(QStringLiteral("По фамилии"), QStringLiteral("ü"));
    // A line break has a code in CP1251, so this refusal is separate from the code page one.
    r.fio = QStringLiteral("Ива\nнов");
    QTest::newRow("a line break in the surname")
        << r << fieldtext::badCharactersText(QStringLiteral("По фамилии"), QStringLiteral("\n"));
    r = day();
    r.chOrgP = true;
    // One character over the limit of 100, the smallest length that must be refused.
    r.orgP = QString(101, QChar(0x0416));
    QTest::newRow("a visitor organisation longer than its column")
        << r << fieldtext::tooLongText(QStringLiteral("По организации посетителя"), 100, r.orgP);
}

void TstRepVGuest::checks()
{
    QFETCH(Request, request);
    QFETCH(QString, warning);
    guestfixture::SharedStarter starter(*m_f.office);
    printing::ExcelTemplateReport excel(starter);
    ScriptedMessages messages;
    // The folder is listed before the call because earlier slots may have left reports there; only
    // a change counts.
    const QStringList before = QDir(m_f.exe.path()).entryList(QDir::Files);
    QVERIFY(!repvguest::make(*m_f.journal, excel, request, messages));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Warning);
    QCOMPARE(messages.shown.first().text, warning);
    // No office start and an unchanged folder together show that the request was refused before
    // either costly step.
    QCOMPARE(starter.starts, 0);
    QCOMPARE(QDir(m_f.exe.path()).entryList(QDir::Files), before);
}

void TstRepVGuest::reportReadBack()
{
    guestfixture::SharedStarter starter(*m_f.office);
    printing::ExcelTemplateReport excel(starter);
    ScriptedMessages messages;
    Request r = day();
    r.sort = -1;
    const std::unique_ptr<printing::Workbook> wb = repvguest::make(*m_f.journal, excel, r, messages);
    QVERIFY(wb);
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(starter.last->visible());
    QVERIFY(QFileInfo::exists(
        m_f.exe.filePath(QStringLiteral("Выборочный отчет по посетителям 05.03.2024 - 05.03.2024.xls"))));
    const std::unique_ptr<printing::Sheet> sheet = wb->sheet(1);
    QCOMPARE(sheet->cellText(1, 1),
             QStringLiteral("Выборочный отчет по посетителям за период 05.03.24 00:00 - 05.03.24 23:59"));
    QCOMPARE(sheet->cellText(4, 15), QStringLiteral("Примечание"));
    QCOMPARE(sheet->cellText(4, 16), QString());
    // Sheet rows and columns count from 1 and the data starts in row 5, under the headings of row
    // 4. typedCell() shows that numbers and times arrive as real values, not as text.
    QCOMPARE(sheet->typedCell(5, 1), QVariant(1.0));
    QCOMPARE(sheet->typedCell(5, 2), QVariant(at(9, 0)));
    QCOMPARE(sheet->typedCell(6, 12), QVariant(15.0));
    QCOMPARE(sheet->typedCell(6, 13), QVariant(at(12, 0)));
    // The list counts from 0, so t[1][14] is sheet row 6, column 15. The range takes one row and
    // one column more than the report fills: five visitors end in row 9, and t[5], row 10, must be
    // blank across all 16 cells.
    const QList<QStringList> t = sheet->cellTexts(QStringLiteral("A5:P10"));
    QCOMPARE(t[1][14], QStringLiteral("примечание 1"));
    QCOMPARE(t[1][6], QStringLiteral("Завод/ Цех №1"));
    QCOMPARE(t[2][6], QString());
    QCOMPARE(t[2][8], QStringLiteral("Разовый пропуск 77"));
    QCOMPARE(t[4][0], QStringLiteral("5"));
    QCOMPARE(t[5], QStringList(16, QString()));
    m_f.closeAll();
}

void TstRepVGuest::emptyReport()
{
    guestfixture::SharedStarter starter(*m_f.office);
    printing::ExcelTemplateReport excel(starter);
    ScriptedMessages messages;
    Request r = day();
    r.chFio = true;
    // No fixture visitor has this surname. A report without rows is still made: the headings stay,
    // row 5 is blank and keeps its bottom border.
    r.fio = QStringLiteral("Никто");
    const std::unique_ptr<printing::Workbook> wb = repvguest::make(*m_f.journal, excel, r, messages);
    QVERIFY(wb);
    const std::unique_ptr<printing::Sheet> sheet = wb->sheet(1);
    QCOMPARE(sheet->cellText(4, 3), QStringLiteral("ФИО посетителя"));
    QCOMPARE(sheet->cellTexts(QStringLiteral("A5:O5")).first(), QStringList(15, QString()));
    QCOMPARE(sheet->format(5, 3).bottomStyle, printing::LineStyle::Continuous);
    m_f.closeAll();
}

void TstRepVGuest::officeFailureIsTold()
{
    printing::NoOfficeStarter none;
    printing::ExcelTemplateReport excel(none);
    ScriptedMessages messages;
    QVERIFY(!repvguest::make(*m_f.journal, excel, day(), messages));
    // The failure is told once, as an error, unlike the warnings that checks() expects for a bad
    // request.
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
    QCOMPARE(messages.shown.first().text, QStringLiteral("Не удается вызвать MS Excel!"));
    // The copy stays in the program folder.
    QVERIFY(QFileInfo::exists(
        m_f.exe.filePath(QStringLiteral("Выборочный отчет по посетителям 05.03.2024 - 05.03.2024.xls"))));
}

QTEST_MAIN(TstRepVGuest)
#include "tst_repvguest.moc"
