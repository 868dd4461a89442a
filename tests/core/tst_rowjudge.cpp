// The row judge of the sheets of people, as a table: what a heading names,
// a row of headings, the kind of a row with the reason of a foreign one,
// and the judgement of a sheet (the first row set too low, heading rows
// skipped, the first foreign row refusing it).

#include "core/data/rowjudge.h"

#include <QTest>

using rowjudge::RowKind;

// The four tests feed literal rows to the judge and compare what comes back: a heading, a yes or
// no, a kind with its reason, or a sheet's refusal with its skipped rows. Enum values pass through
// the tables as int, so a failed comparison prints numbers. The row and sheet tests take their
// column layout from shape(), and its titles come back inside the expected reasons.
class TstRowJudge : public QObject
{
    Q_OBJECT

private slots:
    void headingOf_data();
    void headingOf();
    void headingRow_data();
    void headingRow();
    void judgeRow_data();
    void judgeRow();
    void judgeSheet_data();
    void judgeSheet();
};

namespace
{

// Columns: 1 personnel number, 2 surname, 3 first name, 4 job; the number
// is the row's key.
rowjudge::RowShape shape(bool surnameRequired = true)
{
    rowjudge::RowShape s;
    s.columns = {1, 2, 3, 4};
    // Number and title are both quoted in a refusal, as in: в столбце 2 ("Фамилия"). Changing
    // either here changes the texts that judgeRow_data and judgeSheet_data expect.
    s.surname = {2, QStringLiteral("Фамилия")};
    s.surnameRequired = surnameRequired;
    s.names = {{3, QStringLiteral("Имя")}};
    // Blanks alone are no key. The "Итого" row in judgeSheet_data depends on this: its first cell
    // is empty, so it may stand above the first row without a refusal.
    s.keyed = [](const rowjudge::SheetRow& r) { return !r.text(1).trimmed().isEmpty(); };
    return s;
}

} // namespace

void TstRowJudge::headingOf_data()
{
    using rowjudge::Heading;
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("heading");
    QTest::newRow("Таб. №") << "Таб. №" << int(Heading::TabN);
    // Upper case and the spelled-out word must give the same heading as the abbreviation above.
    QTest::newRow("ТАБЕЛЬНЫЙ НОМЕР") << "ТАБЕЛЬНЫЙ НОМЕР" << int(Heading::TabN);
    QTest::newRow("фамилия, blanks") << "  фамилия " << int(Heading::Surname);
    QTest::newRow("Наименование подразделения") << "Наименование подразделения" << int(Heading::Department);
    QTest::newRow("Подразделение") << "Подразделение" << int(Heading::Department);
    // This text holds the department's word too, yet must not be taken for the department's name.
    QTest::newRow("Код подразделения") << "Код подразделения" << int(Heading::DepartmentCode);
    QTest::newRow("Код (dec)") << "Код (dec)" << int(Heading::CardCode);
    // Decimal and hex card codes share one heading; the notation is not told apart at this level.
    QTest::newRow("№ карты (hex)") << "№ карты (hex)" << int(Heading::CardCode);
    QTest::newRow("Телефон домашний") << "Телефон домашний" << int(Heading::HomePhone);
    QTest::newRow("Раб. телефон") << "Тел. рабочий" << int(Heading::WorkPhone);
    QTest::newRow("Дата выдачи") << "Дата выдачи" << int(Heading::IssueDay);
    QTest::newRow("Кем выдан") << "Кем выдан" << int(Heading::IssuedBy);
    QTest::newRow("Уровень") << "Уровень" << int(Heading::Level);
    QTest::newRow("a surname") << "Иванов" << int(Heading::None);
    // A heading word with a digit attached is a value, which keeps placeholder names such as this
    // one out of the headings.
    QTest::newRow("a value with a digit") << "Фамилия1" << int(Heading::None);
    QTest::newRow("a number") << "6001" << int(Heading::None);
    QTest::newRow("empty") << "" << int(Heading::None);
}

void TstRowJudge::headingOf()
{
    QFETCH(QString, text);
    QFETCH(int, heading);
    QCOMPARE(int(rowjudge::headingOf(text)), heading);
}

