// The entries and exits report on a real database: the checks, the people
// and blocks of each choice (departments below, only people with passages,
// the department history, an organisation), and the filled copy of the
// template read back from a headless office.

#include "core/coresupport.h"
#include "passages/passagefixture.h"
#include "staffdoubles.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/TFFindDep.h"
#include "printing/libreoffice.h"
#include "reports/inout/TFRepInOut.h"
#include "reports/inout/inout.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/errorreport.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/periodgroup.h"
#include "shared/termination.h"
#include "support/fakeoffice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace passagetest;
using inout::Request;

// QTest keeps the values of a data table in the meta-type system, so addColumn and QFETCH can
// carry a Request only once it is declared here. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(inout::Request)

namespace
{

using stafftest::HeadlessStarter;

// The request most tests start from: one department over the whole of March 2024, with every other
// choice left at its default. Code 0 with an empty text stands for nothing chosen in the list,
// which is what checks_data uses it for.
Request department(int code, const QString& text)
{
    Request r;
    r.depCode = code;
    r.depText = text;
    r.d1 = QDate(2024, 3, 1);
    r.d2 = QDate(2024, 3, 31);
    return r;
}

// The name is awkward on purpose: its quotes would end an SQL literal, so it is bound as a
// parameter, and its slash cannot stay in a file name. The headings and the title keep it whole.
const QString Shop = QStringLiteral("Цех 'А'/1");

// Under each of the headings, people with moves passages each (0: no
// passages) and, after them, one without a card.
QList<inout::Block> manyBlocks(const QStringList& headings, int people, const QList<int>& moves)
{
    QList<inout::Block> blocks;
    // Counts through all the headings of one call, so no two passages carry the same number.
    qint64 n = 0;
    for (const QString& h : headings) {
        blocks.append({true, h, false, {}});
        for (int i = 0; i < people; ++i) {
            inout::Block b;
            b.name = h + QStringLiteral(" Работник %1").arg(i + 1);
            for (int m = 0; m < moves.at(i % moves.size()); ++m) {
                const QString point = QStringLiteral("Проходная %1").arg(m + 1);
                // Passages fall on successive days from 1 March and alternate between events 7 and
                // 8, entry and exit, so neighbouring rows of a block differ in date, time,
                // direction and point.
                b.moves.append({++n, at(2024, 3, 1 + m, 8, m), m % 2 ? 8 : 7, 1, point, {}});
            }
            blocks.append(b);
        }
        blocks.append({false, h + QStringLiteral(" Без карты"), true, {}});
    }
    return blocks;
}

// The fill as it was made a person at a time: the reference of every cell
// and look.
void fillPerPerson(printing::Sheet& sheet, const Request& r, const QList<inout::Block>& blocks)
{
    sheet.setCell(2, 1,
                  inout::subject(r) + QStringLiteral(" за период с ") + r.d1.toString(u"dd.MM.yyyy") +
                      QStringLiteral(" по ") + r.d2.toString(u"dd.MM.yyyy"));
    QList<QVariantList> all;
    for (const inout::Block& b : blocks)
        all += inout::cells(b);
    // The pattern's looks are spread over all the rows first and the values are written over them.
    // With 22 rows the copy covers A7:E28.
    sheet.copy(QStringLiteral("A6:E6"), QStringLiteral("A7:E%1").arg(6 + all.size()));
    sheet.setValues(7, 1, all);
    int p = 7;
    for (const inout::Block& b : blocks) {
        // A heading, a person without a card and one without passages give one row each; anyone
        // else gives a row for each passage. The position p moves on by this number, so it always
        // stands at the first row of the next block.
        const int l = static_cast<int>(inout::cells(b).size());
        if (b.heading)
            sheet.setBold(QStringLiteral("A%1").arg(p));
        // Only blocks of several rows are merged and edged. A block of three that begins in row 8
        // merges A8:A10, takes its top edge on A8:E8 and its bottom edge on A10:E10.
        if (l > 1) {
            const QString names = QStringLiteral("A%1:A%2").arg(p).arg(p + l - 1);
            sheet.merge(names);
            sheet.setVerticalAlignment(names, printing::VAlign::Top);
            sheet.setWrapText(names);
            sheet.setBorders(QStringLiteral("A%1:E%1").arg(p), printing::LineStyle::Continuous,
                             printing::BorderWeight::Medium, printing::BorderEdge::Top);
            sheet.setBorders(QStringLiteral("A%1:E%1").arg(p + l - 1), printing::LineStyle::Continuous,
                             printing::BorderWeight::Medium, printing::BorderEdge::Bottom);
        }
        p += l;
    }
    // The pattern row goes last, because every address above was reckoned with it in place.
    // Removing it moves the rows up by one, so what was written in row 7 ends in row 6.
    sheet.deleteCells(QStringLiteral("A6:E6"), printing::Shift::Up);
}

// Every cell of the rows as text: its value, its type and its looks.
QStringList cellsAndLooks(printing::Sheet& sheet, int rows, int columns)
{
    QStringList out;
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const printing::CellFormat f = sheet.format(row, column);
            // An edge without a line is written as a dash whatever weight is reported for it, so
            // two sheets do not differ by the weight of a line that isn't there.
            const auto edge = [](printing::LineStyle s, printing::BorderWeight w) {
                return s == printing::LineStyle::None ? QStringLiteral("-")
                                                      : QString::number(static_cast<int>(w));
            };
            // Each further arg() fills the lowest marker still left, so the order of the calls has
            // to follow the numbers in the pattern. The address comes first, and a failed
            // comparison therefore names the cell.
            out << QStringLiteral("%1 %2|%3|b%4 w%5 m%6 h%7 v%8 t%9 d%10 l%11 r%12 %13 %14 %15")
                       .arg(printing::cellAddress(row, column), sheet.cellText(row, column),
                            sheet.typedCell(row, column).toString())
                       .arg(int(f.bold))
                       .arg(int(f.wrap))
                       .arg(int(f.merged))
                       .arg(static_cast<int>(f.horizontal))
                       .arg(static_cast<int>(f.vertical))
                       .arg(edge(f.topStyle, f.top), edge(f.bottomStyle, f.bottom), edge(f.leftStyle, f.left),
                            edge(f.rightStyle, f.right), f.numberFormat, f.fontName)
                       .arg(f.fontSize);
        }
    }
    return out;
}

} // namespace

