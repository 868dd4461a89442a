// The tools' start-up check on real embedded databases: each tool connects
// its databases as its program does and is told, in Russian and before its
// window, a database in the engine's read-only mode that it writes and a
// file without the tables it works on; a database that fits starts it. The
// first-run tool connects through its own sequence and checks the same way.

#include "core/base/toolstart.h"
#include "core/coresupport.h"
#include "firstrun/sequence.h"

#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/toolconnection.h"
#include "tests/support/testdb.h"
#include "tools/hadrell/TFMain.h"
#include "tools/lumbrik/TFMain.h"
#include "tools/sheetimport/importwidgets.h"
#include "tools/tessarin/TFMain.h"
#include "tools/wintrop/TForm1.h"
#include "tools/yselde/TFMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Forms = QList<connection::Form>;
using NeedsList = QList<toolstart::Needs>;

// addColumn and QFETCH carry values by their metatype, so both list types are declared here, at
// global scope, ahead of their first use in the test data.
Q_DECLARE_METATYPE(Forms)
Q_DECLARE_METATYPE(NeedsList)

namespace
{

// The values are keys of m_paths and travel through the data columns as plain int, which leaves -1
// free to mean no database.
enum Kind {
    Fit,      // the ACS with the pass office
    AcsOnly,  // the ACS before Ostrand ran
    ReadOnly, // Fit in the engine's read-only mode
    Bare,     // a database without a table of its own
};

// Expected texts are spelt out in the test instead of being taken from the tools, so a changed
// wording fails here.
const QString kReadOnly = QStringLiteral(
    "База данных открыта только для чтения! Программа не может работать с ней и будет закрыта.");

// The caller passes the noun along with the names because Russian inflects it: "таблиц CLITAB,
// PERSONNEL" for several, "таблицы LOGTAB" for one.
QString notAcs(const QString& tables)
{
    return QStringLiteral("Это не база данных системы Таврен: в ней нет ") + tables +
           QStringLiteral(". Проверьте параметры подключения к БД.");
}

// One line for one table; a tool that lacks several gets several such lines, in the order listed
// in the test data.
QString runOstrand(const QString& table)
{
    return QStringLiteral("В базе данных нет таблицы ") + table + QStringLiteral(". Запустите Ostrand.");
}

} // namespace

// Four database files are prepared once, one for each Kind, and startUp then runs once for each
// row of startUp_data. A row names databases by Kind, and path turns that into a file.
class TstToolStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startUp_data();
    void startUp();

private:
    // value gives an empty string for an unknown key such as -1 and does not insert it.
    QString path(int kind) const { return m_paths.value(kind); }

    // Both fixtures are members so that they live as long as the rows that open them; m_paths
    // holds nothing but their paths.
    std::unique_ptr<testsupport::TestDb> m_fit;
    std::unique_ptr<testsupport::TestDb> m_acs;
    QTemporaryDir m_dir;
    QHash<int, QString> m_paths;
};

void TstToolStart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fit = coretest::schemaDb();
    m_acs = std::make_unique<testsupport::TestDb>();
    m_paths[Fit] = m_fit->path();
    m_paths[AcsOnly] = m_acs->path();
    m_paths[ReadOnly] = m_dir.filePath(QStringLiteral("readonly.fdb"));
    // The copy is taken before the mode is changed, so the Fit database itself stays writable.
    // QFile::copy fails if the target exists.
    QVERIFY(QFile::copy(m_fit->path(), m_paths[ReadOnly]));
    testsupport::setReadOnly(m_paths[ReadOnly]);
    m_paths[Bare] = m_dir.filePath(QStringLiteral("bare.fdb"));
    db::ConnectParams p;
    p.database = m_paths[Bare];
    // Creates the file with no tables added, which is what Bare stands for.
    db::Database::create(p);
}