void TstRowJudge::headingRow_data()
{
    QTest::addColumn<QVariantList>("cells");
    QTest::addColumn<bool>("heading");
    QTest::newRow("Lumbrik's header")
        << QVariantList{"Таб. №", "Код (dec)", "Код (hex)", "Фамилия", "Имя", "Отчество"} << true;
    // Three cells here are heading words, but the row also holds a number, a shop and a job, so it
    // stays a person's row.
    QTest::newRow("placeholder names")
        << QVariantList{"1", "Фамилия", "Имя", "Отчество", "Цех 1", "Слесарь"} << false;
    // Both cells are headings by the table above, and still two are too few to make a row of
    // headings.
    QTest::newRow("two headings") << QVariantList{"Таб. №", "Фамилия"} << false;
    QTest::newRow("an employee") << QVariantList{6001.0, "Карпов", "Виктор", "Андреевич", "Охрана"} << false;
}

void TstRowJudge::headingRow()
{
    QFETCH(QVariantList, cells);
    QFETCH(bool, heading);
    rowjudge::SheetRow row{1, cells, {}};
    QList<int> columns;
    // Columns count from 1, as in shape(), so the last one equals the number of cells.
    for (int c = 1; c <= cells.size(); ++c)
        columns << c;
    QCOMPARE(rowjudge::isHeadingRow(row, columns), heading);
}

void TstRowJudge::judgeRow_data()
{
    QTest::addColumn<QVariantList>("cells");
    QTest::addColumn<bool>("surnameRequired");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("why");
    const int data = int(RowKind::Data);
    const int heading = int(RowKind::Heading);
    const int foreign = int(RowKind::Foreign);
    QTest::newRow("an employee") << QVariantList{6001.0, "Карпов", "Виктор", "Охрана"} << true << data
                                 << QString();
    QTest::newRow("a surname with digits")
        << QVariantList{"1", "Рабочий3", "Иван"} << true << data << QString();
    // Each letter of both names is also a hex digit. Without a decimal digit among them they stay
    // names, unlike 007000A2 below.
    QTest::newRow("a Latin surname of hex letters")
        << QVariantList{"1", "Abe", "Ed"} << true << data << QString();
    QTest::newRow("a row of headings")
        << QVariantList{"Таб. №", "Фамилия", "Имя", "Должность"} << true << heading << QString();
    // One heading is enough when it stands in the surname's own column, whatever its case and
    // outer blanks. The row ends after two cells, so columns 3 and 4 are absent.
    QTest::newRow("the surname heading alone")
        << QVariantList{"", " ФАМИЛИЯ "} << true << heading << QString();
    QTest::newRow("a typed number for a surname")
        << QVariantList{"1", 7340002.0, "Иван"} << true << foreign
        << QStringLiteral("в столбце 2 (\"Фамилия\") число \"7340002\"");
    // Blanks between the digits do not hide a number. The reason drops the outer blanks and keeps
    // the inner ones.
    QTest::newRow("a number text for a surname")
        << QVariantList{"1", " 7 340 002 ", "Иван"} << true << foreign
        << QStringLiteral("в столбце 2 (\"Фамилия\") число \"7 340 002\"");
    // The surname passes, so the reason names the first name's column.
    QTest::newRow("a card code for a first name")
        << QVariantList{"1", "Петров", "007000A2"} << true << foreign
        << QStringLiteral("в столбце 3 (\"Имя\") число \"007000A2\"");
    // A typed date is refused as a number and quoted as day, month, year: 2 January 1980 gives
    // 02.01.1980.
    QTest::newRow("a date for a first name")
        << QVariantList{"1", "Петров", QDate(1980, 1, 2)} << true << foreign
        << QStringLiteral("в столбце 3 (\"Имя\") число \"02.01.1980\"");
    QTest::newRow("no letter in a surname")
        << QVariantList{"1", "--", "Иван"} << true << foreign
        << QStringLiteral("в столбце 2 (\"Фамилия\") нет ни одной буквы: \"--\"");
    QTest::newRow("an empty surname") << QVariantList{"1", "  ", "Иван"} << true << foreign
                                      << QStringLiteral("в столбце 2 (\"Фамилия\") нет ни одной буквы: \"\"");
    QTest::newRow("an empty surname where none is needed")
        << QVariantList{"1", "", "Иван"} << false << data << QString();
    // Not needing a surname excuses an empty cell, as in the row above, but not a number in it.
    QTest::newRow("a number where no surname is needed")
        << QVariantList{"1", 12.0, "Иван"} << false << foreign
        << QStringLiteral("в столбце 2 (\"Фамилия\") число \"12\"");
}

