// The ACS fixture database: its tables, the ACS's numbering triggers (and
// no other), its seed rows and its variants.

#include "tests/support/testdb.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using testsupport::AcsOptions;
using testsupport::TestDb;

namespace
{

using db::scalar;

// A step of 0 reads the generator without moving it, so the tests can look before and after an
// insert. The name goes into the text because SQL takes no parameter in its place.
qint64 generatorValue(db::Database& database, const QString& generator)
{
    return scalar(database, QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(generator))
        .toLongLong();
}

} // namespace

// The tests other than variants() share one database and run in the order of declaration. Rows,
// generator values and objects made by one test stay for the next, so a test that checks numbering
// reads the generator first and compares with that, or sets it itself.
class TstAcsFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void numberedOnInsert_data();
    void numberedOnInsert();
    void cardNumbersRestartAtOne();
    void eventLogTriggerOff();
    void guestPassNumberComesFromItsWriter_data();
    void guestPassNumberComesFromItsWriter();
    // Has to stay ahead of scriptFormat(), which leaves the trigger T_FMT_BI in the shared
    // database; run after it, this test would find a fourth trigger.
    void numberingTriggersAreExactlyThese();
    void seedRows_data();
    void seedRows();
    void rightsMasks();
    void noPassOfficeColumns_data();
    void noPassOfficeColumns();
    void variants_data();
    void variants();
    void scriptFormat();
    void scriptErrorNamesStatement();

private:
    std::unique_ptr<TestDb> m_testDb;
    std::unique_ptr<db::Database> m_db;
    // Raised before each use, so no two rows share a marker and a lookup finds the row just
    // inserted.
    int m_marker = 0;
};

void TstAcsFixture::initTestCase()
{
    m_testDb = std::make_unique<TestDb>();
    m_db = m_testDb->connect();
}

void TstAcsFixture::cleanupTestCase()
{
    m_db.reset();
    m_testDb.reset();
}

// The rows pin down two kinds of numbering: for a card, 0 or null is replaced and a number like
// 70000 is kept, while for an event even a given 80000 is replaced. The last column tells
// numberedOnInsert() which outcome to expect.
void TstAcsFixture::numberedOnInsert_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("marker"); // a column that finds the row again
    QTest::addColumn<bool>("textMarker");
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QVariant>("givenKey");
    QTest::addColumn<bool>("keyKept"); // the given key stays

    const QVariant null;
    QTest::newRow("card, N 0") << "CLITAB"
                               << "N"
                               << "CODE" << false << "G_CLITAB_N" << QVariant(0) << false;
    QTest::newRow("card, N null") << "CLITAB"
                                  << "N"
                                  << "CODE" << false << "G_CLITAB_N" << null << false;
    QTest::newRow("card, own N") << "CLITAB"
                                 << "N"
                                 << "CODE" << false << "G_CLITAB_N" << QVariant(70000) << true;
    QTest::newRow("user type, empty") << "CLITYPES"
                                      << "CLI_KIND"
                                      << "KIND_OPIS" << true << "G_CLITYPES_N" << null << false;
    QTest::newRow("user type, 0") << "CLITYPES"
                                  << "CLI_KIND"
                                  << "KIND_OPIS" << true << "G_CLITYPES_N" << QVariant(0) << false;
    QTest::newRow("event, N null") << "LOGTAB"
                                   << "N"
                                   << "CLI_TEXT" << true << "G_LOGTAB_N" << null << false;
    QTest::newRow("event, own N renumbered")
        << "LOGTAB"
        << "N"
        << "CLI_TEXT" << true << "G_LOGTAB_N" << QVariant(80000) << false;
}

