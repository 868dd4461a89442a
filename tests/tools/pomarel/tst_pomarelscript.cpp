// Pomarel's script runs: how a file is read into statements, what is refused,
// the split of the stored database, and runs on a real embedded database.

#include "shared/db.h"
#include "shared/termination.h"
#include "support/testdb.h"
#include "tools/pomarel/script.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Statements = QList<QStringList>;
using Outcome = pomarel::ScriptRun::Outcome;

// addColumn<Outcome> and QFETCH(Outcome, ...) carry the value through Qt's meta-type system, so
// the enum has to be declared to it. The macro must stand at global scope, which is why it is not
// inside the unnamed namespace below.
Q_DECLARE_METATYPE(Outcome)

namespace
{

// Writes the bytes exactly as given: without QIODevice::Text nothing translates line ends, so CR
// LF and cp1251 rows reach the reader untouched. An existing file of that name is truncated, which
// lets data rows reuse one name. It throws instead of using QVERIFY because that macro holds a
// bare "return;" and does not compile in a function that returns a value.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    // The QFile is local, so it is flushed and closed on return, before a caller hands the path to
    // the script reader.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the script");
    return path;
}

} // namespace

// All tests share one database and one folder. They stay independent because each creates a table
// of its own name; a new test needs a new table name too, or has to reset the table the way
// openedAfterAtRunsNothing does.
class TstPomarelScript : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TestDb> m_fixture;
    // Declared after m_fixture so that it is destroyed first: the connection closes before the
    // fixture that made it goes away.
    std::unique_ptr<db::Database> m_db;
    QTemporaryDir m_dir;

    // A result that does not convert to a number, such as the null sum of an empty table, also
    // comes back as 0, so a zero from a sum does not tell "no rows" from "rows adding up to 0".
    int count(const QString& sql) { return db::scalar(*m_db, sql).toInt(); }

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase makes QtTest skip the test functions, so none of them
        // meets a null m_db.
        QVERIFY(m_dir.isValid());
        m_fixture = std::make_unique<testsupport::TestDb>();
        m_db = m_fixture->connect();
    }

    void parsing_data();
    void parsing();
    void split_data();
    void split();
    void failureInTheMiddleIsListedAndTheRestRuns();
    void unendedLastStatementIsListedNotRun();
    void cp1251AndUtf8StoreTheSameText();
    void atInsideACommentEndsNothing();
    void commentedOutBlockRunsNothing();
    void codeAfterAtIsListed();
    void openedAfterAtRunsNothing_data();
    void openedAfterAtRunsNothing();
    void stopRequestEndsTheRunBeforeTheNextStatement();
    void refusedFilesRunNothing_data();
    void refusedFilesRunNothing();
};

