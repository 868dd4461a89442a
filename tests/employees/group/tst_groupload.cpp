// Group load and extension on a real database with file-forms that the
// office itself saved as .xls: new people, both checks with their answers,
// transfers, bad files rolled back alone, rows judged (heading rows
// skipped, rows that are no person's refusing their file), people without
// patronymic, and the extension's expiry rows, command rows and notices.

#include "core/acslistener.h"
#include "core/coresupport.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardrows.h"
#include "core/cardchange/serverlink.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "employees/group/TFStOrg.h"
#include "employees/group/groupload.h"
#include "printing/libreoffice.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "support/lostconnection.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using coretest::AcsListener;
using Answer = IMessages::Answer;

namespace
{

// One row of a file-form: C..J.
using Cells = QVariantList;

// Gives the eight cells of one form row, columns C to J: surname, first name, patronymic, job,
// passport series, passport number, issuing office and home address. The parameters g and h are
// named after their columns and stay blank cells by default; the job, office and address are the
// same for everybody, so tests can compare them as constants.
Cells person(const QString& f, const QString& s, const QString& m, const QVariant& g = {},
             const QVariant& h = {})
{
    return {f,
            s,
            m,
            QStringLiteral("Монтажник"),
            g,
            h,
            QStringLiteral("ОВД Центрального р-на"),
            QStringLiteral("ул. Ленина, 1")};
}

} // namespace

// One database and one office process serve all tests, since both are slow to start. What a test
// changes is reset around it: init() empties the tables and makes a new form folder, cleanup()
// closes the workbooks that a load leaves open. Most tests write their forms with writeForm(), run
// load() or groupload::extend() on the folder, then compare the messages and the stored rows.
class TstGroupLoad : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs initTestCase() and cleanupTestCase() once, and init() and cleanup() around each
    // test function and each row of its data function.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void cellsAsText_data();
    void cellsAsText();
    void cellsAreCut();

    void newPeopleAreEntered();
    void sheetTextFollowsTheTypedRule();
    void rowsJudged_data();
    void rowsJudged();
    void firstCheckAsks_data();
    void firstCheckAsks();
    void transferKeepsPersonCardAndHistory_data();
    void transferKeepsPersonCardAndHistory();
    void unknownOrganisation();
    void brokenFilesAreRolledBackAlone();
    void rowsHeldElsewhereAreToldAsSuch_data();
    void rowsHeldElsewhereAreToldAsSuch();
    void errorCellsRefuseTheFile_data();
    void errorCellsRefuseTheFile();
    void rolledBackTransferIsAskedAgain();
    void stopRequestRollsTheFileBack();
    void longFilesKeepTheirOrder();
    void personWithoutPatronymicStaysOne();
    void noFilesNoOffice();
    void secondRunReadsWhatTheFirstLeftOpen();

    void extensionSetsExpiryCommandsAndNotices();
    void extensionWithoutDate_data();
    void extensionWithoutDate();
    void extensionTakesPeopleAsTheyStandAtTheirFile();
    void extensionMeetsACardChangeAtTheLock();
    void lostConnectionEndsTheRun_data();
    void lostConnectionEndsTheRun();

    void loadDialogRefusals();
    void extensionDialogAsksForDate();
    void extensionTakesTypedDate_data();
    void extensionTakesTypedDate();

private:
    // Saves a file-form in the form folder.
    void writeForm(const QString& name, const QString& org, const QList<Cells>& rows);
    int count(const QString& sql, const QVariantList& params = {});
    QVariant value(const QString& sql, const QVariantList& params = {});
    // Loads the test's form folder as people of type 7 and returns the number of files loaded.
    int load(ScriptedMessages& messages);

    // The connection is declared after the database it belongs to and is therefore destroyed
    // first.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<printing::Spreadsheet> m_office;
    // Replaced by init(), which deletes the former folder along with its files.
    std::unique_ptr<QTemporaryDir> m_forms;
};

void TstGroupLoad::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_office = printing::startHeadlessOffice();
    // Must exist before the trigger below, which names it.
    m_db->execute(QStringLiteral("create exception E_LOAD_REFUSED 'refused'"));
    // A person called "Сбой" cannot be written: a file failing half-way.
    m_db->execute(QStringLiteral("create trigger T_PERS_REFUSE for PERSONNEL active before insert as "
                                 "begin if (new.F_NAME = 'Сбой') then exception E_LOAD_REFUSED; end"));
}

// Runs even when initTestCase() failed, so the office may never have been started.
void TstGroupLoad::cleanupTestCase()
{
    if (m_office)
        m_office->release();
}

void TstGroupLoad::init()
{
    // GEN_NUMCARD is emptied too, because the transfer test sets a counter there that would
    // otherwise shift the pass numbers of later tests.
    for (const char* t :
         {"DBCMDS", "CLI_EXPIRE", "HIST_PCARD", "PERSONNEL", "CLITAB", "AlienOrg", "CLITYPES", "GEN_NUMCARD"})
        m_db->execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    // Types 1 and 7 differ in INDICATION; loadDialogRefusals() counts on just one of them being
    // offered as an outside type.
    m_db->execute(
        QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (1, 'Штатные', '1')"));
    m_db->execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (7, 'Подрядчики', '0')"));
    // Organisation 10 has an end date and organisation 11 has none, which is what
    // extensionWithoutDate() tells apart. The quotes inside the name also appear in the expected
    // messages, where the whole name is quoted once more.
    m_db->execute(
        QStringLiteral("insert into AlienOrg (ORG_ID, NAME, DATE_END) values (10, 'ООО \"Ромашка\"', ?)"),
        {QDateTime(QDate(2025, 6, 30), QTime(0, 0))});
    m_db->execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (11, 'ЗАО Лютик')"));
    m_forms = std::make_unique<QTemporaryDir>();
    QVERIFY(m_forms->isValid());
}

// A load keeps its workbooks open. Without this the counts of open workbooks in later tests would
// include those of earlier ones, and files would still be open when their folder is deleted.
void TstGroupLoad::cleanup()
{
    if (m_office)
        m_office->closeAll();
}

// Lays out a form as the load reads it: the organisation in C1 and the people from C7 on. The row
// with index i therefore stands in sheet row 7 + i, and the row numbers in the expected messages
// are sheet rows, so the second person is in row 8.
void TstGroupLoad::writeForm(const QString& name, const QString& org, const QList<Cells>& rows)
{
    auto wb = m_office->addWorkbook();
    auto sh = wb->sheet(1);
    sh->setCell(1, 3, org);
    sh->setCell(3, 3, QStringLiteral("Список сотрудников"));
    // A form without people keeps its heading cells and has nothing in row 7.
    if (!rows.isEmpty())
        sh->setValues(7, 3, rows);
    wb->saveAs(QDir(m_forms->path()).filePath(name));
    // Closed after saving, so that the load opens the file from disk and the open workbooks
    // counted later are the load's own.
    wb->close();
}

int TstGroupLoad::count(const QString& sql, const QVariantList& params)
{
    return db::scalar(*m_db, sql, params).toInt();
}

QVariant TstGroupLoad::value(const QString& sql, const QVariantList& params)
{
    return db::scalar(*m_db, sql, params);
}

int TstGroupLoad::load(ScriptedMessages& messages)
{
    return groupload::load(*m_db, m_office.get(), m_forms->path(), 7, messages);
}

void TstGroupLoad::cellsAsText_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QVariant() << QString();
    // A sheet hands numbers over as doubles; a passport series typed as 4512 must come out without
    // a decimal part.
    QTest::newRow("number") << QVariant(4512.0) << QStringLiteral("4512");
    QTest::newRow("fraction") << QVariant(12.5) << QStringLiteral("12.5");
    QTest::newRow("text trimmed") << QVariant(QStringLiteral("  Иванов \t")) << QStringLiteral("Иванов");
    // A cell that holds a date becomes text in the day.month.year form, with leading zeros.
    QTest::newRow("date") << QVariant(QDate(2024, 3, 1)) << QStringLiteral("01.03.2024");
}

