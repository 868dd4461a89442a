// The start-up schema upgrade on older, current and partly upgraded databases.

#include "coresupport.h"

#include "core/mainwindow/updatedb.h"
#include "shared/messages.h"

#include <QRegularExpression>
#include <QTest>

using coretest::catalogue;
using coretest::catalogueDiff;
using coretest::exec;

namespace
{

// Exercises the start-up schema upgrade on scratch databases and checks the resulting catalogue,
// the stored data and what the operator is told. The database tests make their own database with
// coretest::schemaDb(), bring it into the wanted state with plain SQL, then run the whole
// UpdateDB() or a single step of it. Results are read back over the same connection, while
// ScriptedMessages collects the message boxes. UiLog takes the place of the progress window and
// the error list: the callbacks from ui() write into its fields, so a log has to outlive the
// TUpdateDB that was given them.
struct UiLog {
    // Stays -1 until start is called, which tells "the script never ran" from a run with a maximum
    // of 0.
    int progressMax = -1;
    int steps = 0;
    bool ended = false;
    // One entry for each time the error list was shown, holding that list's lines, so the outer
    // size counts the showings.
    QList<QStringList> errorLists;

    // The callbacks capture this, so the log must stay where it is while they are in use; a copy
    // of the log would not receive their values.
    UpdateDbUi ui()
    {
        UpdateDbUi u;
        u.progress.caption = [](const QString& caption) {
            // A failed QCOMPARE returns from this lambda only: the test is marked as failed, but
            // the upgrade goes on.
            QCOMPARE(caption, QStringLiteral("Идет обновление базы данных ..."));
        };
        u.progress.start = [this](qint64 maximum) { progressMax = int(maximum); };
        u.progress.step = [this] { ++steps; };
        u.progress.end = [this] { ended = true; };
        u.showErrorList = [this](const QStringList& lines) { errorLists << lines; };
        return u;
    }
};

// Gives the declared length of a column in characters, not bytes. Firebird keeps it with the
// column's domain in RDB$FIELDS, hence the join through RDB$FIELD_SOURCE. Both names must be in
// upper case, as the system tables store unquoted names.
int columnLength(db::Database& database, const QString& table, const QString& column)
{
    // A new transaction does not see uncommitted work of another one, so a changed length read
    // here has been committed.
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf "
                                   "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                   "where rf.RDB$RELATION_NAME = ? and rf.RDB$FIELD_NAME = ?"));
    return q.scalar({table, column}).toInt();
}

} // namespace

// QtTest runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the slot without that ending. There is no shared fixture, so no test
// depends on what another one left behind.
class TstUpdateDb : public QObject
{
    Q_OBJECT

private slots:
    void scriptHasItsStatements();
    void ensuredObjectsComeFromTheCreateScript();
    void olderDatabaseReachesTheCurrentSchema();
    void currentDatabaseGetsOnlyTheUpgradeOnlyObjects();
    void secondRunChangesNothing();
    void partlyUpgradedDatabaseListsTheFailedStatements();
    void missingColumnIsAddedAndFailureListed();
    void departmentFullNameNarrowedAndCut();
    void departmentFullNameWidened();
    void departmentFullNameKeptWhenNarrowingFails();
    void departmentFullNameLeftoverOfAnInterruptedTry_data();
    void departmentFullNameLeftoverOfAnInterruptedTry();
    void lostConnectionIsNoFailedStatement_data();
    void lostConnectionIsNoFailedStatement();
    void passportIssuerWidth_data();
    void passportIssuerWidth();
    void failedViewCreationIsThrown();
};

