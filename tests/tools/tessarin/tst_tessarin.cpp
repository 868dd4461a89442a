// Tessarin's employee import on a real database with sheets the office
// itself saved as .xls: the edge cases of the rows, the hostile sheet, add
// and replace mode with their question, and a failure at the last row that
// leaves every table as it was; then the window's two buttons.

#include "core/coresupport.h"
#include "importsupport.h"

#include "core/data/rowjudge.h"
#include "printing/libreoffice.h"
#include "shared/TFErrList.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "support/commandtable.h"
#include "tools/sheetimport/importwidgets.h"
#include "tools/tessarin/TFMain.h"
#include "tools/tessarin/staffimport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using tessarin::Mode;

namespace
{

using Cells = QVariantList;

// A row of the default columns: TABN, surname, name, patronymic,
// department, job, birth date, work and home phone, passport, issuer,
// issue date, address.
Cells person(const QVariant& tabN, const QString& f, const QString& dep = QStringLiteral("Цех 1"),
             const QVariant& birth = QDate(1970, 3, 8))
{
    // Thirteen cells in the order of columns 1 to 13, so a test that edits a row uses zero-based
    // indexes: row[3] is column 4, the patronymic. The issue date is text in day.month.year form,
    // while the birth date is a real date unless the caller passes something else, so one row
    // exercises both kinds of date cell.
    return {tabN,
            f,
            QStringLiteral("Иван"),
            QStringLiteral("Петрович"),
            dep,
            QStringLiteral("Слесарь"),
            birth,
            QStringLiteral("1234567"),
            QStringLiteral("7654321"),
            QStringLiteral("4501 123456"),
            QStringLiteral("ОВД Центрального р-на"),
            QStringLiteral("01.02.2001"),
            QStringLiteral("ул. Ленина, 1")};
}

} // namespace

// The tests share one database and one running office for the whole class, as both are slow to set
// up. What separates one test from the next is init, which empties the tables and makes a new
// folder. A typical test writes a sheet, runs the import with scripted answers, then compares
// three things: the messages shown, the returned outcome, and the tables, often by a footprint
// taken before the run.
class TstTessarin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these four by name: the first two once around the whole class, the other two
    // around each test function and around each data row of it. A row therefore starts with empty
    // tables even when the row before it failed halfway.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void rowsBecomeEmployees();
    void edgeCases_data();
    void edgeCases();
    void hostileSheet();
    void replaceAsks_data();
    void replaceAsks();
    void foreignSheetRefusedBeforeTheQuestion_data();
    void foreignSheetRefusedBeforeTheQuestion();
    void rowsJudgedBeforeTheRegister_data();
    void rowsJudgedBeforeTheRegister();
    void nothingStoredIsNoImport();
    void failureAtLastRowLeavesAll_data();
    void failureAtLastRowLeavesAll();
    void refusalsBeforeTheSheet();
    void notAWorkbookRefused_data();
    void notAWorkbookRefused();
    void strayValueFarDownIsShownWhileChecked();
    void windowImportsAndKeepsSettings();
    void commandTable();

private:
    // Row and column numbers here are those of the sheet, counted from 1, for top as well as for
    // the pairs in errors.
    QString writeSheet(const QList<Cells>& rows, int top = 1, const QList<std::pair<int, int>>& errors = {});
    int count(const QString& sql, const QVariantList& params = {});
    QVariant value(const QString& sql, const QVariantList& params = {});
    // Sets the file and the columns and leaves the other settings at their defaults. A test that
    // needs another first row or a progress object calls tessarin::run itself.
    tessarin::Outcome run(ScriptedMessages& messages, const QString& file, Mode mode = Mode::Add,
                          tessarin::Columns columns = {});
    // Every table replace mode clears, as rows of text.
    QStringList footprint();

    // Members are destroyed in reverse order, so the connection goes before the test database it
    // was opened from. Keep m_db below m_t.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<printing::Spreadsheet> m_office;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Numbers the sheets across the whole class and is not reset by init, so two sheets written in
    // one test get different names and the second cannot overwrite the first.
    int m_files = 0;
};

// The exception has to exist before the trigger, whose body names it. Its text 'refused' is what
// the failure test later looks for in the message shown to the user.
void TstTessarin::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_office = printing::startHeadlessOffice();
    m_db->execute(QStringLiteral("create exception E_IMPORT_REFUSED 'refused'"));
    // A person called "Сбой" cannot be written: an import failing at its row.
    m_db->execute(QStringLiteral("create trigger T_PERS_REFUSE for PERSONNEL active before insert as "
                                 "begin if (new.F_NAME = 'Сбой') then exception E_IMPORT_REFUSED; end"));
}

void TstTessarin::cleanupTestCase()
{
    // The pointer may be null when the setup ended early. The arrow matters: this calls the
    // spreadsheet's own release, whereas a dot would call the one of unique_ptr and merely give up
    // ownership.
    if (m_office)
        m_office->release();
}