void TstToolStart::startUp_data()
{
    // Each row below must stream its values in this column order and with these exact types, as Qt
    // Test checks the type of each value against its column.
    QTest::addColumn<Forms>("forms");
    QTest::addColumn<NeedsList>("needs");
    QTest::addColumn<int>("current");       // LoginK
    QTest::addColumn<int>("old");           // LoginOld; -1: none
    QTest::addColumn<QStringList>("lines"); // of the error, the database's line left out; none: it starts
    QTest::addColumn<int>("named");         // the database the error names
    QTest::addColumn<bool>("ostrand");      // the first-run tool's own start-up

    // An empty list of lines means that the tool is expected to start.
    const QStringList starts;
    struct Tool {
        const char* name;
        Forms forms;
        NeedsList needs;
        QString notAcsText;
        QStringList acsOnly; // lines on the ACS without the pass office
    };
    // The table names stand in the order the message gives them, since startUp compares the whole
    // text and not a set of names.
    const QList<Tool> single{
        {"Wintrop",
         wintrop::connectionForms(),
         wintrop::databaseNeeds(),
         notAcs(QStringLiteral("таблиц CLITAB, PROFESSION, DEPARTMENT")),
         {runOstrand(QStringLiteral("PROFESSION")), runOstrand(QStringLiteral("DEPARTMENT"))}},
        // Every card change locks the card's holder in PERSONNEL.
        {"Lumbrik",
         sheetimport::connectionForms(),
         lumbrik::databaseNeeds(),
         notAcs(QStringLiteral(
             "таблиц CLITAB, CLI_EXPIRE, DOORSTAB, DBCMDS, PHOTOS, PHOTOS_BIG, VERSIONTAB, PERSONNEL")),
         {runOstrand(QStringLiteral("PERSONNEL"))}},
        {"Tessarin",
         sheetimport::connectionForms(),
         tessarin::databaseNeeds(),
         notAcs(QStringLiteral("таблиц CLITAB, PERSONNEL, DEPARTMENT, PROFESSION, PERSONNEL_PHOTOS")),
         {runOstrand(QStringLiteral("PERSONNEL")), runOstrand(QStringLiteral("DEPARTMENT")),
          runOstrand(QStringLiteral("PROFESSION")), runOstrand(QStringLiteral("PERSONNEL_PHOTOS"))}},
        // The first-run tool makes the pass office: the ACS alone serves it.
        {"Ostrand",
         {connection::Form{}},
         firstrun::databaseNeeds(),
         notAcs(QStringLiteral("таблиц CLITYPES, CLITAB, VISITORS, CARDLOG, CLI_EXPIRE, DOORSTAB, PHOTOS, "
                               "PHOTOS_BIG, DBCMDS")),
         starts},
    };
    for (const Tool& t : single) {
        // Comparing through QByteArray compares the characters; two const char pointers would
        // compare addresses.
        const bool ostrand = QByteArray(t.name) == "Ostrand";
        // The casts to int are needed because the column was declared int and a streamed Kind
        // would be another type.
        QTest::addRow("%s, the database fits", t.name)
            << t.forms << t.needs << int(Fit) << -1 << starts << -1 << ostrand;
        // Ostrand's list is empty here, so its row expects a start and the named AcsOnly is not
        // looked at. Wintrop's row expects two lines, one for PROFESSION and one for DEPARTMENT.
        QTest::addRow("%s, ACS without the pass office", t.name)
            << t.forms << t.needs << int(AcsOnly) << -1 << t.acsOnly << int(AcsOnly) << ostrand;
        // The copy has all the tables of Fit, so the mode alone must stop the tool, with a single
        // line.
        QTest::addRow("%s, read-only", t.name) << t.forms << t.needs << int(ReadOnly) << -1
                                               << QStringList{kReadOnly} << int(ReadOnly) << ostrand;
        // Missing ACS tables are told in one line that names them together, unlike the pass-office
        // tables, which get a line each.
        QTest::addRow("%s, no ACS tables", t.name)
            << t.forms << t.needs << int(Bare) << -1 << QStringList{t.notAcsText} << int(Bare) << ostrand;
    }

    // For tools that work on two databases. The expected texts are kept apart for each side
    // because the two may need different tables.
    struct Pair {
        const char* name;
        Forms forms;
        NeedsList needs;
        QString currentNotAcs;
        QString oldNotAcs;
        QStringList currentAcsOnly; // lines on the ACS without the pass office
        QStringList oldAcsOnly;
    };
    // Hadrell shows the difference: HIST_PCARD is expected of the current database but not of the
    // old one, so the old side's lists are shorter by that table.
    const QList<Pair> pairs{
        {"Hadrell",
         hadrell::connectionForms(),
         hadrell::databaseNeeds(),
         notAcs(QStringLiteral("таблиц CLITAB, PERSONNEL, HIST_PCARD")),
         notAcs(QStringLiteral("таблиц CLITAB, PERSONNEL")),
         {runOstrand(QStringLiteral("PERSONNEL")), runOstrand(QStringLiteral("HIST_PCARD"))},
         {runOstrand(QStringLiteral("PERSONNEL"))}},
        // The log move needs the ACS's passage log only.
        {"Yselde", yselde::connectionForms(), yselde::databaseNeeds(),
         notAcs(QStringLiteral("таблицы LOGTAB")), notAcs(QStringLiteral("таблицы LOGTAB")), starts, starts},
    };
    // Each row spoils at most one of the two databases and leaves the other as Fit, so the error
    // can be traced to one side.
    for (const Pair& t : pairs) {
        QTest::addRow("%s, both fit", t.name)
            << t.forms << t.needs << int(Fit) << int(Fit) << starts << -1 << false;
        QTest::addRow("%s, current read-only", t.name) << t.forms << t.needs << int(ReadOnly) << int(Fit)
                                                       << QStringList{kReadOnly} << int(ReadOnly) << false;
        QTest::addRow("%s, current without ACS tables", t.name)
            << t.forms << t.needs << int(Bare) << int(Fit) << QStringList{t.currentNotAcs} << int(Bare)
            << false;
        // The old database is only read.
        QTest::addRow("%s, old read-only", t.name)
            << t.forms << t.needs << int(Fit) << int(ReadOnly) << starts << -1 << false;
        // The error has to name the old database, although the current one was fine.
        QTest::addRow("%s, old without ACS tables", t.name)
            << t.forms << t.needs << int(Fit) << int(Bare) << QStringList{t.oldNotAcs} << int(Bare) << false;
        // The named database depends on whether an error is expected. Hadrell has two lines, so
        // AcsOnly is named; Yselde has none, so it starts and -1 is given.
        QTest::addRow("%s, current ACS without the pass office", t.name)
            << t.forms << t.needs << int(AcsOnly) << int(Fit) << t.currentAcsOnly
            << (t.currentAcsOnly.isEmpty() ? -1 : int(AcsOnly)) << false;
        QTest::addRow("%s, old ACS without the pass office", t.name)
            << t.forms << t.needs << int(Fit) << int(AcsOnly) << t.oldAcsOnly
            << (t.oldAcsOnly.isEmpty() ? -1 : int(AcsOnly)) << false;
    }
}