// QTest runs the slots in the order they are declared, and they share one database.
// holdingToTheTenThousandth adds a department and two people of its own, so it stands last, after
// the tests that count the departments and people made in initTestCase.
class TstInOut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checks_data();
    void checks();
    void blocks_data();
    void blocks();
    void cellsOfABlock();
    void reportReadBack();
    void looksAsAPersonAtATime();
    void officeCallsPerReport_data();
    void officeCallsPerReport();
    void window();
    void holdingToTheTenThousandth();

private:
    // Declared before the connection made from it: members are destroyed in reverse order, so the
    // connection goes before its database.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    // Plays the program's directory: the template is looked for here and the filled reports are
    // written here.
    QTemporaryDir m_exe;
    TOperatorSession m_session;
};

// Makes the data the later tests count on. The period asked about is March 2024, and each person
// stands for one case, so a change to a row here shows up in blocks_data and in the rows
// reportReadBack expects.
void TstInOut::initTestCase()
{
    QVERIFY(m_exe.isValid());
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // The closing slash is needed, because reportPath puts the file name straight after the
    // directory.
    m_session.ExeDir = m_exe.path() + QLatin1Char('/');
    m_session.IsSuperAdmin = true;
    auto& d = *m_db;
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (10, ?)"), {Shop});
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (11, 'Участок 1')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (12, 'Участок 2')"));
    // Department 10 is the root and 11 and 12 hang below it. POS gives them the order in which
    // their headings are expected.
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (10, null, 0)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (11, 10, 1)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (12, 10, 2)"));
    d.execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (20, 'ООО \"Ромашка\"')"));

    // Two cards in sequence; no card; a card without passages.
    person(d, 1, QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("И."), 10);
    // Card 100 is his until 09:00 on 10 March and card 101 from 10:00. Of the four passages logged
    // below three are his: 5 March on the first card, 12 and 31 March on the second.
    holding(d, 1, 100, at(2024, 1, 1), at(2024, 3, 10, 9));
    holding(d, 1, 101, at(2024, 3, 10, 10));
    logEvent(d, 100, at(2024, 3, 5, 8, 0), 7);
    logEvent(d, 100, at(2024, 3, 11, 8, 0), 7); // no longer his card
    logEvent(d, 101, at(2024, 3, 12, 18, 5), 167, QStringLiteral("Ворота"));
    // Half a minute before midnight on the last day: the end date of the period counts as a whole
    // day. The report shows the time as 23:59.
    logEvent(d, 101, at(2024, 3, 31, 23, 59, 30), 8);
    // Has no holding at all, which gives "no card". Сидоров below has a card but no logged
    // passage, which gives a block with 0 moves; the two must stay distinct.
    person(d, 2, QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("П."), 10);
    person(d, 3, QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QStringLiteral("С."), 10);
    holding(d, 3, 102, at(2024, 1, 1));
    // Below: one with a passage.
    person(d, 4, QStringLiteral("Кузнецов"), QStringLiteral("Кузьма"), QStringLiteral("К."), 11);
    holding(d, 4, 103, at(2024, 1, 1));
    logEvent(d, 103, at(2024, 3, 2, 7, 55), 166);
    // Moved out of the shop on 15.03, two professions there in the period.
    person(d, 5, QStringLiteral("Мовин"), QStringLiteral("Мартын"), QStringLiteral("М."), 11);
    holding(d, 5, 104, at(2024, 1, 1));
    logEvent(d, 104, at(2024, 3, 3, 8), 7);
    logEvent(d, 104, at(2024, 3, 20, 8), 7);
    const char* const hist = "insert into PERS_HISTORY (CODE, USER_ID, DATE_START, DATE_END, DEPARTMENT_ID, "
                             "PROFESSION_ID) values (?, ?, ?, ?, ?, ?)";
    // Two rows in department 10 touch the period, one for each profession, yet the history report
    // must show him in a single block.
    d.execute(QString::fromUtf8(hist), {1, 5, at(2023, 1, 1, 0), at(2024, 3, 5, 0), 10, 1});
    d.execute(QString::fromUtf8(hist), {2, 5, at(2024, 3, 5, 0), at(2024, 3, 15, 0), 10, 2});
    d.execute(QString::fromUtf8(hist), {3, 5, at(2024, 3, 15, 0), QVariant(), 11, 2});
    d.execute(QString::fromUtf8(hist), {4, 1, at(2020, 1, 1, 0), QVariant(), 10, 1});
    // Ended on 1 February, before the period, so Петров is absent from the history report though
    // he still belongs to department 10. Сидоров has no history row and is absent too.
    d.execute(QString::fromUtf8(hist), {5, 2, at(2020, 1, 1, 0), at(2024, 2, 1, 0), 10, 1}); // before
    // An outside organisation's employee.
    person(d, 6, QStringLiteral("Орлов"), QStringLiteral("Олег"), QStringLiteral("О."), QVariant(), 20);
    holding(d, 6, 105, at(2024, 1, 1));
    logEvent(d, 105, at(2024, 3, 4, 9, 30), 8);
    // One without a patronymic (NULL): named by the parts he has.
    person(d, 9, QStringLiteral("Павлов"), QStringLiteral("Павел"), {}, QVariant(), 20);
    // A separate update makes sure the column holds NULL and not an empty string. The name
    // expected in blocks_data is "Павлов Павел", with no space left over for the missing part.
    d.execute(QStringLiteral("update PERSONNEL set M_NAME=null where USER_ID=9"));
}

