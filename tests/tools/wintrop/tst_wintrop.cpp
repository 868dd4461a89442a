// The generator reset on fixture databases (ACS tables and the pass-office
// create script): the values it sets, what it skips on an older schema, what
// it lists when it may not set a generator, and its window's messages.

#include "core/base/appexception.h"
#include "schema/schema.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "support/commandtable.h"
#include "support/testdb.h"
#include "tools/wintrop/TForm1.h"
#include "tools/wintrop/generators.h"

#include <QPushButton>
#include <QtTest>

using Values = QMap<QString, qint64>;

namespace
{

// A fresh database with both schemas.
std::unique_ptr<testsupport::TestDb> makeFixture()
{
    // A failed script throws because QVERIFY returns without a value and so cannot be used in a
    // function that returns one.
    auto fixture = std::make_unique<testsupport::TestDb>();
    auto database = fixture->connect();
    if (!firstrun::createPassOfficeSchema(*database).isEmpty())
        throw std::runtime_error("the create script failed");
    return fixture;
}

qint64 current(db::Database& database, const QString& generator)
{
    // A step of 0 reads the generator without moving it, and rdb$database has exactly one row. The
    // name is put into the text because SQL takes no parameter in place of an identifier.
    return db::scalar(database, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(generator))
        .toLongLong();
}

Values currentValues(db::Database& database)
{
    // Generators the database lacks are left out of the map, so a lookup of one gives 0.
    Values v;
    for (const wintrop::GeneratorRow& row : wintrop::generatorRows())
        if (database.generatorExists(row.generator))
            v[row.generator] = current(database, row.generator);
    return v;
}

// Wintrop's button pressed by `user` (the embedded engine checks rights, not
// passwords); what it showed.
QList<ScriptedMessages::Shown> clickAs(const testsupport::TestDb& fixture, const QString& user)
{
    // Everything but the user stays as the fixture has it. The connection is local, so it ends
    // with the call and leaves the shown messages as the result.
    db::ConnectParams p = fixture.params();
    p.user = user;
    db::Database database;
    database.connect(p);
    ScriptedMessages messages;
    TAppException errors(messages);
    wintrop::TForm1 window(database, messages, errors);
    window.Button1->click();
    return messages.shown;
}

// Keeps the order in which the generators were set, which the caller compares too.
QStringList generators(const wintrop::ResetResult& r)
{
    QStringList names;
    for (const wintrop::SetGenerator& s : r.set)
        names << s.generator;
    return names;
}

} // namespace

class TstWintrop : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TestDb> m_fixture;

private slots:
    // Shared by the tests that leave the data alone; those that change the schema, rows or
    // generators make a fixture of their own.
    void initTestCase() { m_fixture = makeFixture(); }

    void setsPastTheKeys_data();
    void setsPastTheKeys();
    void olderSchemaIsSkippedSilently();
    void noRightToAlterListsEachGenerator();
    void firstQueryFailureGoesToTheReporter();
    void lostConnectionEndsTheProgram();
    void commandTable();
};

// A row lists just the generators it is about. The test checks the others against the values that
// resetGenerators itself reports.
void TstWintrop::setsPastTheKeys_data()
{
    QTest::addColumn<QStringList>("seeds");
    QTest::addColumn<Values>("expected");

    QTest::newRow("empty PROFESSION and DEPARTMENT")
        << QStringList{}
        << Values{{"GEN_DEPJOB", 1}, {"GEN_PERSONNEL", 1}, {"GEN_TabOper", 2}, {"G_CLITAB_N", 1}};
    // The two tables share GEN_DEPJOB, so the larger key decides: 40 beats 17 and the generator
    // becomes 41.
    QTest::newRow("DEPARTMENT 40, PROFESSION 17")
        << QStringList{"insert into PROFESSION (PROFESSION_ID, NAME) values (17, 'Слесарь')",
                       "insert into DEPARTMENT (CODE, NAME) values (40, 'Цех')"}
        << Values{{"GEN_DEPJOB", 41}};
    // The same rule with the tables' roles swapped: 52 beats 3, giving 53, so neither table may be
    // taken for granted as the higher one.
    QTest::newRow("PROFESSION above DEPARTMENT")
        << QStringList{"insert into PROFESSION (PROFESSION_ID, NAME) values (52, 'Токарь')",
                       "insert into DEPARTMENT (CODE, NAME) values (3, 'Склад')"}
        << Values{{"GEN_DEPJOB", 53}};
    // One key column each, and each generator ends one past its key: 900 gives 901, 77 gives 78,
    // 12 gives 13.
    QTest::newRow("ACS keys") << QStringList{"insert into CLITAB (N) values (900)",
                                             "insert into CLITYPES (CLI_KIND) values (77)",
                                             "insert into CARDLOG (N) values (12)"}
                              << Values{{"G_CLITAB_N", 901}, {"G_CLITYPES_N", 78}, {"G_CARDLOG_N", 13}};
    // Requests and regular visitors draw from one generator.
    QTest::newRow("regular visitors above the requests")
        << QStringList{"insert into BP_REQUEST (N) values (7)", "insert into VISITORS (N) values (30)"}
        << Values{{"GEN_BPReq", 31}};
    // Now the requests lead: 45 beats 30, giving 46, where the row above gets 31 from 30 over 7.
    QTest::newRow("requests above the regular visitors")
        << QStringList{"insert into BP_REQUEST (N) values (45)", "insert into VISITORS (N) values (30)"}
        << Values{{"GEN_BPReq", 46}};
}