// Each row gives the raw file, the verdict on it, the statements as lists of lines with the ending
// "@" cut off, and the lines left over after the last "@".
void TstPomarelScript::parsing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<Statements>("statements");
    QTest::addColumn<QStringList>("unended");

    QTest::newRow("word right before @")
        << QByteArray("update A\nset X = 1\nwhere Y = 2@\n") << Outcome::Ran
        << Statements{{"update A", "set X = 1", "where Y = 2"}} << QStringList{};
    // " drop table B" appears in neither expected list: the splitter does not return it. A run
    // reports such text separately, see codeAfterAtIsListed.
    QTest::newRow("text after @ lost")
        << QByteArray("drop table A@ drop table B\ndrop table C\n@\n") << Outcome::Ran
        << Statements{{"drop table A"}, {"drop table C"}} << QStringList{};
    // The leftover keeps its indentation ("  where"), while the blank line at the end of the file
    // is dropped.
    QTest::newRow("no final @") << QByteArray("drop table A\n@\ndrop table B\n  where\n\n") << Outcome::Ran
                                << Statements{{"drop table A"}} << QStringList{"drop table B", "  where"};
    // The second "@" has nothing before it since the first one, and must not produce an empty
    // statement.
    QTest::newRow("double @") << QByteArray("drop table A\n@\n@\ndrop table B@\n") << Outcome::Ran
                              << Statements{{"drop table A"}, {"drop table B"}} << QStringList{};
    // Empty lines and lines of spaces vanish even inside a statement, but the indentation of "  X
    // integer)" survives.
    QTest::newRow("blank lines") << QByteArray("\n\ncreate table A (\n\n   \n  X integer)\n\n@\n\n")
                                 << Outcome::Ran << Statements{{"create table A (", "  X integer)"}}
                                 << QStringList{};
    // Leftover lines alone are not enough to make a script: without an ending "@" the file is
    // refused, although unendedTail still returns both lines.
    QTest::newRow("no @") << QByteArray("drop table A\ndrop table B\n") << Outcome::NotForThisTool
                          << Statements{} << QStringList{"drop table A", "drop table B"};
    // Two blank lines are still lines, so the verdict differs from that for the zero-byte file in
    // the next row, which is NoCommands.
    QTest::newRow("blank lines only")
        << QByteArray("\n\n") << Outcome::NotForThisTool << Statements{} << QStringList{};
    QTest::newRow("empty file") << QByteArray() << Outcome::NoCommands << Statements{} << QStringList{};
    // No expected line carries a "\r", and "@" is recognised both at the end of a code line and
    // alone on its line when a CR follows it.
    QTest::newRow("CR LF") << QByteArray("create table A (\r\n  X integer)@\r\ndrop table A\r\n@\r\nx\r\n")
                           << Outcome::Ran
                           << Statements{{"create table A (", "  X integer)"}, {"drop table A"}}
                           << QStringList{"x"};
}

void TstPomarelScript::parsing()
{
    QFETCH(QByteArray, file);
    QFETCH(Outcome, outcome);
    QFETCH(Statements, statements);
    QFETCH(QStringList, unended);

    // The file is read once and the same lines go to all three functions, as the verdict, the
    // statements and the leftover have to agree on one reading. Each row overwrites parse.sql.
    const QStringList lines =
        atscript::readHandScriptFile(writeFile(m_dir, QStringLiteral("parse.sql"), file));
    QCOMPARE(pomarel::checkLines(lines), outcome);
    QCOMPARE(atscript::splitJoined(lines), statements);
    QCOMPARE(atscript::unendedTail(lines), unended);
}

void TstPomarelScript::split_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("path");
    QTest::newRow("server and path") << "srv:/db/a.fdb"
                                     << "srv"
                                     << "/db/a.fdb";
    // The colon after a drive letter does not separate a server: the server stays empty and the
    // whole text is the path.
    QTest::newRow("drive letter") << "C:\\db\\a.gdb" << QString() << "C:\\db\\a.gdb";
    QTest::newRow("local path") << "/db/a.fdb" << QString() << "/db/a.fdb";
    // Here the first colon separates the server and the second belongs to the drive, so the result
    // is "localhost" and "C:\db\a.gdb".
    QTest::newRow("server and drive path") << "localhost:C:\\db\\a.gdb"
                                           << "localhost"
                                           << "C:\\db\\a.gdb";
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TstPomarelScript::split()
{
    QFETCH(QString, stored);
    QFETCH(QString, server);
    QFETCH(QString, path);
    const pomarel::DatabasePlace place = pomarel::splitDatabase(stored);
    QCOMPARE(place.server, server);
    QCOMPARE(place.path, path);
    // Joining the parts must give back the stored text exactly, including the rows without a
    // server, where no leading colon may appear: "" and "/db/a.fdb" give "/db/a.fdb".
    QCOMPARE(pomarel::databaseString(place.server, place.path), stored);
    // A cleared server leaves the bare path.
    QCOMPARE(pomarel::databaseString(QString(), path), path);
}