void TstGroupLoad::cellsAsText()
{
    QFETCH(QVariant, cell);
    QFETCH(QString, text);
    QCOMPARE(groupload::cellText(cell), text);
}

// Feeds overlong cells through formRow() and checks the length left in each field. The long text
// is Cyrillic, so the limits of 64 and 50 are seen to count characters and not encoded bytes.
void TstGroupLoad::cellsAreCut()
{
    const QString long70 = QString(70, QChar(u'Ж'));
    const groupload::FormRow r =
        groupload::formRow({long70, long70, long70, long70, QString(30, QLatin1Char('1')),
                            QString(30, QLatin1Char('2')), long70, long70});
    QCOMPARE(r.F_NAME.size(), 64);
    QCOMPARE(r.S_NAME.size(), 64);
    QCOMPARE(r.M_NAME.size(), 64);
    QCOMPARE(r.JOB.size(), 64);
    QCOMPARE(r.H_ADDR.size(), 64);
    QCOMPARE(r.P_ISSUED.size(), 50);
    // The series and number are joined first and cut afterwards: 30 ones, a blank and 30 twos are
    // 61 characters, of which the first 50 stay, that is all the ones, the blank and 19 twos.
    QCOMPARE(r.P_NUM,
             (QString(30, QLatin1Char('1')) + QLatin1Char(' ') + QString(30, QLatin1Char('2'))).left(50));
}

// The plain case, followed from the sheet to each stored column. It also covers a file extension
// in capitals, blanks around a surname, a missing patronymic, and a passport given once as numbers
// and once as text.
void TstGroupLoad::newPeopleAreEntered()
{
    // The third row has no surname: a blank cell in column C ends the list, and the text beside it
    // must not turn into a person or an error. The passport number 0012 is given as text because
    // its leading zeros would be lost in a number cell.
    writeForm(
        QStringLiteral("romashka.XLS"), QStringLiteral("ООО \"Ромашка\""),
        {person(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"), 4512, 123456),
         person(QStringLiteral("  Петров "), QStringLiteral("Пётр"), QString(), QStringLiteral("АБ"),
                QStringLiteral("0012")),
         {QString(), QStringLiteral("после пустой C не читается")}});
    ScriptedMessages messages;
    QCOMPARE(load(messages), 1);
    QCOMPARE(messages.texts(), QStringList());
    const QList<QVariantList> rows = [&] {
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        // The coalesce makes a null patronymic and an empty one look the same here; how the two
        // compare in the duplicate check is the matter of personWithoutPatronymicStaysOne().
        return db::selectAll(
            tr, QStringLiteral("select F_NAME, S_NAME, coalesce(M_NAME, ''), INDICATION, CLI_KIND, "
                               "ORG_ID, JOB, P_NUM, P_ISSUED, H_ADDR, CARD_STS, PLANT_ID, "
                               "DEPARTMENT_ID, TABN, CLI_N from PERSONNEL order by F_NAME"));
    }();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("Иванов"));
    QCOMPARE(rows[0][2].toString(), QStringLiteral("Иванович"));
    QCOMPARE(rows[0][3].toString(), QStringLiteral("0"));
    QCOMPARE(rows[0][4].toInt(), 7);
    QCOMPARE(rows[0][5].toInt(), 10);
    QCOMPARE(rows[0][6].toString(), QStringLiteral("Монтажник"));
    // The numeric cells 4512 and 123456 joined by one blank.
    QCOMPARE(rows[0][7].toString(), QStringLiteral("4512 123456"));
    QCOMPARE(rows[0][8].toString(), QStringLiteral("ОВД Центрального р-на"));
    QCOMPARE(rows[0][9].toString(), QStringLiteral("ул. Ленина, 1"));
    // A person entered by the load starts with card status and plant at 0 and without department,
    // TABN or card.
    QCOMPARE(rows[0][10].toInt(), 0);
    QCOMPARE(rows[0][11].toInt(), 0);
    QVERIFY(rows[0][12].isNull());
    QVERIFY(rows[0][13].isNull());
    QVERIFY(rows[0][14].isNull());
    QCOMPARE(rows[1][0].toString(), QStringLiteral("Петров"));
    QCOMPARE(rows[1][2].toString(), QString());
    QCOMPARE(rows[1][7].toString(), QStringLiteral("АБ 0012"));
    // The workbook stays open for the operator.
    QCOMPARE(m_office->workbookCount(), 1);
}