void TstRowJudge::judgeRow()
{
    QFETCH(QVariantList, cells);
    QFETCH(bool, surnameRequired);
    QFETCH(int, kind);
    QFETCH(QString, why);
    QString reason;
    // The row number 5 is absent from the expected reasons; foreignRowText adds the number when a
    // whole sheet is judged. For data and heading rows the reason must stay empty.
    QCOMPARE(int(rowjudge::judgeRow(rowjudge::SheetRow{5, cells, {}}, shape(surnameRequired), &reason)),
             kind);
    QCOMPARE(reason, why);
}

void TstRowJudge::judgeSheet_data()
{
    QTest::addColumn<QVariantList>("header"); // the row above the first
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QList<int>>("headings");
    const QVariantList headings{"Таб. №", "Фамилия", "Имя", "Должность"};
    const QVariantList karpov{6001.0, "Карпов", "Виктор", "Охрана"};
    const QVariantList petrov{6002.0, "Петров", "Пётр", "Охрана"};
    const QVariantList code{6003.0, "7340002", "Иван", "Охрана"};
    QTest::newRow("headings above, first row 2")
        << headings << QList<QVariantList>{karpov, petrov} << 2 << QString() << QList<int>{};
    // The list holds sheet row numbers, not indexes: with first row 1 the headings lie in rows 1
    // and 3.
    QTest::newRow("headings among the rows, first row 1")
        << QVariantList{} << QList<QVariantList>{headings, karpov, headings, petrov} << 1 << QString()
        << QList<int>{1, 3};
    // Карпов has a key and lies in row 2 while the first row is set to 3, so one person would be
    // left out.
    QTest::newRow("first row one too low")
        << karpov << QList<QVariantList>{petrov} << 3 << rowjudge::firstRowTooLowText(2, 3) << QList<int>{};
    QTest::newRow("a row without its key above the first")
        << QVariantList{"", "Итого", "", ""} << QList<QVariantList>{petrov} << 3 << QString() << QList<int>{};
    // Rows 1 to 4 are headings, a person and two foreign rows. The refusal names row 3, the first
    // foreign one, and a refused sheet reports no skipped rows, not even row 1.
    QTest::newRow("a foreign row below a heading row")
        << QVariantList{} << QList<QVariantList>{headings, karpov, code, code} << 1
        << rowjudge::foreignRowText(3, QStringLiteral("в столбце 2 (\"Фамилия\") число \"7340002\""))
        << QList<int>{};
}

void TstRowJudge::judgeSheet()
{
    QFETCH(QVariantList, header);
    QFETCH(QList<QVariantList>, rows);
    QFETCH(int, firstRow);
    QFETCH(QString, refusal);
    QFETCH(QList<int>, headings);
    QList<rowjudge::SheetRow> sheet;
    // Rows are numbered as on the sheet: with first row 3, index 0 becomes row 3, and the header
    // passed below is row 2.
    for (qsizetype i = 0; i < rows.size(); ++i)
        sheet.append({firstRow + int(i), rows[i], {}});
    const rowjudge::Judgement j =
        rowjudge::judge(rowjudge::SheetRow{firstRow - 1, header, {}}, sheet, firstRow, shape());
    QCOMPARE(j.refusal, refusal);
    // Copied to a list and sorted, so the comparison does not depend on the order in which the
    // judgement keeps its rows.
    QList<int> skipped(j.heading.begin(), j.heading.end());
    std::sort(skipped.begin(), skipped.end());
    QCOMPARE(skipped, headings);
}

QTEST_GUILESS_MAIN(TstRowJudge)
#include "tst_rowjudge.moc"