// Two inserts in a row: each gets the generator's next number (or keeps its own).
void TstAcsFixture::numberedOnInsert()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, marker);
    QFETCH(bool, textMarker);
    QFETCH(QString, generator);
    QFETCH(QVariant, givenKey);
    QFETCH(bool, keyKept);

    // Table and column names cannot be bound as parameters, so they go into the text and only the
    // values are bound. For a card this gives "insert into CLITAB (N, CODE) values (?, ?)".
    const QString insert = QStringLiteral("insert into %1 (%2, %3) values (?, ?)").arg(table, key, marker);
    const QString find = QStringLiteral("select %1 from %2 where %3 = ?").arg(key, table, marker);
    const qint64 before = generatorValue(*m_db, generator);

    for (int i = 1; i <= 2; ++i) {
        ++m_marker;
        // CODE is marked by a number and the other columns by text. Starting above 900000 keeps
        // the numbers apart from the codes 0, 5 and 123456 that cardNumbersRestartAtOne() inserts.
        const QVariant markerValue =
            textMarker ? QVariant(QStringLiteral("Метка %1").arg(m_marker)) : QVariant(900000 + m_marker);
        QVariant keyValue = givenKey;
        // Gives the two inserts different keys: 70000 becomes 70001, then 70002.
        if (keyKept)
            keyValue = givenKey.toInt() + i;
        m_db->execute(insert, {keyValue, markerValue});

        const QVariant got = scalar(*m_db, find, {markerValue});
        QVERIFY2(!got.isNull(), "row not found by its marker");
        // A kept key must also leave the generator where it was, so a row with its own number uses
        // none up. Otherwise the generator moves by one with each insert: from 5, the two rows get
        // 6 and 7.
        if (keyKept) {
            QCOMPARE(got.toLongLong(), keyValue.toLongLong());
            QCOMPARE(generatorValue(*m_db, generator), before);
        } else {
            QCOMPARE(got.toLongLong(), before + i);
            QCOMPARE(generatorValue(*m_db, generator), before + i);
        }
    }
}

// The conversion empties CLITAB, sets G_CLITAB_N to 0 and expects its first row to be card 1.
void TstAcsFixture::cardNumbersRestartAtOne()
{
    // This row draws a number and gives the delete something to remove, so the restart is shown on
    // a table that has been used, whatever ran before.
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE) values (0, 5)"));
    m_db->execute(QStringLiteral("delete from CLITAB"));
    m_db->execute(QStringLiteral("set generator G_CLITAB_N to 0"));
    // N is given as 0, so the trigger numbers the row: the generator was just set to 0 and its
    // next value is 1. The card inserted after it gets 2 in the same way.
    m_db->execute(
        QStringLiteral("insert into CLITAB (N, CODE, NUMBER_, NUM_KD, F_NAME) values (0, 0, ?, ?, ?)"),
        {QStringLiteral("??????"), QStringLiteral("00000000"), QStringLiteral("Не определен")});
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, F_NAME) values (0, ?, ?)"),
                  {123456, QStringLiteral("Свободная карта")});

    QCOMPARE(scalar(*m_db, QStringLiteral("select N from CLITAB where CODE = 0")).toInt(), 1);
    QCOMPARE(scalar(*m_db, QStringLiteral("select F_NAME from CLITAB where N = 1")).toString(),
             QStringLiteral("Не определен"));
    QCOMPARE(scalar(*m_db, QStringLiteral("select N from CLITAB where CODE = ?"), {123456}).toInt(), 2);
}

// The log mover switches TR_LOGTAB_N off to copy events with their own numbers.
void TstAcsFixture::eventLogTriggerOff()
{
    m_db->execute(QStringLiteral("alter trigger TR_LOGTAB_N inactive"));
    m_db->execute(QStringLiteral("insert into LOGTAB (N, EV_N, CLI_TEXT) values (?, 7, ?)"),
                  {555555, QStringLiteral("копия")});
    // Switched on again before the check: a failing QCOMPARE leaves the test at once, and the
    // trigger would stay off for the tests that follow.
    m_db->execute(QStringLiteral("alter trigger TR_LOGTAB_N active"));
    QCOMPARE(
        scalar(*m_db, QStringLiteral("select N from LOGTAB where CLI_TEXT = ?"), {QStringLiteral("копия")})
            .toInt(),
        555555);

    // Shows that the trigger works again: N is given as 1, yet the generator still moves by one.
    const qint64 before = generatorValue(*m_db, QStringLiteral("G_LOGTAB_N"));
    m_db->execute(QStringLiteral("insert into LOGTAB (N, EV_N) values (1, 8)"));
    QCOMPARE(generatorValue(*m_db, QStringLiteral("G_LOGTAB_N")), before + 1);
}

