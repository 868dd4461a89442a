// AtScript splitting and both runners; the error list window.
#include "shared/TFErrList.h"
#include "shared/atscript.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "support/testdb.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using Statements = QList<QStringList>;

// Checks how a script is cut into statements at "@", what the two runners then send to a database,
// and how the error list window shows, saves and prints its lines. Qt Test calls the private slots
// in the order they are declared, and a slot with a matching _data slot once per row. The script
// tests share one connection, so a table made by one test is still there for the next, and each
// test that creates a table uses a name of its own. The window tests take nothing from the
// database and answer the window's questions themselves.
class TestAtScript : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestDb> m_fixture;
    // Members are destroyed in reverse order, so the connection goes before the fixture that made
    // it. Swapping the two declarations would turn that round.
    std::unique_ptr<db::Database> m_db;

    // Asks the database itself, so a comparison after a run sees what is really in the table and
    // not only what the runner reported.
    int count(const QString& sql) { return db::scalar(*m_db, sql).toInt(); }

private slots:
    // Qt Test finds this slot by its name and calls it once, before the first test and not before
    // each row. Rows that need fresh data must refill their table themselves.
    void initTestCase()
    {
        m_fixture = std::make_unique<testsupport::TestDb>();
        m_db = m_fixture->connect();
    }

    // One table of scripts, read by both runners: what runs, what is not
    // run because its "@" falls inside a comment or quoted text, what no "@"
    // ends, and whether the script tool refuses the file (no "@" ends a
    // statement).
    void splitting_data()
    {
        // A row streams its values in the order the columns are added here, so a new column needs
        // a value at the same place in every row.
        QTest::addColumn<QString>("text");
        QTest::addColumn<Statements>("joined");
        QTest::addColumn<Statements>("notRun");
        // Lines after the last ending "@" belong here and not in notRun: nothing ended them, so
        // they never became a statement that could be held back.
        QTest::addColumn<QStringList>("unended");
        // The each-line reader takes a line as a whole statement with or without an "@", so a
        // statement spread over lines appears here in pieces.
        QTest::addColumn<QStringList>("eachLine");
        QTest::addColumn<bool>("refused");
        // What stands behind an ending "@" on the same line, without the blank before it. A mere
        // "--" comment there is not listed.
        QTest::addColumn<QStringList>("dropped");

        QTest::newRow("one statement a line")
            << QStringLiteral("create table A (X integer)@\ndrop table A@\n")
            << Statements{{"create table A (X integer)"}, {"drop table A"}} << Statements{} << QStringList{}
            << QStringList{"create table A (X integer)", "drop table A"} << false << QStringList{};
        // The lines stay separate and keep their indentation; only the "@" is taken off the last
        // one.
        QTest::newRow("statement over several lines")
            << QStringLiteral("create table A (\n  X integer,\n  Y integer)@\n")
            << Statements{{"create table A (", "  X integer,", "  Y integer)"}} << Statements{}
            << QStringList{} << QStringList{"create table A (", "  X integer,", "  Y integer)"} << false
            << QStringList{};
        // The "@" line adds no empty line to the statement it ends.
        QTest::newRow("@ alone on the line ends the statement")
            << QStringLiteral("update A\nset X = 1\n@\n") << Statements{{"update A", "set X = 1"}}
            << Statements{} << QStringList{} << QStringList{"update A", "set X = 1"} << false
            << QStringList{};
        // The first "@" on the line ends the statement, so the second is just part of the dropped
        // text. In "@;" no blank is needed for the "@" to count as an end.
        QTest::newRow("@ followed by a comment")
            << QStringLiteral("drop table A@ the rest is ignored @ too\ndrop table B@;")
            << Statements{{"drop table A"}, {"drop table B"}} << Statements{} << QStringList{}
            << QStringList{"drop table A", "drop table B"} << false
            << QStringList{"the rest is ignored @ too", ";"};
        // A line holding only blanks counts as empty, and empty lines vanish inside a statement as
        // well as between statements.
        QTest::newRow("blank lines skipped")
            << QStringLiteral("\ncreate table A (\n\n  X integer)@\n\n   \n\ndrop table A@\n\n")
            << Statements{{"create table A (", "  X integer)"}, {"drop table A"}} << Statements{}
            << QStringList{} << QStringList{"create table A (", "  X integer)", "drop table A"} << false
            << QStringList{};
        // The readers differ here: the joined one leaves the two last lines unended, while the
        // each-line one runs both.
        QTest::newRow("text after the last @")
            << QStringLiteral("drop table A@\ndrop table B\ndrop table C") << Statements{{"drop table A"}}
            << Statements{} << QStringList{"drop table B", "drop table C"}
            << QStringList{"drop table A", "drop table B", "drop table C"} << false << QStringList{};
        // An "@" with nothing collected before it yields no empty statement. The script is still
        // accepted, because the third line does end one.
        QTest::newRow("empty @ lines end nothing")
            << QStringLiteral("@\n  @\ndrop table A@\n@") << Statements{{"drop table A"}} << Statements{}
            << QStringList{} << QStringList{"drop table A"} << false << QStringList{};
        // The CR has to go with the line end, or it would stay behind the "@" and at the end of
        // every collected line.
        QTest::newRow("CR LF line ends")
            << QStringLiteral("create table A (\r\n  X integer)@\r\ndrop table A@\r\n")
            << Statements{{"create table A (", "  X integer)"}, {"drop table A"}} << Statements{}
            << QStringList{} << QStringList{"create table A (", "  X integer)", "drop table A"} << false
            << QStringList{};
        QTest::newRow("empty script") << QString() << Statements{} << Statements{} << QStringList{}
                                      << QStringList{} << true << QStringList{};
        // The joined reader has nothing to run, while the each-line reader sees "delete from T"
        // and "where X = 12" as two separate statements. The refusal is what marks such a file as
        // unfit for the script tool.
        QTest::newRow("no @") << QStringLiteral("delete from T\nwhere X = 12\n") << Statements{}
                              << Statements{} << QStringList{"delete from T", "where X = 12"}
                              << QStringList{"delete from T", "where X = 12"} << true << QStringList{};

        // "@" inside comments.
        QTest::newRow("@ inside a -- comment")
            << QStringLiteral("delete from T -- rows typed by user@host\nwhere X = 12\n@\n")
            << Statements{{"delete from T -- rows typed by user@host", "where X = 12"}} << Statements{}
            << QStringList{} << QStringList{"delete from T -- rows typed by user@host", "where X = 12"}
            << false << QStringList{};
        // An "@" that stands last on its line ends the statement even inside a comment, and the
        // piece it ends is held back. The comment stops with its line, so "where X = 12" becomes a
        // statement of its own and counts as one to run.
        QTest::newRow("@ at the end of a -- comment")
            << QStringLiteral("delete from T -- rows typed by user@\nwhere X = 12\n@\n")
            << Statements{{"where X = 12"}} << Statements{{"delete from T -- rows typed by user"}}
            << QStringList{} << QStringList{"where X = 12"} << false << QStringList{};
        QTest::newRow("@ inside a /* */ comment")
            << QStringLiteral("delete from T /* by user@host */ where X = 12@\n")
            << Statements{{"delete from T /* by user@host */ where X = 12"}} << Statements{} << QStringList{}
            << QStringList{"delete from T /* by user@host */ where X = 12"} << false << QStringList{};
        // The second "@" stands outside the comment, but the piece it ends began inside, so that
        // is held back too. The file is not refused although nothing runs: refusal asks whether an
        // "@" ends anything, not whether the result can run.
        QTest::newRow("@ at a line's end inside a /* */ comment over lines")
            << QStringLiteral("delete from T /* rows typed\nby user@\n*/ where X = 12@\n") << Statements{}
            << Statements{{"delete from T /* rows typed", "by user"}, {"*/ where X = 12"}} << QStringList{}
            << QStringList{} << false << QStringList{};
        QTest::newRow("a commented-out block of statements")
            << QStringLiteral("/* old block\ndelete from T where X = 1@\ndelete from T@\n*/\ndrop table B@\n")
            << Statements{}
            << Statements{{"/* old block", "delete from T where X = 1"},
                          {"delete from T"},
                          {"*/", "drop table B"}}
            << QStringList{} << QStringList{"drop table B"} << false << QStringList{};
        QTest::newRow("a commented-out block, then code")
            << QStringLiteral("/* delete from T@\n*/@\ndrop table B@\n") << Statements{{"drop table B"}}
            << Statements{{"/* delete from T"}, {"*/"}} << QStringList{} << QStringList{"drop table B"}
            << false << QStringList{};
        // The comment opens and closes within one statement, so the joined reader runs it whole.
        // The each-line reader can use neither line: the first leaves the comment open and the
        // second starts inside it.
        QTest::newRow("a comment closed inside its statement runs")
            << QStringLiteral("/* old\nblock */ drop table B@\n")
            << Statements{{"/* old", "block */ drop table B"}} << Statements{} << QStringList{}
            << QStringList{} << false << QStringList{};
        QTest::newRow("@ only inside comments")
            << QStringLiteral("delete from T -- by user@host\n/* @ */\n") << Statements{} << Statements{}
            << QStringList{"delete from T -- by user@host", "/* @ */"}
            << QStringList{"delete from T -- by user@host", "/* @ */"} << true << QStringList{};
        // If the apostrophe in "it's" opened a quote, everything after it would count as quoted
        // text and "drop table B" would be held back.
        QTest::newRow("a quote inside a comment is no quote")
            << QStringLiteral("delete from T where X = 1 -- it's\n@\ndrop table B@\n")
            << Statements{{"delete from T where X = 1 -- it's"}, {"drop table B"}} << Statements{}
            << QStringList{} << QStringList{"delete from T where X = 1 -- it's", "drop table B"} << false
            << QStringList{};

        // "@" inside quoted text.
        QTest::newRow("@ inside single quotes")
            << QStringLiteral("insert into T (S) values ('user@host')@\n")
            << Statements{{"insert into T (S) values ('user@host')"}} << Statements{} << QStringList{}
            << QStringList{"insert into T (S) values ('user@host')"} << false << QStringList{};
        QTest::newRow("@ inside double quotes")
            << QStringLiteral("insert into T (S) values (\"user@host\")@\n")
            << Statements{{"insert into T (S) values (\"user@host\")"}} << Statements{} << QStringList{}
            << QStringList{"insert into T (S) values (\"user@host\")"} << false << QStringList{};
        // The quote closes before the second "@", yet "host')" is held back because it began
        // inside the quote. After that "@" the reader is outside again and "drop table B" runs.
        QTest::newRow("@ at a line's end inside quotes")
            << QStringLiteral("insert into T (S) values ('mail@\nhost')@\ndrop table B@\n")
            << Statements{{"drop table B"}} << Statements{{"insert into T (S) values ('mail"}, {"host')"}}
            << QStringList{} << QStringList{"drop table B"} << false << QStringList{};
        QTest::newRow("@ after a quote closes")
            << QStringLiteral("insert into T (S) values ('it''s -- @ /*')@ drop table B@\n")
            << Statements{{"insert into T (S) values ('it''s -- @ /*')"}} << Statements{} << QStringList{}
            << QStringList{"insert into T (S) values ('it''s -- @ /*')"} << false
            << QStringList{"drop table B@"};
        // The joined reader keeps the line break inside the value. Neither half is a statement by
        // itself, so the each-line reader runs nothing.
        QTest::newRow("quoted text over lines")
            << QStringLiteral("insert into T (S) values ('a @ b\nc')@\n")
            << Statements{{"insert into T (S) values ('a @ b", "c')"}} << Statements{} << QStringList{}
            << QStringList{} << false << QStringList{};
        // The middle line looks like a complete delete but is part of the inserted value. Taken by
        // itself it would empty the table, so both readers must know that the quote is still open
        // from the line before.
        QTest::newRow("quoted text over lines holding a statement")
            << QStringLiteral("insert into T (S) values ('note:@\ndelete from T@\n')@\ndrop table B@\n")
            << Statements{{"drop table B"}}
            << Statements{{"insert into T (S) values ('note:"}, {"delete from T"}, {"')"}} << QStringList{}
            << QStringList{"drop table B"} << false << QStringList{};
        QTest::newRow("double-quoted text over lines holding a statement")
            << QStringLiteral("update T set S = \"a@\ndelete from T@\nb\"@\n") << Statements{}
            << Statements{{"update T set S = \"a"}, {"delete from T"}, {"b\""}} << QStringList{}
            << QStringList{} << false << QStringList{};
        // Only the first "@" on a line ends a statement, so "drop table B@" is dropped together
        // with its own "@". On the last line the "@" ends nothing, yet the text behind it is still
        // reported.
        QTest::newRow("code after @ on its line")
            << QStringLiteral("drop table A@ drop table B@\ndrop table C@ -- done\n@ drop table D\n")
            << Statements{{"drop table A"}, {"drop table C"}} << Statements{} << QStringList{}
            << QStringList{"drop table A", "drop table C"} << false
            << QStringList{"drop table B@", "drop table D"};
        // The "@" before "b" stays in the text; the one at the line's end ends the piece inside
        // the comment. Such a comment does not outlast its line, so the next statement runs.
        QTest::newRow("two @ on one line inside a comment")
            << QStringLiteral("select 1 from T -- a@b@\ndrop table B@\n") << Statements{{"drop table B"}}
            << Statements{{"select 1 from T -- a@b"}} << QStringList{} << QStringList{"drop table B"} << false
            << QStringList{};
        // What follows an ending "@" is read too: a comment or quote it
        // opens stays open over the next lines.
        QTest::newRow("@ then /* over statements")
            << QStringLiteral("insert into T (X) values (100)@ /* switched off:\ndelete from T where X > 5@\n"
                              "delete from T@\n*/\ndrop table B@\n")
            << Statements{{"insert into T (X) values (100)"}}
            << Statements{{"/* switched off:", "delete from T where X > 5"},
                          {"delete from T"},
                          {"*/", "drop table B"}}
            << QStringList{} << QStringList{"insert into T (X) values (100)", "drop table B"} << false
            << QStringList{};
        QTest::newRow("@ then ' over statements")
            << QStringLiteral("insert into T (X) values (100)@ 'switched off:\ndelete from T where X > 5@\n"
                              "delete from T@\n'@\ndrop table B@\n")
            << Statements{{"insert into T (X) values (100)"}, {"drop table B"}}
            << Statements{{"'switched off:", "delete from T where X > 5"}, {"delete from T"}, {"'"}}
            << QStringList{} << QStringList{"insert into T (X) values (100)", "drop table B"} << false
            << QStringList{};
        QTest::newRow("a comment opened after @ closes on an @ line")
            << QStringLiteral(
                   "insert into T (X) values (100)@ /* switched off:\ndelete from T@ */\ndrop table B@\n")
            << Statements{{"insert into T (X) values (100)"}}
            << Statements{{"/* switched off:", "delete from T@ */", "drop table B"}} << QStringList{}
            << QStringList{"insert into T (X) values (100)", "drop table B"} << false << QStringList{};
        QTest::newRow("a quote opened after @ closes on an @ line")
            << QStringLiteral("update T set X = 1@ 'note:\ndelete from T@ '\ndrop table B@\n")
            << Statements{{"update T set X = 1"}}
            << Statements{{"'note:", "delete from T@ '", "drop table B"}} << QStringList{}
            << QStringList{"update T set X = 1", "drop table B"} << false << QStringList{};
        QTest::newRow("a quote inside a comment opened after @")
            << QStringLiteral(
                   "insert into T (X) values (100)@ /* don't run:\ndelete from T@\n*/@\ndrop table B@\n")
            << Statements{{"insert into T (X) values (100)"}, {"drop table B"}}
            << Statements{{"/* don't run:", "delete from T"}, {"*/"}} << QStringList{}
            << QStringList{"insert into T (X) values (100)", "drop table B"} << false << QStringList{};
        // The comment closes on the line it opened on, so nothing is carried over: the whole rest
        // of the line is dropped, "drop table C" with it.
        QTest::newRow("a comment opened and closed after @ is dropped text")
            << QStringLiteral("drop table A@ /* done */ drop table C\ndrop table B@\n")
            << Statements{{"drop table A"}, {"drop table B"}} << Statements{} << QStringList{}
            << QStringList{"drop table A", "drop table B"} << false << QStringList{"/* done */ drop table C"};
        // The quote never closes, so the "@" in it ends nothing and the line remains as unended
        // text. The each-line reader leaves it out as well, since the line ends with the quote
        // open.
        QTest::newRow("unclosed quote runs to the end")
            << QStringLiteral("drop table A@\nupdate T set S = 'x@y\n") << Statements{{"drop table A"}}
            << Statements{} << QStringList{"update T set S = 'x@y"} << QStringList{"drop table A"} << false
            << QStringList{};
    }

    // Puts the same lines through every reader, so a change to one that parts it from the others
    // shows up in the row concerned.
    void splitting()
    {
        QFETCH(QString, text);
        QFETCH(Statements, joined);
        QFETCH(Statements, notRun);
        QFETCH(QStringList, unended);
        QFETCH(QStringList, eachLine);
        QFETCH(bool, refused);
        QFETCH(QStringList, dropped);
        const QStringList lines = atscript::textLines(text);
        QCOMPARE(atscript::splitJoined(lines), joined);
        Statements inside;
        // AtInside marks a piece that merely began inside a comment or quote as well as one whose
        // "@" stands there, so notRun lists both kinds.
        for (const atscript::Statement& s : atscript::readJoined(lines))
            if (s.end == atscript::End::AtInside)
                inside << s.lines;
        QCOMPARE(inside, notRun);
        QCOMPARE(atscript::unendedTail(lines), unended);
        QCOMPARE(atscript::splitEachLine(lines), eachLine);
        QCOMPARE(atscript::endsAnyStatement(lines), !refused);
        QStringList after;
        // Looks at every piece and not just those that run, since text can also follow an "@" that
        // had no statement before it.
        for (const atscript::Statement& s : atscript::readJoined(lines))
            if (!s.dropped.isEmpty())
                after << s.dropped;
        QCOMPARE(after, dropped);
    }

    // Statements inside a comment or quote left open over "@" lines never
    // reach the engine, through either runner; the code around them runs.
    void openCommentsAndQuotesRunNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("notRun"); // statements the joined runner lists as not run
        QTest::newRow("block comment over two statements")
            << QStringLiteral("/* old block\ndelete from T_NEVER where X = 1@\ndelete from T_NEVER@\n*/@\n"
                              "insert into T_NEVER (X) values (100)@\n")
            << 3;
        QTest::newRow("quoted text over a statement")
            << QStringLiteral("insert into T_NEVER (S) values ('note:@\ndelete from T_NEVER@\n')@\n"
                              "insert into T_NEVER (X) values (100)@\n")
            << 3;
        QTest::newRow("double-quoted text over a statement")
            << QStringLiteral("update T_NEVER set S = \"a@\ndelete from T_NEVER@\nb\"@\n"
                              "insert into T_NEVER (X) values (100)@\n")
            << 3;
        // A comment or quote opened after an ending "@".
        QTest::newRow("@ then /* over statements")
            << QStringLiteral("insert into T_NEVER (X) values (100)@ /* switched off:\n"
                              "delete from T_NEVER where X > 5@\ndelete from T_NEVER@\n*/\n")
            << 2;
        QTest::newRow("@ then ' over statements")
            << QStringLiteral("insert into T_NEVER (X) values (100)@ 'switched off:\n"
                              "delete from T_NEVER where X > 5@\ndelete from T_NEVER@\n'@\n")
            << 3;
        QTest::newRow("a comment opened after @ closes on an @ line")
            << QStringLiteral("insert into T_NEVER (X) values (100)@ /* switched off:\n"
                              "delete from T_NEVER where X > 5@\ndelete from T_NEVER@ */\n")
            << 1;
        QTest::newRow("a quote inside a comment opened after @")
            << QStringLiteral("insert into T_NEVER (X) values (100)@ /* don't: 'x\n"
                              "delete from T_NEVER@\n*/@\n")
            << 2;
    }

    // Runs one script through both runners on the same starting rows and judges them by the
    // table's contents, which would show a held-back statement that was run after all.
    void openCommentsAndQuotesRunNothing()
    {
        QFETCH(QString, text);
        QFETCH(int, notRun);
        // The table outlives a row of the test, so only the first row creates it.
        if (!m_db->relationExists(QStringLiteral("T_NEVER")))
            m_db->execute(QStringLiteral("create table T_NEVER (X integer, S varchar(40))"));
        // Leaves exactly 20 rows, X from 1 to 20 with S null, whatever the run before did.
        const auto fill = [this] {
            m_db->execute(QStringLiteral("delete from T_NEVER"));
            for (int x = 1; x <= 20; ++x)
                m_db->execute(QStringLiteral("insert into T_NEVER (X) values (?)"), {x});
        };
        const QStringList lines = atscript::textLines(text);

        fill();
        const atscript::JoinedRun joined = atscript::runJoinedScript(*m_db, lines);
        QCOMPARE(joined.notRun.size(), notRun);
        QVERIFY(joined.failures.isEmpty());
        // 20 rows plus the one insert of X = 100 make 21. A delete that got through would lower
        // the count: "where X = 1" alone would leave 20.
        QCOMPARE(count("select count(*) from T_NEVER"), 21);
        // Only held-back text in these scripts sets S, so a single value in it would mean that
        // such a piece had been run.
        QCOMPARE(count("select count(*) from T_NEVER where S is not null"), 0);

        // The first runner has already added its row, so the second needs the table filled anew to
        // reach the same 21.
        fill();
        const QList<atscript::Failure> each = atscript::runEachLine(*m_db, lines);
        // This runner reports what it holds back as failures with a fixed text. A different error
        // would have come from running a piece.
        for (const atscript::Failure& f : each)
            QCOMPARE(f.error, atscript::insideAtText());
        QCOMPARE(count("select count(*) from T_NEVER"), 21);
        QCOMPARE(count("select count(*) from T_NEVER where S is not null"), 0);
    }

    void eachLineRunnerListsFailuresAndGoesOn()
    {
        // Mixes an empty line, a missing table, a line without "@" and a second create of the same
        // table with text behind its "@", so that each kind of line is met in one run.
        const QStringList lines = {
            "create table T_EACH (X integer)@",   "",
            "insert into T_EACH (X) values (1)@", "insert into T_MISSING (X) values (1)@",
            "insert into T_EACH (X) values (2)",  "create table T_EACH (Y integer)@ already there",
        };
        int steps = 0;
        const QList<atscript::Failure> failures = atscript::runEachLine(*m_db, lines, [&] { ++steps; });
        QCOMPARE(steps, lines.size()); // every line, the skipped one too
        QCOMPARE(failures.size(), 2);
        // The failure carries the statement as it was run, without its "@".
        QCOMPARE(failures[0].statement(), QStringLiteral("insert into T_MISSING (X) values (1)"));
        QVERIFY(failures[0].error.contains(QLatin1String("T_MISSING")));
        QCOMPARE(failures[1].lines, QStringList{"create table T_EACH (Y integer)"});
        QVERIFY(!failures[1].error.isEmpty());
        // Statements before and after a failure took effect.
        QCOMPARE(count("select count(*) from T_EACH"), 2);
    }

    // The trigger shows why "@" is the separator: its body holds a ";" that must not end the
    // statement.
    void joinedRunnerRunsMultiLineStatements()
    {
        const QStringList lines = atscript::textLines(
            QStringLiteral("create table T_JOIN (\n  N integer not null primary key,\n  NAME varchar(20))@\n"
                           "create generator G_JOIN@\n"
                           "create trigger T_JOIN_BI for T_JOIN\nbefore insert position 0\nas\nbegin\n"
                           "  new.N = gen_id(G_JOIN, 1);\nend@\n"
                           "insert into T_JOIN (N, NAME) values (0, 'Один')@\n"
                           "insert into T_JOIN (N, NAME)\nvalues (0, 'Два')@\n"
                           "insert into T_NOWHERE\nvalues (1)@\n"
                           "commit@\n"
                           "insert into T_JOIN (N, NAME) values (0, 'Три')\n"));
        int steps = 0;
        const QList<atscript::Failure> failures = atscript::runJoined(*m_db, lines, [&] { ++steps; });
        // Seven statements end with "@": three creates, three inserts and the commit. A step is
        // counted for the failing insert too, but not for the unended last one.
        QCOMPARE(steps, 7);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0].lines, (QStringList{"insert into T_NOWHERE", "values (1)"}));
        QCOMPARE(count("select count(*) from T_JOIN"), 2); // the unended last line is not run
        // Both good inserts pass 0 for N and the trigger replaces it with 1 and 2. Had the trigger
        // been cut short, the maximum would not be 2.
        QCOMPARE(count("select max(N) from T_JOIN"), 2);
    }

    // A failed statement must not block the connection: the insert after it works, and the sum of
    // 5 shows that it alone left a value.
    void ownTransactionRollsBackAFailure()
    {
        m_db->execute(QStringLiteral("create table T_OWN (X integer not null)"));
        QVERIFY_THROWS_EXCEPTION(db::Error,
                                 m_db->execute(QStringLiteral("insert into T_OWN (X) values (null)")));
        m_db->execute(QStringLiteral("insert into T_OWN (X) values (5)"));
        QCOMPARE(count("select sum(X) from T_OWN"), 5);
    }

    // A missing file must raise an error; an empty result would look like a script with nothing in
    // it.
    void readScriptFileFailsLoudly()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 atscript::readScriptFile(QStringLiteral("/nonexistent/x.sql")));
    }

    void errorListSuggestedFile_data()
    {
        QTest::addColumn<QString>("spath");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first line names the file")
            << QString() << QStringList{"Не выполнилась команда:", "drop table A", ";"}
            << QStringLiteral("EXE/Не выполнилась команда:.txt");
        QTest::newRow("SPath wins") << QStringLiteral("/tmp/list.txt") << QStringList{"x"}
                                    << QStringLiteral("/tmp/list.txt");
        // An empty first line cannot name a file, so the next line that has text is used.
        QTest::newRow("leading empty line")
            << QString() << QStringList{"", "Команды не выполнившиеся в базе Tavren"}
            << QStringLiteral("EXE/Команды не выполнившиеся в базе Tavren.txt");
        // A "/" in the name would be read as a folder, so it becomes "_": "a/b" gives "a_b.txt".
        QTest::newRow("slash kept out of the name")
            << QString() << QStringList{"a/b"} << QStringLiteral("EXE/a_b.txt");
    }

    // ExeDir is a plain word here, since the name is only put together and no file is touched.
    void errorListSuggestedFile()
    {
        QFETCH(QString, spath);
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        ScriptedMessages messages;
        TFErrList list(messages);
        QCOMPARE(list.windowTitle(), QStringLiteral("Список ошибок"));
        list.ExeDir = QStringLiteral("EXE");
        list.SPath = spath;
        list.addLines(lines);
        QCOMPARE(list.suggestedFile(), expected);
    }

    void errorListSavesEveryLineWithCrLf()
    {
        QTemporaryDir dir;
        ScriptedMessages messages;
        TFErrList list(messages);
        list.ExeDir = dir.path();
        list.addLine(QStringLiteral("Не выполнилась команда:"));
        list.addLine(QStringLiteral("alter table CLITYPES add INDICATION char(1)"));
        list.addLine(QStringLiteral(";"));
        QCOMPARE(list.REList->toPlainText(), list.lines().join(QLatin1Char('\n')));
        QString offered;
        const QString target = dir.filePath(QStringLiteral("saved.txt"));
        // Stands in for the file dialog: it records the name the window suggests and returns a
        // different one, so the two cannot be confused.
        list.chooseSaveFile = [&](const QString& suggested) {
            offered = suggested;
            return target;
        };
        list.show();
        list.BBSave->click();
        QCOMPARE(offered, dir.filePath(QStringLiteral("Не выполнилась команда:.txt")));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Every line ends with CR LF, the last one too, and the text is stored as UTF-8.
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral(
                     "Не выполнилась команда:\r\nalter table CLITYPES add INDICATION char(1)\r\n;\r\n"));
        QCOMPARE(list.result(), int(QDialog::Accepted));
        QVERIFY(messages.shown.isEmpty());
    }

    // An empty name from the chooser means cancelled. ExeDir points to the empty folder, so a file
    // written under the suggested name would be found there.
    void errorListSaveCancelledClosesWithoutFile()
    {
        QTemporaryDir dir;
        ScriptedMessages messages;
        TFErrList list(messages);
        list.ExeDir = dir.path();
        list.addLine(QStringLiteral("x"));
        list.chooseSaveFile = [](const QString&) { return QString(); };
        list.show();
        list.BBSave->click();
        QVERIFY(!list.isVisible());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // The list stays open after a failed save so that its lines are not lost, and the one message
    // names the path that could not be written.
    void errorListSaveFailureKeepsTheList()
    {
        ScriptedMessages messages;
        TFErrList list(messages);
        list.addLine(QStringLiteral("x"));
        list.chooseSaveFile = [](const QString&) { return QStringLiteral("/nonexistent-folder/list.txt"); };
        list.show();
        list.BBSave->click();
        QVERIFY(list.isVisible());
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].kind, IMessages::Kind::Error);
        QVERIFY(messages.last().contains(QLatin1String("/nonexistent-folder/list.txt")));
    }

    void errorListPrintsTheDocument()
    {
        QTemporaryDir dir;
        ScriptedMessages messages;
        TFErrList list(messages);
        list.addLines({QStringLiteral("Не выполнилась команда:"), QStringLiteral("drop table A"), ";"});
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        // Returning true stands for an accepted dialog. Sending the output to a PDF lets the test
        // run without a printer and leaves a file to check.
        list.choosePrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        // Disabled first, so that finding it enabled afterwards proves the print click did it.
        list.BBClose->setEnabled(false);
        list.BBPrint->click();
        QVERIFY(list.BBClose->isEnabled());
        QVERIFY(QFileInfo(pdf).size() > 0);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("again.pdf")));
        // Prints again on a printer the test owns, because the one used by the button cannot be
        // asked for its document name afterwards.
        list.printTo(printer);
        QCOMPARE(printer.docName(), QStringLiteral("Error list"));
    }

    // "Печать" with no printer installed: the print set-up is offered, and
    // cancelled nothing is printed, nothing said, the list stays open.
    void errorListPrintWithNoPrinterOffersTheSetup()
    {
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("a printer is installed here");
        ScriptedMessages messages;
        TFErrList list(messages);
        list.addLine(QStringLiteral("x"));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QStringList offered;
        QTimer cancel;
        // The click does not return while the print dialog is open, so the dialog has to be
        // cancelled from a timer that runs in its event loop. The cast makes sure that only a
        // print dialog is closed.
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                offered << d->windowTitle();
                d->reject();
            }
        });
        cancel.start(0);
        list.BBClose->setEnabled(false);
        list.BBPrint->click();
        cancel.stop();
        // One title means the dialog came up exactly once and was not offered again after the
        // cancel.
        QCOMPARE(offered.size(), 1);
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(list.isVisible());
        QVERIFY(list.BBClose->isEnabled());
    }
};

// Creates a QApplication, which the error list needs because it is a widget.
QTEST_MAIN(TestAtScript)
#include "tst_atscript.moc"