void TstTessarin::init()
{
    // Table names cannot be bound as parameters, so they are joined into the statement. The list
    // comes from the importer itself, and a table added there is emptied here too without a change
    // to the test.
    for (const QString& t : tessarin::clearedTables())
        m_db->execute(QStringLiteral("delete from ") + t);
    // Emptied by name, in addition to the importer's own list.
    m_db->execute(QStringLiteral("delete from CLITAB"));
    // The new folder is made before the old one is dropped, so the two paths differ. Dropping the
    // old QTemporaryDir deletes its files, by which time cleanup has closed the workbooks of the
    // previous test.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstTessarin::cleanup()
{
    // A failed QVERIFY or QCOMPARE returns at once and can skip the close of a workbook. Closing
    // here keeps such a workbook from reaching the next test.
    if (m_office)
        m_office->closeAll();
}

// Builds the workbook in the office, saves it and returns the path. The workbook is closed before
// the return, so the import opens the saved file and not a document still held in memory.
QString TstTessarin::writeSheet(const QList<Cells>& rows, int top, const QList<std::pair<int, int>>& errors)
{
    auto wb = m_office->addWorkbook();
    auto sh = wb->sheet(1);
    // An empty list writes nothing, which leaves a blank sheet: that is how tests get an empty
    // workbook.
    if (!rows.isEmpty())
        sh->setValues(top, 1, rows);
    // Formulas are set after the values, so they replace what the row put into those cells.
    // Division by zero leaves a genuine error value in the saved cell and not a text that looks
    // like one.
    for (const auto& [row, column] : errors)
        sh->setFormula(row, column, QStringLiteral("=1/0"));
    // The counter is raised before use: the first sheet is staff1.xls, the next staff2.xls.
    const QString path = QDir(m_dir->path()).filePath(QStringLiteral("staff%1.xls").arg(++m_files));
    wb->saveAs(path);
    wb->close();
    return path;
}

int TstTessarin::count(const QString& sql, const QVariantList& params)
{
    // A null result turns into 0, so this suits count queries; where null and 0 must be told
    // apart, use value.
    return db::scalar(*m_db, sql, params).toInt();
}

QVariant TstTessarin::value(const QString& sql, const QVariantList& params)
{
    return db::scalar(*m_db, sql, params);
}

tessarin::Outcome TstTessarin::run(ScriptedMessages& messages, const QString& file, Mode mode,
                                   tessarin::Columns columns)
{
    tessarin::Settings s;
    s.file = file;
    s.columns = columns;
    // The office is passed as a function that returns it and not as a pointer. The refusal tests
    // use the same parameter to play an office that cannot be had.
    return tessarin::run(
        *m_db, [this] { return m_office.get(); }, s, mode, messages);
}

QStringList TstTessarin::footprint()
{
    // Taken before and after a run, two footprints compare the contents of the tables and not just
    // their row counts.
    return importtest::footprint(*m_db, tessarin::clearedTables());
}

void TstTessarin::rowsBecomeEmployees()
{
    // Seventy letters with two spaces on each side. The spaces have to go before the cut: the
    // expected NAME is 64 letters and the expected FULL_NAME all 70, neither with a space.
    const QString longDep = QStringLiteral("  ") + QString(70, QChar(u'Д')) + QStringLiteral("  ");
    // The three personnel numbers come as text with spaces, as a number and as plain text, and
    // "Цех 1" appears with and without spaces around it. The third birth date is text, to be read
    // as 8 March 1971.
    QList<Cells> rows{
        person(QStringLiteral(" 101 "), QStringLiteral("Иванов ")),
        person(102.0, QStringLiteral("Петров"), QStringLiteral(" Цех 1 ")),
        person(QStringLiteral("103"), QStringLiteral("Сидоров"), longDep, QStringLiteral("08.03.1971"))};
    rows[2][3] = QVariant();  // no patronymic
    rows[2][11] = QVariant(); // no issue date
    ScriptedMessages messages;
    const tessarin::Outcome out = run(messages, writeSheet(rows));
    // The exact list of messages is compared, so an extra question or warning would fail the test
    // as surely as a missing one. Add mode asks nothing.
    QCOMPARE(messages.texts(), QStringList{tessarin::doneText()});
    QVERIFY(out.imported);
    QCOMPARE(out.rows, 3);
    QVERIFY(out.report.isEmpty());

    // Personnel numbers trimmed, other texts as the cell holds them.
    QCOMPARE(value(QStringLiteral("select F_NAME from PERSONNEL where TABN='101'")).toString(),
             QStringLiteral("Иванов "));
    // The cell held the number 102.0, which must be stored as "102" with no decimal part.
    QCOMPARE(value(QStringLiteral("select TABN from PERSONNEL where F_NAME='Петров'")).toString(),
             QStringLiteral("102"));
    // Fields that no column of the sheet supplies get the same fixed values in each new employee,
    // and CLI_N stays null.
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL where INDICATION='1' and CLI_KIND=1 and "
                                  "LOST_KD='0' and CARD_STS=0 and CLI_N is null")),
             3);
    QCOMPARE(value(QStringLiteral("select DATE_BRS from PERSONNEL where TABN='101'")).toDate(),
             QDate(1970, 3, 8));
    QCOMPARE(value(QStringLiteral("select DATE_BRS from PERSONNEL where TABN='103'")).toDate(),
             QDate(1971, 3, 8));
    // The cell text is "01.02.2001": day first, so 1 February and not 2 January.
    QCOMPARE(value(QStringLiteral("select P_ISSUEDAY from PERSONNEL where TABN='101'")).toDate(),
             QDate(2001, 2, 1));
    // The third row has no issue date. The import stores 1 January 2003 in its place and leaves
    // neither a null nor a skipped row; a new department's start date below gets the same day.
    QCOMPARE(value(QStringLiteral("select P_ISSUEDAY from PERSONNEL where TABN='103'")).toDate(),
             QDate(2003, 1, 1));
    // An empty cell is stored as null and not as an empty string.
    QVERIFY(value(QStringLiteral("select M_NAME from PERSONNEL where TABN='103'")).isNull());

    // "Цех 1" once for both spellings; the long name cut to 64, its full name kept.
    QCOMPARE(count(QStringLiteral("select count(*) from DEPARTMENT")), 2);
    QCOMPARE(count(QStringLiteral("select count(distinct DEPARTMENT_ID) from PERSONNEL where TABN in "
                                  "('101', '102')")),
             1);
    QCOMPARE(value(QStringLiteral("select DATE_START from DEPARTMENT where NAME='Цех 1'")).toDate(),
             QDate(2003, 1, 1));
    QCOMPARE(
        value(QStringLiteral("select NAME from DEPARTMENT where CODE=(select DEPARTMENT_ID from PERSONNEL "
                             "where TABN='103')"))
            .toString(),
        QString(64, QChar(u'Д')));
    QCOMPARE(value(QStringLiteral("select FULL_NAME from DEPARTMENT where CODE=(select DEPARTMENT_ID from "
                                  "PERSONNEL where TABN='103')"))
                 .toString(),
             QString(70, QChar(u'Д')));
    // Three rows name the same job, which must give one PROFESSION row that the three employees
    // then share.
    QCOMPARE(count(QStringLiteral("select count(*) from PROFESSION where NAME='Слесарь'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL p join PROFESSION j on "
                                  "j.PROFESSION_ID=p.PROFESSION_ID")),
             3);

    // Adding again finds the same books and reports every number as met.
    messages.clear();
    // The same rows go into a second file and are added to a register that already holds them. The
    // repeat is therefore found in the database, while the edge case "repeated number" finds it
    // within one sheet.
    const tessarin::Outcome again = run(messages, writeSheet(rows));
    QCOMPARE(again.rows, 0);
    QCOMPARE(again.report, (QStringList{tessarin::repeatedTabNText(QStringLiteral("101")),
                                        tessarin::repeatedTabNText(QStringLiteral("102")),
                                        tessarin::repeatedTabNText(QStringLiteral("103"))}));
    // Still two departments: the 70-letter name was found again although its NAME is stored cut to
    // 64.
    QCOMPARE(count(QStringLiteral("select count(*) from DEPARTMENT")), 2);
}