// The second column says whether the insert goes through. Null is refused, while 0 is stored as an
// ordinary number, unlike in CLITAB, where 0 makes the trigger assign one.
void TstAcsFixture::guestPassNumberComesFromItsWriter_data()
{
    QTest::addColumn<QVariant>("givenKey");
    QTest::addColumn<bool>("stored");
    QTest::newRow("no number") << QVariant() << false;
    QTest::newRow("number 0") << QVariant(0) << true; // kept as it is: nothing renumbers it
    QTest::newRow("number of its own") << QVariant(4242) << true;
}

// The ACS does not number CARDLOG rows: a writer without a number is refused,
// and a given number is kept.
void TstAcsFixture::guestPassNumberComesFromItsWriter()
{
    QFETCH(QVariant, givenKey);
    QFETCH(bool, stored);
    const qint64 before = generatorValue(*m_db, QStringLiteral("G_CARDLOG_N"));
    const QString marker = QStringLiteral("Гость %1").arg(++m_marker);
    const QString insert = QStringLiteral("insert into CARDLOG (N, FAMNAME) values (?, ?)");
    if (!stored) {
        QVERIFY_THROWS_EXCEPTION(db::Error, m_db->execute(insert, {givenKey, marker}));
    } else {
        m_db->execute(insert, {givenKey, marker});
        QCOMPARE(scalar(*m_db, QStringLiteral("select N from CARDLOG where FAMNAME = ?"), {marker}).toInt(),
                 givenKey.toInt());
        // Frees the marker, so that the insert below leaves the one row the last lookup can find.
        m_db->execute(QStringLiteral("delete from CARDLOG where FAMNAME = ?"), {marker});
    }
    QCOMPARE(generatorValue(*m_db, QStringLiteral("G_CARDLOG_N")), before);

    // The way a writer numbers it.
    m_db->execute(QStringLiteral("insert into CARDLOG (N, FAMNAME) values (gen_id(G_CARDLOG_N, 1), ?)"),
                  {marker});
    // The first insert left the generator at its old value, refused or not, so a single draw gives
    // before + 1, even after a row that carried 4242.
    QCOMPARE(scalar(*m_db, QStringLiteral("select N from CARDLOG where FAMNAME = ?"), {marker}).toLongLong(),
             before + 1);
}

// Only the numbering the ACS is relied on for: cards, user types, events.
void TstAcsFixture::numberingTriggersAreExactlyThese()
{
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QStringList triggers;
    // The flag leaves out the system's own triggers, with null counted as 0. Names in the system
    // tables come padded with blanks, hence trimmed(), and sorting by name lets the list be
    // compared as a whole.
    for (const QVariantList& row :
         db::selectAll(tr, QStringLiteral("select rdb$trigger_name, rdb$relation_name from rdb$triggers "
                                          "where coalesce(rdb$system_flag, 0) = 0 order by 1")))
        triggers << row.value(0).toString().trimmed() + QLatin1Char(' ') + row.value(1).toString().trimmed();
    QCOMPARE(triggers, (QStringList{"TR_CLITAB_N CLITAB", "TR_CLITYPES_N CLITYPES", "TR_LOGTAB_N LOGTAB"}));
}

void TstAcsFixture::seedRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    QTest::newRow("event text of 131") << "select RU_TEXT from CMDTAB where N = 131"
                                       << "Редактирование пользователя";
    QTest::newRow("server computer") << "select COMPNAME from COMPTAB"
                                     << "ACSSERVER";
    // The name is matched here as it is spelled and in the next row through upper(), so the seed
    // has to serve both ways of asking.
    QTest::newRow("32 levels") << "select VERFIELD2 from VERSIONTAB where SOFTNAME = 'Tavren'"
                               << "USE32";
    QTest::newRow("ACS version") << "select SOFTVER from VERSIONTAB where upper(SOFTNAME) = 'TAVREN'"
                                 << "1.17.5";
    QTest::newRow("firm 1") << "select count(*) from USFIRMTAB where FIRM_ID = 1"
                            << "1";
    QTest::newRow("event 7") << "select RU_TEXT from EVENTTAB where N = 7"
                             << "вход";
    QTest::newRow("event 8") << "select RU_TEXT from EVENTTAB where N = 8"
                             << "выход";
    QTest::newRow("event 9") << "select RU_TEXT from EVENTTAB where N = 9"
                             << "разрешен вход";
    QTest::newRow("event 10") << "select RU_TEXT from EVENTTAB where N = 10"
                              << "разрешен выход";
    // The 8 expected is how many event numbers the query lists; one without a row brings the count
    // down.
    QTest::newRow("card-collector events")
        << "select count(*) from EVENTTAB where N in (9, 10, 11, 12, 13, 14, 25, 32) "
           "and RU_TEXT <> ''"
        << "8";
    QTest::newRow("event 166") << "select RU_TEXT from EVENTTAB where N = 166"
                               << "въезд";
    QTest::newRow("event 167") << "select RU_TEXT from EVENTTAB where N = 167"
                               << "выезд";
}