// An empty text in the second column means the request is accepted; otherwise it is the exact
// message expected.
void TstInOut::checks_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("refused");
    QTest::newRow("department") << department(10, Shop) << "";
    QTest::newRow("no department") << department(0, {}) << "Выберите подразделение из выпадающего списка!";
    Request org = department(0, {});
    // The flag decides which choice is checked: the department code is 0 here and in the row
    // after, yet only the missing organisation is refused, and with orgId 20 the request passes.
    org.byOrg = true;
    QTest::newRow("no organisation") << org << "Выберите организацию из выпадающего списка!";
    org.orgId = 20;
    QTest::newRow("organisation") << org << "";
    Request back = department(10, Shop);
    // Gives 29 February 2024 against a start of 1 March. The equal dates of the next row are the
    // shortest period accepted.
    back.d2 = back.d1.addDays(-1);
    QTest::newRow("end before start") << back << "Некорректно задан период!";
    back.d2 = back.d1;
    QTest::newRow("one day") << back << "";
}

void TstInOut::checks()
{
    QFETCH(Request, request);
    QFETCH(QString, refused);
    QCOMPARE(inout::check(request), refused);
}

void TstInOut::blocks_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QStringList>("blocks"); // "# heading", "name: moves", "name: no card"
    QTest::addColumn<QStringList>("shown");

    const QString none = QStringLiteral("В подразделении не числятся сотрудники!");
    QTest::newRow("one department") << department(10, Shop)
                                    << QStringList{"Иванов Иван И. : 3", "Петров Пётр П. : no card",
                                                   "Сидоров Сидор С. : 0"}
                                    << QStringList{};
    Request io = department(10, Shop);
    // Drops both the person without a card and the one with a card but no passages.
    io.onlyMoves = true;
    QTest::newRow("only people with passages") << io << QStringList{"Иванов Иван И. : 3"} << QStringList{};
    Request sub = department(10, Shop);
    // Each department now gets a heading, the chosen one included and first. Участок 2 has no
    // people: its heading stays and the message is shown once for it.
    sub.withSub = true;
    QTest::newRow("with the departments below")
        << sub << QStringList{"# Цех 'А'/1",          "Иванов Иван И. : 3", "Петров Пётр П. : no card",
                              "Сидоров Сидор С. : 0", "# Участок 1",        "Кузнецов Кузьма К. : 1",
                              "Мовин Мартын М. : 2",  "# Участок 2"}
        << QStringList{none};
    Request hist = department(10, Shop);
    // People are taken by where they were in the period, not by where they are now. Мовин left on
    // 15 March, yet both his passages are expected, the one of 20 March included.
    hist.history = true;
    QTest::newRow("department history: moved out, two professions, one block")
        << hist << QStringList{"Иванов Иван И. : 3", "Мовин Мартын М. : 2"} << QStringList{};
    Request empty = department(12, QStringLiteral("Участок 2"));
    QTest::newRow("no employees") << empty << QStringList{} << QStringList{none};
    Request org;
    org.byOrg = true;
    org.orgId = 20;
    org.orgText = QStringLiteral("ООО \"Ромашка\"");
    org.d1 = QDate(2024, 3, 1);
    org.d2 = QDate(2024, 3, 31);
    QTest::newRow("organisation") << org << QStringList{"Орлов Олег О. : 1", "Павлов Павел : no card"}
                                  << QStringList{};
}