void TstTessarin::edgeCases_data()
{
    // One row of data is a sheet, the column of the department code (0 when there is none), and
    // what the run must give: employees stored, report lines, the line about an early stop, and
    // whether the import is refused.
    QTest::addColumn<QList<Cells>>("rows");
    QTest::addColumn<int>("kodDep");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<QString>("stopped");
    QTest::addColumn<bool>("refused");    // no employee row: refused, never "завершен"
    QTest::addColumn<QString>("refusal"); // empty: there is no employee row

    // A row without a surname ends the list even though it has a number. Row 1 is that row, so
    // nothing is imported, and the one filled row beneath it is counted in the message.
    QTest::newRow("empty surname first")
        << QList<Cells>{person(1.0, QString()), person(2.0, QStringLiteral("Б"))} << 0 << 0 << QStringList{}
        << QStringLiteral("Перенос остановлен на пустой строке №1; ниже неё не "
                          "перенесено непустых строк: 1.")
        << true << QString();
    QTest::newRow("nothing at all") << QList<Cells>{} << 0 << 0 << QStringList{} << QString() << true
                                    << QString();
    // The number 7.0 and the text "7" are the same personnel number once read. The first row wins
    // and the second is reported.
    QTest::newRow("repeated number") << QList<Cells>{person(7.0, QStringLiteral("А")),
                                                     person(QStringLiteral("7"), QStringLiteral("Б"))}
                                     << 0 << 1 << QStringList{tessarin::repeatedTabNText(QStringLiteral("7"))}
                                     << QString() << false << QString();
    // Spaces alone count as an empty number, so the list ends at row 1. With nothing filled below
    // it, the message has no line about a stop.
    QTest::newRow("empty number") << QList<Cells>{person(QStringLiteral("  "), QStringLiteral("А"))} << 0 << 0
                                  << QStringList{} << QString() << true << QString();
    // Refused at the first row that is no employee's, not merely for want
    // of one.
    QTest::newRow("card codes for surnames")
        << QList<Cells>{person(1.0, QStringLiteral("7340001")), person(2.0, QStringLiteral(" 7 340 002 "))}
        << 0 << 0 << QStringList{} << QString() << true
        << rowjudge::foreignRowText(1, QStringLiteral("в столбце 2 (\"Фамилия\") число \"7340001\""));
    // Names that resemble column titles: "Имя" and "Отчество" are exact heading words, yet the row
    // is stored. It must not be taken for a heading row, as its number is an ordinary 1.
    QList<Cells> placeholders{person(1.0, QStringLiteral("Фамилия1"))};
    placeholders[0][2] = QStringLiteral("Имя");
    placeholders[0][3] = QStringLiteral("Отчество");
    QTest::newRow("placeholder names")
        << placeholders << 0 << 1 << QStringList{} << QString() << false << QString();
    // The limit is 32 characters: 33 nines are skipped and reported for row 1, 32 nines are
    // stored.
    QTest::newRow("long number") << QList<Cells>{person(QString(33, QLatin1Char('9')), QStringLiteral("А")),
                                                 person(QString(32, QLatin1Char('9')), QStringLiteral("Б"))}
                                 << 0 << 1 << QStringList{tessarin::longTabNText(1)} << QString() << false
                                 << QString();
    // Row 2 is empty and ends the list. Below it are row 3, a full employee, and row 4, filled in
    // column 5 alone. Both count as filled rows, hence 2 in the message, and neither is imported.
    QList<Cells> gap{person(1.0, QStringLiteral("А")), Cells{}, person(3.0, QStringLiteral("В")),
                     Cells{QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("x")}};
    QTest::newRow("rows below the end")
        << gap << 0 << 1 << QStringList{}
        << QStringLiteral("Перенос остановлен на пустой строке №2; ниже неё не перенесено непустых строк: 2.")
        << false << QString();
    // A person has 13 cells, so one empty cell for column 14 comes first and the code lands in
    // column 15. The two codes differ after "ЦЕХ-ПЕРВЫЙ-" and share their first ten characters,
    // which are what CYPHER is expected to hold.
    QList<Cells> coded{person(1.0, QStringLiteral("А")), person(2.0, QStringLiteral("Б"))};
    coded[0] << QVariant() << QStringLiteral("ЦЕХ-ПЕРВЫЙ-ДЛИННЫЙ");
    coded[1] << QVariant() << QStringLiteral("ЦЕХ-ПЕРВЫЙ-ДРУГОЙ");
    QTest::newRow("department code in column 15")
        << coded << 15 << 2 << QStringList{} << QString() << false << QString();
}

// Runs a sheet in add mode and builds the one message it must end with: either the full refusal
// text, or the closing text with the stop line joined on after a line break.
void TstTessarin::edgeCases()
{
    QFETCH(QList<Cells>, rows);
    QFETCH(int, kodDep);
    QFETCH(int, stored);
    QFETCH(QStringList, report);
    QFETCH(QString, stopped);
    QFETCH(bool, refused);
    QFETCH(QString, refusal);
    tessarin::Columns columns;
    columns.KodDep = kodDep;
    ScriptedMessages messages;
    const tessarin::Outcome out = run(messages, writeSheet(rows), Mode::Add, columns);
    // A refusal by a foreign row replaces the whole message, so the flag for "no employees" and
    // the stop line are not consulted then.
    if (!refusal.isEmpty())
        QCOMPARE(messages.texts(), QStringList{refusal});
    else
        QCOMPARE(messages.texts(),
                 QStringList{(refused ? tessarin::noEmployeesText(1) : tessarin::doneText()) +
                             (stopped.isEmpty() ? QString() : QLatin1Char('\n') + stopped)});
    QCOMPARE(out.imported, !refused);
    QCOMPARE(out.rows, stored);
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), stored);
    QCOMPARE(out.report, report);
    // No condition is needed in the query: both rows of that case name "Цех 1", so there is one
    // department.
    if (kodDep > 0)
        QCOMPARE(value(QStringLiteral("select CYPHER from DEPARTMENT")).toString(),
                 QStringLiteral("ЦЕХ-ПЕРВЫЙ"));
}

