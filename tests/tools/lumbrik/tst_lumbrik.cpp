// Lumbrik's issued-card import on real databases of both door forms, with
// sheets the office itself saved as .xls: new and overwritten cards, the
// question for another holder and its answers, the rows reported, one
// AcsCommand row per finished card committed with the cards, failures that
// leave nothing, a card another workstation holds; the clearing; the window.

#include "core/coresupport.h"
#include "importsupport.h"

#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "core/data/TMainDM.h"
#include "core/data/rowjudge.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "shared/TFErrList.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "support/commandtable.h"
#include "tools/lumbrik/TFMain.h"
#include "tools/lumbrik/cardimport.h"
#include "tools/sheetimport/importwidgets.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using Answer = IMessages::Answer;

namespace
{

using Cells = QVariantList;

// Columns: A TABN, B decimal, C hex, D surname, E name, F patronymic,
// G department, H birth date, I level.
lumbrik::Columns columns()
{
    // Column numbers are one-based and must match the cell order row() returns: column n is cell
    // n-1 of a row. The columns set here are the mapped ones. Others, such as JOB, stay out of the
    // sheet, and the overwrite tests rely on that to tell a kept value from a cleared one.
    lumbrik::Columns c;
    c.TabN = 1;
    c.Dec = 2;
    c.Hex = 3;
    c.Fn = 4;
    c.Sn = 5;
    c.Mn = 6;
    c.Dep = 7;
    c.Brs = 8;
    c.Level = 9;
    return c;
}

// Builds one sheet row in the order columns() maps. Tests later patch single cells by zero-based
// index, so [3] is the surname (column 4) and [7] the birth date (column 8). A null QVariant or an
// empty QString stands for a code column left blank, which lets a row give its code in decimal or
// in hex.
Cells row(const QVariant& tabN, const QVariant& dec, const QVariant& hex, const QString& f,
          const QString& s = QStringLiteral("Олег"), const QString& dep = QStringLiteral("Цех"))
{
    return {tabN, dec, hex, f, s, QStringLiteral("О"), dep, QDate(1980, 1, 2), QStringLiteral("3")};
}

// The moment every import in this class runs at. The validity tests count from it: a card finished
// at 2026-03-01 must expire on 2027-03-01. Changing this date means changing those expectations
// too.
const QDateTime Now(QDate(2026, 3, 1), QTime(10, 0));

} // namespace

// Both databases, their connections and the office are created once and shared by all tests, since
// starting them for each test would be slow. A test therefore begins with use(), which selects a
// database through m_db and empties its card tables. Whatever a test changes beyond those tables,
// such as a trigger or a counter table, it must undo itself.
class TstLumbrik : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void importsAndOverwrites_data();
    void importsAndOverwrites();
    void noLeavesCardWithoutCommand_data();
    void noLeavesCardWithoutCommand();
    void manyNewCardsInSheetOrder_data();
    void manyNewCardsInSheetOrder();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void blocksWrittenWhileReading_data();
    void blocksWrittenWhileReading();
    void cardHeldElsewhereFailsImport();
    void cardMovedToTypeKeepsItsPassNumber();
    void clearLeavesPlaceholder_data();
    void clearLeavesPlaceholder();
    void clearRefusedWhileEmployeesHoldCards();
    void hostileRows();
    void notAWorkbookRefused_data();
    void notAWorkbookRefused();
    void emptySheetRefused_data();
    void emptySheetRefused();
    void rowsJudged_data();
    void rowsJudged();
    void windowImportsWithTickedDoors();
    void commandTable();

private:
    // Picks the database of the door form and empties its card tables.
    void use(bool rowForm);
    // Saves the rows below a header row as a new .xls and returns its path.
    QString writeSheet(const QList<Cells>& rows);
    int count(const QString& sql, const QVariantList& params = {});
    QVariant value(const QString& sql, const QVariantList& params = {});
    // With no ticks given, every door is unticked. firstRow is the sheet row the data starts at, 2
    // being the one right under the header writeSheet puts in.
    lumbrik::Outcome import(ScriptedMessages& messages, const QString& file, const QList<bool>& ticks = {},
                            int firstRow = 2);
    // The content of the card tables as sorted text, taken before and after a run to show that
    // nothing changed. The generator is not part of it, so tests that care about G_CLITAB_N read
    // it separately.
    QStringList footprint();

    // The databases are declared before the connections to them. Members are destroyed in reverse
    // order, so each connection goes before the database it is open on.
    std::unique_ptr<testsupport::TestDb> m_blobDb, m_rowDb;
    std::unique_ptr<db::Database> m_blobConn, m_rowConn;
    // Points to one of the two connections above without owning it. It is null until use() has
    // run, and count(), value(), import() and footprint() all dereference it.
    db::Database* m_db = nullptr;
    bool m_rowForm = false;
    std::unique_ptr<printing::Spreadsheet> m_office;
    QTemporaryDir m_dir;
    // Numbers the saved sheets, so that no test reopens or overwrites the file of an earlier one.
    int m_files = 0;
    FixedClock m_clock{Now};
    // Handed to the desk by import(). A test that wants to see the announced card numbers sets it
    // to a lambda over its own locals; cleanup() clears it again.
    NoticeSender m_send;
};

// Prepares both door forms alike: the same three doors and the same refusing trigger, so that a
// data-driven test can expect the same outcome from either.
void TstLumbrik::initTestCase()
{
    m_blobDb = coretest::schemaDb();
    m_rowDb = coretest::schemaDb({.perDoorTable = true});
    m_blobConn = m_blobDb->connect();
    m_rowConn = m_rowDb->connect();
    for (db::Database* d : {m_blobConn.get(), m_rowConn.get()}) {
        // The door numbers leave a gap at 5, so a door's place in the list and its number differ:
        // the third tick belongs to door 6. A mix-up of the two then shows in the stored access.
        d->execute(QStringLiteral("delete from DOORSTAB"));
        for (int n : {3, 4, 6})
            d->execute(QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
                       {n, QStringLiteral("Проходная %1").arg(n)});
        // Gives tests a failure raised by the database itself: inserting a card with the surname
        // "Сбой" raises the exception. The exception is reused by the delete trigger in
        // clearRefusedWhileEmployeesHoldCards, so it has to stay defined for the whole run.
        d->execute(QStringLiteral("create exception E_CARD_REFUSED 'card refused'"));
        d->execute(QStringLiteral("create trigger T_CARD_REFUSE for CLITAB active before insert as "
                                  "begin if (new.F_NAME = 'Сбой') then exception E_CARD_REFUSED; end"));
    }
    // Checks that the two databases really are of different door forms. Otherwise the "row form"
    // and "blob form" rows of the tests would exercise the same code twice.
    QVERIFY(!lumbrik::newDoorMask(*m_blobConn));
    QVERIFY(lumbrik::newDoorMask(*m_rowConn));
    m_office = printing::startHeadlessOffice();
}

void TstLumbrik::cleanupTestCase()
{
    if (m_office)
        m_office->release();
}

// Runs after every test, also after one that returned early from a failed check. The sender must
// go because its lambda refers to locals of the finished test, and closing the workbooks keeps
// those a failed test left open out of the next test's workbook count.
void TstLumbrik::cleanup()
{
    m_send = {};
    if (m_office)
        m_office->closeAll();
}