void TstUpdateDb::scriptHasItsStatements()
{
    const QStringList lines = TUpdateDB::RSkript();
    const QStringList statements = atscript::splitEachLine(lines);
    // The exact count makes a lost or added statement show up here. The partly upgraded test below
    // calculates with the same 127, so both change together.
    QCOMPARE(statements.size(), 127);
    // 147 lines: the 127 statements and 20 empty ones (the progress bar
    // counts them all).
    QCOMPARE(lines.size(), 147);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^\\s*$"))).size(), 20);
    // The line itself is not trimmed for the second check, so a blank after the closing @ fails as
    // well.
    for (const QString& line : lines)
        QVERIFY2(line.trimmed().isEmpty() || line.endsWith(QLatin1Char('@')), qPrintable(line));
    // The order matters too, so both ends of the script are pinned; splitting has already taken
    // the @ off the last statement.
    QVERIFY(statements.first().startsWith(QLatin1String("alter table OperFactors add LastMajVersion")));
    QCOMPARE(statements.last(), QStringLiteral("update DEPARTMENT set LEVEL_KD=1 where LEVEL_KD is null"));
}

void TstUpdateDb::ensuredObjectsComeFromTheCreateScript()
{
    // Each head is looked up by the beginning of a statement. An empty result means that the
    // create script has no such statement, and the head is printed to show which one.
    for (const char* head : {"create table CARD_RETURN", "create table GEN_NUMCARD", "create view ListUsers",
                             "alter table CARDLOG add FIO_APPLIER"})
        QVERIFY2(!TUpdateDB::createScriptStatement(QString::fromLatin1(head)).isEmpty(), head);
    // A name that merely begins like another is not taken for it.
    QVERIFY(TUpdateDB::createScriptStatement(QStringLiteral("create table CARD_RET")).isEmpty());
}

void TstUpdateDb::olderDatabaseReachesTheCurrentSchema()
{
    // The reference: the create script, then the upgrade.
    auto current = coretest::schemaDb();
    // Declared outside the block, so the list survives while the connection of the reference
    // database is closed at the end of the block.
    QStringList expected;
    {
        auto database = current->connect();
        ScriptedMessages messages;
        // The reference is upgraded as well because the upgrade adds objects which the create
        // script does not have, such as GUEST_PARAM. Without this run they would appear as
        // differences below.
        TUpdateDB(*database, messages).UpdateDB();
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
        expected = catalogue(*database);
    }

    auto older = coretest::schemaDb();
    auto database = older->connect();
    coretest::downgradeToOlderSchema(*database);
    // Shows that the downgrade really took something away; otherwise the test could pass with
    // nothing to upgrade.
    QVERIFY(!database->fieldExists(QStringLiteral("CARDLOG_AUTO"), QStringLiteral("CODE")));
    // LEVEL_KD is not given here, so the script's last statement has a row to fill with 1.
    exec(*database, QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (1, 'Цех')"));

    ScriptedMessages messages;
    UiLog log;
    TUpdateDB upgrade(*database, messages, log.ui());
    upgrade.UpdateDB();

    // Comparing the whole list also shows that no second message came up.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Обновление до версии 2.2.x.x выполнено.")});
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Information);
    QVERIFY(log.errorLists.isEmpty());
    const int lines = static_cast<int>(TUpdateDB::RSkript().size());
    // The bar's maximum is one more than the steps made: 147 lines give a maximum of 148 and 147
    // steps.
    QCOMPARE(log.progressMax, lines + 1);
    QCOMPARE(log.steps, lines);
    QVERIFY(log.ended);

    // The differences themselves serve as the failure text, so a failing run names the objects
    // that are wrong.
    const QStringList diff = catalogueDiff(expected, catalogue(*database));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));

    // The script's data: makes and document types, department levels.
    db::Transaction tr(*database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select NAME from MODEL_BOOK where CODE=3"));
    QCOMPARE(q.scalar().toString(), QStringLiteral("КАМАЗ"));
    q.setSql(QStringLiteral("select LEVEL_KD from DEPARTMENT where CODE=1"));
    QCOMPARE(q.scalar().toInt(), 1);
}