// Nine rows, of which rows 3, 4, 7 and 9 are skipped with a report line each and the other five
// are stored. A bad row costs that row alone, and the import still ends with the normal closing
// text.
void TstTessarin::hostileSheet()
{
    // Row 5 has words and row 6 a bare number where the birth date goes. Neither is read as a
    // date, but both rows are stored, with the substitute day checked at the end.
    QList<Cells> rows{
        person(1.0, QStringLiteral("О'Брайен \"Джон\"; drop table PERSONNEL; --")),
        person(2.0, QString(100, QChar(u'Ф')), QString(300, QChar(u'Ц'))),
        person(3.0, QStringLiteral("Müller ☃")),
        person(4.0, QStringLiteral("Ошибкин")),
        person(5.0, QStringLiteral("Датов"), QStringLiteral("Цех 1"), QStringLiteral("тридцатое февраля")),
        person(6.0, QStringLiteral("Числов"), QStringLiteral("Цех 1"), 27523.0),
        person(7.0, QStringLiteral("Таб\tов")),
        person(8.0, QStringLiteral("Адресов")),
        person(9.0, QStringLiteral("Звон") + QChar(7) + QStringLiteral("ков")),
    };
    // Index 10 is column 11, the issuer: 80 letters here, of which 50 are stored.
    rows[1][10] = QString(80, QChar(u'И'));
    // Row 9 now has a control character in two different columns, BEL in the surname and ESC in
    // the job. Its report is still one line that names both, in column order.
    rows[8][5] = QStringLiteral("Слесарь") + QChar(0x1b);
    // A line break where the editor allows one (the address), a tab in a name.
    rows[7][12] = QStringLiteral("ул. Мира,\nд. 1");
    // The error value goes into row 4, column 9, the home phone. An error in so minor a cell is
    // enough to skip the whole row.
    const QString path = writeSheet(rows, 1, {{4, 9}});
    ScriptedMessages messages;
    const tessarin::Outcome out = run(messages, path);
    QCOMPARE(messages.texts(), QStringList{tessarin::doneText()});
    // The report follows the order of the sheet. For row 3 it lists just the characters that do
    // not fit, ü and ☃, and not the ordinary Latin letters around them.
    QCOMPARE(out.report,
             (QStringList{sheetimport::unfitText(3, QStringLiteral("ü☃")), sheetimport::errorCellText(4),
                          sheetimport::unfitText(7, QStringLiteral("\t")),
                          sheetimport::unfitText(9, QStringLiteral("\a\x1b"))}));
    // Every control character is named in words, BEL and ESC as the tab.
    QCOMPARE(out.report[2],
             QStringLiteral("В строке №7 есть недопустимые символы: табуляция. Строка пропущена."));
    QCOMPARE(out.report[3],
             QStringLiteral("В строке №9 есть недопустимые символы: управляющий символ с кодом 7, "
                            "управляющий символ с кодом 27. Строка пропущена."));
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 5);
    // The line break must come back unchanged, since an address may have one; the tab in a surname
    // got row 7 skipped.
    QCOMPARE(value(QStringLiteral("select H_ADDR from PERSONNEL where TABN='8'")).toString(),
             QStringLiteral("ул. Мира,\nд. 1"));
    // Quotes and SQL in a surname are plain data and must be stored character for character. That
    // the table can still be queried shows that nothing in the text was run as a statement.
    QCOMPARE(value(QStringLiteral("select F_NAME from PERSONNEL where TABN='1'")).toString(),
             QStringLiteral("О'Брайен \"Джон\"; drop table PERSONNEL; --"));
    QCOMPARE(value(QStringLiteral("select F_NAME from PERSONNEL where TABN='2'")).toString(),
             QString(64, QChar(u'Ф')));
    QCOMPARE(value(QStringLiteral("select P_ISSUED from PERSONNEL where TABN='2'")).toString(),
             QString(50, QChar(u'И')));
    // A department of 300 letters is cut twice, to 64 for NAME and to 255 for FULL_NAME, so the
    // row is found by the short name.
    QCOMPARE(
        value(QStringLiteral("select FULL_NAME from DEPARTMENT where NAME=?"), {QString(64, QChar(u'Ц'))})
            .toString(),
        QString(255, QChar(u'Ц')));
    QCOMPARE(value(QStringLiteral("select DATE_BRS from PERSONNEL where TABN='5'")).toDate(),
             QDate(2003, 1, 1));
    QCOMPARE(value(QStringLiteral("select DATE_BRS from PERSONNEL where TABN='6'")).toDate(),
             QDate(2003, 1, 1));
}

// Replace mode asks when there is anything to lose, not just employees: a lone photo or a lone
// department is enough. An empty register has nothing to lose and is replaced without a question.
void TstTessarin::replaceAsks_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("asked");
    QTest::newRow("empty register") << QString() << false;
    QTest::newRow("employees") << QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME) values (900, "
                                                 "'900', 'Старый')")
                               << true;
    QTest::newRow("only card photos") << QStringLiteral("insert into PHOTOS (CLI_N) values (5)") << true;
    QTest::newRow("only a department") << QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (900, "
                                                         "'Старый цех')")
                                       << true;
}

void TstTessarin::replaceAsks()
{
    QFETCH(QString, before);
    QFETCH(bool, asked);
    // An empty statement means the register stays as init left it.
    if (!before.isEmpty())
        m_db->execute(before);
    // Taken after the insert, so that the refusal below is compared with a register that has
    // something in it.
    const QStringList was = footprint();
    const QString path = writeSheet({person(1.0, QStringLiteral("Новый"))});

    if (asked) {
        // The question names the buttons of the box as they read.
        QVERIFY(tessarin::replaceQuestion().contains(QStringLiteral("нажмите \"Да\"")));
        QVERIFY(tessarin::replaceQuestion().contains(QStringLiteral("нажмите \"Нет\"")));
        QVERIFY(!tessarin::replaceQuestion().contains(QStringLiteral("YES")));
        // "Нет" leaves everything.
        ScriptedMessages no;
        // The run ends at the question: no closing text follows it, and the footprint shows that
        // the old rows are still there.
        no.answers = {IMessages::Answer::No};
        const tessarin::Outcome out = run(no, path, Mode::Replace);
        QCOMPARE(no.texts(), QStringList{tessarin::replaceQuestion()});
        QVERIFY(!out.imported);
        QCOMPARE(footprint(), was);
    }
    // The same sheet again, this time to be carried out. No answer is scripted, so the test relies
    // on ScriptedMessages agreeing by itself when the question comes.
    ScriptedMessages yes;
    const tessarin::Outcome out = run(yes, path, Mode::Replace);
    QStringList expected{tessarin::doneText()};
    // The question comes first in the expected list because it is asked before anything is
    // imported.
    if (asked)
        expected.prepend(tessarin::replaceQuestion());
    QCOMPARE(yes.texts(), expected);
    QVERIFY(out.imported);
    // One employee is left, the one from the sheet; the rows inserted beforehand are gone,
    // whichever table they were in.
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PHOTOS")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from DEPARTMENT where NAME='Старый цех'")), 0);
}