// Start of every test. The selected database keeps rows between tests, so the tables are emptied
// here rather than at the end, which also covers a previous test that stopped halfway.
void TstLumbrik::use(bool rowForm)
{
    m_rowForm = rowForm;
    m_db = rowForm ? m_rowConn.get() : m_blobConn.get();
    // Tables that name a card by CLI_N come before CLITAB, so a card is deleted after the rows
    // that point to it.
    QStringList tables{QStringLiteral("DBCMDS"),        QStringLiteral("CLI_EXPIRE"),
                       QStringLiteral("CLIDOORACCESS"), QStringLiteral("PHOTOS"),
                       QStringLiteral("PHOTOS_BIG"),    QStringLiteral("PERSONNEL"),
                       QStringLiteral("CLITAB")};
    // The per-door table is emptied in the row form alone and goes first, being one more table
    // that refers to cards.
    if (rowForm)
        tables.prepend(QStringLiteral("USRDOORACCESS"));
    for (const QString& t : tables)
        m_db->execute(QStringLiteral("delete from ") + t);
    // Deleting the rows does not move the generator. Without the reset, card numbers would depend
    // on which tests ran before.
    m_db->execute(QStringLiteral("set generator G_CLITAB_N to 0"));
}

// Writes the header in row 1 and the data from row 2, so rows[i] stands in sheet row i + 2. The
// messages the tests expect count rows this way: rows[30] is reported as row 32.
QString TstLumbrik::writeSheet(const QList<Cells>& rows)
{
    auto wb = m_office->addWorkbook();
    auto sh = wb->sheet(1);
    sh->setValues(1, 1,
                  {{QStringLiteral("Таб. №"), QStringLiteral("Код"), QStringLiteral("Hex"),
                    QStringLiteral("Фамилия")}});
    // An empty list leaves a sheet with its header alone, which is what emptySheetRefused asks
    // for.
    if (!rows.isEmpty())
        sh->setValues(2, 1, rows);
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("cards%1.xls").arg(++m_files));
    // Saved and closed before the path is returned, so the import opens the file itself and no
    // workbook of the test's own is left in the office.
    wb->saveAs(path);
    wb->close();
    return path;
}

int TstLumbrik::count(const QString& sql, const QVariantList& params)
{
    return db::scalar(*m_db, sql, params).toInt();
}

QVariant TstLumbrik::value(const QString& sql, const QVariantList& params)
{
    return db::scalar(*m_db, sql, params);
}

// Runs the import the way the tool would, but with the fixed clock, scripted answers and the
// shared office. The door list is read from the database first because ticks are matched to doors
// by position.
lumbrik::Outcome TstLumbrik::import(ScriptedMessages& messages, const QString& file, const QList<bool>& ticks,
                                    int firstRow)
{
    TOperatorSession session;
    session.IsSuperAdmin = true;
    // Has to agree with the selected database, since it tells the desk which of the two door forms
    // to write.
    session.HasUsrDoorAccess = m_rowForm;
    CardDesk desk{*m_db, session, messages, m_clock, m_send};
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<Door> doors = doormask::readDoors(tr);
    // Ends the reading transaction before the import starts, so the import works in transactions
    // of its own.
    tr.commit();
    lumbrik::Settings s;
    s.file = file;
    s.columns = columns();
    s.firstRow = firstRow;
    // The lambda lends the shared office to the import as a plain pointer; m_office stays the
    // owner.
    return lumbrik::import(
        desk, doors, ticks.isEmpty() ? QList<bool>(doors.size(), false) : ticks,
        [this] { return m_office.get(); }, s);
}

QStringList TstLumbrik::footprint()
{
    QStringList tables{QStringLiteral("CLITAB"),        QStringLiteral("CLI_EXPIRE"),
                       QStringLiteral("CLIDOORACCESS"), QStringLiteral("DBCMDS"),
                       QStringLiteral("PHOTOS"),        QStringLiteral("PERSONNEL")};
    // Read in the row form alone, like the emptying in use(). Both calls compared by a test are
    // made for the same form, so the two lists cover the same tables.
    if (m_rowForm)
        tables << QStringLiteral("USRDOORACCESS");
    return importtest::footprint(*m_db, tables);
}

// One row for each door form. Other tests whose data is just the form call this function from
// their own _data slot.
void TstLumbrik::importsAndOverwrites_data()
{
    QTest::addColumn<bool>("rowForm");
    QTest::newRow("blob form") << false;
    QTest::newRow("row form") << true;
}