void TstAcsFixture::seedRows()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(scalar(*m_db, sql).toString(), expected);
}

void TstAcsFixture::rightsMasks()
{
    // Compared as raw bytes, since a mask is not text. Both masks are 8 bytes long, the second
    // written as 16 hex digits, and the order of the bytes counts.
    QCOMPARE(scalar(*m_db, QStringLiteral("select RIGHTMASK from CARTAB where N = 1")).toByteArray(),
             QByteArray(8, '\xFF'));
    QCOMPARE(scalar(*m_db, QStringLiteral("select RIGHTMASK from CARTAB where N = 2")).toByteArray(),
             QByteArray::fromHex("7FFEE3FBFFFFFFFF"));
}

void TstAcsFixture::noPassOfficeColumns_data()
{
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("field");

    QTest::newRow("CLITYPES.INDICATION") << "CLITYPES"
                                         << "INDICATION";
    QTest::newRow("CLITYPES.PREFCARD") << "CLITYPES"
                                       << "PREFCARD";
    QTest::newRow("CLITAB.CELLPOSITION") << "CLITAB"
                                         << "CELLPOSITION";
    for (const char* f : {"PASSPORT", "WRPHONE", "PLANT_ID", "COMM"})
        QTest::addRow("VISITORS.%s", f) << "VISITORS" << f;
    for (const char* f : {"NICKNAME", "DEPARTMENT_ID", "ORG_ID", "DT_RETURN", "FIO_OPER_RETURN", "COMP",
                          "COMP_RETURN", "PLANT_ID", "WRPHONE", "COMM", "BLANK", "FIO_APPLIER"})
        QTest::addRow("CARDLOG.%s", f) << "CARDLOG" << f;
}