// Cells follow the rule of typed text: a line break or a tab is one blank;
// a character the database cannot hold, or another control character,
// refuses its file before anything of it is written, naming the row, the
// field and the character.
void TstGroupLoad::sheetTextFollowsTheTypedRule()
{
    // One line break, one tab and one carriage return with line feed in the same row. The last
    // pair must give a single blank, so the address comes out as "ул. Ленина, д. 1".
    Cells broken =
        person(QStringLiteral("Иванов"), QStringLiteral("Анна\nМария"), QStringLiteral("Ивановна"));
    broken[3] = QStringLiteral("Монтажник\tвысотник");
    broken[7] = QStringLiteral("ул. Ленина,\r\nд. 1");
    writeForm(QStringLiteral("a.xls"), QStringLiteral("ООО \"Ромашка\""), {broken});
    // The first person of this file is good and the second is not, so nobody of organisation 11 in
    // the result shows that the good row was not written either.
    writeForm(QStringLiteral("b.xls"), QStringLiteral("ЗАО Лютик"),
              {person(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович")),
               person(QStringLiteral("Müller"), QStringLiteral("Hans"), QString())});
    // Character 0x1b cannot be shown in a message, which therefore gives its code, 27.
    writeForm(QStringLiteral("c.xls"), QStringLiteral("ЗАО Лютик"),
              {person(QStringLiteral("Сид") + QChar(0x1b) + QStringLiteral("оров"), QStringLiteral("Иван"),
                      QStringLiteral("Иванович"))});
    ScriptedMessages messages;
    // One of three files is loaded; the two refusals do not stop the run.
    QCOMPARE(load(messages), 1);
    QCOMPARE(messages.texts(),
             (QStringList{QStringLiteral("Файл b.xls, строка 8: недопустимые символы в поле \"Фамилия\": ü. "
                                         "Файл не обработан."),
                          QStringLiteral("Файл c.xls, строка 7: недопустимые символы в поле \"Фамилия\": "
                                         "управляющий символ с кодом 27. Файл не обработан.")}));
    for (const auto& shown : messages.shown)
        QCOMPARE(shown.kind, IMessages::Kind::Error);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QCOMPARE(db::selectAll(tr, QStringLiteral("select F_NAME, S_NAME, JOB, H_ADDR, ORG_ID from PERSONNEL")),
             (QList<QVariantList>{{QStringLiteral("Иванов"), QStringLiteral("Анна Мария"),
                                   QStringLiteral("Монтажник высотник"), QStringLiteral("ул. Ленина, д. 1"),
                                   10}}));
    tr.commit();
}

// Each data row gives the sheet rows from row 7, the messages expected and the surnames expected
// in the database. An empty list of surnames means that the file is refused, and rowsJudged()
// derives both the file count and the kind of message from that.
void TstGroupLoad::rowsJudged_data()
{
    QTest::addColumn<QList<Cells>>("rows"); // from row 7
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("added"); // surnames, in order

    const Cells headings{QStringLiteral("Фамилия"),   QStringLiteral("Имя"),
                         QStringLiteral("Отчество"),  QStringLiteral("Должность"),
                         QStringLiteral("Серия"),     QStringLiteral("Номер"),
                         QStringLiteral("Кем выдан"), QStringLiteral("Домашний адрес")};
    const Cells ivanov = person(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"));
    const Cells petrov = person(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович"));
    // Stored in another organisation: loading him asks for a transfer.
    const Cells sidorov =
        person(QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QStringLiteral("Сидорович"));
    // The first placeholder takes the sheet row and the second the reason; the rows below fill
    // them one after the other.
    const QString notData = QStringLiteral("Файл a.xls: строка №%1 не является строкой данных: %2. Файл не "
                                           "обработан.");

    QTest::newRow("good rows") << QList<Cells>{ivanov, petrov} << QStringList{}
                               << QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров")};
    QTest::newRow("header row above the people")
        << QList<Cells>{headings, ivanov, petrov}
        << QStringList{QStringLiteral("Файл a.xls: В строке №7 заголовок таблицы, а не данные. Строка "
                                      "пропущена.")}
        << QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров")};
    // The surname heading is enough to know a header row, whatever its letter case and even with
    // the other cells blank. It is recognised below row 7 too, and the people after it are still
    // read.
    QTest::newRow("header row among the people, the surname heading alone")
        << QList<Cells>{ivanov, Cells{QStringLiteral("ФАМИЛИЯ")}, petrov}
        << QStringList{QStringLiteral("Файл a.xls: В строке №8 заголовок таблицы, а не данные. Строка "
                                      "пропущена.")}
        << QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров")};
    // The first name is a number as well, but the message speaks of the surname: the leftmost bad
    // cell is the one told.
    QTest::newRow("number row")
        << QList<Cells>{ivanov, person(QStringLiteral("7340002"), QStringLiteral("1"), QString()), petrov}
        << QStringList{notData.arg(8).arg(QStringLiteral("в столбце 3 (\"Фамилия\") число \"7340002\""))}
        << QStringList{};
    // Here the cell holds a real number, not digits typed as text. It is refused with the same
    // wording, and the number is shown without a decimal part.
    QTest::newRow("typed number for a surname")
        << QList<Cells>{ivanov, person(QStringLiteral("Петров"), QStringLiteral("Пётр"), QString()),
                        Cells{7340002.0, QStringLiteral("Иван")}}
        << QStringList{notData.arg(9).arg(QStringLiteral("в столбце 3 (\"Фамилия\") число \"7340002\""))}
        << QStringList{};
    // Not a number, yet without a letter: a reason of its own, with the cell's text quoted.
    QTest::newRow("no letter in a surname")
        << QList<Cells>{ivanov, person(QStringLiteral("--"), QStringLiteral("Иван"), QString())}
        << QStringList{notData.arg(8).arg(QStringLiteral("в столбце 3 (\"Фамилия\") нет ни одной буквы: "
                                                         "\"--\""))}
        << QStringList{};
    QTest::newRow("number for a first name")
        << QList<Cells>{ivanov, person(QStringLiteral("Петров"), QStringLiteral("4501"), QString())}
        << QStringList{notData.arg(8).arg(QStringLiteral("в столбце 4 (\"Имя\") число \"4501\""))}
        << QStringList{};
    // Refused before the transfer question of the row above it.
    QTest::newRow("number row below a question")
        << QList<Cells>{sidorov, headings, person(QStringLiteral("Петров"), QString(), QStringLiteral("1.5"))}
        << QStringList{notData.arg(9).arg(QStringLiteral("в столбце 5 (\"Отчество\") число \"1.5\""))}
        << QStringList{};
}

// The rows of a file-form judged before its first question or write: a
// header row is skipped and told once the file is loaded; a row that is
// no person's refuses the file, naming the row, and nobody is added.
void TstGroupLoad::rowsJudged()
{
    QFETCH(QList<Cells>, rows);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, added);
    // A person of organisation 11 whom only the last data row mentions. In the other cases he is
    // just one more stored row, kept out of the comparison by his number.
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID) "
                       "values (9000, '0', 'Сидоров', 'Сидор', 'Сидорович', 11)"));
    writeForm(QStringLiteral("a.xls"), QStringLiteral("ООО \"Ромашка\""), rows);
    // Taken after the stored person was inserted, so the difference is what the load added.
    const int before = count(QStringLiteral("select count(*) from PERSONNEL"));
    ScriptedMessages shown;
    // A refused file is not counted, while a file with a skipped header row is.
    QCOMPARE(load(shown), added.isEmpty() ? 0 : 1);
    QCOMPARE(shown.texts(), messages);
    // A skipped header is a warning, as the file is loaded all the same; a refusal is an error.
    for (const auto& m : shown.shown)
        QCOMPARE(m.kind, added.isEmpty() ? IMessages::Kind::Error : IMessages::Kind::Warning);
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), before + int(added.size()));
    QStringList stored;
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    // USER_ID grows in the order in which people were entered, so sorting by it also checks that
    // the sheet's order was kept.
    for (const QVariantList& r : db::selectAll(
             tr, QStringLiteral("select F_NAME from PERSONNEL where USER_ID <> 9000 order by USER_ID")))
        stored << r.value(0).toString();
    tr.commit();
    QCOMPARE(stored, added);
    // Nobody was transferred, not even in the case where a transfer was due in the row above the
    // bad one.
    QCOMPARE(value(QStringLiteral("select ORG_ID from PERSONNEL where USER_ID = 9000")), QVariant(11));
}

// The answers travel as int, which needs no metatype of its own, and are cast back in the test.
void TstGroupLoad::firstCheckAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("people");
    QTest::newRow("yes adds again") << int(Answer::Yes) << 2;
    QTest::newRow("no skips") << int(Answer::No) << 1;
}

// The same name is already stored in the organisation the form is for. Yes adds a second person
// beside the first, No leaves the one there was.
void TstGroupLoad::firstCheckAsks()
{
    QFETCH(int, answer);
    QFETCH(int, people);
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID) "
                       "values (1, '0', 'Иванов', 'Иван', 'Иванович', 10)"));
    writeForm(QStringLiteral("a.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    ScriptedMessages messages;
    messages.answers = {Answer(answer)};
    // The file counts as loaded with either answer, because skipping a person is not a failure of
    // the file.
    QCOMPARE(load(messages), 1);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Сотрудник Иванов Иван Иванович уже есть в организации "
                                        "\"ООО \"Ромашка\"\". Добавить еще раз?")});
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL where ORG_ID=10")), people);
}

// A null organisation stands for a person on the staff, and the question is then worded
// differently from one that names another organisation. The last row checks that a refusal leaves
// the person as he was.
void TstGroupLoad::transferKeepsPersonCardAndHistory_data()
{
    QTest::addColumn<QVariant>("fromOrg");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::newRow("staff, yes") << QVariant() << int(Answer::Yes)
                                << QStringLiteral("Сотрудник Сидоров Сидор Сидорович уже числится в штате "
                                                  "предприятия. Перевести его в организацию \"ЗАО Лютик\" ?");
    QTest::newRow("other organisation, yes")
        << QVariant(10) << int(Answer::Yes)
        << QStringLiteral("Сотрудник Сидоров Сидор Сидорович уже числится в организации \"ООО \"Ромашка\"\". "
                          "Перевести его в организацию \"ЗАО Лютик\" ?");
    QTest::newRow("staff, no") << QVariant() << int(Answer::No)
                               << QStringLiteral("Сотрудник Сидоров Сидор Сидорович уже числится в штате "
                                                 "предприятия. Перевести его в организацию \"ЗАО Лютик\" ?");
}