// One sheet that takes each path once: overwriting the same holder, asking for another holder with
// both answers, a card an employee holds, new cards by hex and by decimal code, codes out of
// range, and a second row for a card inserted in the same run.
void TstLumbrik::importsAndOverwrites()
{
    QFETCH(bool, rowForm);
    use(rowForm);
    // Card 50 carries values in columns the sheet does not map (JOB, REGISTRATION, DATE_KD). Its
    // row names the same holder, so these must survive the import.
    m_db->execute(
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, S_NAME, JOB, REGISTRATION, "
                       "DATE_KD) values (50, 1000, '000003E8', 'Петров', 'Пётр', 'Старая должность', "
                       "'рег', '2010-05-05')"));
    // Card 51 goes to another person after a Yes, so its JOB must be cleared rather than passed on
    // to the new holder.
    m_db->execute(
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, S_NAME, M_NAME, DEPAR, JOB) "
                       "values (51, 2000, '000007D0', 'Сидоров', 'Семён', 'С', 'Склад', 'Кладовщик')"));
    // Card 52 is tied to an employee by the PERSONNEL row below. The import must report it and
    // leave it alone without asking.
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (52, 3000, '00000BB8', "
                                 "'Кузнецов')"));
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME, CLI_N) values (1, 'Кузнецов', 52)"));

    // These take sheet rows 2 to 10. Row 6 has the highest 32-bit code, 4294967295, and row 7 is
    // one above it; row 8 has nine hex digits. Rows 3, 9 and 10 all mean code 0xABCDEF: row 3
    // inserts the card, row 9 names another holder and is asked about, row 10 names the first
    // holder again and raises no question.
    const QList<Cells> rows{
        row(QStringLiteral("T1"), 1000.0, QString(), QStringLiteral("Петров"), QStringLiteral("Пётр")),
        row(QStringLiteral("0"), QVariant(), QStringLiteral("00abcdef"), QStringLiteral("Новиков")),
        row(QStringLiteral(" T3 "), 2000.0, QString(), QStringLiteral("Орлов")),
        row(QStringLiteral("T4"), 3000.0, QString(), QStringLiteral("Другой")),
        row(QStringLiteral("T5"), 4294967295.0, QString(), QStringLiteral("Верхний")),
        row(QStringLiteral("T6"), 4294967296.0, QString(), QStringLiteral("Лишний")),
        row(QStringLiteral("T7"), QVariant(), QStringLiteral("123456789"), QStringLiteral("Длинный")),
        row(QStringLiteral("T8"), double(0xABCDEF), QString(), QStringLiteral("Иной")),
        row(QStringLiteral("-"), QVariant(), QStringLiteral("00ABCDEF"), QStringLiteral("Новиков")),
    };
    ScriptedMessages messages;
    // Answers are used up in the order of the questions: Yes lets "Орлов" take card 2000, No keeps
    // code 0xABCDEF with "Новиков".
    messages.answers = {Answer::Yes, Answer::No};
    const lumbrik::Outcome out = import(messages, writeSheet(rows), {true, false, true});

    // Just two questions, though four rows name a code that already has a card with another or the
    // same holder. The second shows the code in decimal, 11259375 for 0xABCDEF, although the card
    // was inserted from a hex cell. The closing text counts all 9 rows, the reported and declined
    // ones included.
    QCOMPARE(
        messages.texts(),
        (QStringList{lumbrik::duplicateQuestion(QStringLiteral("2000"),
                                                QStringLiteral("Сидоров Семён С из подразделения \"Склад\""),
                                                QStringLiteral("Орлов Олег О из подразделения \"Цех\"")),
                     lumbrik::duplicateQuestion(QStringLiteral("11259375"),
                                                QStringLiteral("Новиков Олег О из подразделения \"Цех\""),
                                                QStringLiteral("Иной Олег О из подразделения \"Цех\"")),
                     lumbrik::doneText(9)}));
    // Spells the question out in full, since the comparison above builds its expectation with the
    // same function the import uses and would not notice a changed wording.
    QCOMPARE(
        messages.shown.first().text,
        QStringLiteral("Дублирование кодов карт: карта с кодом 2000 уже выдана пользователю Сидоров Семён С "
                       "из подразделения \"Склад\"!\nПеревыдать ее пользователю Орлов Олег О из "
                       "подразделения \"Цех\""));
    QVERIFY(out.imported);
    // A rejected row is reported with its sheet row and does not stop the import: the rows after
    // it are still written.
    QCOMPARE(out.report, (QStringList{lumbrik::heldByEmployeeText(QStringLiteral("3000"), 5),
                                      lumbrik::badCodeText(QStringLiteral("4294967296"), 7),
                                      lumbrik::badCodeText(QStringLiteral("123456789"), 8)}));

    // The same surname: the mapped columns written, the others kept.
    QCOMPARE(value(QStringLiteral("select NUMBER_ from CLITAB where N=50")).toString(), QStringLiteral("T1"));
    QCOMPARE(value(QStringLiteral("select JOB from CLITAB where N=50")).toString(),
             QStringLiteral("Старая должность"));
    QCOMPARE(value(QStringLiteral("select REGISTRATION from CLITAB where N=50")).toString(),
             QStringLiteral("рег"));
    QCOMPARE(value(QStringLiteral("select DATE_KD from CLITAB where N=50")).toDate(), QDate(2010, 5, 5));
    // The level came from the sheet as the text "3" and is stored as a number.
    QCOMPARE(value(QStringLiteral("select LEVEL_KD from CLITAB where N=50")).toInt(), 3);
    QCOMPARE(value(QStringLiteral("select DATE_BRS from CLITAB where N=50")).toDate(), QDate(1980, 1, 2));
    // A new holder: the columns the sheet does not map are cleared.
    QCOMPARE(value(QStringLiteral("select F_NAME from CLITAB where N=51")).toString(),
             QStringLiteral("Орлов"));
    // The sheet held " T3 " with blanks around it, so this also checks the trimming.
    QCOMPARE(value(QStringLiteral("select NUMBER_ from CLITAB where N=51")).toString(), QStringLiteral("T3"));
    QVERIFY(value(QStringLiteral("select JOB from CLITAB where N=51")).isNull());
    // The employee's card is left alone.
    QCOMPARE(value(QStringLiteral("select F_NAME from CLITAB where N=52")).toString(),
             QStringLiteral("Кузнецов"));
    // New cards numbered after the highest N, code and NUM_KD in both forms.
    QCOMPARE(value(QStringLiteral("select N from CLITAB where CODE=?"), {0xABCDEF}).toInt(), 53);
    QCOMPARE(value(QStringLiteral("select NUM_KD from CLITAB where N=53")).toString(),
             QStringLiteral("00ABCDEF"));
    // Rows 3 and 10 gave "0" and "-" as the personnel number. Both count as no number, so the
    // column is null, and the card gets the visitor type checked next.
    QVERIFY(value(QStringLiteral("select NUMBER_ from CLITAB where N=53")).isNull());
    QCOMPARE(value(QStringLiteral("select CLI_KIND from CLITAB where N=53")).toInt(), 3);
    QCOMPARE(value(QStringLiteral("select OFF_KD from CLITAB where N=53")).toString(),
             QStringLiteral("Посетитель"));
    // The sheet has no column for this date, so a new card gets the default of 2000-01-01, whereas
    // the existing card 50 kept its own.
    QCOMPARE(value(QStringLiteral("select DATE_KD from CLITAB where N=53")).toDate(), QDate(2000, 1, 1));
    QCOMPARE(value(QStringLiteral("select F_NAME from CLITAB where N=53")).toString(),
             QStringLiteral("Новиков"));
    // CODE is a signed 32-bit column, so codes of the top half are stored negative: 4294967295 -
    // 4294967296 = -1. NUM_KD keeps the unsigned hex form, FFFFFFFF.
    QCOMPARE(value(QStringLiteral("select N from CLITAB where CODE=-1")).toInt(), 54);
    QCOMPARE(value(QStringLiteral("select NUM_KD from CLITAB where N=54")).toString(),
             QStringLiteral("FFFFFFFF"));
    // A row with a real personnel number, T5 here, makes a staff card.
    QCOMPARE(value(QStringLiteral("select OFF_KD from CLITAB where N=54")).toString(),
             QStringLiteral("Сотрудник"));
    // Three stored cards plus two new ones. Rows 9 and 10 added none.
    QCOMPARE(count(QStringLiteral("select count(*) from CLITAB")), 5);

    // Each finished card: one command row, a year's validity, the ticked doors.
    const QList<int> finished{50, 51, 53, 54};
    // Card 53 was written by two rows and still has a single command. Counting distinct RECN as
    // well shows that the four commands belong to four different cards.
    QCOMPARE(count(QStringLiteral("select count(*) from DBCMDS")), 4);
    QCOMPARE(count(QStringLiteral("select count(distinct RECN) from DBCMDS where TABN=3 and ACT=2")), 4);
    for (int n : finished) {
        // One year after the fixed clock's date.
        QCOMPARE(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=?"), {n}).toDate(),
                 QDate(2027, 3, 1));
        if (rowForm) {
            // The ticks {true, false, true} fall on doors 3, 4, 6. The total of 2 and the count
            // over doors 3 and 6 together show that both are there and nothing else is.
            QCOMPARE(count(QStringLiteral("select count(*) from USRDOORACCESS where CLI_N=?"), {n}), 2);
            QCOMPARE(
                count(QStringLiteral("select count(*) from USRDOORACCESS where CLI_N=? and DOORN in (3, 6)"),
                      {n}),
                2);
        } else {
            // In the blob form the access is a 64-byte mask with one bit per door. Door 3 takes
            // bit 0 and door 6 bit 3, hence 0x01 | 0x08. The bits follow the door numbers: by
            // place in the list, door 6 would have been bit 2.
            QByteArray expected(64, '\0');
            expected[0] = char(0x01 | 0x08);
            QCOMPARE(
                value(QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=?"), {n}).toByteArray(),
                expected);
        }
    }
    // Card 52 has no validity row, as it was not finished by this import.
    QCOMPARE(count(QStringLiteral("select count(*) from CLI_EXPIRE")), 4);
}

void TstLumbrik::noLeavesCardWithoutCommand_data()
{
    importsAndOverwrites_data();
}

// The sheet's single row is declined, so the run succeeds with nothing to write. No card, no
// validity and no command row may appear, which the equal footprints show.
void TstLumbrik::noLeavesCardWithoutCommand()
{
    QFETCH(bool, rowForm);
    use(rowForm);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, DEPAR) values (51, 2000, "
                                 "'000007D0', 'Сидоров', 'Склад')"));
    const QStringList was = footprint();
    ScriptedMessages messages;
    messages.answers = {Answer::No};
    const lumbrik::Outcome out =
        import(messages, writeSheet({row(QStringLiteral("T3"), 2000.0, QString(), QStringLiteral("Орлов"))}));
    QVERIFY(out.imported);
    // imported tells that the run went through, cards how many it finished. Here the first is true
    // and the second 0.
    QCOMPARE(out.cards, 0);
    QCOMPARE(messages.texts().size(), 2);
    // A card without a name part: single blanks between the parts.
    QVERIFY(messages.texts().first().contains(
        QStringLiteral("пользователю Сидоров   из подразделения \"Склад\"!")));
    QCOMPARE(messages.last(), lumbrik::doneText(1));
    QCOMPARE(footprint(), was);
}