void TstTessarin::foreignSheetRefusedBeforeTheQuestion_data()
{
    QTest::addColumn<QString>("sheet"); // empty: an empty workbook
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    // Found relative to this source file, so the test works whatever folder it is started from.
    const QString cards = QFINDTESTDATA("../demo/cards.fods");
    // The message is written out in full here to fix its wording, while the add mode row below
    // takes it from the function; together they also show that both modes say the same.
    QTest::newRow("empty workbook") << QString() << 1 << int(Mode::Replace)
                                    << QStringLiteral(
                                           "В файле нет данных сотрудников: начиная со строки №1 нет "
                                           "ни одной строки с табельным номером и фамилией. "
                                           "Проверьте файл, нумерацию столбцов и строку, с которой "
                                           "начинаются данные.\nПеренос не выполнен!");
    QTest::newRow("empty workbook, add") << QString() << 1 << int(Mode::Add) << tessarin::noEmployeesText(1);
    // Lumbrik's card sheet read from row 1: its header skipped, then card
    // codes where the surnames should be.
    QTest::newRow("Lumbrik's card sheet")
        << cards << 1 << int(Mode::Replace)
        << rowjudge::foreignRowText(2, QStringLiteral("в столбце 2 (\"Фамилия\") число \"7340001\""));
    // With the data said to begin at row 2, row 1 counts as the header and its titles are compared
    // with the chosen columns. Each title that disagrees gets a line, here columns 2 to 10, so the
    // user can see the shift at a glance.
    QTest::newRow("Lumbrik's card sheet below its header")
        << cards << 2 << int(Mode::Replace)
        << QStringLiteral("Заголовок файла в строке №1 не совпадает с указанной нумерацией столбцов:\n"
                          "Фамилия: столбец 2, в заголовке \"Код (dec)\"\n"
                          "Имя: столбец 3, в заголовке \"Код (hex)\"\n"
                          "Отчество: столбец 4, в заголовке \"Фамилия\"\n"
                          "Наименование подразделения: столбец 5, в заголовке \"Имя\"\n"
                          "Наименование должности: столбец 6, в заголовке \"Отчество\"\n"
                          "Дата рождения: столбец 7, в заголовке \"Подразделение\"\n"
                          "Телефон рабочий: столбец 8, в заголовке \"Должность\"\n"
                          "Телефон домашний: столбец 9, в заголовке \"Дата рождения\"\n"
                          "Серия и номер паспорта: столбец 10, в заголовке \"Уровень\"\n"
                          "Проверьте файл, нумерацию столбцов и строку, с которой начинаются данные.\n"
                          "Перенос не выполнен!");
}

// The register of two employees with their departments, jobs, photos and
// card history stays as it was: the sheet is refused before the question.
void TstTessarin::foreignSheetRefusedBeforeTheQuestion()
{
    QFETCH(QString, sheet);
    QFETCH(int, firstRow);
    QFETCH(int, mode);
    QFETCH(QString, message);
    // The department and the job go in first because the employees below refer to their keys, 900
    // and 901.
    m_db->execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (900, 'Старый цех')"));
    m_db->execute(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME) values (901, 'Токарь')"));
    // The employee's id doubles as personnel number and as the key of the history row, which keeps
    // the two sets of rows apart.
    for (int id : {900, 902}) {
        m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME, DEPARTMENT_ID, "
                                     "PROFESSION_ID) values (?, ?, 'Старый', 900, 901)"),
                      {id, QString::number(id)});
        m_db->execute(QStringLiteral("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (?, ?)"),
                      {id, QByteArray("jpeg")});
        m_db->execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) "
                                     "values (?, ?, 5, '01.02.2020', 0)"),
                      {id, id});
    }
    m_db->execute(QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (5, ?)"), {QByteArray("jpeg")});
    // Taken once the whole register is in place; the comparison at the end covers photos and card
    // history too.
    const QStringList was = footprint();
    const QString path = sheet.isEmpty() ? writeSheet({}) : sheet;
    QVERIFY(QFileInfo::exists(path));

    ScriptedMessages messages;
    // "Да" is ready on purpose. Were the question asked too early, the run would go on and clear
    // the register, and both the messages and the footprint would show it.
    messages.answers = {IMessages::Answer::Yes};
    tessarin::Settings s;
    s.file = path;
    s.firstRow = firstRow;
    // Called directly because the helper has no parameter for the first row.
    const tessarin::Outcome out = tessarin::run(
        *m_db, [this] { return m_office.get(); }, s, Mode(mode), messages);
    QVERIFY(!out.imported);
    QCOMPARE(out.rows, 0);
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Warning);
    // The counts tell which table lost rows if this ever fails; the footprint after them also
    // catches a changed value in a row that is still there.
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from DEPARTMENT")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PROFESSION")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL_PHOTOS")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from HIST_PCARD")), 2);
    QCOMPARE(footprint(), was);
}

namespace
{

// The header row of the default columns.
Cells headings()
{
    // Titles as an office might type them, not the importer's own names: it calls column 5
    // "Наименование подразделения" and column 10 "Серия и номер паспорта". The shorter titles must
    // still be recognised, both above the data and among it.
    return {QStringLiteral("Табельный номер"),
            QStringLiteral("Фамилия"),
            QStringLiteral("Имя"),
            QStringLiteral("Отчество"),
            QStringLiteral("Подразделение"),
            QStringLiteral("Должность"),
            QStringLiteral("Дата рождения"),
            QStringLiteral("Телефон рабочий"),
            QStringLiteral("Телефон домашний"),
            QStringLiteral("Паспорт"),
            QStringLiteral("Кем выдан"),
            QStringLiteral("Дата выдачи"),
            QStringLiteral("Адрес")};
}

// A row of a card sheet: personnel number, decimal code, hex code, holder.
Cells cardRow(int i, bool hex)
{
    // For i = 1 the code is 7340001, or "006FFFE1" in hex: eight digits, padded with zeros, in
    // capitals. It falls in column 2, where the import expects a surname, and the real surname
    // moves to column 3. Personnel numbers run from "6001", so a stored card row is easy to find
    // by its prefix.
    const double code = 7340000 + i;
    return {QStringLiteral("60%1").arg(i, 2, 10, QLatin1Char('0')),
            hex ? QVariant(QStringLiteral("%1").arg(qint64(code), 8, 16, QLatin1Char('0')).toUpper())
                : QVariant(code),
            QStringLiteral("Карпов"), QStringLiteral("Виктор"), QStringLiteral("Охрана")};
}

} // namespace