void TstPomarelScript::failureInTheMiddleIsListedAndTheRestRuns()
{
    // The second statement names a table that does not exist, so the engine refuses it; the first
    // and third are valid and depend on each other, not on it.
    const QString path = writeFile(m_dir, QStringLiteral("three.sql"),
                                   "create table T_THREE (X integer)\n@\n"
                                   "insert into T_NOWHERE (X)\n  values (1)\n@\n"
                                   "insert into T_THREE (X) values (3)@\n");
    const pomarel::ScriptRun run = pomarel::runScriptFile(*m_db, path);
    QCOMPARE(run.outcome, Outcome::Ran);
    QCOMPARE(pomarel::outcomeText(run), QStringLiteral("Выполнение скрипта завершено с ошибками!"));
    // The list opens with an empty line, the heading and another empty line. Then come the failed
    // statement's own lines, indentation included, closed by ";" where the script had "@".
    QCOMPARE(pomarel::errorListLines(run), (QStringList{"", "Команды не выполнившиеся в базе Tavren", "",
                                                        "insert into T_NOWHERE (X)", "  values (1)", ";"}));
    // A sum of 3 shows both that the table from the first statement is there and that the run went
    // on past the failure.
    QCOMPARE(count(QStringLiteral("select sum(X) from T_THREE")), 3);

    // The same table with a script that has no failure: hasErrors() and the closing message must
    // change together.
    const pomarel::ScriptRun clean = pomarel::runScriptFile(
        *m_db, writeFile(m_dir, QStringLiteral("clean.sql"), "insert into T_THREE (X) values (4)@\n"));
    QVERIFY(!clean.hasErrors());
    QCOMPARE(pomarel::outcomeText(clean), QStringLiteral("Выполнение скрипта завершено."));
}

void TstPomarelScript::unendedLastStatementIsListedNotRun()
{
    const QString path = writeFile(m_dir, QStringLiteral("unended.sql"),
                                   "create table T_TAIL (X integer)@\n"
                                   "insert into T_TAIL (X)\nvalues (1)\n");
    const pomarel::ScriptRun run = pomarel::runScriptFile(*m_db, path);
    // The leftover never reached the engine, so it is not among the failures, yet the outcome text
    // still speaks of errors.
    QVERIFY(run.failures.isEmpty());
    QCOMPARE(pomarel::outcomeText(run), QStringLiteral("Выполнение скрипта завершено с ошибками!"));
    // The leftover has a heading of its own and no closing ";", unlike a statement that was ended
    // by "@".
    QCOMPARE(pomarel::errorListLines(run),
             (QStringList{"", "Команды не выполнившиеся в базе Tavren", "",
                          "Не выполнено (нет строки с @):", "insert into T_TAIL (X)", "values (1)"}));
    QCOMPARE(count(QStringLiteral("select count(*) from T_TAIL")), 0);
}

void TstPomarelScript::cp1251AndUtf8StoreTheSameText()
{
    m_db->execute(QStringLiteral("create table T_TEXT (K integer, S varchar(40))"));
    // %1 becomes the key K, so the UTF-8 file inserts row 1 and the cp1251 file row 2. toUtf8()
    // adds no byte order mark, so the reader has to recognise the encoding from the text bytes
    // themselves.
    const QString text = QStringLiteral("insert into T_TEXT (K, S) values (%1, 'Ёжик в тумане')@\r\n");
    const pomarel::ScriptRun utf8 =
        pomarel::runScriptFile(*m_db, writeFile(m_dir, QStringLiteral("utf8.sql"), text.arg(1).toUtf8()));
    const pomarel::ScriptRun cp1251 = pomarel::runScriptFile(
        *m_db, writeFile(m_dir, QStringLiteral("cp1251.sql"), db::toCp1251(text.arg(2))));
    QVERIFY(!utf8.hasErrors());
    QVERIFY(!cp1251.hasErrors());
    // Both rows are read back over the same connection and must hold equal text; a wrongly guessed
    // encoding would store other letters without any SQL error, which the two hasErrors() checks
    // would miss.
    for (int k : {1, 2})
        QCOMPARE(db::scalar(*m_db, QStringLiteral("select S from T_TEXT where K = ?"), {k}).toString(),
                 QStringLiteral("Ёжик в тумане"));
}