void TstLumbrik::manyNewCardsInSheetOrder_data()
{
    importsAndOverwrites_data();
}

// More new cards than one block takes, with rows that write a card again:
// the new cards numbered in sheet order, a repeated code writing the card an
// earlier row inserted (in the same block or another), each card announced
// once, in the order the rows first name it.
void TstLumbrik::manyNewCardsInSheetOrder()
{
    QFETCH(bool, rowForm);
    use(rowForm);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (50, 1000, '000003E8', "
                                 "'Петров')"));
    QList<Cells> rows;
    for (int i = 1; i <= 20; ++i)
        rows << row(QStringLiteral("T%1").arg(i), double(2000 + i), QString(),
                    QStringLiteral("Карта %1").arg(i));
    // Code 2003 belongs to the card row 3 inserts, and the surname is the same, so the card is
    // rewritten without a question. Row 12 does the same to stored card 50. Row 15 repeats code
    // 2010 under another surname and is the one that asks.
    rows[6] = row(QStringLiteral("R7"), 2003.0, QString(), QStringLiteral("Карта 3"));
    rows[11] = row(QStringLiteral("R12"), 1000.0, QString(), QStringLiteral("Петров"));
    rows[14] = row(QStringLiteral("R15"), 2010.0, QString(), QStringLiteral("Другой"));
    QList<int> sent;
    // Records the announced cards in the order they come. It refers to the local list, which is
    // why cleanup() drops it after the test.
    m_send = [&](int n) {
        sent << n;
        return 1;
    };
    ScriptedMessages messages;
    messages.answers = {Answer::Yes};
    const lumbrik::Outcome out = import(messages, writeSheet(rows), {false, true, false});
    QVERIFY(out.imported);
    QCOMPARE(messages.texts().size(), 2);
    QVERIFY(messages.texts().first().contains(QStringLiteral("с кодом 2010 ")));

    // The seventeen new cards take 51.. in the order of their rows.
    const QList<int> newRows{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 16, 17, 18, 19, 20};
    // Rows that write an existing card use up no number: row 8 is the seventh new one (k = 6) and
    // gets 51 + 6 = 57, right after row 6 with 56.
    for (qsizetype k = 0; k < newRows.size(); ++k)
        QCOMPARE(value(QStringLiteral("select N from CLITAB where CODE=?"), {2000 + newRows[k]}).toInt(),
                 int(51 + k));
    QCOMPARE(value(QStringLiteral("select NUMBER_ from CLITAB where N=53")).toString(), QStringLiteral("R7"));
    QCOMPARE(value(QStringLiteral("select NUMBER_ from CLITAB where N=50")).toString(),
             QStringLiteral("R12"));
    QCOMPARE(value(QStringLiteral("select F_NAME from CLITAB where N=59")).toString(),
             QStringLiteral("Другой"));
    QCOMPARE(value(QStringLiteral("select NUMBER_ from CLITAB where N=59")).toString(),
             QStringLiteral("R15"));
    // Card 50 stands between 60 and 61 because row 12 names it after row 11 and before row 13.
    // Cards 53 and 59 keep the place of their first row and do not appear again for rows 7 and 15.
    const QList<int> order{51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 50, 61, 62, 63, 64, 65, 66, 67};
    QCOMPARE(sent, order);
    QCOMPARE(out.cards, order.size());
    // 17 new cards and the stored one.
    QCOMPARE(count(QStringLiteral("select count(*) from CLITAB")), 18);
    QCOMPARE(count(QStringLiteral("select count(distinct RECN) from DBCMDS")), 18);
    QCOMPARE(count(QStringLiteral("select count(*) from DBCMDS")), 18);
    QCOMPARE(
        count(QStringLiteral("select count(*) from CLI_EXPIRE where EXPDATETIME=?"), {QDate(2027, 3, 1)}),
        18);
    // Only the middle door, number 4, is ticked. The row form has one row for it per card; the
    // blob form has one mask row per card whatever the doors.
    QCOMPARE(count(rowForm ? QStringLiteral("select count(*) from USRDOORACCESS where DOORN=4")
                           : QStringLiteral("select count(*) from CLIDOORACCESS")),
             18);
}

// Two ways to fail at the last row, after 30 good ones: the database refuses the insert, or the
// decimal code cell holds text. The last row stands at sheet row 32, as the header is row 1.
void TstLumbrik::failureLeavesNothing_data()
{
    QTest::addColumn<bool>("rowForm");
    QTest::addColumn<QVariant>("lastCode");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("error");
    QTest::newRow("blob, refused row")
        << false << QVariant(99.0) << QStringLiteral("Сбой") << QStringLiteral("card refused");
    QTest::newRow("row, refused row")
        << true << QVariant(99.0) << QStringLiteral("Сбой") << QStringLiteral("card refused");
    QTest::newRow("blob, no number") << false << QVariant(QStringLiteral("12AB")) << QStringLiteral("Буквин")
                                     << QStringLiteral("\"12AB\" в строке 32");
    QTest::newRow("row, no number") << true << QVariant(QStringLiteral("12AB")) << QStringLiteral("Буквин")
                                    << QStringLiteral("\"12AB\" в строке 32");
}

// The stored card 5 gives the failing run something to overwrite, so the footprint also proves
// that its old surname, personnel number and validity date come back, not just that new cards are
// gone.
void TstLumbrik::failureLeavesNothing()
{
    QFETCH(bool, rowForm);
    QFETCH(QVariant, lastCode);
    QFETCH(QString, lastName);
    QFETCH(QString, error);
    use(rowForm);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (5, 1005, '000003ED', "
                                 "'Старый')"));
    m_db->execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (5, '2020-01-01')"));
    const QStringList was = footprint();
    QList<Cells> rows;
    for (int i = 1; i <= 30; ++i)
        rows << row(QStringLiteral("T%1").arg(i), double(1000 + i), QString(),
                    QStringLiteral("Карта %1").arg(i));
    rows[4][3] = QStringLiteral("Старый"); // code 1005: the stored card overwritten first
    rows << row(QStringLiteral("X"), lastCode, QString(), lastName);
    ScriptedMessages messages;
    const lumbrik::Outcome out = import(messages, writeSheet(rows), {true, true, true});
    QVERIFY(!out.imported);
    // The error is the sole message: the run must not report success or ask anything besides.
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
    QVERIFY2(messages.last().contains(error), qPrintable(messages.last()));
    QVERIFY(messages.last().endsWith(QStringLiteral("\nПеренос не выполнен!")));
    QCOMPARE(footprint(), was);
    // The failed import must close the workbook it opened, or the shared office would gather one
    // for each failure.
    QCOMPARE(m_office->workbookCount(), 0);
}

void TstLumbrik::blocksWrittenWhileReading_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("committed") << false;
    QTest::newRow("no number in the second block") << true;
}