// Turns the collected blocks into the short texts of the data table, so a row checks the order,
// the headings and the number of passages together.
void TstInOut::blocks()
{
    QFETCH(Request, request);
    QFETCH(QStringList, blocks);
    QFETCH(QStringList, shown);
    ScriptedMessages messages;
    QStringList labels;
    int steps = 0;
    Progress progress;
    progress.label = [&](const QString& l) { labels << l; };
    progress.step = [&] { ++steps; };
    const QList<inout::Block> got = inout::collect(*m_db, request, orgtree::Scope::all(), messages, progress);
    QStringList texts;
    int people = 0;
    for (const inout::Block& b : got) {
        if (b.heading) {
            texts << QStringLiteral("# ") + b.name;
            continue;
        }
        ++people;
        texts << b.name + QStringLiteral(" : ") +
                     (b.noCard ? QStringLiteral("no card") : QString::number(b.moves.size()));
    }
    QCOMPARE(texts, blocks);
    QCOMPARE(messages.texts(), shown);
    // At least one step for each person shown. More are allowed, since some people gone through
    // may get no block, as with onlyMoves.
    QVERIFY(steps >= people);
    // If any label was shown, the last one must be empty, so no text is left standing in the
    // window after the work.
    QVERIFY(labels.isEmpty() || labels.last().isEmpty());
}

void TstInOut::cellsOfABlock()
{
    inout::Block b;
    b.name = QStringLiteral("Иванов Иван И.");
    b.moves = {{1, at(2024, 3, 5, 8, 0, 40), 7, 1, QStringLiteral("Проходная"), {}},
               {2, at(2024, 3, 5, 18, 1), 8, 1, QStringLiteral("Проходная"), {}}};
    // The name stands in the first row only; later rows hold a null value there, as the name cell
    // is merged over the block. Seconds are cut off, 08:00:40 becoming 08:00.
    QCOMPARE(inout::cells(b),
             (QList<QVariantList>{{b.name, QDate(2024, 3, 5), QTime(8, 0), "вход", "Проходная"},
                                  {QVariant(), QDate(2024, 3, 5), QTime(18, 1), "выход", "Проходная"}}));
    b.moves.clear();
    QCOMPARE(inout::cells(b).value(0).value(4).toString(), QStringLiteral("входы-выходы не найдены"));
    // The missing card takes precedence: moves is still empty here, but the text is now about the
    // card.
    b.noCard = true;
    QCOMPARE(inout::cells(b).value(0).value(4).toString(), QStringLiteral("не выдана карта"));
    // The slash of the department's name is left out, as it would otherwise split the path: "Цех
    // 'А'/1" becomes "Цех 'А'1".
    QCOMPARE(inout::reportPath(QStringLiteral("/exe/"), department(10, Shop)),
             QStringLiteral("/exe/Отчет по входам-выходам сотрудников подразделения Цех 'А'1.xls"));
}