void TstUpdateDb::currentDatabaseGetsOnlyTheUpgradeOnlyObjects()
{
    auto t = coretest::schemaDb();
    auto database = t->connect();
    // Taken before the run, so that whatever the upgrade adds can be told from what the create
    // script made.
    const QStringList before = catalogue(*database);
    ScriptedMessages messages;
    UiLog log;
    TUpdateDB(*database, messages, log.ui()).UpdateDB();
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(log.progressMax, -1); // the script did not run
    QVERIFY(log.errorLists.isEmpty());

    QStringList added;
    for (const QString& l : catalogueDiff(before, catalogue(*database))) {
        // A line beginning with "+ " is an object found only after the run. Any other line would
        // mean that the upgrade removed or altered something in a current database.
        QVERIFY2(l.startsWith(QLatin1String("+ ")), qPrintable(l));
        added << l;
    }
    // GUEST_PARAM (two columns and its key) and OperFactors.SHOWNOTICE.
    QCOMPARE(added.filter(QStringLiteral("GUEST_PARAM")).size(), added.size() - 1);
    // The check above leaves exactly one added entry outside GUEST_PARAM, and this names it, so
    // nothing else can have been added. The blank after SHOWNOTICE keeps a longer column name from
    // matching.
    QCOMPARE(added.filter(QStringLiteral("column OPERFACTORS.SHOWNOTICE ")).size(), 1);
    QVERIFY(database->fieldExists(QStringLiteral("GUEST_PARAM"), QStringLiteral("CLI_KIND")));
    QVERIFY(database->fieldExists(QStringLiteral("GUEST_PARAM"), QStringLiteral("LEVEL_KD")));
}