// A sheet of two blocks: the first block's new cards and their command rows
// go in while the second is read, yet a question asked then finds no stored
// card locked and nothing committed; each card has one command row; a row
// of the second block writes a card the first inserted; a stored top-half
// code is found by its typed value.
void TstLumbrik::blocksWrittenWhileReading()
{
    QFETCH(bool, fails);
    use(false);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (50, 1000, '000003E8', "
                                 "'Петров')"));
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (60, 5000, '00001388', "
                                 "'Сидоров')"));
    // A code of the top half, stored negative.
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (55, -2147483647, "
                                 "'80000001', 'Высокий')"));
    const QStringList was = footprint();
    QList<Cells> rows;
    for (int i = 0; i < 1100; ++i)
        rows << row(QStringLiteral("T%1").arg(i), double(2000 + i), QString(),
                    QStringLiteral("Карта %1").arg(i));
    // Both rows overwrite stored cards from within the first block. The second gives 2147483649,
    // which is stored as 2147483649 - 4294967296 = -2147483647, the code of card 55.
    rows[3] = row(QStringLiteral("R4"), 1000.0, QString(), QStringLiteral("Петров"));
    rows[5] = row(QStringLiteral("R6"), 2147483649.0, QString(), QStringLiteral("Высокий"));
    // These stand in the second block. Code 5000 is held by "Сидоров" and brings up the question;
    // code 2010 is the card rows[10] inserts, under the same name, so it is rewritten quietly.
    rows[1050] = row(QStringLiteral("R1051"), 5000.0, QString(), QStringLiteral("Другой"));
    rows[1060] = row(QStringLiteral("R1061"), 2010.0, QString(), QStringLiteral("Карта 10"));
    if (fails)
        rows[1080] = row(QStringLiteral("X"), QStringLiteral("12AB"), QString(), QStringLiteral("Буквин"));
    QList<int> sent;
    m_send = [&](int n) {
        sent << n;
        return 1;
    };

    // Another workstation, while the question waits.
    struct Asked : ScriptedMessages {
        std::function<void()> hook;
        Answer ask(const QString& text) override
        {
            hook();
            return ScriptedMessages::ask(text);
        }
    } messages;
    // -1 means that the hook did not run, which the failing case checks to show that no question
    // was asked.
    int cardsSeen = -1;
    int commandsSeen = -1;
    // Acts over a connection of its own. The update of card 50 succeeds only if the import holds
    // no lock on it, although rows[3] is going to overwrite that card. The counts see committed
    // rows alone, so they tell whether the import has committed anything yet.
    messages.hook = [&] {
        auto other = m_blobDb->connect();
        db::Transaction tr(*other);
        db::Query(tr, QStringLiteral("update CLITAB set JOB='Другая станция' where N=50")).exec();
        cardsSeen = db::scalar(tr, QStringLiteral("select count(*) from CLITAB")).toInt();
        commandsSeen = db::scalar(tr, QStringLiteral("select count(*) from DBCMDS")).toInt();
        tr.commit();
    };
    const lumbrik::Outcome out = import(messages, writeSheet(rows), {true, false, false});
    // The bad code is at sheet row 1082, below the row that would ask (1052), and still ends the
    // run first.
    if (fails) {
        // The row ends the import before its block's question is asked.
        QCOMPARE(cardsSeen, -1);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(!out.imported);
        QVERIFY2(messages.last().contains(QStringLiteral("\"12AB\" в строке 1082")),
                 qPrintable(messages.last()));
        m_db->execute(QStringLiteral("update CLITAB set JOB=null where N=50"));
        QCOMPARE(footprint(), was);
        QVERIFY(sent.isEmpty());
        return;
    }
    // The three stored cards, without the new ones already inserted in the import's open
    // transaction.
    QCOMPARE(cardsSeen, 3);
    QCOMPARE(commandsSeen, 0);
    QVERIFY(out.imported);
    QCOMPARE(messages.texts().size(), 2);
    // The new cards take 61.. in the order of their rows.
    for (const auto& [code, n] : QList<QPair<int, int>>{{2000, 61}, {2004, 64}, {2010, 69}, {3099, 1156}})
        QCOMPARE(value(QStringLiteral("select N from CLITAB where CODE=?"), {code}).toInt(), n);
    QCOMPARE(value(QStringLiteral("select NUMBER_ from CLITAB where N=69")).toString(),
             QStringLiteral("R1061"));
    QCOMPARE(value(QStringLiteral("select NUMBER_ from CLITAB where N=55")).toString(), QStringLiteral("R6"));
    // The job the other workstation committed during the question stays next to the number from
    // the sheet. An import that wrote back the whole row as first read would have lost it.
    QCOMPARE(value(QStringLiteral("select NUMBER_ || '/' || JOB from CLITAB where N=50")).toString(),
             QStringLiteral("R4/Другая станция"));
    QCOMPARE(value(QStringLiteral("select F_NAME from CLITAB where N=60")).toString(),
             QStringLiteral("Другой"));
    // 1100 rows, one of which writes a card of the same sheet again: 1096 new cards and the stored
    // 50, 55 and 60. The set shows that no card was announced twice.
    QCOMPARE(sent.size(), 1099);
    QCOMPARE(QSet<int>(sent.begin(), sent.end()).size(), 1099);
    QCOMPARE(count(QStringLiteral("select count(distinct RECN) from DBCMDS")), 1099);
    QCOMPARE(count(QStringLiteral("select count(*) from DBCMDS")), 1099);
    QCOMPARE(count(QStringLiteral("select count(*) from CLIDOORACCESS")), 1099);
}

// The first row is a new card that could be written, the second a card locked by someone else. The
// lock must fail the import as a whole, so the new card may not remain either.
void TstLumbrik::cardHeldElsewhereFailsImport()
{
    use(false);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (7, 700, '000002BC', "
                                 "'Занятый')"));
    const QStringList was = footprint();
    // Another workstation holds card 7's row.
    auto other = m_blobDb->connect();
    // Left uncommitted on purpose: the open update keeps card 7's row locked while the import
    // runs.
    db::Transaction held(*other);
    db::Query(held, QStringLiteral("update CLITAB set S_NAME='держит' where N=7")).exec();
    ScriptedMessages messages;
    const lumbrik::Outcome out =
        import(messages, writeSheet({row(QStringLiteral("T1"), 1.0, QString(), "Новый"),
                                     row(QStringLiteral("T2"), 700.0, QString(), "Занятый")}));
    QVERIFY(!out.imported);
    QCOMPARE(messages.texts(), QStringList{CardChange::busyText()});
    // Lets go of the row and drops the test's own change, so the footprint compares what the
    // import left.
    held.rollback();
    QCOMPARE(footprint(), was);
}

// A visitor's card that keeps a pass number becomes an employee's card
// (neither type has a prefix): the staff counter follows the numbers its
// cards keep, so the next number drawn for staff is not that one.
void TstLumbrik::cardMovedToTypeKeepsItsPassNumber()
{
    use(false);
    // Many statements here could fail with a database error. Catching it puts the error's text
    // into the test's failure message.
    try {
        for (const char* type : {"1, 'Сотрудник', '1'", "3, 'Посетитель', '4'"})
            m_db->execute(
                QStringLiteral("update or insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values "
                               "(%1) matching (CLI_KIND)")
                    .arg(QString::fromUtf8(type)));
        m_db->execute(QStringLiteral("delete from GEN_NUMCARD"));
        // With the staff counter at 8, the next number would be 0009, the very number the
        // visitor's card 60 carries into the staff type. The import must move the counter on to 9,
        // so that the draw below gives 0010.
        m_db->execute(QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (1, 8)"));
        m_db->execute(
            QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, CLI_KIND, CELLPOSITION) values "
                           "(60, 6000, '00001770', 'Гостев', 3, '0009')"));
        ScriptedMessages messages;
        const lumbrik::Outcome out = import(
            messages, writeSheet({row(QStringLiteral("T60"), 6000.0, QString(), QStringLiteral("Гостев"))}));
        // The row has personnel number T60, which turns the card from type 3 into type 1.
        QVERIFY(out.imported);
        QCOMPARE(
            value(QStringLiteral("select CLI_KIND || '|' || CELLPOSITION from CLITAB where N=60")).toString(),
            QStringLiteral("1|0009"));
        QCOMPARE(newPassNumber(*m_db, 1), QStringLiteral("0010"));
        // use() does not empty this table, so the test removes its counter itself.
        m_db->execute(QStringLiteral("delete from GEN_NUMCARD"));
    } catch (const db::Error& e) {
        QFAIL(qPrintable(e.text()));
    }
}