void TstInOut::reportReadBack()
{
    HeadlessStarter starter;
    printing::ExcelTemplateReport excel(starter);
    QVERIFY(excel.ensureStarted());
    const QString source = QFINDTESTDATA("../../../reports/templates/Template_RepInOut.fods");
    QVERIFY(!source.isEmpty());
    {
        // The template is kept as .fods, while make() looks for an .xls in the program's
        // directory, so it is converted first. The inner block closes the book before make()
        // copies the file.
        auto wb = excel.Excel().open(source);
        wb->saveAs(QDir(m_exe.path()).filePath(QStringLiteral("Template_RepInOut.xls")));
        wb->close();
    }
    ScriptedMessages messages;
    Request r = department(10, Shop);
    r.withSub = true;
    auto wb = inout::make(*m_db, m_session, excel, r, orgtree::Scope::all(), messages);
    QVERIFY(wb);
    QVERIFY(QFileInfo::exists(inout::reportPath(m_session.ExeDir, r)));
    auto sheet = wb->sheet(1);
    QCOMPARE(sheet->cellText(2, 1),
             QStringLiteral("подразделения Цех 'А'/1 за период с 01.03.2024 по 31.03.2024"));
    QCOMPARE(sheet->cellText(5, 4), QStringLiteral("Вход/Выход"));
    // The pattern row is gone: the blocks start in row 6.
    QCOMPARE(sheet->cellTexts(QStringLiteral("A6:E9")),
             (QList<QStringList>{{"Цех 'А'/1", "", "", "", ""},
                                 {"Иванов Иван И.", "05.03.2024", "08:00", "вход", "Проходная 1"},
                                 {"", "12.03.2024", "18:05", "выезд", "Ворота"},
                                 {"", "31.03.2024", "23:59", "выход", "Проходная 1"}}));
    // Rows as they stand after the pattern row is gone: heading 6, Иванов 7 to 9, Петров 10,
    // Сидоров 11, heading 12, Кузнецов 13, Мовин 14 and 15, heading 16.
    QVERIFY(sheet->format(6, 1).bold);
    // Compares the stored type, not just the text shown: the cells must hold a real date and a
    // real time.
    QCOMPARE(sheet->typedCell(7, 2), QVariant(QDate(2024, 3, 5)));
    QCOMPARE(sheet->typedCell(8, 3), QVariant(QTime(18, 5)));
    QVERIFY(sheet->format(7, 1).merged);
    QCOMPARE(sheet->format(7, 1).vertical, printing::VAlign::Top);
    // The edges go round the whole block across all five columns: the top one is looked for in
    // column E of its first row, the bottom one in column C of its last.
    QCOMPARE(sheet->format(7, 5).top, printing::BorderWeight::Medium);
    QCOMPARE(sheet->format(9, 3).bottom, printing::BorderWeight::Medium);
    QCOMPARE(sheet->cellTexts(QStringLiteral("A10:E11")),
             (QList<QStringList>{{"Петров Пётр П.", "", "", "", "не выдана карта"},
                                 {"Сидоров Сидор С.", "", "", "", "входы-выходы не найдены"}}));
    QVERIFY(!sheet->format(10, 1).merged);
    // A15 is empty because it is the second row of Мовин's block, where the name is not repeated.
    QCOMPARE(sheet->cellTexts(QStringLiteral("A12:A15")),
             (QList<QStringList>{{"Участок 1"}, {"Кузнецов Кузьма К."}, {"Мовин Мартын М."}, {""}}));
    QCOMPARE(sheet->cellText(16, 1), QStringLiteral("Участок 2"));
    QVERIFY(sheet->cellText(17, 1).isEmpty());
    QCOMPARE(messages.texts(), QStringList{"В подразделении не числятся сотрудники!"});

    // The copy is open: the same report again fails at the copy.
    messages.clear();
    QVERIFY(!inout::make(*m_db, m_session, excel, r, orgtree::Scope::all(), messages));
    // A single message shows that the copy is tried before the people are gone through; otherwise
    // the empty Участок 2 would have added its own.
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.last().startsWith(QStringLiteral("Не удалось скопировать шаблон в файл ") +
                                       inout::reportPath(m_session.ExeDir, r) +
                                       QStringLiteral(" ! Ошибка:\r")));
    wb->close();

    // The template missing.
    QVERIFY(QFile::remove(QDir(m_exe.path()).filePath(QStringLiteral("Template_RepInOut.xls"))));
    messages.clear();
    QVERIFY(!inout::make(*m_db, m_session, excel, r, orgtree::Scope::all(), messages));
    QCOMPARE(messages.texts(), QStringList{"Шаблон отчета Template_RepInOut.xls не найден!"});
}