// A person found elsewhere is moved and not entered again: the same USER_ID, card and card history
// must survive, while the fields that tie him to his old place change. The refusal case shares the
// setup and checks that the old values stand.
void TstGroupLoad::transferKeepsPersonCardAndHistory()
{
    QFETCH(QVariant, fromOrg);
    QFETCH(int, answer);
    QFETCH(QString, question);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (5, 5, "
                                 "'00000005', 'Сидоров', 3)"));
    // Each column that a transfer might touch gets a value that can be recognised afterwards.
    // CELLPOSITION 0009 is the number that would come next after the counter's 8, so handing it
    // out again would give two people the same pass number.
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID, "
                       "DEPARTMENT_ID, PROFESSION_ID, TABN, NUM, H_ADDR, CLI_N, CARD_STS, CLI_KIND, "
                       "PLANT_ID, CELLPOSITION) values (3, '1', 'Сидоров', 'Сидор', 'Сидорович', ?, 4, 8, "
                       "'77', 'N1', 'старый адрес', 5, 1, 1, 2, '0009')"),
        {fromOrg});
    // The contractors' counter under the staff number the person keeps
    // (neither type has a prefix).
    m_db->execute(QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (7, 8)"));
    // The card history hangs on USER_ID 3; a person deleted and entered anew would lose it.
    m_db->execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) "
                                 "values (1, 3, 5, '01.01.2024', 1)"));
    // The form carries a new passport and a home address. The first is expected to replace what is
    // stored, the second is not.
    writeForm(QStringLiteral("lutik.xls"), QStringLiteral("ЗАО Лютик"),
              {person(QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QStringLiteral("Сидорович"), 1111,
                      222222)});
    ScriptedMessages messages;
    messages.answers = {Answer(answer)};
    QCOMPARE(load(messages), 1);
    QCOMPARE(messages.texts(), QStringList{question});
    // Still one person in the table, so the transfer updated the row and did not add another.
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from HIST_PCARD where USER_ID=3")), 1);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QVariantList r =
        db::selectAll(
            tr, QStringLiteral("select INDICATION, ORG_ID, DEPARTMENT_ID, PROFESSION_ID, TABN, CLI_KIND, "
                               "JOB, P_NUM, NUM, H_ADDR, CLI_N, CARD_STS, PLANT_ID from PERSONNEL "
                               "where USER_ID=3"))
            .value(0);
    QCOMPARE(r.size(), 13);
    tr.commit();
    // After a No the indication and the department are still the staff ones, and the checks for a
    // moved person do not apply.
    if (answer == int(Answer::No)) {
        QCOMPARE(r[0].toString(), QStringLiteral("1"));
        QCOMPARE(r[2].toInt(), 4);
        return;
    }
    // From here the first group has changed: indication 0, organisation 11, no department,
    // profession or TABN, type 7, and the job and passport of the form.
    QCOMPARE(r[0].toString(), QStringLiteral("0"));
    QCOMPARE(r[1].toInt(), 11);
    QVERIFY(r[2].isNull());
    QVERIFY(r[3].isNull());
    QVERIFY(r[4].isNull());
    QCOMPARE(r[5].toInt(), 7);
    QCOMPARE(r[6].toString(), QStringLiteral("Монтажник"));
    QCOMPARE(r[7].toString(), QStringLiteral("1111 222222"));
    // This group is kept: NUM, the old home address although the form has another, the card, its
    // status and the plant.
    QCOMPARE(r[8].toString(), QStringLiteral("N1"));
    QCOMPARE(r[9].toString(), QStringLiteral("старый адрес"));
    QCOMPARE(r[10].toInt(), 5);
    QCOMPARE(r[11].toInt(), 1);
    QCOMPARE(r[12].toInt(), 2);
    // The person moved keeps the number: the contractors' next is past it.
    QCOMPARE(newPassNumber(*m_db, 7), QStringLiteral("0010"));
}

// The name in C1 leads to no organisation, so there is nowhere to put the people: the file is
// refused with a message naming both the organisation and the file, and is not counted.
void TstGroupLoad::unknownOrganisation()
{
    writeForm(QStringLiteral("x.xls"), QStringLiteral("ООО Неизвестная"),
              {person(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    ScriptedMessages messages;
    QCOMPARE(load(messages), 0);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Организация \"ООО Неизвестная\" не найдена в справочнике сторонних "
                                        "организаций! Файл x.xls не может быть обработан!")});
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 0);
}