void TstLumbrik::clearLeavesPlaceholder_data()
{
    importsAndOverwrites_data();
}

void TstLumbrik::clearLeavesPlaceholder()
{
    // Gives two cards rows in the tables that depend on them, so the clearing has something to
    // remove in each.
    QFETCH(bool, rowForm);
    use(rowForm);
    for (int n : {4, 9}) {
        m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, F_NAME) values (?, ?, 'Карта')"), {n, n});
        m_db->execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (?, '2030-01-01')"),
                      {n});
        m_db->execute(QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (?, ?)"),
                      {n, QByteArray("jpeg")});
        m_db->execute(QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (?, ?)"),
                      {n, QByteArray(64, '\1')});
        if (rowForm)
            m_db->execute(QStringLiteral("insert into USRDOORACCESS (CLI_N, DOORN) values (?, 3)"), {n});
    }
    // An employee without a card must not stand in the way: the clearing is refused over held
    // cards, not over the mere presence of employees.
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME) values (1, 'Без карты')"));
    // The cards were inserted with explicit numbers, so the generator is set to the highest of
    // them by hand.
    m_db->execute(QStringLiteral("set generator G_CLITAB_N to 9"));
    TOperatorSession session;
    ScriptedMessages messages;
    CardDesk desk{*m_db, session, messages, m_clock, {}};

    // A No keeps both cards and returns false.
    messages.answers = {Answer::No};
    QVERIFY(!lumbrik::clear(desk));
    QCOMPARE(count(QStringLiteral("select count(*) from CLITAB")), 2);

    messages.clear();
    QVERIFY(lumbrik::clear(desk));
    QCOMPARE(messages.texts(), QStringList{lumbrik::clearQuestion()});
    QCOMPARE(count(QStringLiteral("select count(*) from CLITAB")), 1);
    QCOMPARE(
        value(QStringLiteral("select NUMBER_ || '/' || NUM_KD || '/' || F_NAME || '/' || CODE from CLITAB "
                             "where N=1"))
            .toString(),
        QStringLiteral("?\?\?\?\?\?/00000000/Не определен/1"));
    // The generator is never lowered: the ACS numbers its next card past the old ones.
    QCOMPARE(value(QStringLiteral("select gen_id(G_CLITAB_N, 0) from RDB$DATABASE")).toInt(), 9);
    for (const char* t : {"CLI_EXPIRE", "PHOTOS", "PHOTOS_BIG", "CLIDOORACCESS"})
        QCOMPARE(count(QStringLiteral("select count(*) from ") + QLatin1String(t)), 0);
    if (rowForm)
        QCOMPARE(count(QStringLiteral("select count(*) from USRDOORACCESS")), 0);
    // One command for each card deleted. The total of 2 below shows that the placeholder gets
    // none.
    QCOMPARE(count(QStringLiteral("select count(*) from DBCMDS where TABN=3 and ACT=2 and RECN in (4, 9)")),
             2);
    QCOMPARE(count(QStringLiteral("select count(*) from DBCMDS")), 2);

    // The next card the ACS trigger numbers goes past the cards that were.
    m_db->execute(QStringLiteral("insert into CLITAB (CODE, F_NAME) values (77, 'Новая')"));
    QCOMPARE(value(QStringLiteral("select N from CLITAB where CODE=77")).toInt(), 10);
}

// Covers two refusals: by the tool, because an employee holds a card, and by the database in the
// middle of the deletion. Both must leave every table as it was.
void TstLumbrik::clearRefusedWhileEmployeesHoldCards()
{
    use(false);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, F_NAME) values (4, 4, 'Карта')"));
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME, CLI_N) values (1, 'Держатель', 4)"));
    const QStringList was = footprint();
    TOperatorSession session;
    ScriptedMessages messages;
    CardDesk desk{*m_db, session, messages, m_clock, {}};
    QVERIFY(!lumbrik::clear(desk));
    // The user is asked first and told of the refusal after agreeing.
    QCOMPARE(messages.texts(), (QStringList{lumbrik::clearQuestion(), lumbrik::clearRefusedText()}));
    QCOMPARE(messages.shown.last().kind, IMessages::Kind::Warning);
    QCOMPARE(footprint(), was);

    // A delete the database refuses: nothing is deleted, the failure is shown.
    m_db->execute(QStringLiteral("update PERSONNEL set CLI_N=null"));
    m_db->execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (4, '2030-01-01')"));
    m_db->execute(QStringLiteral("create trigger T_CLEAR_REFUSE for CLITAB active before delete as "
                                 "begin exception E_CARD_REFUSED; end"));
    const QStringList held = footprint();
    messages.clear();
    QVERIFY(!lumbrik::clear(desk));
    // Dropped before the comparisons, because a failed one leaves the function at once and the
    // trigger would then block the deletes in use() for the tests that follow.
    m_db->execute(QStringLiteral("drop trigger T_CLEAR_REFUSE"));
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown.last().kind, IMessages::Kind::Error);
    QVERIFY(messages.last().contains(QStringLiteral("card refused")));
    QCOMPARE(footprint(), held);
}

// Cell texts that could break the SQL, the column widths or the character set. Of six rows, three
// are stored (codes 11, 12 and 15) and three reported, at sheet rows 4, 5 and 7. The closing text
// still counts all six.
void TstLumbrik::hostileRows()
{
    use(false);
    QList<Cells> rows{
        row(QStringLiteral("T1"), 11.0, QString(), QStringLiteral("О'Нил \"Джо\"; delete from CLITAB")),
        row(QStringLiteral("T2"), 12.0, QString(), QString(100, QChar(u'Ф')), QString(70, QChar(u'И'))),
        row(QStringLiteral("T3"), 13.0, QString(), QStringLiteral("Müller ☃")),
        row(QStringLiteral("T4"), QVariant(), QStringLiteral(" 0F"), QStringLiteral("Пробел")),
        row(QString(40, QLatin1Char('7')), 15.0, QString(), QStringLiteral("Длинный номер")),
        row(QStringLiteral("T6"), 16.0, QString(), QStringLiteral("Строка\nвторая")),
    };
    // Text in the birth date column does not cost the row: the card is stored with the default
    // date 2000-01-01, checked below.
    rows[0][7] = QStringLiteral("давно");
    ScriptedMessages messages;
    const lumbrik::Outcome out = import(messages, writeSheet(rows));
    QCOMPARE(messages.texts(), QStringList{lumbrik::doneText(6)});
    QCOMPARE(out.report, (QStringList{sheetimport::unfitText(4, QStringLiteral("ü☃")),
                                      lumbrik::badCodeText(QStringLiteral(" 0F"), 5),
                                      sheetimport::unfitText(7, QStringLiteral("\n"))}));
    QCOMPARE(value(QStringLiteral("select F_NAME from CLITAB where CODE=11")).toString(),
             QStringLiteral("О'Нил \"Джо\"; delete from CLITAB"));
    QCOMPARE(value(QStringLiteral("select DATE_BRS from CLITAB where CODE=11")).toDate(), QDate(2000, 1, 1));
    // Names longer than the column are cut to 64 characters, and the personnel number further down
    // to 32, without an entry in the report.
    QCOMPARE(value(QStringLiteral("select F_NAME from CLITAB where CODE=12")).toString(),
             QString(64, QChar(u'Ф')));
    QCOMPARE(value(QStringLiteral("select S_NAME from CLITAB where CODE=12")).toString(),
             QString(64, QChar(u'И')));
    QCOMPARE(value(QStringLiteral("select NUMBER_ from CLITAB where CODE=15")).toString(),
             QString(32, QLatin1Char('7')));
    QCOMPARE(count(QStringLiteral("select count(*) from CLITAB")), 3);
}