// An "@" inside a comment is text; one at a line's end inside a comment
// leaves its statement not run: no row but the named one is deleted.
void TstPomarelScript::atInsideACommentEndsNothing()
{
    m_db->execute(QStringLiteral("create table T_AT (X integer)"));
    for (int x : {11, 12, 13})
        m_db->execute(QStringLiteral("insert into T_AT (X) values (?)"), {x});
    // Three cases in one file. "user@host" in a line comment leaves the first delete whole, so it
    // removes 12. "11@" ends its line inside a comment: run as it stands, that delete would have
    // no "where" and empty the table, so it is held back. The "@" in the block comment of the
    // update is plain text, and 11 becomes 21.
    const QString path = writeFile(m_dir, QStringLiteral("at.sql"),
                                   "delete from T_AT -- rows typed by user@host\n"
                                   "where X = 12\n"
                                   "@\n"
                                   "delete from T_AT -- every row but 11@\n"
                                   "where X = 13\n"
                                   "@\n"
                                   "update T_AT set X = 21 /* 'user@host' */ where X = 11@\n");
    const pomarel::ScriptRun run = pomarel::runScriptFile(*m_db, path);
    QCOMPARE(run.outcome, Outcome::Ran);
    QCOMPARE(pomarel::outcomeText(run), QStringLiteral("Выполнение скрипта завершено с ошибками!"));
    // "where X = 13" was cut off from its delete and ran as a statement of its own, so it stands
    // first, among the engine's failures. The delete that was held back follows under a separate
    // heading.
    QCOMPARE(pomarel::errorListLines(run),
             (QStringList{"", "Команды не выполнившиеся в базе Tavren", "", "where X = 13", ";", "",
                          "Не выполнено (символ @ внутри комментария или текста в кавычках):",
                          "delete from T_AT -- every row but 11", ";"}));
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    // 13 is still there because its delete did not run, 12 is gone and 11 has become 21.
    QCOMPARE(db::selectAll(tr, QStringLiteral("select X from T_AT order by X")),
             (QList<QVariantList>{{13}, {21}}));
}

// A block of statements commented out over "@" lines: none of them runs,
// nor the statement the comment closes in; each is listed as not run.
void TstPomarelScript::commentedOutBlockRunsNothing()
{
    m_db->execute(QStringLiteral("create table T_BLOCK (X integer)"));
    for (int x = 1; x <= 20; ++x)
        m_db->execute(QStringLiteral("insert into T_BLOCK (X) values (?)"), {x});
    const QString path = writeFile(m_dir, QStringLiteral("block.sql"),
                                   "/* kept for later\n"
                                   "delete from T_BLOCK where X = 1@\n"
                                   "delete from T_BLOCK@\n"
                                   "*/\n"
                                   "insert into T_BLOCK (X) values (21)@\n");
    const pomarel::ScriptRun run = pomarel::runScriptFile(*m_db, path);
    QCOMPARE(pomarel::outcomeText(run), QStringLiteral("Выполнение скрипта завершено с ошибками!"));
    QCOMPARE(pomarel::errorListLines(run),
             (QStringList{"", "Команды не выполнившиеся в базе Tavren", "",
                          "Не выполнено (символ @ внутри комментария или текста в кавычках):",
                          "/* kept for later", "delete from T_BLOCK where X = 1", ";", "delete from T_BLOCK",
                          ";", "*/", "insert into T_BLOCK (X) values (21)", ";"}));
    // The count alone would also be 20 after one delete of X = 1 and the insert of 21; the list
    // checked above rules that out.
    QCOMPARE(count(QStringLiteral("select count(*) from T_BLOCK")), 20);
}

// Code after an "@" on its line is not run, and the list says so.
void TstPomarelScript::codeAfterAtIsListed()
{
    m_db->execute(QStringLiteral("create table T_LINE (X integer)"));
    // Two kinds of text after "@": on the first line another statement, on the second just a
    // comment. The second is no loss and must not be listed.
    const QString path = writeFile(m_dir, QStringLiteral("line.sql"),
                                   "insert into T_LINE (X) values (1)@ insert into T_LINE (X) values (2)@\n"
                                   "insert into T_LINE (X) values (3)@ -- the last one\n");
    const pomarel::ScriptRun run = pomarel::runScriptFile(*m_db, path);
    QCOMPARE(pomarel::outcomeText(run), QStringLiteral("Выполнение скрипта завершено с ошибками!"));
    // The text after the "@" is listed as typed, with its own "@" but without the space before it,
    // and no ";" is added.
    QCOMPARE(pomarel::errorListLines(run), (QStringList{"", "Команды не выполнившиеся в базе Tavren", "",
                                                        "Не выполнено (текст после @ в той же строке):",
                                                        "insert into T_LINE (X) values (2)@"}));
    // 4 is 1 + 3: the statements before each "@" ran, the insert of 2 did not.
    QCOMPARE(count(QStringLiteral("select sum(X) from T_LINE")), 4);
}