// Four files in name order: good, refused by the trigger in its second row, not a workbook at all,
// and good again. Each file stands or falls alone, so two are loaded and two are told, in the same
// order.
void TstGroupLoad::brokenFilesAreRolledBackAlone()
{
    writeForm(QStringLiteral("1.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Первый"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    // The person "Второй" is written before the trigger refuses "Сбой", so something has to be
    // rolled back.
    writeForm(QStringLiteral("2.xls"), QStringLiteral("ЗАО Лютик"),
              {person(QStringLiteral("Второй"), QStringLiteral("Иван"), QStringLiteral("Иванович")),
               person(QStringLiteral("Сбой"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    {
        // The inner block closes the file, and so writes it out, before the load reads it.
        QFile junk(QDir(m_forms->path()).filePath(QStringLiteral("3.xls")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(100, '\x01'));
    }
    // The person of the rolled-back file is not there for the checks.
    writeForm(QStringLiteral("4.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Четвёртый"), QStringLiteral("Иван"), QString()),
               person(QStringLiteral("Второй"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    ScriptedMessages messages;
    QCOMPARE(load(messages), 2);
    // The form the database refused is told by the database's error; only
    // the file that is no form is called one.
    QCOMPARE(messages.texts().size(), 2);
    // The beginning is ours and exact, while the rest is the engine's text and is only searched
    // for the exception's name.
    QVERIFY2(messages.texts()[0].startsWith(
                 QStringLiteral("Файл 2.xls не обработан из-за ошибки базы данных:\n")) &&
                 messages.texts()[0].contains(QStringLiteral("E_LOAD_REFUSED")),
             qPrintable(messages.texts()[0]));
    QCOMPARE(messages.texts()[1], QStringLiteral("Файл неверного формата (3.xls)!"));
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    // "Второй" is stored in organisation 10, and no question about him was asked. Had his row from
    // 2.xls survived, he would have been found in organisation 11 and the load would have asked
    // about a transfer.
    QCOMPARE(db::selectAll(tr, QStringLiteral("select F_NAME, ORG_ID from PERSONNEL order by USER_ID")),
             (QList<QVariantList>{{QStringLiteral("Первый"), 10},
                                  {QStringLiteral("Четвёртый"), 10},
                                  {QStringLiteral("Второй"), 10}}));
}

// An editor's save on another workstation holds a row the file changes (a
// transfer, a card's expiry): the file is rolled back and told as data being
// changed elsewhere, the next file goes on, and once the editor is done the
// file loads.
void TstGroupLoad::rowsHeldElsewhereAreToldAsSuch_data()
{
    QTest::addColumn<bool>("extension");
    QTest::newRow("load, a transfer") << false;
    QTest::newRow("extension") << true;
}

// One scenario for both runs. A second connection updates a row without committing and so keeps it
// locked, the run meets the lock in 1.xls and goes on to 2.xls, and a repeat after the rollback
// succeeds.
void TstGroupLoad::rowsHeldElsewhereAreToldAsSuch()
{
    QFETCH(bool, extension);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (21, 21, "
                                 "'00000015', 'Петров', 3)"));
    m_db->execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (21, ?)"),
                  {QDateTime(QDate(2025, 1, 31), QTime(0, 1))});
    // For the load the person must stand in another organisation, so that 1.xls has to update him.
    // The extension looks for people within the form's own organisation, so there he already
    // belongs to 10.
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID, CLI_N) "
                       "values (1, '0', 'Петров', 'Пётр', 'Петрович', ?, 21)"),
        {extension ? 10 : 11});
    writeForm(QStringLiteral("1.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович"))});
    writeForm(QStringLiteral("2.xls"), QStringLiteral("ЗАО Лютик"),
              {person(QStringLiteral("Новиков"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    const auto run = [&](ScriptedMessages& messages) {
        return extension ? groupload::extend(
                               *m_db, m_office.get(), m_forms->path(), QDate(2025, 3, 31),
                               [](int) { return 1; }, messages)
                         : load(messages);
    };
    const QString locked = QStringLiteral("Файл 1.xls не обработан: данные изменяются на другой рабочей "
                                          "станции. Повторите попытку позже.");
    {
        std::unique_ptr<db::Database> editor = m_t->connect();
        db::Transaction held(*editor);
        held.start();
        // The row held is the one the run under test will change: the card's expiry for the
        // extension, the person for the load.
        if (extension)
            db::Query(held, QStringLiteral("update CLI_EXPIRE set EXPDATETIME = ? where CLI_N = 21"))
                .exec({QDateTime(QDate(2025, 2, 28), QTime(0, 1))});
        else
            db::Query(held, QStringLiteral("update PERSONNEL set JOB = 'Сварщик' where USER_ID = 1")).exec();
        ScriptedMessages messages;
        // The one file counted is 2.xls.
        QCOMPARE(run(messages), 1);
        // The load asks its transfer question before it meets the lock, so the refusal is the last
        // message and not the sole one.
        QCOMPARE(messages.last(), locked);
        QCOMPARE(messages.shown.last().kind, IMessages::Kind::Error);
        QVERIFY(!messages.texts().join('\n').contains(QStringLiteral("неверного формата")));
        // Undoes the editor's change, so the values checked below can only come from the runs.
        held.rollback();
    }
    // The refused file left the person where he was, and with no command row written there was
    // nothing to notify about.
    QCOMPARE(value(QStringLiteral("select ORG_ID from PERSONNEL where USER_ID=1")),
             QVariant(extension ? 10 : 11));
    QCOMPARE(count(QStringLiteral("select count(*) from DBCMDS")), 0);
    ScriptedMessages again;
    // In the load case the repeat meets the person of 2.xls, who was entered the first time, so
    // more questions may come; what matters is that the lock is no longer told.
    QVERIFY(run(again) >= 1);
    QVERIFY2(!again.texts().contains(locked), qPrintable(again.texts().join('\n')));
    QCOMPARE(value(QStringLiteral("select ORG_ID from PERSONNEL where USER_ID=1")), QVariant(10));
    // The date chosen for the extension is stored with the time 00:01.
    if (extension)
        QCOMPARE(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=21")),
                 QVariant(QDateTime(QDate(2025, 3, 31), QTime(0, 1))));
}

// The column is the sheet's own number, 3 for C, 4 for D and 7 for G. "taken" says whether the
// file is accepted in spite of the error cell.
void TstGroupLoad::errorCellsRefuseTheFile_data()
{
    QTest::addColumn<bool>("extension");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("taken");
    QTest::newRow("#DIV/0! in C") << false << 8 << 3 << "=1/0" << false;
    QTest::newRow("#N/A in D") << false << 7 << 4 << "=NA()" << false;
    QTest::newRow("#DIV/0! in G") << false << 8 << 7 << "=1/0" << false;
    QTest::newRow("extension, #N/A in C") << true << 8 << 3 << "=NA()" << false;
    QTest::newRow("extension, #DIV/0! in G") << true << 7 << 7 << "=1/0" << false;
    // Row 9 is below the two people and its C is blank, so the list has ended there and the error
    // beside it is not held against the file.
    QTest::newRow("after a blank C, #N/A in D") << false << 9 << 4 << "=NA()" << true;
}

// Writes a sound form, then puts a formula that yields an error value into one cell. Such a cell
// has no usable text, so the file is refused as a whole and not read with a gap.
void TstGroupLoad::errorCellsRefuseTheFile()
{
    QFETCH(bool, extension);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, formula);
    QFETCH(bool, taken);
    {
        auto wb = m_office->addWorkbook();
        auto sh = wb->sheet(1);
        sh->setCell(1, 3, QStringLiteral("ООО \"Ромашка\""));
        sh->setValues(7, 3,
                      {person(QStringLiteral("Первый"), QStringLiteral("Иван"), QStringLiteral("Иванович")),
                       person(QStringLiteral("Второй"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
        // Overwrites the cell that setValues() filled: with row 8 and column 3, for example, the
        // surname "Второй" is replaced by =1/0.
        sh->setFormula(row, column, formula);
        wb->saveAs(QDir(m_forms->path()).filePath(QStringLiteral("1.xls")));
        wb->close();
    }
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (21, 21, "
                                 "'00000015', 'x', 3)"));
    // Only the person of row 8 is stored with a card. With the error in row 7 he could still be
    // extended, so the missing expiry row shows that the good row was not used either.
    if (extension)
        m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, "
                                     "ORG_ID, CLI_N) values (1, '0', 'Второй', 'Иван', 'Иванович', 10, 21)"));
    ScriptedMessages messages;
    const int files = extension ? groupload::extend(
                                      *m_db, m_office.get(), m_forms->path(), QDate(2025, 3, 31),
                                      [](int) { return 1; }, messages)
                                : load(messages);
    QCOMPARE(files, taken ? 1 : 0);
    QCOMPARE(messages.texts(),
             taken ? QStringList() : QStringList{QStringLiteral("Файл неверного формата (1.xls)!")});
    if (extension)
        QCOMPARE(count(QStringLiteral("select count(*) from CLI_EXPIRE")), 0);
    else
        QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), taken ? 2 : 0);
}

// New people go to the engine several at a time: numbers still follow the
// file, a question in the middle sees everybody above it, and a later file
// transfers the very person an earlier one entered.
void TstGroupLoad::longFilesKeepTheirOrder()
{
    auto worker = [](int i) {
        return person(QStringLiteral("Рабочий%1").arg(i), QStringLiteral("Иван"), QStringLiteral("Иванович"));
    };
    // Workers 1 to 40, with worker 3 repeated after worker 19, which makes 41 rows. "order" is
    // filled in step and is the expected order of the numbers given out.
    QList<Cells> first;
    QStringList order;
    for (int i = 1; i <= 40; ++i) {
        first << worker(i);
        order << QStringLiteral("Рабочий%1").arg(i);
        // The repeat comes in the middle, when worker 3 is a new person of the same file. The
        // duplicate check has to find him, even if he was still waiting to be written when the row
        // was reached.
        if (i == 19) {
            first << worker(3);
            order << QStringLiteral("Рабочий3");
        }
    }
    writeForm(QStringLiteral("1.xls"), QStringLiteral("ООО \"Ромашка\""), first);
    writeForm(QStringLiteral("2.xls"), QStringLiteral("ЗАО Лютик"), {worker(35)});
    ScriptedMessages messages;
    // The first Yes adds worker 3 a second time, the second one transfers worker 35.
    messages.answers = {Answer::Yes, Answer::Yes};
    QCOMPARE(load(messages), 2);
    QCOMPARE(messages.texts(),
             (QStringList{QStringLiteral("Сотрудник Рабочий3 Иван Иванович уже есть в организации \"ООО "
                                         "\"Ромашка\"\". Добавить еще раз?"),
                          QStringLiteral("Сотрудник Рабочий35 Иван Иванович уже числится в организации \"ООО "
                                         "\"Ромашка\"\". Перевести его в организацию \"ЗАО Лютик\" ?")}));
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QStringList byNumber;
    for (const QVariantList& r :
         db::selectAll(tr, QStringLiteral("select F_NAME from PERSONNEL order by USER_ID")))
        byNumber << r.value(0).toString();
    // The transferred worker keeps his USER_ID, so he still stands in his place in this list
    // although he has changed organisation.
    QCOMPARE(byNumber, order);
    const QList<QVariantList> moved =
        db::selectAll(tr, QStringLiteral("select F_NAME, USER_ID from PERSONNEL where ORG_ID=11"));
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved[0][0].toString(), QStringLiteral("Рабочий35"));
    // Of the 41 people entered from the first file one has moved away.
    QCOMPARE(db::scalar(tr, QStringLiteral("select count(*) from PERSONNEL where ORG_ID=10")).toInt(), 40);
}

// Both files name the same person for the same organisation. The first transfers him and then
// fails on "Сбой", so his transfer is undone with the file. The second must ask again: remembering
// the answer, or the transfer itself, would leave him in organisation 11 or move him unasked.
void TstGroupLoad::rolledBackTransferIsAskedAgain()
{
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID) "
                       "values (1, '0', 'Петров', 'Пётр', 'Петрович', 11)"));
    const Cells petrov = person(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович"));
    writeForm(QStringLiteral("1.xls"), QStringLiteral("ООО \"Ромашка\""),
              {petrov, person(QStringLiteral("Сбой"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    writeForm(QStringLiteral("2.xls"), QStringLiteral("ООО \"Ромашка\""), {petrov});
    ScriptedMessages messages;
    QCOMPARE(load(messages), 1);
    const QString transfer = QStringLiteral("Сотрудник Петров Пётр Петрович уже числится в организации \"ЗАО "
                                            "Лютик\". Перевести его в организацию \"ООО \"Ромашка\"\" ?");
    // Question, database error, question: the second file sees the person as he was before the
    // first.
    QCOMPARE(messages.texts().size(), 3);
    QCOMPARE(messages.texts()[0], transfer);
    QVERIFY2(
        messages.texts()[1].startsWith(QStringLiteral("Файл 1.xls не обработан из-за ошибки базы данных:\n")),
        qPrintable(messages.texts()[1]));
    QCOMPARE(messages.texts()[2], transfer);
    QCOMPARE(value(QStringLiteral("select ORG_ID from PERSONNEL where USER_ID=1")), QVariant(10));
}

// A stop requested while the operator is asked (as the signal comes while a
// question shows, the window answering for nobody after it): the file in
// hand rolls back whole, its rows before the question and after it.
void TstGroupLoad::stopRequestRollsTheFileBack()
{
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID) "
                       "values (1, '0', 'Петров', 'Пётр', 'Петрович', 11)"));
    // Puts the generator at the number already used by hand above, so the next value drawn from it
    // is a free one.
    m_db->execute(QStringLiteral("set generator GEN_PERSONNEL to 1"));
    QList<Cells> rows;
    for (int i = 1; i <= 40; ++i)
        rows << person(QStringLiteral("Рабочий%1").arg(i), QStringLiteral("Иван"),
                       QStringLiteral("Иванович"));
    // Inserted at index 20, so 20 new people stand before the question and 20 after it.
    rows.insert(20, person(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович")));
    writeForm(QStringLiteral("a.xls"), QStringLiteral("ООО \"Ромашка\""), rows);

    // Raises the stop request from within the question and still returns an answer. The load must
    // therefore notice the request by itself and not rely on what the answer says.
    class StoppingMessages : public ScriptedMessages
    {
    public:
        Answer ask(const QString& text) override
        {
            requestTermination();
            return ScriptedMessages::ask(text);
        }
    } messages;
    // The request is a state of the whole process. The guard clears it even when a check below
    // fails and leaves the function early; otherwise the tests that follow would be stopped as
    // well.
    const auto cleared = qScopeGuard([] { clearTerminationRequest(); });
    // The stop leaves load() as an exception and not as a file count, so a caller cannot take it
    // for a finished run.
    QVERIFY_THROWS_EXCEPTION(StopRequested, load(messages));
    QCOMPARE(messages.texts().size(), 1);
    // Only the person stored beforehand is left, still in his old organisation, so neither the new
    // rows nor the transfer survived.
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 1);
    QCOMPARE(value(QStringLiteral("select ORG_ID from PERSONNEL where USER_ID=1")), QVariant(11));
}

// A missing patronymic can be null in the database, a blank cell or a cell of spaces. The
// duplicate check has to treat them alike, since in SQL a plain comparison with null finds nothing
// and the person would be entered again by each load.
void TstGroupLoad::personWithoutPatronymicStaysOne()
{
    // One stored with an empty patronymic, one with none at all.
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID) "
                       "values (1, '0', 'Ли', 'Ван', null, 10)"));
    writeForm(QStringLiteral("a.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Ли"), QStringLiteral("Ван"), QString()),
               person(QStringLiteral("Ким"), QStringLiteral("Ир"), QStringLiteral("  "))});
    ScriptedMessages messages;
    // Used for each question here, so no person can be doubled by an answer; a second row would
    // mean that the question was not asked.
    messages.defaultAnswer = Answer::No;
    QCOMPARE(load(messages), 1);
    // The two blanks after "Ван" are where the empty patronymic stands in the name.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Сотрудник Ли Ван  уже есть в организации \"ООО "
                                                          "\"Ромашка\"\". Добавить еще раз?")});
    messages.clear();
    // The same file again, now with both people stored: "Ким", whose patronymic was two spaces, is
    // found this time as well.
    QCOMPARE(load(messages), 1);
    QCOMPARE(messages.texts().size(), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 2);
}