void TstWintrop::setsPastTheKeys()
{
    QFETCH(QStringList, seeds);
    QFETCH(Values, expected);

    auto fixture = makeFixture();
    auto database = fixture->connect();
    // Both tables are emptied first so that GEN_DEPJOB depends on the row's seeds alone and not on
    // rows already in the fixture.
    database->execute(QStringLiteral("delete from PROFESSION"));
    database->execute(QStringLiteral("delete from DEPARTMENT"));
    for (const QString& sql : seeds)
        database->execute(sql);
    // A generator behind its keys goes forward; one past them stays.
    database->execute(QStringLiteral("set generator G_CLITAB_N to 0"));
    // Far past the keys, so a reset that went by the keys alone would pull it back and show up in
    // the check for 5000 below.
    database->execute(QStringLiteral("set generator GEN_HISTORY to 5000"));

    const wintrop::ResetResult first = wintrop::resetGenerators(*database);
    QCOMPARE(first.failed.size(), 0);
    QCOMPARE(first.skipped, QStringList{});
    // A generator that stays where it is counts as set too: GEN_HISTORY is in the list, with 5000
    // as its value.
    QCOMPARE(first.set.size(), wintrop::generatorRows().size());
    QCOMPARE(wintrop::resultText(first), QStringLiteral("Выполнено."));
    const Values after = currentValues(*database);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    QCOMPARE(after.value(QStringLiteral("GEN_HISTORY")), 5000);
    // What the result reports must be what the database now holds, for each generator and not just
    // the row's expected ones.
    for (const wintrop::SetGenerator& s : first.set)
        QCOMPARE(after.value(s.generator), s.value);

    // A second run sets the same values.
    const wintrop::ResetResult second = wintrop::resetGenerators(*database);
    // The reset must not creep: a generator at 41 over a highest key of 40 stays 41 and does not
    // go on to 42.
    QCOMPARE(currentValues(*database), after);
    QCOMPARE(second.set.size(), first.set.size());
}

void TstWintrop::olderSchemaIsSkippedSilently()
{
    auto fixture = makeFixture();
    auto database = fixture->connect();
    // The three statements cover three ways a schema can fall short: a key table, a generator and
    // a key column. VISITORS still exists, yet GEN_BPReq is skipped as a whole once BP_REQUEST is
    // gone.
    database->execute(QStringLiteral("drop table BP_REQUEST"));
    database->execute(QStringLiteral("drop generator GEN_HISTORY"));
    database->execute(QStringLiteral("alter table CARDLOG drop N"));

    ScriptedMessages messages;
    TAppException errors(messages);
    wintrop::TForm1 window(*database, messages, errors);
    window.Button1->click();
    // Skipped generators are not mentioned to the user: the text is the same as after a full
    // reset.
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Information);

    // The window shows only text, so the reset is run again directly to see which generators were
    // skipped.
    const wintrop::ResetResult r = wintrop::resetGenerators(*database);
    QCOMPARE(r.skipped, (QStringList{"GEN_HISTORY", "GEN_BPReq", "G_CARDLOG_N"}));
    QVERIFY(r.failed.isEmpty());
    // The remaining ten, in order; with the three skipped they account for all thirteen.
    QCOMPARE(generators(r),
             (QStringList{"GEN_DEPJOB", "GEN_PERSONNEL", "GEN_HIST_PCARD", "GEN_TabOper", "STATE_GEN",
                          "GEN_AlienOrg", "GEN_BPBlack", "G_LOGTAB_N", "G_CLITAB_N", "G_CLITYPES_N"}));
}