void TstTessarin::rowsJudgedBeforeTheRegister_data()
{
    // The last column counts the whole register. Two employees are there beforehand, so a refusal
    // leaves 2, adding two gives 4, and replacing gives 2 again, though different ones.
    QTest::addColumn<QList<Cells>>("rows");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("messages"); // the question, when asked, answered "Да"
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<int>("after"); // employees in the register after the run (2 before)

    // The header is in row 1 and the two employees are in rows 2 and 3; the cases below vary the
    // first row against this one sheet.
    const QList<Cells> headed{headings(), person(1.0, QStringLiteral("Иванов")),
                              person(2.0, QStringLiteral("Петров"))};
    // The header at row 1 read as data: skipped and reported, never an employee.
    QTest::newRow("header at row 1, first row 1, replace")
        << headed << 1 << int(Mode::Replace) << QStringList{tessarin::replaceQuestion(), tessarin::doneText()}
        << QStringList{rowjudge::headingRowText(1)} << 2;
    QTest::newRow("header at row 1, first row 1, add")
        << headed << 1 << int(Mode::Add) << QStringList{tessarin::doneText()}
        << QStringList{rowjudge::headingRowText(1)} << 4;
    // A heading row among the data (a second page's header pasted below).
    QList<Cells> pasted = headed;
    // The list counts from 0, so position 2 puts the second header into sheet row 3, between the
    // employees. Petrov moves to row 4 and must still be imported, which shows that a heading row
    // is skipped and does not end the list.
    pasted.insert(2, headings());
    QTest::newRow("header repeated among the data, add")
        << pasted << 2 << int(Mode::Add) << QStringList{tessarin::doneText()}
        << QStringList{rowjudge::headingRowText(3)} << 4;
    // The first employee would be left out: refused, nothing asked.
    const QString tooLow = rowjudge::firstRowTooLowText(2, 3);
    QTest::newRow("first row one too low, replace")
        << headed << 3 << int(Mode::Replace) << QStringList{tooLow} << QStringList{} << 2;
    QTest::newRow("first row one too low, add")
        << headed << 3 << int(Mode::Add) << QStringList{tooLow} << QStringList{} << 2;
    // One employee row among 30 rows of card data: refused at the first card row.
    for (const bool hex : {false, true}) {
        // A valid first employee must not be enough to accept the sheet. The card rows follow from
        // row 2 on, so the refusal names row 2 and the code of the first card.
        QList<Cells> cards{person(1.0, QStringLiteral("Иванов"))};
        for (int i = 1; i <= 30; ++i)
            cards << cardRow(i, hex);
        // The hex form matters as a case of its own: it contains letters, yet it must be refused
        // as a number just as the decimal one is.
        const QString code = hex ? QStringLiteral("006FFFE1") : QStringLiteral("7340001");
        const QString refusal =
            rowjudge::foreignRowText(2, QStringLiteral("в столбце 2 (\"Фамилия\") число \"%1\"").arg(code));
        for (const Mode mode : {Mode::Replace, Mode::Add})
            QTest::addRow("one employee among %s card rows, %s", hex ? "hex" : "decimal",
                          mode == Mode::Replace ? "replace" : "add")
                << cards << 1 << int(mode) << QStringList{refusal} << QStringList{} << 2;
    }
    // A number where the first name goes.
    QList<Cells> named{person(1.0, QStringLiteral("Иванов")), person(2.0, QStringLiteral("Петров"))};
    // Row 2, column 3. The cell holds 4501.0 and the message must quote it as "4501", without a
    // decimal part.
    named[1][2] = 4501.0;
    QTest::newRow("a number for a name, replace")
        << named << 1 << int(Mode::Replace)
        << QStringList{rowjudge::foreignRowText(2, QStringLiteral("в столбце 3 (\"Имя\") число \"4501\""))}
        << QStringList{} << 2;
}

// Every row is judged before the register is offered for clearing: the
// register of two employees is counted before and after.
void TstTessarin::rowsJudgedBeforeTheRegister()
{
    QFETCH(QList<Cells>, rows);
    QFETCH(int, firstRow);
    QFETCH(int, mode);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, report);
    QFETCH(int, after);
    for (int id : {900, 902}) {
        m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME) values (?, ?, 'Старый')"),
                      {id, QString::number(id)});
        m_db->execute(QStringLiteral("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (?, ?)"),
                      {id, QByteArray("jpeg")});
    }
    // Checks the starting point, as the expected final counts assume exactly these two employees.
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 2);
    const QStringList was = footprint();

    ScriptedMessages shown;
    // Scripted for the add cases too, where no question is expected; the comparison of the
    // messages would reveal one.
    shown.answers = {IMessages::Answer::Yes};
    tessarin::Settings s;
    s.file = writeSheet(rows);
    s.firstRow = firstRow;
    const tessarin::Outcome out = tessarin::run(
        *m_db, [this] { return m_office.get(); }, s, Mode(mode), shown);
    QCOMPARE(shown.texts(), messages);
    QCOMPARE(out.report, report);
    // For a replace this number alone cannot tell the new employees from the old, which is why the
    // branch at the end looks for the surnames of the sheet.
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), after);
    // No heading or card code became an employee, department or job.
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL where F_NAME in ('Фамилия', 'Карпов') or "
                                  "TABN starting with 'Таб' or TABN starting with '60'")),
             0);
    QCOMPARE(count(QStringLiteral("select count(*) from DEPARTMENT where NAME='Подразделение'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from PROFESSION where NAME='Должность'")), 0);
    // A refused run must have warned first and left the tables as they were; a finished one must
    // have stored both employees of the sheet, whichever mode it ran in.
    if (!out.imported) {
        QCOMPARE(out.rows, 0);
        QCOMPARE(shown.shown.first().kind, IMessages::Kind::Warning);
        QCOMPARE(footprint(), was);
    } else {
        QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL where F_NAME in ('Иванов', 'Петров')")),
                 2);
    }
}

// Rows that are all skipped store nothing: replace mode leaves the register,
// and the end is no "Перенос завершен!".
void TstTessarin::nothingStoredIsNoImport()
{
    m_db->execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (900, 'Старый цех')"));
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME, DEPARTMENT_ID) values (900, "
                                 "'900', 'Старый', 900)"));
    const QStringList was = footprint();
    // Both rows look like employees, so the sheet passes the first judgement and the question is
    // asked. They fail later, one for the letter ü and one for a number of 33 characters.
    QList<Cells> rows{person(1.0, QStringLiteral("Müller")),
                      person(QString(33, QLatin1Char('9')), QStringLiteral("Длинный"))};
    ScriptedMessages messages;
    messages.answers = {IMessages::Answer::Yes};
    const tessarin::Outcome out = run(messages, writeSheet(rows), Mode::Replace);
    QVERIFY(!out.imported);
    QCOMPARE(out.rows, 0);
    QCOMPARE(out.report,
             (QStringList{sheetimport::unfitText(1, QStringLiteral("ü")), tessarin::longTabNText(2)}));
    // Both texts in this order: the user has agreed to the replacement, and the import still has
    // to end with the old register in place.
    QCOMPARE(messages.texts(), (QStringList{tessarin::replaceQuestion(), tessarin::nothingStoredText()}));
    QCOMPARE(footprint(), was);
}

void TstTessarin::failureAtLastRowLeavesAll_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("add") << int(Mode::Add);
    QTest::newRow("replace") << int(Mode::Replace);
}