// The first two rows lack a workbook's signature. The third has one but breaks off, so it gets
// past the first check and fails at the office, with another message.
void TstLumbrik::notAWorkbookRefused_data()
{
    QTest::addColumn<QByteArray>("bytes"); // null: a cut workbook
    QTest::newRow("random bytes") << importtest::noise(3000);
    QTest::newRow("a text file named .xls") << QStringLiteral("T1;1001;;Карта\n").repeated(60).toUtf8();
    QTest::newRow("a cut workbook") << QByteArray();
}

// A file that is no workbook: the import's error before a row is read,
// nothing written.
void TstLumbrik::notAWorkbookRefused()
{
    QFETCH(QByteArray, bytes);
    use(false);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (5, 1005, '000003ED', "
                                 "'Старый')"));
    // Has to be read before bytes is filled with the cut file below; the expected message at the
    // end depends on it.
    const bool cut = bytes.isNull();
    if (cut) {
        QList<Cells> rows;
        for (int i = 1; i <= 20; ++i)
            rows << row(QStringLiteral("T%1").arg(i), double(1000 + i), QString(), QStringLiteral("Карта"));
        bytes = importtest::firstHalf(writeSheet(rows));
        // Makes sure the half kept is longer than 512 bytes, the header of an .xls file, so that
        // the signature is intact and the case differs from the random bytes.
        QVERIFY(bytes.size() > 512);
    }
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("не книга.xls"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing writes out the buffered bytes. The import opens the path by itself and must find the
    // full content.
    f.close();
    const QStringList was = footprint();
    ScriptedMessages messages;
    const lumbrik::Outcome out = import(messages, path);
    QVERIFY(!out.imported);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
    // A cut workbook passes the signature; the office then tells it cut.
    QCOMPARE(messages.last(), lumbrik::failedText(cut ? printing::workbookDamagedText(path)
                                                      : sheetimport::notWorkbookText(path)));
    QCOMPARE(footprint(), was);
}

// An entirely empty workbook and one with just a header, each on a different door form.
void TstLumbrik::emptySheetRefused_data()
{
    QTest::addColumn<bool>("header"); // the sheet holds its header row only
    QTest::addColumn<bool>("rowForm");
    QTest::newRow("empty workbook") << false << false;
    QTest::newRow("header only") << true << true;
}

// A sheet without a row to take is refused before anything is written: the
// cards, their command rows and G_CLITAB_N stay as they were.
void TstLumbrik::emptySheetRefused()
{
    QFETCH(bool, header);
    QFETCH(bool, rowForm);
    use(rowForm);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (5, 1005, '000003ED', "
                                 "'Старый')"));
    // Set well above the highest card number, 5. A refused import that drew a number would show
    // here even with all rows rolled back, because a generator does not follow the transaction.
    m_db->execute(QStringLiteral("set generator G_CLITAB_N to 57"));
    QString path;
    if (header) {
        path = writeSheet({});
    } else {
        // writeSheet() writes a header in any case, so the empty workbook is saved directly.
        auto wb = m_office->addWorkbook();
        path = QDir(m_dir.path()).filePath(QStringLiteral("empty%1.xls").arg(++m_files));
        wb->saveAs(path);
        wb->close();
    }
    const QStringList was = footprint();
    ScriptedMessages messages;
    const lumbrik::Outcome out = import(messages, path);
    QVERIFY(!out.imported);
    QCOMPARE(out.cards, 0);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("В файле нет данных для переноса: строка №2, с которой "
                                        "начинаются данные, пуста (столбец A).\nПеренос не "
                                        "выполнен!")});
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Warning);
    QCOMPARE(footprint(), was);
    QCOMPARE(value(QStringLiteral("select gen_id(G_CLITAB_N, 0) from RDB$DATABASE")).toInt(), 57);
}

// Each row gives the exact messages and report of a run. CLITAB holds one card beforehand, so a
// count of 1 means a refusal and 3 means that both good rows were stored.
void TstLumbrik::rowsJudged_data()
{
    QTest::addColumn<QList<Cells>>("rows"); // from row 2, below the sheet's header
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<int>("cards"); // in CLITAB after the run (one before)
    QTest::addColumn<int>("kind");  // of the first message of a refused run

    // Text in each mapped column, the decimal code included. Such a row among the data must be
    // recognised as a heading; otherwise its code cell would end the import as "12AB" does.
    const Cells headings{
        QStringLiteral("Таб. №"),        QStringLiteral("Код (dec)"),     QStringLiteral("Код (hex)"),
        QStringLiteral("Фамилия"),       QStringLiteral("Имя"),           QStringLiteral("Отчество"),
        QStringLiteral("Подразделение"), QStringLiteral("Дата рождения"), QStringLiteral("Уровень")};
    const Cells first = row(QStringLiteral("T1"), 11.0, QString(), QStringLiteral("Иванов"));
    const Cells second = row(QStringLiteral("T2"), 12.0, QString(), QStringLiteral("Петров"));
    // A header pasted among the data: skipped and reported, not a failed code.
    QTest::newRow("heading row among the data")
        << QList<Cells>{first, headings, second} << 2 << QStringList{lumbrik::doneText(3)}
        << QStringList{rowjudge::headingRowText(3)} << 3 << int(IMessages::Kind::Warning);
    // The first card would be left out.
    QTest::newRow("first row one too low")
        << QList<Cells>{first, second} << 3 << QStringList{rowjudge::firstRowTooLowText(2, 3)}
        << QStringList{} << 1 << int(IMessages::Kind::Warning);
    // Card codes where the holder's name goes.
    QTest::newRow("a code for a surname")
        << QList<Cells>{first, row(QStringLiteral("T2"), 12.0, QString(), QStringLiteral("7340002"))} << 2
        << QStringList{rowjudge::foreignRowText(
               3, QStringLiteral("в столбце 4 (\"Фамилия\") число \"7340002\""))}
        << QStringList{} << 1 << int(IMessages::Kind::Warning);
    // Refused before the question for the stored card 1005 of another holder.
    QTest::newRow("a code for a surname below a question")
        << QList<Cells>{row(QStringLiteral("T1"), 1005.0, QString(), QStringLiteral("Иванов")),
                        row(QStringLiteral("T2"), 12.0, QString(), QStringLiteral("7340002"))}
        << 2
        << QStringList{rowjudge::foreignRowText(
               3, QStringLiteral("в столбце 4 (\"Фамилия\") число \"7340002\""))}
        << QStringList{} << 1 << int(IMessages::Kind::Warning);
    // "007000A2" has a letter in it and is still taken for a code, so the check on names covers
    // hex codes as well as plain digits.
    QTest::newRow("a hex code for a name")
        << QList<Cells>{first, row(QStringLiteral("T2"), 12.0, QString(), QStringLiteral("Петров"),
                                   QStringLiteral("007000A2"))}
        << 2
        << QStringList{rowjudge::foreignRowText(3,
                                                QStringLiteral("в столбце 5 (\"Имя\") число \"007000A2\""))}
        << QStringList{} << 1 << int(IMessages::Kind::Warning);
    // A bad row in a later block of the read refuses the sheet before the
    // question of the first block is asked.
    QList<Cells> asking{row(QStringLiteral("T1"), 1005.0, QString(), QStringLiteral("Иванов"))};
    // With the asking row first, these fill sheet rows 3 to 1002. The bad row appended by the two
    // cases below thus stands at row 1003, in a later block than the question.
    for (int i = 0; i < 1000; ++i)
        asking << row(QStringLiteral("T%1").arg(i + 2), double(2000 + i), QString(),
                      QStringLiteral("Карта %1").arg(i));
    QTest::newRow("a code for a surname in the second block, below a question")
        << (QList<Cells>(asking) << row(QStringLiteral("X"), 12.0, QString(), QStringLiteral("7340002"))) << 2
        << QStringList{rowjudge::foreignRowText(
               1003, QStringLiteral("в столбце 4 (\"Фамилия\") число \"7340002\""))}
        << QStringList{} << 1 << int(IMessages::Kind::Warning);
    // Unlike the refusals above, a code that is no number is an error with the import's failure
    // text, not a warning.
    QTest::newRow("a decimal code that is no number in the second block, below a question")
        << (QList<Cells>(asking) << row(QStringLiteral("X"), QStringLiteral("12AB"), QString(),
                                        QStringLiteral("Буквин")))
        << 2 << QStringList{lumbrik::failedText(lumbrik::NotANumber(1003, QStringLiteral("12AB")).text())}
        << QStringList{} << 1 << int(IMessages::Kind::Error);
}