// Two ways for a run to end before it starts: a folder without forms, and no office to read them
// with. Each has its own message and a count of 0.
void TstGroupLoad::noFilesNoOffice()
{
    ScriptedMessages messages;
    QCOMPARE(load(messages), 0);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Нет файлов для обработки!")});
    writeForm(QStringLiteral("a.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Иванов"), QStringLiteral("Иван"), QString())});
    messages.clear();
    // The folder has a file by now, so the message that follows comes from the null office and not
    // from an empty folder.
    QCOMPARE(groupload::load(*m_db, nullptr, m_forms->path(), 7, messages), 0);
    QCOMPARE(messages.texts(), QStringList{groupload::noOfficeText()});
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 0);
}

// Reads the same files from two office processes while the first still holds them. The second run
// must neither fail on the locks nor leave any of its own.
void TstGroupLoad::secondRunReadsWhatTheFirstLeftOpen()
{
    writeForm(QStringLiteral("a.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    writeForm(QStringLiteral("b.xls"), QStringLiteral("ЗАО Лютик"),
              {person(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович"))});
    // The first run's office keeps the workbooks open for the operator, with
    // its locks on them.
    std::unique_ptr<printing::Spreadsheet> first = printing::startHeadlessOffice();
    ScriptedMessages messages;
    QCOMPARE(groupload::load(*m_db, first.get(), m_forms->path(), 7, messages), 2);
    QCOMPARE(messages.texts(), QStringList());
    // Opened again explicitly, as an operator would have them, and the check below makes sure that
    // both lock files exist before the second run starts.
    first->open(QDir(m_forms->path()).filePath(QStringLiteral("a.xls")));
    first->open(QDir(m_forms->path()).filePath(QStringLiteral("b.xls")));
    // LibreOffice puts a hidden file named .~lock.* beside a document it has locked, so the
    // listing has to include hidden entries.
    QCOMPARE(QDir(m_forms->path()).entryList({QStringLiteral(".~lock.*")}, QDir::Hidden | QDir::Files).size(),
             2);

    // The second run, in an office of its own, reads both files as saved.
    messages.answers = {Answer::No, Answer::No};
    QCOMPARE(load(messages), 2);
    // Two questions about people already stored prove that both files were really read, and the
    // two No answers keep the count at 2.
    QCOMPARE(
        messages.texts(),
        (QStringList{QStringLiteral("Сотрудник Иванов Иван Иванович уже есть в организации \"ООО "
                                    "\"Ромашка\"\". Добавить еще раз?"),
                     QStringLiteral("Сотрудник Петров Пётр Петрович уже есть в организации \"ЗАО Лютик\". "
                                    "Добавить еще раз?")}));
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 2);
    // It took no lock of its own: once the first office lets go, none stays.
    first->release(printing::ReleaseKind::Quit);
    // The second office still has both workbooks open, and yet no lock file is left, so it holds
    // them without a lock.
    QCOMPARE(m_office->workbookCount(), 2);
    QCOMPARE(QDir(m_forms->path()).entryList({QStringLiteral(".~lock.*")}, QDir::Hidden | QDir::Files),
             QStringList());
}

// Five people of the form cover the cases: card 21 with an old expiry, card 22 with none and no
// patronymic, a person without a card, one who belongs to another organisation, and one who is not
// stored. Just the first two are extended, and the others are passed over without a message.
void TstGroupLoad::extensionSetsExpiryCommandsAndNotices()
{
    for (int n : {21, 22, 23})
        m_db->execute(
            QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, 'x', 3)"),
            {n, n, QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'))});
    const char* const ins =
        "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID, CLI_N) "
        "values (?, '0', ?, 'Иван', ?, ?, ?)";
    m_db->execute(QString::fromUtf8(ins), {1, QStringLiteral("Первый"), QStringLiteral("Иванович"), 10, 21});
    m_db->execute(QString::fromUtf8(ins), {2, QStringLiteral("Второй"), QVariant(), 10, 22}); // no patronymic
    m_db->execute(QString::fromUtf8(ins),
                  {3, QStringLiteral("Третий"), QStringLiteral("Иванович"), 10, QVariant()});
    m_db->execute(QString::fromUtf8(ins), {4, QStringLiteral("Чужой"), QStringLiteral("Иванович"), 11, 23});
    // An expiry that is already there has to be updated and not doubled; card 22 has none and gets
    // a new row.
    m_db->execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (21, '01.01.2020')"));
    writeForm(QStringLiteral("a.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Первый"), QStringLiteral("Иван"), QStringLiteral("Иванович")),
               person(QStringLiteral("Второй"), QStringLiteral("Иван"), QString()),
               person(QStringLiteral("Третий"), QStringLiteral("Иван"), QStringLiteral("Иванович")),
               person(QStringLiteral("Чужой"), QStringLiteral("Иван"), QStringLiteral("Иванович")),
               person(QStringLiteral("Нет"), QStringLiteral("Такого"), QString())});
    AcsListener listener;
    QVERIFY(listener.start());
    TOperatorSession session;
    session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
    TcpServerLink link(listener.port(), {2000, 2000});
    QCOMPARE(ConnectServer(link, session), 1);
    ScriptedMessages messages;
    QStringList seen; // the command rows another connection saw at each notice
    // Sees committed rows alone, so a count of 1 at the notice means that the command row was
    // committed before the notice went out.
    auto other = m_t->connect();
    const int files = groupload::extend(
        *m_db, m_office.get(), m_forms->path(), QDate(2025, 3, 31),
        [&](int n) {
            seen << QStringLiteral("%1:%2").arg(n).arg(
                db::scalar(*other, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n}).toInt());
            return ipnsend(link, session, messages, n);
        },
        messages);
    QCOMPARE(files, 1);
    QCOMPARE(messages.texts(), QStringList());
    // Compared without sorting: the notices follow the order of the form.
    QCOMPARE(seen, (QStringList{"21:1", "22:1"}));
    QCOMPARE(listener.nextCard(), QStringLiteral("21"));
    QCOMPARE(listener.nextCard(), QStringLiteral("22"));
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    // Card 21 still has a single row, now with the new date, and card 23 of the other organisation
    // has none.
    QCOMPARE(db::selectAll(tr, QStringLiteral("select CLI_N, EXPDATETIME from CLI_EXPIRE order by CLI_N")),
             (QList<QVariantList>{{21, QDateTime(QDate(2025, 3, 31), QTime(0, 1))},
                                  {22, QDateTime(QDate(2025, 3, 31), QTime(0, 1))}}));
    // One command row per extended card, with the same TABN and ACT that the door grant writes.
    QCOMPARE(db::selectAll(tr, QStringLiteral("select TABN, RECN, ACT from DBCMDS order by RECN")),
             (QList<QVariantList>{{3, 21, 2}, {3, 22, 2}}));
}

// The run gets no date. Organisation 10 ends on 30.06.2025, so its cards are to expire that day at
// 00:01; organisation 11 has no end date, and the null expiry marks the case in which the file is
// refused.
void TstGroupLoad::extensionWithoutDate_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QVariant>("expiry");
    QTest::newRow("organisation's end date")
        << QStringLiteral("ООО \"Ромашка\"") << QVariant(QDateTime(QDate(2025, 6, 30), QTime(0, 1)));
    QTest::newRow("no end date either") << QStringLiteral("ЗАО Лютик") << QVariant();
}

