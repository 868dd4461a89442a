// The employee list's spreadsheet, read back from what LibreOffice wrote:
// titles, one row per person in the list's order, numbers kept as text,
// the moment below the rows, formats and landscape; an empty list.

#include "listusersdata.h"

#include "employees/list/listusers.h"
#include "printing/libreoffice.h"
#include "tests/printing/officeprocesses.h"

#include <QTest>

using namespace listusers;

// Both tests share one database and one headless office, started once because both just read the
// people and write into a workbook of their own. Each test closes its workbook, and the office
// itself is let go at the end.
class TstListUsersExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listReadBack();
    void emptyList();

private:
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<printing::Spreadsheet> m_excel;
    // A fixed moment, so the cell written below the rows can be compared exactly.
    const QDateTime m_now{QDate(2024, 6, 7), QTime(11, 12)};
};

void TstListUsersExport::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    listtest::fill(*m_db);
    m_excel = printing::startHeadlessOffice();
}

// The order matters: release lets the office go, reset drops the object, and then the list of
// child processes must be empty. The null check covers a run in which the office was not started.
void TstListUsersExport::cleanupTestCase()
{
    if (m_excel)
        m_excel->release();
    m_excel.reset();
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

// Follows the path of a real export: a filter becomes a statement, the statement becomes rows, the
// rows become a sheet, and the sheet is read back cell by cell.
void TstListUsersExport::listReadBack()
{
    FilterState f;
    f.RGTip = FilterState::AllStaff;
    const Statement st = withFilter(baseStatement({}), buildSRes(f, {}));
    const QList<QVariantList> rows = readExportRows(*m_db, st);
    // The staff filter keeps four of the six people filled in. The row numbers used below depend
    // on this count.
    QCOMPARE(rows.size(), 4);
    auto wb = exportUsers(*m_excel, rows, m_now);
    auto sh = wb->sheet(1);
    QCOMPARE(sh->cellText(QStringLiteral("A1")), QStringLiteral("Список пользователей"));
    QVERIFY(sh->format(1, 1).bold);
    QVERIFY(sh->format(1, 1).merged);
    QCOMPARE(sh->format(1, 1).horizontal, printing::HAlign::Center);
    // The titles stand in row 3 and the people start in row 4. value(0) gives an empty list if
    // nothing was read, so a missing row fails the comparison instead of crashing.
    QCOMPARE(sh->cellTexts(QStringLiteral("A3:J3")).value(0),
             (QStringList{"ФИО", "Таб.№", "Подразделение", "Должность", "Тип пользователя", "Статус пропуска",
                          "Код карты(dec)", "Код карты(hex)", "Ур. доступа", "Дата выдачи"}));
    const printing::CellFormat head = sh->format(3, 1);
    QVERIFY(head.bold && head.wrap);
    QCOMPARE(head.vertical, printing::VAlign::Center);
    QCOMPARE(head.topStyle, printing::LineStyle::Continuous);
    QCOMPARE(head.top, printing::BorderWeight::Medium);
    QCOMPARE(sh->format(4, 1).bottom, printing::BorderWeight::Thin);
    QCOMPARE(sh->format(5, 8).horizontal, printing::HAlign::Center);
    // By surname: Жуков, Иванов, О'Брайен, Петров.
    QCOMPARE(sh->cellTexts(QStringLiteral("A4:A7")), (QList<QStringList>{{"Жуков Георгий Отчество"},
                                                                         {"Иванов Иван Отчество"},
                                                                         {"О'Брайен Джон Отчество"},
                                                                         {"Петров Петр Отчество"}}));
    // The number stays text with its leading zeros.
    QCOMPARE(sh->typedCell(QStringLiteral("B4")), QVariant(QStringLiteral("0042")));
    // A value with an apostrophe inside has to come back unchanged, not shortened or taken as a
    // text prefix.
    QCOMPARE(sh->typedCell(QStringLiteral("B6")), QVariant(QStringLiteral("T'03")));
    QCOMPARE(sh->cellText(QStringLiteral("C5")), QStringLiteral("Цех"));
    QCOMPARE(sh->cellText(QStringLiteral("D5")), QStringLiteral("Слесарь"));
    QCOMPARE(sh->cellText(QStringLiteral("E5")), QStringLiteral("Сотрудник"));
    QCOMPARE(sh->cellText(QStringLiteral("F7")), QStringLiteral("заблокирован"));
    // The same code is written twice: column G holds it as the number 6699, column H as text
    // padded to eight hexadecimal digits.
    QCOMPARE(sh->typedCell(QStringLiteral("G5")).toDouble(), double(0x1A2B));
    QCOMPARE(sh->cellText(QStringLiteral("H5")), QStringLiteral("00001A2B"));
    QCOMPARE(sh->typedCell(QStringLiteral("I7")).toDouble(), 7.0);
    // The typed value is a date and not a string that looks like one, so the column can still be
    // sorted and calculated with.
    QCOMPARE(sh->typedCell(QStringLiteral("J5")), QVariant(QDate(2024, 1, 10)));
    // Four people fill rows 4 to 7, row 8 stays blank and the moment goes to row 9.
    QVERIFY(sh->cellText(QStringLiteral("A8")).isEmpty());
    QCOMPARE(sh->typedCell(QStringLiteral("A9")), QVariant(m_now));
    QCOMPARE(sh->orientation(), printing::Orientation::Landscape);
    wb->close();
}

// Nobody has level 200, so the query returns no rows. The title and the headings must still be
// written.
void TstListUsersExport::emptyList()
{
    FilterState f;
    f.ChLevel = true;
    f.SLevel = 200;
    const QList<QVariantList> rows = readExportRows(*m_db, withFilter(baseStatement({}), buildSRes(f, {})));
    QVERIFY(rows.isEmpty());
    auto wb = exportUsers(*m_excel, rows, m_now);
    auto sh = wb->sheet(1);
    QCOMPARE(sh->cellText(QStringLiteral("A1")), QStringLiteral("Список пользователей"));
    QCOMPARE(sh->cellText(QStringLiteral("J3")), QStringLiteral("Дата выдачи"));
    QVERIFY(sh->cellText(QStringLiteral("A4")).isEmpty());
    // With no people the blank row is 4 and the moment moves up to row 5, by the same rule that
    // puts it in row 9 after four people.
    QCOMPARE(sh->typedCell(QStringLiteral("A5")), QVariant(m_now));
    QCOMPARE(sh->orientation(), printing::Orientation::Landscape);
    wb->close();
}

QTEST_GUILESS_MAIN(TstListUsersExport)
#include "tst_listusers_export.moc"