// Every row judged by the rule of both imports before any question, in
// whichever block of the read it stands: refused rows leave the cards, their command rows and
// G_CLITAB_N as they were.
void TstLumbrik::rowsJudged()
{
    QFETCH(QList<Cells>, rows);
    QFETCH(int, firstRow);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, report);
    QFETCH(int, cards);
    QFETCH(int, kind);
    use(false);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (5, 1005, '000003ED', "
                                 "'Старый')"));
    m_db->execute(QStringLiteral("set generator G_CLITAB_N to 57"));
    const QStringList was = footprint();
    ScriptedMessages shown;
    const lumbrik::Outcome out = import(shown, writeSheet(rows), {}, firstRow);
    QCOMPARE(shown.texts(), messages);
    QCOMPARE(out.report, report);
    QCOMPARE(count(QStringLiteral("select count(*) from CLITAB")), cards);
    // The kind and the unchanged state concern refused runs only; the heading row's case imports
    // and changes the tables.
    if (!out.imported) {
        QCOMPARE(int(shown.shown.first().kind), kind);
        QCOMPARE(footprint(), was);
        // Checked apart from the footprint because a rollback would not bring a drawn number back.
        QCOMPARE(value(QStringLiteral("select gen_id(G_CLITAB_N, 0) from RDB$DATABASE")).toInt(), 57);
    }
}

// Goes through the window as a user would: a click without settings, an import, the clearing, and
// closing, after which the settings are read back from the file.
void TstLumbrik::windowImportsWithTickedDoors()
{
    use(true);
    IniFile ini(QDir(m_dir.path()).filePath(QStringLiteral("Velcora.INI")));
    TOperatorSession session;
    session.IsSuperAdmin = true;
    session.HasUsrDoorAccess = true;
    ScriptedMessages messages;
    CardDesk desk{*m_db, session, messages, m_clock, {}};
    printing::LibreOfficeStarter starter;
    lumbrik::TFMain window(desk, ini, starter);
    window.FormCreate();
    // The defaults: data from row 2, and 0 for a code column not chosen yet, which is why the
    // first click is refused.
    QCOMPARE(window.CEStr->value(), 2);
    QCOMPARE(window.CEDec->value(), 0);
    QCOMPARE(window.ChDoors->ColT, 3);

    // No code column: refused before anything.
    window.BBGo->click();
    QCOMPARE(messages.texts(), QStringList{lumbrik::noCodeColumnText()});

    // This sheet has three columns in another order than columns() (number, hex code, surname), so
    // the widgets below must be set to match. "abc" is padded to 00000ABC; "zz" is no hex and is
    // reported at sheet row 3.
    window.FE1->setText(writeSheet({{QStringLiteral("T1"), QStringLiteral("abc"), QStringLiteral("Первый")},
                                    {QStringLiteral("T2"), QStringLiteral("zz"), QStringLiteral("Второй")}}));
    window.CETabN->setValue(1);
    window.CEHex->setValue(2);
    window.CEFn->setValue(3);
    // Ticks go by position among doors 3, 4 and 6, so this is door 4.
    window.ChDoors->setTicks({false, true, false});
    QStringList listed;
    // Takes the place of showing the list, which would wait for a user, and keeps its lines for
    // the check.
    window.showErrorList = [&](TFErrList& list) { listed = list.lines(); };
    messages.clear();
    window.BBGo->click();
    QCOMPARE(messages.texts(), QStringList{lumbrik::doneText(2)});
    QCOMPARE(listed, QStringList{lumbrik::badCodeText(QStringLiteral("zz"), 3)});
    QCOMPARE(value(QStringLiteral("select NUM_KD from CLITAB where F_NAME='Первый'")).toString(),
             QStringLiteral("00000ABC"));
    // Together the two counts say that the one stored card has door 4 and no other.
    QCOMPARE(count(QStringLiteral("select count(*) from USRDOORACCESS where DOORN=4")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from USRDOORACCESS")), 1);
    // The door list must be usable again once the import is over.
    QVERIFY(window.ChDoors->isEnabled());

    QString done;
    window.showDone = [&](const QString& text) { done = text; };
    messages.clear();
    window.BBClear->click();
    QCOMPARE(done, lumbrik::clearDoneText());
    // The placeholder is the one card left.
    QCOMPARE(count(QStringLiteral("select count(*) from CLITAB")), 1);

    // Closing is what saves the settings, even when the window is rejected. They are read through
    // a new IniFile, so the values come from the file and not from the window's own object.
    window.done(QDialog::Rejected);
    IniFile reread(ini.path());
    const lumbrik::Settings kept = lumbrik::readSettings(reread);
    QCOMPARE(kept.columns.Hex, 2);
    QCOMPARE(kept.columns.Fn, 3);
    QCOMPARE(kept.firstRow, 2);
}

void TstLumbrik::commandTable()
{
    use(true);
    IniFile ini(QDir(m_dir.path()).filePath(QStringLiteral("Velcora.INI")));
    TOperatorSession session;
    ScriptedMessages messages;
    CardDesk desk{*m_db, session, messages, m_clock, {}};
    printing::LibreOfficeStarter starter;
    lumbrik::TFMain window(desk, ini, starter);
    window.show();
    // show() returns before the window system has activated the window, so the test waits for that
    // before it works the commands.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    testsupport::checkCommands(&window,
                               {
                                   {"BBGo", {}, "Перенести", "BBGo"},
                                   {"BBClear", {}, "Очистить внесенные данные", "BBClear"},
                                   {"FE1Browse", {}, "...", "FE1Browse"},
                                   {"BBFoto", {}, "Перенести фотографии", "BBFoto"},
                               },
                               &messages);
}

// Supplies main() with a Qt application for the widgets. The .moc include after it is needed
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstLumbrik)
#include "tst_lumbrik.moc"