void TstWintrop::noRightToAlterListsEachGenerator()
{
    auto fixture = makeFixture();
    {
        // The block ends the owner's connection before CLERK connects.
        auto owner = fixture->connect();
        // CLERK may read each key table but gets no right on a generator, so the queries succeed
        // and it is the setting that fails, once for each generator.
        for (const wintrop::GeneratorRow& row : wintrop::generatorRows())
            for (const wintrop::KeyColumn& key : row.keys)
                owner->execute(QStringLiteral("grant select on %1 to CLERK").arg(key.table));
        // A marker value: finding 333 again at the end proves that nothing was set.
        owner->execute(QStringLiteral("set generator G_CLITAB_N to 333"));
    }
    const QList<ScriptedMessages::Shown> shown = clickAs(*fixture, QStringLiteral("CLERK"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, IMessages::Kind::Warning);
    const QStringList lines = shown.first().text.split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("Выполнено с ошибками:"));
    // The heading and then one line for each generator, so a failure on one must not stop the
    // rest.
    QCOMPARE(lines.size(), 1 + wintrop::generatorRows().size());
    for (qsizetype i = 0; i < wintrop::generatorRows().size(); ++i) {
        const QString& generator = wintrop::generatorRows()[i].generator;
        QVERIFY2(lines[i + 1].startsWith(generator + QStringLiteral(": ")), qPrintable(lines[i + 1]));
        // The engine stores unquoted names in upper case, so its error speaks of GEN_TABOPER where
        // the line's own prefix says GEN_TabOper.
        QVERIFY2(lines[i + 1].contains(generator.toUpper()), qPrintable(lines[i + 1])); // the database's text
    }
    QCOMPARE(current(*fixture->connect(), QStringLiteral("G_CLITAB_N")), 333);
}

// Unlike CLERK, this user cannot even read the keys. The reset then ends at its first query with a
// single error instead of a list of generators.
void TstWintrop::firstQueryFailureGoesToTheReporter()
{
    auto fixture = makeFixture();
    fixture->connect()->execute(QStringLiteral("set generator G_CLITAB_N to 333"));
    // STRANGER may read no table.
    const QList<ScriptedMessages::Shown> shown = clickAs(*fixture, QStringLiteral("STRANGER"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, IMessages::Kind::Error);
    // PROFESSION is the table whose reading is refused first, so its name in the text shows that
    // the database's own error came through.
    QVERIFY2(shown.first().text.contains(QLatin1String("PROFESSION")), qPrintable(shown.first().text));
    QCOMPARE(current(*fixture->connect(), QStringLiteral("G_CLITAB_N")), 333);
}

void TstWintrop::lostConnectionEndsTheProgram()
{
    auto database = m_fixture->connect();
    ScriptedMessages messages;
    TAppException errors(messages);
    int ended = 0;
    // Replaces the real termination, which would end the test run, with a counter.
    errors.terminateApplication = [&] { ++ended; };
    wintrop::TForm1 window(*database, messages, errors);
    // The window is built on a live connection and loses it afterwards, so the click is what
    // discovers the loss.
    testsupport::killConnection(*m_fixture, *database);
    window.Button1->click();
    window.Button1->click(); // told once
    // Two clicks, one message and one termination: the second failure is swallowed because the
    // reporter already knows the connection is lost.
    QCOMPARE(messages.texts(), QStringList{"Потеряна связь с БД! Приложение завершит свою работу"});
    QCOMPARE(ended, 1);
    QVERIFY(errors.connectionLost());
}

void TstWintrop::commandTable()
{
    auto database = m_fixture->connect();
    ScriptedMessages messages;
    TAppException errors(messages);
    wintrop::TForm1 window(*database, messages, errors);
    window.show();
    // The window has to be active before its commands are tried, since keyboard input goes to the
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    testsupport::checkCommands(&window, {{"Button1", {}, "Выполнить", "Button1"}}, &messages);
}

QTEST_MAIN(TstWintrop)
#include "tst_wintrop.moc"