void TstTessarin::failureAtLastRowLeavesAll()
{
    QFETCH(int, mode);
    // Rows in several tables, so that a partial undo would show: a department, an employee who
    // refers to it, that employee's photo and a card photo.
    m_db->execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (900, 'Старый цех')"));
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME, DEPARTMENT_ID) values (900, "
                                 "'900', 'Старый', 900)"));
    m_db->execute(QStringLiteral("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (900, ?)"),
                  {QByteArray("jpeg")});
    m_db->execute(QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (5, ?)"), {QByteArray("jpeg")});
    const QStringList was = footprint();
    QList<Cells> rows;
    // Thirty good rows over four departments, "Цех 0" to "Цех 3", are written before the
    // thirty-first hits the trigger. That row also names a department of its own, which must not
    // remain either.
    for (int i = 1; i <= 30; ++i)
        rows << person(double(i), QStringLiteral("Сотрудник %1").arg(i), QStringLiteral("Цех %1").arg(i % 4));
    rows << person(31.0, QStringLiteral("Сбой"), QStringLiteral("Новый цех"));
    ScriptedMessages messages;
    const tessarin::Outcome out = run(messages, writeSheet(rows), Mode(mode));
    QVERIFY(!out.imported);
    QVERIFY(out.report.isEmpty());
    // With an empty reason the function gives the fixed beginning of the message, so this checks
    // the wording while the next line checks that the database's own text follows. Only the last
    // message is looked at, since replace mode has asked its question before.
    QVERIFY(messages.last().startsWith(tessarin::failedText(QString())));
    QVERIFY(messages.last().contains(QStringLiteral("refused")));
    QCOMPARE(footprint(), was);
}

// Each run lacks one thing the import needs, and each must end with the one message that names it.
// None of them gets as far as a row.
void TstTessarin::refusalsBeforeTheSheet()
{
    ScriptedMessages messages;
    const QString missing = QDir(m_dir->path()).filePath(QStringLiteral("нет.xls"));
    // A path pasted with its quotation marks: they are taken off before the file is looked for,
    // and the message shows the path without them.
    run(messages, QLatin1Char('"') + missing + QLatin1Char('"'));
    QCOMPARE(messages.texts(), QStringList{tessarin::fileNotFoundText(missing)});

    messages.clear();
    // No file chosen is no error: the run ends without a word.
    run(messages, QString());
    QVERIFY(messages.texts().isEmpty());

    const QString path = writeSheet({person(1.0, QStringLiteral("А"))});
    messages.clear();
    // Fifteen zeros, one for each column, so not even the personnel number has a place. The file
    // itself is good, which leaves the columns as the reason for the refusal.
    tessarin::Columns none{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    run(messages, path, Mode::Add, none);
    QCOMPARE(messages.texts(), QStringList{tessarin::badColumnsText()});

    messages.clear();
    tessarin::Settings s;
    s.file = path;
    // File and columns are in order here; the function returns no office, and that has to be
    // reported and not dereferenced.
    tessarin::run(
        *m_db, [] { return nullptr; }, s, Mode::Add, messages);
    QCOMPARE(messages.texts(), QStringList{tessarin::noOfficeText()});
}

void TstTessarin::notAWorkbookRefused_data()
{
    // Null and empty differ here: QByteArray() asks the test to produce a workbook, while
    // QByteArray("") is not null and gives a file of zero bytes.
    QTest::addColumn<QByteArray>("bytes"); // empty: a workbook the office wrote, cut or protected
    QTest::addColumn<QString>("password"); // the workbook's; none: cut in half
    QTest::addColumn<int>("mode");
    QTest::newRow("random bytes") << importtest::noise(3000) << QString() << int(Mode::Add);
    QTest::newRow("a text file named .xls")
        << QStringLiteral("Табельный;Фамилия\n1;Иванов\n2;Петров\n").repeated(40).toUtf8() << QString()
        << int(Mode::Replace);
    QTest::newRow("a cut workbook") << QByteArray() << QString() << int(Mode::Replace);
    QTest::newRow("a password-protected workbook")
        << QByteArray() << QStringLiteral("секрет") << int(Mode::Replace);
    QTest::newRow("an empty file") << QByteArray("") << QString() << int(Mode::Add);
}

// A file that is no workbook, or one that cannot be read, is refused with
// the import's error before a row is read, saying which it is; replace mode
// empties nothing.
void TstTessarin::notAWorkbookRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, password);
    QFETCH(int, mode);
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME) values (900, '900', 'Старый')"));
    const QString path = QDir(m_dir->path()).filePath(QStringLiteral("не книга.xls"));
    // Must be read before bytes is filled below; afterwards the array is no longer null and the
    // choice of the expected reason would go wrong.
    const bool written = bytes.isNull();
    const QList<Cells> rows{person(1.0, QStringLiteral("А")), person(2.0, QStringLiteral("Б"))};
    if (written && !password.isEmpty()) {
        // The helper cannot be used here because it saves without a password.
        auto wb = m_office->addWorkbook();
        wb->sheet(1)->setValues(1, 1, rows);
        wb->saveWithPassword(path, password);
        wb->close();
    } else {
        if (written) {
            // Half of a genuine workbook, so the beginning is intact and the damage comes later.
            // The check for more than 512 bytes makes sure that what is left is longer than the
            // header of an .xls file.
            bytes = importtest::firstHalf(writeSheet(rows));
            QVERIFY(bytes.size() > 512);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
    }
    const QStringList was = footprint();
    ScriptedMessages messages;
    messages.answers = {IMessages::Answer::Yes};
    const tessarin::Outcome out = run(messages, path, Mode(mode));
    QVERIFY(!out.imported);
    QCOMPARE(out.rows, 0);
    // Refused before replace mode asks to clear the register: the only
    // message is the refusal. A cut or protected workbook passes the
    // signature; the office then tells which it is.
    const QString reason = !written             ? sheetimport::notWorkbookText(path)
                           : password.isEmpty() ? printing::workbookDamagedText(path)
                                                : printing::workbookPasswordText(path);
    QCOMPARE(messages.texts(), QStringList{tessarin::failedText(reason)});
    QCOMPARE(messages.shown.last().kind, IMessages::Kind::Warning);
    QCOMPARE(footprint(), was);
}