// A comment or quote opened after an ending "@" stays open over the next
// lines: none of the deletes in it runs, each is listed as not run, and the
// table keeps its 20 rows and the one inserted before the "@".
void TstPomarelScript::openedAfterAtRunsNothing_data()
{
    // notRun holds the lines expected directly after the heading, not the complete list.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("notRun");
    QTest::newRow("@ /*") << QByteArray("insert into T_OPEN (X) values (100)@ /* switched off:\n"
                                        "delete from T_OPEN where X > 5@\n"
                                        "delete from T_OPEN@\n"
                                        "*/\n")
                          << QStringList{"/* switched off:", "delete from T_OPEN where X > 5", ";",
                                         "delete from T_OPEN", ";"};
    // The quote closes on a line that does end with "@", so "'" forms one more entry with its own
    // ";".
    QTest::newRow("@ '")
        << QByteArray("insert into T_OPEN (X) values (100)@ 'switched off:\n"
                      "delete from T_OPEN where X > 5@\n"
                      "delete from T_OPEN@\n"
                      "'@\n")
        << QStringList{
               "'switched off:", "delete from T_OPEN where X > 5", ";", "delete from T_OPEN", ";", "'", ";"};
    QTest::newRow("the comment closes on an @ line")
        << QByteArray("insert into T_OPEN (X) values (100)@ /* switched off:\n"
                      "delete from T_OPEN where X > 5@\n"
                      "delete from T_OPEN@ */\n"
                      "delete from T_OPEN where X = 1@\n")
        << QStringList{"/* switched off:",       "delete from T_OPEN where X > 5", ";",
                       "delete from T_OPEN@ */", "delete from T_OPEN where X = 1", ";"};
    QTest::newRow("a quote inside the comment")
        << QByteArray("insert into T_OPEN (X) values (100)@ /* don't run:\n"
                      "delete from T_OPEN where X > 5@\n"
                      "delete from T_OPEN@\n"
                      "*/@\n")
        << QStringList{
               "/* don't run:", "delete from T_OPEN where X > 5", ";", "delete from T_OPEN", ";", "*/", ";"};
}

void TstPomarelScript::openedAfterAtRunsNothing()
{
    QFETCH(QByteArray, script);
    QFETCH(QStringList, notRun);
    // The data rows share one database: the first creates the table, the later ones find it and
    // empty it, since each run leaves 21 rows behind.
    if (!m_db->relationExists(QStringLiteral("T_OPEN")))
        m_db->execute(QStringLiteral("create table T_OPEN (X integer)"));
    m_db->execute(QStringLiteral("delete from T_OPEN"));
    for (int x = 1; x <= 20; ++x)
        m_db->execute(QStringLiteral("insert into T_OPEN (X) values (?)"), {x});
    const pomarel::ScriptRun run =
        pomarel::runScriptFile(*m_db, writeFile(m_dir, QStringLiteral("open.sql"), script));
    QCOMPARE(pomarel::outcomeText(run), QStringLiteral("Выполнение скрипта завершено с ошибками!"));
    QVERIFY(run.failures.isEmpty());
    QVERIFY(run.dropped.isEmpty());
    const QStringList list = pomarel::errorListLines(run);
    const QString heading =
        QStringLiteral("Не выполнено (символ @ внутри комментария или текста в кавычках):");
    // This check has to come before the slice: with the heading absent, indexOf gives -1 and mid()
    // would compare from the start of the list. On failure it prints the list.
    QVERIFY2(list.contains(heading), qPrintable(list.join(QLatin1Char('\n'))));
    QCOMPARE(list.mid(list.indexOf(heading) + 1, notRun.size()), notRun);
    // 20 rows plus the 100 inserted before the "@". Had "X > 5" run, it would have removed 6 to 20
    // and the 100, leaving 5 rows.
    QCOMPARE(count(QStringLiteral("select count(*) from T_OPEN")), 21);
    QCOMPARE(count(QStringLiteral("select count(*) from T_OPEN where X between 1 and 20")), 20);
}