void TstUpdateDb::secondRunChangesNothing()
{
    auto t = coretest::schemaDb();
    auto database = t->connect();
    ScriptedMessages messages;
    // The first run brings in the upgrade-only objects, so the snapshot taken after it already
    // holds them and the second run has nothing left to add.
    TUpdateDB(*database, messages).UpdateDB();
    // Level 7 differs from the 1 that the script gives to empty levels, so an overwritten value
    // would be noticed.
    exec(*database, QStringLiteral("insert into DEPARTMENT (CODE, NAME, LEVEL_KD) values (5, 'Склад', 7)"));
    const QStringList once = catalogue(*database);
    TUpdateDB(*database, messages).UpdateDB();
    QCOMPARE(catalogue(*database), once);
    QVERIFY(messages.shown.isEmpty());
    db::Transaction tr(*database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select LEVEL_KD from DEPARTMENT where CODE=5"));
    QCOMPARE(q.scalar().toInt(), 7);
}

void TstUpdateDb::partlyUpgradedDatabaseListsTheFailedStatements()
{
    // Everything is there but AlienOrg.LEVEL_KD: the script runs again, and
    // every statement that meets an existing object fails and is listed;
    // what it sets up as data does not overwrite data in use.
    auto t = coretest::schemaDb();
    auto database = t->connect();
    // This one missing column is enough to make the whole script run again.
    exec(*database, QStringLiteral("alter table AlienOrg drop LEVEL_KD"));
    exec(*database, QStringLiteral("insert into DEPARTMENT (CODE, NAME, LEVEL_KD) values (5, 'Склад', 7)"));
    // A value in use that the script must not set back; it is read again at the end with
    // gen_id(..., 0), which does not advance the generator.
    exec(*database, QStringLiteral("set generator GEN_AUTO to 20"));

    ScriptedMessages messages;
    UiLog log;
    TUpdateDB(*database, messages, log.ui()).UpdateDB();
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Обновление до версии 2.2.x.x выполнено с ошибками!")});
    QCOMPARE(log.errorLists.size(), 1);
    const QStringList errors = log.errorLists.first();

    // Collects what can succeed on this database: the one missing column, and the execute block
    // and update statements, which create no object that could already exist. That is 1 + 4 = 5.
    QStringList succeed{QStringLiteral("alter table AlienOrg add LEVEL_KD smallint")};
    for (const QString& s : atscript::splitEachLine(TUpdateDB::RSkript()))
        if (s.startsWith(QLatin1String("execute block")) || s.startsWith(QLatin1String("update ")))
            succeed << s;
    QCOMPARE(succeed.size(), 5);
    // A failed statement takes three lines in the list: the heading, the statement and a
    // semicolon. The 127 - 5 = 122 failures therefore give 366 lines, in the order of the script.
    QStringList expected;
    for (const QString& s : atscript::splitEachLine(TUpdateDB::RSkript()))
        if (!succeed.contains(s))
            expected << QStringLiteral("Не выполнилась команда:") << s << QStringLiteral(";");
    QCOMPARE(errors.size(), 3 * (127 - 5));
    QCOMPARE(errors, expected);
    QVERIFY(database->fieldExists(QStringLiteral("ALIENORG"), QStringLiteral("LEVEL_KD")));

    db::Transaction tr(*database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select LEVEL_KD from DEPARTMENT where CODE=5"));
    QCOMPARE(q.scalar().toInt(), 7);
    q.setSql(QStringLiteral("select gen_id(GEN_AUTO, 0) from RDB$DATABASE"));
    QCOMPARE(q.scalar().toInt(), 20);
    q.setSql(QStringLiteral("select gen_id(GEN_TDOC, 0) from RDB$DATABASE"));
    // Unlike GEN_AUTO, this generator is not touched by the test; it has to stand at 5 after the
    // run.
    QCOMPARE(q.scalar().toInt(), 5);
}

void TstUpdateDb::missingColumnIsAddedAndFailureListed()
{
    auto t = coretest::schemaDb();
    auto database = t->connect();
    // Dropping these two columns does not set off the script. If it ran, its statements would meet
    // existing objects and fail, and the error list checked below would not be empty.
    exec(*database, QStringLiteral("alter table OperFactors drop GUEST_END"));
    exec(*database, QStringLiteral("alter table CARDLOG drop FIO_APPLIER"));
    ScriptedMessages messages;
    UiLog log;
    TUpdateDB(*database, messages, log.ui()).UpdateDB();
    QVERIFY(log.errorLists.isEmpty());
    QVERIFY(database->fieldExists(QStringLiteral("OPERFACTORS"), QStringLiteral("GUEST_END")));
    QVERIFY(database->fieldExists(QStringLiteral("CARDLOG"), QStringLiteral("FIO_APPLIER")));
    // The length shows that the column came back with its declared type and not merely under its
    // name.
    QCOMPARE(columnLength(*database, QStringLiteral("CARDLOG"), QStringLiteral("FIO_APPLIER")), 180);

    // A column that cannot be added is listed.
    TUpdateDB upgrade(*database, messages, log.ui());
    QStringList errors;
    // AddField appends the failure to the caller's list and neither throws nor shows it, so
    // several missing columns can be collected into one list. A lost connection is the exception,
    // tested further down.
    upgrade.AddField(QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("X"), QStringLiteral("integer"), errors);
    QCOMPARE(errors, QStringList{QStringLiteral(
                         "Структура БД устарела! Необходимо добавить поле X в таблицу NO_SUCH_TABLE")});
}

void TstUpdateDb::departmentFullNameNarrowedAndCut()
{
    auto t = coretest::schemaDb();
    auto database = t->connect();
    // Makes the column wider than the 255 the upgrade wants, so the step has to narrow it.
    exec(*database, QStringLiteral("alter table DEPARTMENT alter FULL_NAME type varchar(500)"));
    // A Cyrillic letter takes one byte in WIN1251 and two in UTF-8, so a cut counted in UTF-8
    // bytes instead of characters would give a different length.
    const QString longName = QString(300, QChar(0x0416)); // "Ж" x 300
    exec(*database, QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME) values (1, 'A', ?)"),
         {longName});
    exec(*database,
         QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME) values (2, 'B', 'Короткое')"));

    ScriptedMessages messages;
    // The step is called alone, so a message or a changed column can only come from it.
    TUpdateDB(*database, messages).widenDepartmentFullName();
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
    QCOMPARE(columnLength(*database, QStringLiteral("DEPARTMENT"), QStringLiteral("FULL_NAME")), 255);

    db::Transaction tr(*database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select FULL_NAME from DEPARTMENT where CODE=?"));
    // Of the 300 letters the first 255 remain; the short name in the second row must come through
    // unchanged.
    QCOMPARE(q.scalar({1}).toString(), longName.left(255));
    QCOMPARE(q.scalar({2}).toString(), QStringLiteral("Короткое"));
    // The column keeps its place and its collation.
    q.setSql(QStringLiteral("select rf.RDB$FIELD_POSITION, co.RDB$COLLATION_NAME from RDB$RELATION_FIELDS rf "
                            "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                            "join RDB$COLLATIONS co on co.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
                            "and co.RDB$COLLATION_ID = coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID) "
                            "where rf.RDB$RELATION_NAME='DEPARTMENT' and rf.RDB$FIELD_NAME='FULL_NAME'"));
    // Collation numbers are unique only within a character set, so the join needs both ids. The
    // column's own collation goes before that of its domain, hence the coalesce.
    q.exec();
    QVERIFY(q.next());
    // Positions count from 0, so 1 is the second column. A column newly added in the swap would
    // stand last unless it is moved back.
    QCOMPARE(q.value(0).toInt(), 1);
    // Firebird's system names can come back padded with blanks, hence the trim.
    QCOMPARE(q.value(1).toString().trimmed(), QStringLiteral("PXW_CYRL"));
}

void TstUpdateDb::departmentFullNameKeptWhenNarrowingFails()
{
    // A view that uses the column keeps Firebird from dropping it: the
    // change fails with its message, and no name has been cut.
    auto t = coretest::schemaDb();
    auto database = t->connect();
    exec(*database, QStringLiteral("alter table DEPARTMENT alter FULL_NAME type varchar(500)"));
    // Created after the column was widened and before the step runs, so the dependency is in place
    // when the old column is to be dropped.
    exec(*database, QStringLiteral("create view DEP_NAMES (FULL_NAME) as select FULL_NAME from DEPARTMENT"));
    const QString longName = QString(300, QChar(0x0416));
    exec(*database, QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME) values (1, 'A', ?)"),
         {longName});

    ScriptedMessages messages;
    TUpdateDB(*database, messages).widenDepartmentFullName();
    QCOMPARE(messages.shown.size(), 1);
    // Only the fixed beginning is compared; the text after it may vary.
    QVERIFY(messages.last().startsWith(
        QStringLiteral("Не удалось изменить длину поля FULL_NAME в таблице DEPARTMENT! ")));
    QCOMPARE(columnLength(*database, QStringLiteral("DEPARTMENT"), QStringLiteral("FULL_NAME")), 500);
    db::Transaction tr(*database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select FULL_NAME from DEPARTMENT where CODE=1"));
    QCOMPARE(q.scalar().toString(), longName);
    // The failed try must not leave its temporary column in the table.
    QVERIFY(!database->fieldExists(QStringLiteral("DEPARTMENT"), QStringLiteral("FULL_NAME_UPGRADE")));
}

void TstUpdateDb::departmentFullNameLeftoverOfAnInterruptedTry_data()
{
    // What an earlier start left when it ended between adding the temporary
    // column and swapping it in.
    QTest::addColumn<QString>("leftoverType");
    QTest::addColumn<QString>("leftoverValue");
    // An empty value makes the test skip its update, so the leftover column holds only nulls.
    QTest::newRow("empty column") << "varchar(255) character set WIN1251 collate PXW_CYRL" << QString();
    QTest::newRow("partly copied") << "varchar(255) character set WIN1251 collate PXW_CYRL"
                                   << "старое значение";
    // An integer column cannot hold the names, so a leftover cannot simply be filled and swapped
    // in whatever its type.
    QTest::newRow("other type") << "integer"
                                << "5";
}

void TstUpdateDb::departmentFullNameLeftoverOfAnInterruptedTry()
{
    QFETCH(QString, leftoverType);
    QFETCH(QString, leftoverValue);
    auto t = coretest::schemaDb();
    auto database = t->connect();
    exec(*database, QStringLiteral("alter table DEPARTMENT alter FULL_NAME type varchar(500)"));
    const QString longName = QString(300, QChar(0x0416));
    exec(*database, QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME) values (1, 'A', ?)"),
         {longName});
    // This is the name the step itself uses for its temporary column, so a plain add by the step
    // would fail here.
    exec(*database, QStringLiteral("alter table DEPARTMENT add FULL_NAME_UPGRADE ") + leftoverType);
    if (!leftoverValue.isEmpty())
        exec(*database, QStringLiteral("update DEPARTMENT set FULL_NAME_UPGRADE=?"), {leftoverValue});

    // This start and every later one go through.
    for (int start = 0; start < 2; ++start) {
        // New messages for each pass, so a failure is put down to the right start. The second pass
        // finds the column already at 255.
        ScriptedMessages messages;
        TUpdateDB(*database, messages).widenDepartmentFullName();
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
    }
    QCOMPARE(columnLength(*database, QStringLiteral("DEPARTMENT"), QStringLiteral("FULL_NAME")), 255);
    QVERIFY(!database->fieldExists(QStringLiteral("DEPARTMENT"), QStringLiteral("FULL_NAME_UPGRADE")));
    // The name must come from FULL_NAME, cut from 300 to 255 letters, and not from the old value
    // planted in the leftover column.
    QCOMPARE(
        db::scalar(*database, QStringLiteral("select FULL_NAME from DEPARTMENT where CODE=1")).toString(),
        longName.left(255));
}

void TstUpdateDb::lostConnectionIsNoFailedStatement_data()
{
    QTest::addColumn<QString>("step");
    // The test compares these names as strings, and an unknown one would fall through to the full
    // name step; a new row needs a branch of its own.
    QTest::newRow("ExecQ") << "ExecQ";
    QTest::newRow("AddField") << "AddField";
    QTest::newRow("script") << "script";
    QTest::newRow("full name") << "full name";
}

void TstUpdateDb::lostConnectionIsNoFailedStatement()
{
    // A statement that fails because the connection is gone is not ignored
    // or listed: the db::Error leaves the upgrade for the start-up to report.
    QFETCH(QString, step);
    auto t = coretest::schemaDb();
    auto database = t->connect();
    // Gives the step some narrowing to do. This and the downgrade below must come before the
    // connection is killed, since nothing can be executed on it afterwards.
    if (step == u"full name")
        exec(*database, QStringLiteral("alter table DEPARTMENT alter FULL_NAME type varchar(500)"));
    if (step == u"script")
        coretest::downgradeToOlderSchema(*database);
    ScriptedMessages messages;
    UiLog log;
    TUpdateDB upgrade(*database, messages, log.ui());
    // The upgrade object is made on a live connection, and only the step under test meets the dead
    // one.
    testsupport::killConnection(*t, *database);
    QStringList errors;
    try {
        if (step == u"ExecQ")
            upgrade.ExecQ(QStringLiteral("create table GUEST_PARAM (CLI_KIND integer)"));
        else if (step == u"AddField")
            upgrade.AddField(QStringLiteral("OPERFACTORS"), QStringLiteral("X"), QStringLiteral("integer"),
                             errors);
        else if (step == u"script")
            upgrade.runScript();
        else
            upgrade.widenDepartmentFullName();
        // QFAIL records the failure and returns; it throws nothing, so the handler below does not
        // take it for the expected error.
        QFAIL("no error");
    } catch (const db::Error& e) {
        QVERIFY(e.isConnectionLost());
    }
    // The error has to reach the caller alone: no message box, no line in the caller's list and no
    // error list.
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(errors.isEmpty());
    QVERIFY(log.errorLists.isEmpty());
    // The script is the step that opens the progress window, and the window must be closed even
    // when an exception passes through.
    if (step == u"script")
        QVERIFY(log.ended);
}

void TstUpdateDb::departmentFullNameWidened()
{
    auto t = coretest::schemaDb();
    auto database = t->connect();
    // Firebird does not shorten a varchar by altering its type, so the narrower column is made by
    // dropping the old one and adding it again.
    exec(*database, QStringLiteral("alter table DEPARTMENT drop FULL_NAME"));
    exec(*database, QStringLiteral("alter table DEPARTMENT add FULL_NAME varchar(100) character set WIN1251 "
                                   "collate PXW_CYRL"));
    exec(*database,
         QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME) values (1, 'A', 'Полное')"));
    ScriptedMessages messages;
    TUpdateDB(*database, messages).widenDepartmentFullName();
    QVERIFY(messages.shown.isEmpty());
    // From 100 to 255 characters, with the stored name kept as it was.
    QCOMPARE(columnLength(*database, QStringLiteral("DEPARTMENT"), QStringLiteral("FULL_NAME")), 255);
    db::Transaction tr(*database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select FULL_NAME from DEPARTMENT where CODE=1"));
    QCOMPARE(q.scalar().toString(), QStringLiteral("Полное"));
}

void TstUpdateDb::passportIssuerWidth_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // 200 is a minimum here: 199 lies just below it and is widened, 200 stays, and 250 is not
    // narrowed, unlike FULL_NAME above.
    QTest::newRow("199 widened") << 199 << 200;
    QTest::newRow("150 widened") << 150 << 200;
    QTest::newRow("200 kept") << 200 << 200;
    QTest::newRow("250 kept") << 250 << 250;
}

void TstUpdateDb::passportIssuerWidth()
{
    QFETCH(int, before);
    QFETCH(int, after);
    auto t = coretest::schemaDb();
    auto database = t->connect();
    // The view reads P_ISSUED, and Firebird does not drop a column that a view depends on, so the
    // view has to go first.
    exec(*database, QStringLiteral("drop view ListUsers"));
    exec(*database, QStringLiteral("alter table PERSONNEL drop P_ISSUED"));
    exec(*database, QStringLiteral("alter table PERSONNEL add P_ISSUED varchar(%1) character set WIN1251 "
                                   "collate PXW_CYRL")
                        .arg(before));
    ScriptedMessages messages;
    TUpdateDB upgrade(*database, messages);
    // The view is created again before the widening, so the column is altered while the view
    // depends on it.
    upgrade.ensureView();
    upgrade.widenPassportIssuer();
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
    QCOMPARE(columnLength(*database, QStringLiteral("PERSONNEL"), QStringLiteral("P_ISSUED")), after);
    // The view still reads the column.
    db::Transaction tr(*database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select count(P_ISSUED) from ListUsers"));
    // The table has no people, so the count is 0; the point is that the select through the view
    // still runs.
    QCOMPARE(q.scalar().toInt(), 0);
}

void TstUpdateDb::failedViewCreationIsThrown()
{
    auto t = coretest::schemaDb();
    auto database = t->connect();
    exec(*database, QStringLiteral("drop view ListUsers"));
    // The view needs this column, so creating it must fail. The view is dropped first because it
    // would keep the column from being dropped.
    exec(*database, QStringLiteral("alter table PERSONNEL drop CELLPOSITION"));
    ScriptedMessages messages;
    TUpdateDB upgrade(*database, messages);
    // The failure leaves ensureView as a db::Error, unlike a failed AddField, which becomes a line
    // in a list.
    QVERIFY_THROWS_EXCEPTION(db::Error, upgrade.ensureView());
}

QTEST_GUILESS_MAIN(TstUpdateDb)
#include "tst_updatedb.moc"