void TstGroupLoad::extensionWithoutDate()
{
    QFETCH(QString, org);
    QFETCH(QVariant, expiry);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (21, 21, "
                                 "'00000015', 'x', 3)"));
    // The patronymic is stored as an empty string here, while the test of the full extension
    // stores null; both have to match a blank cell.
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID, "
                       "CLI_N) values (1, '0', 'Первый', 'Иван', '', ?, 21)"),
        {org.startsWith(QStringLiteral("ООО")) ? 10 : 11});
    writeForm(QStringLiteral("a.xls"), org,
              {person(QStringLiteral("Первый"), QStringLiteral("Иван"), QString())});
    ScriptedMessages messages;
    int sent = 0;
    // An invalid QDate is how the caller says that no date was given.
    const int files = groupload::extend(
        *m_db, m_office.get(), m_forms->path(), QDate(), [&](int) { return ++sent; }, messages);
    // Without either date the file is refused by a message of its own before anything is written:
    // no expiry, no command row and no notice.
    if (expiry.isNull()) {
        QCOMPARE(files, 0);
        QCOMPARE(messages.texts(), QStringList{groupload::noDateText(org, QStringLiteral("a.xls"))});
        QCOMPARE(sent, 0);
        QCOMPARE(count(QStringLiteral("select count(*) from CLI_EXPIRE")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from DBCMDS")), 0);
        return;
    }
    QCOMPARE(files, 1);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(sent, 1);
    QCOMPARE(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=21")), expiry);
}

// The second file's people are changed while the first is being finished. If the run had collected
// people and cards for all files at the start, it would extend card 22, which the second person no
// longer has, and card 24 of a person who has left the organisation.
void TstGroupLoad::extensionTakesPeopleAsTheyStandAtTheirFile()
{
    for (int n : {21, 22, 23, 24})
        m_db->execute(
            QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, 'x', 3)"),
            {n, n, QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'))});
    const char* const ins = "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID, "
                            "CLI_N) values (?, '0', ?, 'Иван', 'Иванович', 10, ?)";
    m_db->execute(QString::fromUtf8(ins), {1, QStringLiteral("Первый"), 21});
    m_db->execute(QString::fromUtf8(ins), {2, QStringLiteral("Второй"), 22});
    m_db->execute(QString::fromUtf8(ins), {3, QStringLiteral("Третий"), 24});
    writeForm(QStringLiteral("a.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Первый"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    writeForm(QStringLiteral("b.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Второй"), QStringLiteral("Иван"), QStringLiteral("Иванович")),
               person(QStringLiteral("Третий"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    // Between the files another workstation gives the second person another
    // card and moves the third one to another organisation.
    auto other = m_t->connect();
    ScriptedMessages messages;
    QList<int> sent;
    const int files = groupload::extend(
        *m_db, m_office.get(), m_forms->path(), QDate(2025, 3, 31),
        [&](int n) {
            // The notice for card 21 comes when 1st file's changes are committed and the second
            // file has not been dealt with, which makes it the right moment for the other
            // workstation to step in.
            if (n == 21) {
                other->execute(QStringLiteral("update PERSONNEL set CLI_N=23 where USER_ID=2"));
                other->execute(QStringLiteral("update PERSONNEL set ORG_ID=11 where USER_ID=3"));
            }
            sent << n;
            return 1;
        },
        messages);
    QCOMPARE(files, 2);
    QCOMPARE(messages.texts(), QStringList());
    // Card 23 is the one the second person was given in between; cards 22 and 24 are not touched.
    QCOMPARE(sent, (QList<int>{21, 23}));
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QCOMPARE(db::selectAll(tr, QStringLiteral("select CLI_N from CLI_EXPIRE order by CLI_N")),
             (QList<QVariantList>{{21}, {23}}));
}

// A card change on another workstation (an issue, the employee card's
// save) has locked the card: the extension's file is refused at its own
// lock, before it writes, and the card change writes its validity without
// meeting the extension; neither tells the engine's text.
void TstGroupLoad::extensionMeetsACardChangeAtTheLock()
{
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (21, 21, "
                                 "'00000015', 'Петров', 3)"));
    m_db->execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (21, ?)"),
                  {QDateTime(QDate(2025, 1, 31), QTime(0, 1))});
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID, CLI_N) "
                       "values (1, '0', 'Петров', 'Пётр', 'Петрович', 10, 21)"));
    writeForm(QStringLiteral("1.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович"))});
    const auto extend = [&](ScriptedMessages& messages) {
        return groupload::extend(
            *m_db, m_office.get(), m_forms->path(), QDate(2025, 3, 31), [](int) { return 1; }, messages);
    };
    const QDateTime changed(QDate(2025, 2, 28), QTime(0, 1));
    {
        // The card change runs on its own connection, as on another workstation, and stays open
        // while the extension is tried.
        std::unique_ptr<db::Database> editor = m_t->connect();
        CardChange change(*editor, [](int) { return 1; });
        change.lock(21);
        ScriptedMessages messages;
        // The only file is refused, with the ready message about a lock, and no command row has
        // been written for it.
        QCOMPARE(extend(messages), 0);
        QCOMPARE(messages.texts(), QStringList{groupload::lockedText(QStringLiteral("1.xls"))});
        QCOMPARE(count(QStringLiteral("select count(*) from DBCMDS")), 0);
        // Written in the transaction that took the lock, after the extension has been refused; it
        // must go through without a conflict.
        cardrows::writeValidity(change.transaction(), 21, changed);
        change.touchSameHolder(21);
        change.commit();
    }
    // The date of the card change stands, so the refused extension has left nothing behind that
    // could overwrite it.
    QCOMPARE(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=21")), QVariant(changed));
    ScriptedMessages again;
    // With the lock gone the same call succeeds and replaces the date.
    QCOMPARE(extend(again), 1);
    QCOMPARE(again.texts(), QStringList());
    QCOMPARE(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=21")),
             QVariant(QDateTime(QDate(2025, 3, 31), QTime(0, 1))));
    // One command row from the card change and one from the repeated extension; the refused run
    // added none.
    QCOMPARE(count(QStringLiteral("select count(*) from DBCMDS where RECN=21")), 2);
}

void TstGroupLoad::lostConnectionEndsTheRun_data()
{
    QTest::addColumn<bool>("extension");
    QTest::newRow("load") << false;
    QTest::newRow("extension") << true;
}

// The connection is cut after the first of three files: the run stops at
// the second with the lost connection, for the caller to report once; no
// file after it is tried or told as a database error.
void TstGroupLoad::lostConnectionEndsTheRun()
{
    QFETCH(bool, extension);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (21, 21, "
                                 "'00000015', 'Петров', 3)"));
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID, CLI_N) "
                       "values (1, '0', 'Петров', 'Пётр', 'Петрович', 10, 21)"));
    // The extension needs a person who is stored with a card, the load one who is not stored at
    // all, so that neither run asks a question and the list of messages can stay empty.
    writeForm(QStringLiteral("1.xls"), QStringLiteral("ООО \"Ромашка\""),
              {extension
                   ? person(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович"))
                   : person(QStringLiteral("Новиков"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    writeForm(QStringLiteral("2.xls"), QStringLiteral("ЗАО Лютик"),
              {person(QStringLiteral("Сидоров"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    writeForm(QStringLiteral("3.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Козлов"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    const std::unique_ptr<db::Database> own = m_t->connect();
    ScriptedMessages messages;
    const testsupport::CutRun cut =
        testsupport::cutAtFirstStep(*m_t, *own, [&](const std::function<void()>& step) {
            // The step callback is the hook by which the helper learns that the first file is done
            // and cuts the connection.
            groupload::Progress progress;
            progress.step = step;
            if (extension)
                groupload::extend(
                    *own, m_office.get(), m_forms->path(), QDate(2025, 3, 31), [](int) { return 1; },
                    messages, progress);
            else
                groupload::load(*own, m_office.get(), m_forms->path(), 7, messages, progress);
        });
    // The loss comes out once and one step was made, so the third file was not begun after the
    // second had failed.
    QCOMPARE(cut.lost, 1);
    QCOMPARE(cut.steps, 1);
    QCOMPARE(messages.texts(), QStringList());
    // The first file is committed, the others untouched.
    if (extension) {
        QCOMPARE(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=21")),
                 QVariant(QDateTime(QDate(2025, 3, 31), QTime(0, 1))));
    } else {
        QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL where F_NAME='Новиков'")), 1);
        QCOMPARE(
            count(QStringLiteral("select count(*) from PERSONNEL where F_NAME in ('Сидоров', 'Козлов')")), 0);
    }
}

// Presses OK with the fields filled one after another. The folder is checked before the type, a
// refusal leaves the dialog without a result, and an accepted choice is saved in the ini file,
// from which the next dialog takes it.
void TstGroupLoad::loadDialogRefusals()
{
    IniFile ini(QDir(m_forms->path()).filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    TFStOrg dialog(*m_db, ini, m_forms->path() + QLatin1Char('/'), messages);
    // The folder of the load defaults to the program folder.
    QCOMPARE(QDir(dialog.DirL->text()), QDir(m_forms->path()));
    QCOMPARE(dialog.ComboTip->count(), 2); // none and the one outside type
    dialog.DirL->clear();
    dialog.BBOkClick();
    QCOMPARE(messages.last(), QStringLiteral("Укажите путь к файлам-формам!"));
    dialog.DirL->setText(m_forms->path());
    dialog.BBOkClick();
    QCOMPARE(messages.last(), QStringLiteral("Укажите тип пользователя!"));
    // The dialog is never shown in this test, so result 0 is what tells that the refusals did not
    // accept it.
    QVERIFY(dialog.isVisible() == false && dialog.result() == 0);
    dialog.ComboTip->setCurrentIndex(1);
    dialog.BBOkClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(ini.readInteger(QStringLiteral("Групповая загрузка"), QStringLiteral("Тип"), 0), 7);
    QCOMPARE(ini.readString(QStringLiteral("Групповая загрузка"), QStringLiteral("Файлы")), m_forms->path());
    // A new dialog on the same ini file, given no program folder, has the saved type selected from
    // the start.
    TFStOrg again(*m_db, ini, QString(), messages);
    QCOMPARE(again.type(), 7);
}

// An empty date is allowed but has to be confirmed, because the cards then run to the end of the
// organisation's lease. No keeps the dialog open, Yes accepts it with the date still unset.
void TstGroupLoad::extensionDialogAsksForDate()
{
    IniFile ini(QDir(m_forms->path()).filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    TFPropOrg dialog(ini, QString(), messages);
    dialog.DirL->setText(m_forms->path());
    QVERIFY(!dialog.date().isValid());
    messages.answers = {Answer::No};
    dialog.BBOkClick();
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Дата продления не указана. Продлить пропуска сотрудникам "
                                        "организации до даты окончания аренды?")});
    QCOMPARE(dialog.result(), 0);
    // The one scripted answer has been used up, so this second question gets the default answer,
    // which accepts.
    dialog.BBOkClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(ini.readString(QStringLiteral("Групповая загрузка"), QStringLiteral("Продление")),
             m_forms->path());
}

// Keys as an operator would type them, with and without the dots. An invalid QDate marks input
// that must be refused: a day that February does not have, and a date of six digits that breaks
// off.
void TstGroupLoad::extensionTakesTypedDate_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("date");
    QTest::newRow("dd.mm.yyyy") << QStringLiteral("31.03.2027") << QDate(2027, 3, 31);
    QTest::newRow("ddmmyyyy") << QStringLiteral("31032027") << QDate(2027, 3, 31);
    QTest::newRow("no such day") << QStringLiteral("31.02.2027") << QDate();
    QTest::newRow("unfinished") << QStringLiteral("310320") << QDate();
}

// Types into the date field itself, so the field's own handling of keys is part of the test, and
// then hands the accepted date to a real extension to see it arrive in CLI_EXPIRE.
void TstGroupLoad::extensionTakesTypedDate()
{
    QFETCH(QString, keys);
    QFETCH(QDate, date);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (21, 21, "
                                 "'00000015', 'x', 3)"));
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID, "
                       "CLI_N) values (1, '0', 'Первый', 'Иван', 'Иванович', 10, 21)"));
    writeForm(QStringLiteral("a.xls"), QStringLiteral("ООО \"Ромашка\""),
              {person(QStringLiteral("Первый"), QStringLiteral("Иван"), QStringLiteral("Иванович"))});
    IniFile ini(QDir(m_forms->path()).filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    TFPropOrg dialog(ini, QString(), messages);
    dialog.DirL->setText(m_forms->path());
    QTest::keyClicks(dialog.DE, keys);
    dialog.BBOkClick();
    if (!date.isValid()) {
        // Told before anything runs: no question of the lease end, no run.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Некорректная дата \"") + keys + u'"'});
        QCOMPARE(dialog.result(), 0);
        return;
    }
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.date(), date);
    // The date goes from the dialog straight into the run; 31.03.2027 is stored as that day at
    // 00:01, whichever way it was typed.
    QCOMPARE(groupload::extend(
                 *m_db, m_office.get(), m_forms->path(), dialog.date(), [](int) { return 1; }, messages),
             1);
    QCOMPARE(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=21")),
             QVariant(QDateTime(date, QTime(0, 1))));
}

QTEST_MAIN(TstGroupLoad)
#include "tst_groupload.moc"