// A stop request taken before a statement: nothing more runs, the list says
// from which line.
void TstPomarelScript::stopRequestEndsTheRunBeforeTheNextStatement()
{
    m_db->execute(QStringLiteral("create table T_STOPPED (X integer)"));
    const QString path =
        writeFile(m_dir, QStringLiteral("stopped.sql"),
                  "\ninsert into T_STOPPED (X)\nvalues (1)@\ninsert into T_STOPPED (X) values (2)@\n");
    // The request is in place before the run starts, so the check before the very first statement
    // meets it.
    requestTermination();
    const pomarel::ScriptRun run = pomarel::runScriptFile(*m_db, path);
    // Cleared before the checks, because a failing QVERIFY or QCOMPARE returns at once and the
    // request would stay set for the tests that follow.
    clearTerminationRequest();
    QVERIFY(run.stopped());
    QCOMPARE(run.stoppedAtLine, 2);
    QCOMPARE(pomarel::errorListLines(run),
             (QStringList{"", "Команды не выполнившиеся в базе Tavren", "",
                          "Выполнение прервано по запросу завершения программы: команды, начиная со строки 2 "
                          "скрипта, не выполнены."}));
    QCOMPARE(count(QStringLiteral("select count(*) from T_STOPPED")), 0);
}

void TstPomarelScript::refusedFilesRunNothing_data()
{
    QTest::addColumn<QString>("name"); // empty: no file
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QString() << QByteArray() << "Скрипт не найден!";
    // A folder exists as a path but cannot be read as a script; it gets the same message as a
    // missing file.
    QTest::newRow("a folder") << "." << QByteArray() << "Скрипт не найден!";
    QTest::newRow("empty") << "empty.sql" << QByteArray() << "В скрипте нет ни одной команды!";
    QTest::newRow("no @") << "plain.sql" << QByteArray("create table T_REFUSED (X integer)\n")
                          << "Этот скрипт не предназначен для выполнения данной утилитой!";
    // The "@" stands in the middle of a comment, so it does not count as the end of a statement
    // and the file is refused like one without any.
    QTest::newRow("@ only inside a comment")
        << "comment.sql" << QByteArray("create table T_REFUSED (X integer) -- by user@host\n")
        << "Этот скрипт не предназначен для выполнения данной утилитой!";
    // The length is given because the data contains zero bytes; without it QByteArray would stop
    // at the first of them and the test would see a shorter file.
    QTest::newRow("binary") << "binary.bin" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)
                            << "Этот скрипт не предназначен для выполнения данной утилитой!";
}

void TstPomarelScript::refusedFilesRunNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    // No test writes missing.sql, so an empty name leaves a path to a file that does not exist;
    // "." is replaced by the folder itself.
    QString path = m_dir.filePath(QStringLiteral("missing.sql"));
    if (name == QLatin1String("."))
        path = m_dir.path();
    else if (!name.isEmpty())
        path = writeFile(m_dir, name, file);
    const pomarel::ScriptRun run = pomarel::runScriptFile(*m_db, path);
    QCOMPARE(pomarel::outcomeText(run), message);
    // No other test creates T_REFUSED, so finding it here would mean that a refused file was run
    // after all.
    QVERIFY(!m_db->relationExists(QStringLiteral("T_REFUSED")));
}

// The class with Q_OBJECT is defined in this .cpp file, so the generated .moc has to be included
// below it for the program to link.
QTEST_MAIN(TstPomarelScript)
#include "tst_pomarelscript.moc"