// The blocks' looks go in bulk; the sheet reads back, cell for cell and look
// for look, as the fill made a person at a time: headings, blocks of several
// rows side by side, single rows, a block of several rows last.
void TstInOut::looksAsAPersonAtATime()
{
    const std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
    const QString source = QFINDTESTDATA("../../../reports/templates/Template_RepInOut.fods");
    QVERIFY(!source.isEmpty());
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("Template_RepInOut.xls"));
    {
        auto wb = office->open(source);
        wb->saveAs(templ);
        wb->close();
    }
    Request r = department(10, Shop);
    r.withSub = true;
    // Nine rows under each of the two headings, with blocks of three and two rows directly one
    // after the other, then the single rows.
    QList<inout::Block> blocks = manyBlocks({Shop, QStringLiteral("Участок 1")}, 4, {3, 2, 1, 0});
    // Drops the heading and the person without a card, leaving two people of two rows each. The
    // sheet so ends with a block of several rows, and the total is 9 + 9 + 4 = 22.
    blocks += manyBlocks({QStringLiteral("Участок 2")}, 2, {2, 2}).mid(1, 2);
    int rows = 0;
    for (const inout::Block& b : blocks)
        rows += static_cast<int>(inout::cells(b).size());
    QStringList got;
    QStringList want;
    for (QStringList* looks : {&got, &want}) {
        const QString copy =
            dir.filePath(looks == &got ? QStringLiteral("bulk.xls") : QStringLiteral("one.xls"));
        // Each way of filling starts from a fresh copy of the same template, so a difference can
        // come only from the fill.
        printing::copyTemplate(templ, copy);
        auto wb = office->open(copy);
        auto sheet = wb->sheet(1);
        if (looks == &got)
            inout::fill(*sheet, r, blocks);
        else
            fillPerPerson(*sheet, r, blocks);
        *looks = cellsAndLooks(*sheet, rows + 7, 6);
        wb->close();
    }
    office->release();
    QCOMPARE(got.size(), (rows + 7) * 6);
    // Compared one by one, so a failure shows the first differing cell with its address and not
    // two long lists. Two rows below the last block and column F beside it are read too, which
    // catches looks that spill over.
    for (qsizetype i = 0; i < got.size(); ++i)
        QCOMPARE(got.at(i), want.at(i));
    // The block of several rows last is merged and edged as the others.
    QVERIFY(got.at((rows + 3) * 6).contains(u" m1 "));
    QVERIFY(got.at((rows + 3) * 6).contains(u" v1 t3 "));
    QVERIFY(got.at((rows + 4) * 6 + 4).contains(u" d3 "));
}

// Many people, most with blocks of several rows: the rows, merges, looks
// and edges go in a few bulk calls however many people there are (a person
// at a time took about six calls a person); a stop asked for while a block
// of rows or of ranges is written ends the fill before its next write.
void TstInOut::officeCallsPerReport_data()
{
    QTest::addColumn<int>("people"); // a department
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<int>("nth"); // the call of that kind the stop comes at
    QTest::addColumn<QStringList>("lastCalls");
    QTest::newRow("3 departments of 10") << 10 << QString() << 0 << QStringList{};
    QTest::newRow("3 departments of 100") << 100 << QString() << 0 << QStringList{};
    // With 100 people there are 708 rows, so the 400 recorded here is only the first part and the
    // stop must keep the rest from being written.
    QTest::newRow("first block of rows") << 100 << "setValues" << 1 << QStringList{"setValues 7 1 400"};
    QTest::newRow("headings") << 100 << "formatEach" << 1 << QStringList{"formatEach 3"};
    // The merge and the formatting of one block of names belong together: a stop asked for at the
    // merge still lets that block be formatted. There are 201 names, so one more would have
    // followed.
    QTest::newRow("first block of names")
        << 100 << "mergeEach" << 1 << QStringList{"mergeEach 200", "formatEach 200"};
    QTest::newRow("first block of edges")
        << 100 << "setBordersEach" << 1 << QStringList{"setBordersEach 200"};
    // With 10 people there are 21 blocks of several rows. Their top edges go in the first call and
    // their bottom edges in the second; after that only the removal of the pattern row is left,
    // and it must not happen.
    QTest::newRow("last edges: the pattern row stays")
        << 10 << "setBordersEach" << 2 << QStringList{"setBordersEach 21"};
}