// Writes the row's connections to a fresh ini, lets the tool connect as its program would, then
// compares the outcome with the expected lines. An error must be the one message shown, and a
// successful start must show none.
void TstToolStart::startUp()
{
    QFETCH(Forms, forms);
    QFETCH(NeedsList, needs);
    QFETCH(int, current);
    QFETCH(int, old);
    QFETCH(QStringList, lines);
    QFETCH(int, named);
    QFETCH(bool, ostrand);

    // A new folder for each row keeps a LoginOld section written by one row from reaching the
    // next.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    IniFile ini(folder.filePath(settings::fileName()));
    settings::writeConnection(ini, {path(current), QStringLiteral("SYSDBA"), QString()});
    // The old connection goes to a section of its own, so it does not overwrite the current one.
    // Rows with -1 leave that section out.
    if (old >= 0)
        settings::writeConnection(ini, {path(old), QStringLiteral("SYSDBA"), QString()},
                                  toolconnection::sectionLoginOld());
    // Forms, needs and databases are matched by position, so their lengths must agree.
    QCOMPARE(forms.size(), needs.size());
    // owned keeps the databases alive while databases hands out raw pointers to them. The pointers
    // are shared ones because QList needs elements it can copy, which unique_ptr does not allow.
    QList<std::shared_ptr<db::Database>> owned;
    QList<db::Database*> databases;
    for (qsizetype i = 0; i < forms.size(); ++i) {
        owned << std::make_shared<db::Database>();
        databases << owned.last().get();
    }
    ScriptedMessages messages;
    bool goesOn = false;
    // The first-run tool takes the folder and finds the connection there itself; the other tools
    // are given the opened ini.
    if (ostrand) {
        firstrun::TFirstRun run(*databases.first(), messages);
        goesOn = run.startUp(folder.path());
    } else {
        goesOn = toolstart::connectDatabases(ini, messages, forms, databases, needs);
    }
    QCOMPARE(goesOn, lines.isEmpty());
    if (lines.isEmpty()) {
        QVERIFY(messages.shown.isEmpty());
    } else {
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
        // The database's line comes last, after the expected ones. Wintrop on AcsOnly thus gives
        // three lines: PROFESSION, DEPARTMENT, then the path of the AcsOnly file.
        QCOMPARE(
            messages.last(),
            (lines + QStringList{QStringLiteral("База данных: ") + path(named)}).join(QLatin1Char('\n')));
    }
}

QTEST_MAIN(TstToolStart)
#include "tst_toolstart.moc"