// The first-run tool's create script adds these; the ACS does not have them.
void TstAcsFixture::noPassOfficeColumns()
{
    QFETCH(QString, relation);
    QFETCH(QString, field);
    // Asked first: if the table itself did not exist, the absence of its column would prove
    // nothing.
    QVERIFY(m_db->relationExists(relation));
    QVERIFY(!m_db->fieldExists(relation, field));
    QCOMPARE(
        scalar(*m_db, QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'VIS_FIND'"))
            .toInt(),
        0);
}

// The two options act independently: the per-door table goes with SOFTVER 1.18.2 instead of
// 1.17.5, and 256 levels turn VERFIELD2 from USE32 into USE256. The four rows cover every
// combination, so neither option may disturb the other's value.
void TstAcsFixture::variants_data()
{
    QTest::addColumn<bool>("perDoor");
    QTest::addColumn<bool>("levels256");
    QTest::addColumn<QString>("verfield2");
    QTest::addColumn<QString>("softver");

    QTest::newRow("plain") << false << false << "USE32"
                           << "1.17.5";
    QTest::newRow("per-door table") << true << false << "USE32"
                                    << "1.18.2";
    QTest::newRow("256 levels") << false << true << "USE256"
                                << "1.17.5";
    QTest::newRow("both") << true << true << "USE256"
                          << "1.18.2";
}

void TstAcsFixture::variants()
{
    QFETCH(bool, perDoor);
    QFETCH(bool, levels256);
    QFETCH(QString, verfield2);
    QFETCH(QString, softver);

    AcsOptions options;
    options.perDoorTable = perDoor;
    options.levels256 = levels256;
    // A database of its own, since the options are given when it is built and the shared one was
    // built with the defaults. Declared before the connection, it is also destroyed after it.
    TestDb testDb(options);
    auto database = testDb.connect();

    // The workstation's test for the per-door table.
    const int usrDoorFields =
        scalar(*database,
               QStringLiteral(
                   "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME='USRDOORACCESS'"))
            .toInt();
    // The catalog has a row for each column of a table, so a count above 0 means the table is
    // there; fieldExists() must give the same answer.
    QCOMPARE(usrDoorFields > 0, perDoor);
    QCOMPARE(database->fieldExists(QStringLiteral("USRDOORACCESS"), QStringLiteral("CLI_N")), perDoor);
    QVERIFY(database->relationExists(QStringLiteral("CLIDOORACCESS")));
    if (perDoor) {
        database->execute(QStringLiteral("insert into USRDOORACCESS (CLI_N, DOORN) values (?, ?)"), {7, 3});
        QCOMPARE(scalar(*database, QStringLiteral("select DOORN from USRDOORACCESS where CLI_N = 7")).toInt(),
                 3);
    }

    QCOMPARE(scalar(*database,
                    QStringLiteral("select VERFIELD2 from VERSIONTAB where SOFTNAME in ('Tavren', 'TAVREN')"))
                 .toString(),
             verfield2);
    QCOMPARE(
        scalar(*database, QStringLiteral("select SOFTVER from VERSIONTAB where upper(SOFTNAME)='TAVREN'"))
            .toString(),
        softver);
    QVERIFY(QFileInfo::exists(testDb.path()));

    // No cards, user types or doors until a test adds its own.
    for (const char* table : {"CLITAB", "CLITYPES", "DOORSTAB"})
        QCOMPARE(
            scalar(*database, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(),
            0);
}

// Comment lines are skipped, a statement runs over several lines up to "@",
// ";" inside a trigger body stays, and a last statement may lack its "@".
void TstAcsFixture::scriptFormat()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("extra.sql"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The line ends are mixed, \r\n in the first part and \n in the rest. The two "@" with a blank
    // line between them enclose an empty statement, which must not be run as one. The insert gives
    // N alone, so the text found in S can come only from the trigger, whose body must therefore
    // have arrived whole.
    f.write("-- a comment\r\n"
            "create table T_FMT (\r\n"
            "  N integer,\r\n"
            "  S varchar(20)\r\n"
            ")\r\n"
            "@\r\n"
            "\n"
            "@\n"
            "create trigger T_FMT_BI for T_FMT before insert as\n"
            "begin\n"
            "-- inside the body\n"
            "  new.S = 'триггер';\n"
            "end\n"
            "@\n"
            "insert into T_FMT (N) values (1)\n");
    f.close();

    testsupport::runFixtureScript(*m_db, path);
    QCOMPARE(scalar(*m_db, QStringLiteral("select S from T_FMT where N = 1")).toString(),
             QStringLiteral("триггер"));
}

void TstAcsFixture::scriptErrorNamesStatement()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bad.sql"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("insert into NO_SUCH_TABLE (N)\nvalues (1)\n@\n");
    f.close();

    try {
        testsupport::runFixtureScript(*m_db, path);
        // Reached only when nothing was thrown; without it the test would pass although the
        // failing statement went unnoticed.
        QFAIL("no error for a failing statement");
    } catch (const db::Error& e) {
        // The error has to quote the statement whole, with its line break, so that it can be found
        // in a script of many statements.
        QVERIFY2(e.text().contains(QStringLiteral("insert into NO_SUCH_TABLE (N)\nvalues (1)")),
                 qPrintable(e.text()));
        QVERIFY(e.code() != 0);
    }

    // A script that is not there must raise an error as well and not pass for an empty one. Naming
    // std::exception leaves open which class derived from it is thrown.
    QVERIFY_THROWS_EXCEPTION(
        std::exception, testsupport::runFixtureScript(*m_db, dir.filePath(QStringLiteral("missing.sql"))));
}

QTEST_GUILESS_MAIN(TstAcsFixture)
#include "tst_acsfixture.moc"