void TstInOut::officeCallsPerReport()
{
    QFETCH(int, people);
    QFETCH(QString, stopAt);
    QFETCH(int, nth);
    QFETCH(QStringList, lastCalls);
    // Three departments; of their people two of three with three passages,
    // the third with one; and one without a card each.
    const QList<inout::Block> blocks =
        manyBlocks({Shop, QStringLiteral("Участок 1"), QStringLiteral("Участок 2")}, people, {3, 1, 3});
    testsupport::RecordingSheet sheet;
    int seen = 0;
    // Asks for the stop from inside the nth call whose name begins with stopAt. That call is still
    // recorded; the fill notices the request only afterwards and throws StopRequested.
    sheet.onCall = [&](const QString& call) {
        if (!stopAt.isEmpty() && call.startsWith(stopAt) && ++seen == nth)
            requestTermination();
    };
    bool stopped = false;
    try {
        inout::fill(sheet, department(10, Shop), blocks);
    } catch (const StopRequested&) {
        stopped = true;
    }
    // Cleared before the first comparison, because a failing QCOMPARE leaves the method at once
    // and the request would then stop the tests after this one.
    clearTerminationRequest();
    QCOMPARE(stopped, !stopAt.isEmpty());
    if (stopped) {
        QCOMPARE(sheet.calls.mid(sheet.calls.size() - lastCalls.size()), lastCalls);
        QCOMPARE(sheet.count(QStringLiteral("deleteCells")), 0);
        return;
    }
    // In the cycle {3, 1, 3} only the people with i % 3 == 1 have a single passage. That makes 7
    // of 10 and 67 of 100.
    int threes = 0; // people of several rows in a department
    for (int i = 0; i < people; ++i)
        threes += i % 3 != 1 ? 1 : 0;
    const int several = 3 * threes;
    // A department's rows, its heading and the one without a card included.
    const int rowsEach = 1 + people + 2 * threes + 1;
    QCOMPARE(sheet.rowsWritten, 3 * rowsEach);
    // The headings bold; each block of several rows merged, at the top and
    // wrapped, and edged above and below.
    const QStringList headings{"A7", QStringLiteral("A%1").arg(7 + rowsEach),
                               QStringLiteral("A%1").arg(7 + 2 * rowsEach)};
    QCOMPARE(sheet.merged.size(), several);
    QCOMPARE(sheet.merged.first(), QStringLiteral("A8:A10"));
    // Counted back from the last row, which is the person without a card: for 10 people that is
    // row 84, so the block is A81:A83. It holds only while the last person has three passages, as
    // with 10 and 100 people.
    QCOMPARE(sheet.merged.last(),
             QStringLiteral("A%1:A%2").arg(6 + 3 * rowsEach - 3).arg(6 + 3 * rowsEach - 1));
    // The headings are formatted before any names, and the names in the same ranges and order as
    // they were merged.
    QCOMPARE(sheet.formatted, headings + sheet.merged);
    // All the top edges come first and then all the bottom ones, so the entry at index several is
    // the bottom edge of the first block.
    QCOMPARE(sheet.bordered.size(), 2 * several);
    QCOMPARE(sheet.bordered.first(), QStringLiteral("A8:E8"));
    QCOMPARE(sheet.bordered.at(several), QStringLiteral("A10:E10"));
    QCOMPARE(sheet.calls.last(), QStringLiteral("deleteCells A6:E6"));
    // A few calls, not six a person.
    QVERIFY2(sheet.calls.size() <= 15, qPrintable(sheet.calls.join(u", ")));
}