// A value far below the list: the office reads every row down to it. The
// progress tells each phase as it comes and moves while the rows below the
// end are checked, before the import begins.
void TstTessarin::strayValueFarDownIsShownWhileChecked()
{
    // Far enough down that the rows between the list and the stray value are checked in several
    // steps and not in one.
    constexpr int Stray = 4500;
    auto wb = m_office->addWorkbook();
    auto sh = wb->sheet(1);
    sh->setValues(1, 1, {person(1.0, QStringLiteral("Первый")), person(2.0, QStringLiteral("Второй"))});
    // One cell in column 1 and nothing else in the row, so it is no employee, yet it sets the last
    // used row of the sheet.
    sh->setValues(Stray, 1, {Cells{QStringLiteral("забытое значение")}});
    const QString path = QDir(m_dir->path()).filePath(QStringLiteral("stray.xls"));
    wb->saveAs(path);
    wb->close();

    // Each phase's item, then what the bar was told while it lasted.
    QStringList items;
    // One inner list for each label, in the same order as items, so values[2] belongs to items[2].
    QList<QList<qint64>> values;
    QList<qint64> begun;
    sheetimport::Progress p;
    // A new label opens a new list; later values go into the last one. The guard in the value
    // callback drops a value that comes before any label, as there is no list to put it in.
    p.label = [&](const QString& text) {
        items << text;
        values << QList<qint64>();
    };
    p.start = [&](qint64 maximum) { begun << maximum; };
    p.value = [&](qint64 done) {
        if (!values.isEmpty())
            values.last() << done;
    };
    tessarin::Settings s;
    s.file = path;
    ScriptedMessages messages;
    messages.answers = {IMessages::Answer::Yes};
    const tessarin::Outcome out = tessarin::run(
        *m_db, [this] { return m_office.get(); }, s, Mode::Replace, messages, p);
    QVERIFY(out.imported);
    QCOMPARE(out.rows, 2);
    // Row 3 is the empty row that ends the list, so the check runs from 3 to 4500. This comparison
    // also protects the lines below: if a phase were missing, the test would return here and not
    // index past the end of values.
    QCOMPARE(items, (QStringList{sheetimport::openingText(), sheetimport::readingText(),
                                 sheetimport::checkingBelowText(3, Stray), tessarin::importingText()}));
    // Four labels but three starts: first -1, then 4500, the last row of the check, then 2, the
    // employees to import.
    QCOMPARE(begun, (QList<qint64>{-1, Stray, 2}));
    // Checked a block at a time, up to the stray row.
    QVERIFY2(values[2].size() >= Stray / sheetimport::BlockRows,
             qPrintable(QString::number(values[2].size())));
    QCOMPARE(values[2].last(), qint64(Stray));
    // The bar may stand still but must not go back.
    QVERIFY(std::is_sorted(values[2].begin(), values[2].end()));
    // Rows 4 to 4499 are empty and not counted, which leaves the stray one as the single filled
    // row below the end.
    QCOMPARE(messages.texts().last(),
             tessarin::doneText() + QStringLiteral("\nПеренос остановлен на пустой строке №3; ниже неё не "
                                                   "перенесено непустых строк: 1."));
}

void TstTessarin::windowImportsAndKeepsSettings()
{
    // Row 1 is blank, and the columns are out of their usual order: surname, number, name. The
    // import can succeed only if it takes both the columns and the first row from the window. The
    // two rows share the number 77, which gives the error list one line.
    const QString path = writeSheet({Cells{},
                                     {QStringLiteral("А"), QStringLiteral("77"), QStringLiteral("Имя")},
                                     {QStringLiteral("Б"), QStringLiteral("77"), QStringLiteral("Имя")}},
                                    1);
    IniFile ini(QDir(m_dir->path()).filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    printing::LibreOfficeStarter starter;
    tessarin::TFMain window(*m_db, ini, messages, starter);
    // The settings file does not exist yet, so these are the defaults. The personnel number has a
    // minimum of 1 and cannot be switched off, while the other columns accept 0.
    QCOMPARE(window.CETabN->value(), 1);
    QCOMPARE(window.CEAddr->value(), 13);
    QCOMPARE(window.CEKodDep->value(), 0);
    QCOMPARE(window.CEStr->value(), 1);
    QCOMPARE(window.CETabN->minimum(), 1);
    window.FEExc->setText(path);
    window.CETabN->setValue(2);
    window.CEFn->setValue(1);
    window.CESn->setValue(3);
    // These columns are not in the sheet, and 0 says so. The employee is then expected to have
    // neither a patronymic nor a department.
    for (QSpinBox* e : {window.CEMn, window.CEDep, window.CEJob, window.CEBrs, window.CERt, window.CEDt,
                        window.CENum, window.CEIss, window.CEIssD, window.CEAddr})
        e->setValue(0);
    window.CEStr->setValue(2);
    QStringList listed;
    // The hook takes the list in place of the window's own display. The lines are copied because
    // the list is passed by reference and need not outlive the call.
    window.showErrorList = [&](TFErrList& list) { listed = list.lines(); };
    // The click runs the import to its end before it returns, so the results can be compared
    // straight away.
    window.BBAdd->click();
    QCOMPARE(messages.texts(), QStringList{tessarin::doneText()});
    QCOMPARE(listed, QStringList{tessarin::repeatedTabNText(QStringLiteral("77"))});
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL where TABN='77' and M_NAME is null and "
                                  "DEPARTMENT_ID is null")),
             1);
    // A finished run shows it finished.
    QCOMPARE(window.PBar->value(), window.PBar->maximum());
    QCOMPARE(window.PBar->text(), QStringLiteral("100%"));
    // Closing the window is what stores the settings; the checks below depend on it.
    window.done(QDialog::Accepted);

    // A second object on the same path reads the file afresh, so the values must have reached the
    // disk and not just the memory of the first one.
    IniFile reread(ini.path());
    const tessarin::Settings kept = tessarin::readSettings(reread);
    QCOMPARE(kept.file, path);
    QCOMPARE(kept.columns.TabN, 2);
    QCOMPARE(kept.columns.Fn, 1);
    // The default is 13. A stored 0 must come back as 0 and not be taken for a missing entry.
    QCOMPARE(kept.columns.Addr, 0);
}

void TstTessarin::commandTable()
{
    IniFile ini(QDir(m_dir->path()).filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    printing::LibreOfficeStarter starter;
    tessarin::TFMain window(*m_db, ini, messages, starter);
    // A file that is not there: a run that bypasses the command says so.
    window.FEExc->setText(QDir(m_dir->path()).filePath(QStringLiteral("нет.xls")));
    window.show();
    // The window has to be shown and active before its commands are tried. The file name set above
    // points to nothing, so an import started here ends at the missing file and never opens a
    // sheet.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    testsupport::checkCommands(&window,
                               {
                                   {"BBGo", {}, "Перенести данные", "BBGo"},
                                   {"BBAdd", {}, "Добавить новые данные", "BBAdd"},
                                   {"FEExcBrowse", {}, "...", "FEExcBrowse"},
                                   {"BBFoto", {}, "Перенести фотографии", "BBFoto"},
                               },
                               &messages);
}

// Supplies main with the application object that the window tests need. The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstTessarin)
#include "tst_tessarin.moc"