void TstInOut::window()
{
    TOperatorSession session = m_session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    // A fixed day, 13 March, makes the default period predictable: both ends start at the day
    // before.
    FixedClock clock(at(2024, 3, 13, 9));
    TMainDM dm(session, messages, launcher, clock);
    dm.connect(m_t->params());
    TDMFirm firm(dm);
    RecordingReporter reporter;
    HeadlessStarter starter;
    QTreeWidget tree;
    // The tree is built before the window is made, as the window is given it and offers its three
    // departments.
    firm.BuildTree(&tree, 0);
    TFRepInOut w({dm, session, messages, reporter, clock, starter}, firm, &tree);

    QCOMPARE(w.DE1->date(), QDate(2024, 3, 12));
    QCOMPARE(w.DE2->date(), QDate(2024, 3, 12));
    // The period is the period group of dates, "с" and "по".
    const auto* dates = w.findChild<PeriodGroup*>();
    QVERIFY(dates);
    QCOMPARE(dates->fromDate, w.DE1);
    QCOMPARE(dates->toDate, w.DE2);
    QVERIFY(!dates->fromTime && !dates->toTime);
    QStringList captions;
    for (const QLabel* l : dates->findChildren<QLabel*>())
        captions << l->text();
    QCOMPARE(captions, (QStringList{QStringLiteral("с"), QStringLiteral("по")}));
    QVERIFY(w.RBDep->isChecked());
    QCOMPARE(w.ComboDep->count(), 3);
    QCOMPARE(w.ChLvrd->text(), QStringLiteral("Использовать историю перемещений из ПО \"Ливарден\""));

    w.BBNextClick();
    QCOMPARE(messages.texts(), QStringList{"Выберите подразделение из выпадающего списка!"});
    QCOMPARE(messages.shown.last().kind, IMessages::Kind::Warning);

    // A department and an organisation exclude each other.
    w.ComboOrg->setCurrentIndex(0);
    QVERIFY(w.RBOrg->isChecked());
    w.ComboDep->setCurrentIndex(w.ComboDep->findText(QStringLiteral("Участок 1")));
    QVERIFY(w.RBDep->isChecked());
    QCOMPARE(w.ComboOrg->currentIndex(), -1);
    QCOMPARE(w.request().depCode, 11);

    // The finder's department.
    w.execFind = [](TFFindDep& finder) {
        finder.CdDep = 10;
        finder.NDep = Shop;
        return int(QDialog::Accepted);
    };
    w.BBFindClick();
    QCOMPARE(w.ComboDep->currentText(), Shop);
    QCOMPARE(w.request().depCode, 10);

    // The period's ends follow each other.
    w.DE1->setDate(QDate(2024, 3, 20));
    w.DE1Exit();
    QCOMPARE(w.DE2->date(), QDate(2024, 3, 20));
    w.DE2->setDate(QDate(2024, 3, 1));
    w.DE2Exit();
    QCOMPARE(w.DE1->date(), QDate(2024, 3, 1));
    // An empty date is refused with the same message as a reversed period, and before any work:
    // the label and the bar stay clear and nothing reaches the error reporter.
    w.DE2->setDate({});
    messages.clear();
    w.BBNextClick();
    QCOMPARE(messages.texts(), QStringList{"Некорректно задан период!"});
    QVERIFY(w.LL->text().isEmpty());
    QCOMPARE(w.PBar->value(), 0);
    QVERIFY(reporter.reported.isEmpty());
}

// A card that changes hands at 12:00:00.0003: each holder's block holds
// exactly the passages inside his holding, its bounds compared as stored.
void TstInOut::holdingToTheTenThousandth()
{
    auto& d = *m_db;
    // Not entered in STRUCTURE, which is enough here because the department is asked for alone,
    // without those below it.
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (13, 'Участок 3')"));
    person(d, 7, QStringLiteral("Точнов"), QStringLiteral("Тимур"), QStringLiteral("Т."), 13);
    person(d, 8, QStringLiteral("Прежний"), QStringLiteral("Пётр"), QStringLiteral("П."), 13);
    const QDateTime noon = at(2024, 3, 5, 12);
    const QDateTime evening = at(2024, 3, 5, 18);
    // The second argument of exact() counts ten-thousandths of a second. QDateTime itself goes no
    // finer than a millisecond, so bounds rounded to it would make 12:00:00.0000 and 12:00:00.0003
    // the same moment and give a passage to the wrong holder.
    holding(d, 8, 120, exact(at(2024, 1, 1), 0), exact(noon, 0));
    holding(d, 7, 120, exact(noon, 3), exact(evening, 7));
    // Both bounds of a holding belong to it: this passage falls exactly on the end of the first
    // one, and the next two on the start and the end of the second. One ten-thousandth later the
    // card is nobody's.
    logEvent(d, 120, exact(noon, 0), 7);      // the earlier holder's, 0.3 ms before
    logEvent(d, 120, exact(noon, 3), 8);      // his own, as the holding begins
    logEvent(d, 120, exact(evening, 7), 166); // his own, as it ends
    logEvent(d, 120, exact(evening, 8), 167); // nobody's
    ScriptedMessages messages;
    const QList<inout::Block> got =
        inout::collect(d, department(13, QStringLiteral("Участок 3")), orgtree::Scope::all(), messages);
    QStringList texts;
    for (const inout::Block& b : got) {
        QStringList moves;
        // The time is shown to the second only, so the two passages at noon look alike; the event
        // number tells which holder got which.
        for (const passages::Passage& p : b.moves)
            moves << p.dt.toString(QStringLiteral("hh:mm:ss ")) + QString::number(p.event);
        texts << b.name + QStringLiteral(": ") + moves.join(QStringLiteral(", "));
    }
    QCOMPARE(texts,
             (QStringList{"Прежний Пётр П.: 12:00:00 7", "Точнов Тимур Т.: 12:00:00 8, 18:00:00 166"}));
}

QTEST_MAIN(TstInOut)
#include "tst_inout.moc"
