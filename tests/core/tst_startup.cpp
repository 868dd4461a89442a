// The start-up sequence on fresh fixture databases.

#include "coresupport.h"

#include "core/base/appexception.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/startup.h"
#include "shared/clock.h"
#include "shared/connection.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/termination.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using coretest::exec;

namespace
{

// The expected texts are spelled out here instead of being taken from the program, so a changed
// wording fails the tests that compare against them.
const QString kOstrand = QStringLiteral("Выполните утилиту начального запуска Ostrand.exe!");
const QString kBadPath = QStringLiteral("Путь к базе данных указан некорректно!\n"
                                        "Это может привести к сбоям в работе программы!\n"
                                        "Для указания пути используйте IP-адрес сервера Таврен.");
// This text goes with a start-up that continues: versionCheck_data() pairs it with goesOn true and
// an unchanged recorded version.
const QString kOutdated = QStringLiteral(
    "У Вас установлена устаревшая версия программы! Обратитесь к администратору за обновлением.");
const QString kNoUpdater =
    QStringLiteral("Не удалось запустить программу обновления версии. Файл Brisgow.exe не найден!");
const QString kUpdaterFailed =
    QStringLiteral("Не удалось запустить программу обновления версии (Brisgow.exe)!");

// A workstation folder with its settings file pointing at a fresh database.
struct Fixture {
    // With passOffice true the database comes from coretest::schemaDb(); with false it is a plain
    // TestDb, which the sequence refuses. The version can be given so that the comparison with the
    // recorded one does not depend on the version of the build.
    explicit Fixture(bool passOffice = true, testsupport::AcsOptions options = {},
                     ProgramVersion version = programVersion())
        : t(passOffice ? coretest::schemaDb(options) : std::make_unique<testsupport::TestDb>(options))
    {
        // The trailing slash belongs to the value: the tests append file names to exeDir directly.
        exeDir = t->folder() + QLatin1Char('/');
        IniFile ini(exeDir + settings::fileName());
        settings::writeConnection(ini, {t->path(), QStringLiteral("SYSDBA"), QString()});
        // The data module gets the same session, messages and launcher objects that the tests
        // inspect afterwards, so whatever the sequence does to them is seen without asking
        // TMainDM.
        dm = std::make_unique<TMainDM>(session, messages, launcher, clock);
        // Ending the application is replaced by a counter: the test process lives on, and a test
        // can check that the request came exactly once.
        dm->terminateApplication = [this] { ++terminated; };
        errors = std::make_unique<TAppException>(messages, dm.get());
        // The hooks start out empty. The tests fill them in later through hooks(), so a hook has
        // to be set before the step that calls it.
        startup =
            std::make_unique<TStartup>(*dm, session, messages, launcher, *errors, TStartup::Hooks{}, version);
        // The login dialog has tests of its own; here an operator always logs in.
        startup->hooks().login = [] { return true; };
    }

    // Settings file, connection and the schema upgrade, as the sequence does
    // before the version check.
    void connectAndUpgrade()
    {
        // The order matters: the connection parameters come from the settings file, and the
        // upgrade works on the open connection. Messages shown on the way are dropped at the end,
        // so that a test compares just those of the step it calls next.
        startup->openSettings(exeDir);
        QVERIFY(startup->connectDatabase());
        startup->upgradeSchema();
        messages.clear();
    }

    // This runs on the data module's own connection, so it needs connectDatabase() or a run() that
    // got that far. Tests that must change the database before the start-up open a separate
    // connection with t->connect().
    void exec(const QString& sql, const QVariantList& params = {})
    {
        coretest::exec(dm->database(), sql, params);
    }
    QVariant scalar(const QString& sql) { return db::scalar(dm->database(), sql); }
    QString recorded()
    {
        return scalar(QStringLiteral(
                          "select LASTMAJVERSION||'.'||LASTMINVERSION||'.'||LASTRELEASE||'.'||LASTBUILD "
                          "from OPERFACTORS"))
            .toString();
    }

    // Members are destroyed in reverse order of declaration: the start-up object, the error
    // handler and the data module go before the session, messages, launcher and clock they were
    // built with, and the test database goes last. Keep that order when adding members.
    std::unique_ptr<testsupport::TestDb> t;
    QString exeDir;
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    std::unique_ptr<TMainDM> dm;
    std::unique_ptr<TAppException> errors;
    std::unique_ptr<TStartup> startup;
    // Counts the calls of the data module's terminateApplication; it stays 0 when a start-up ends
    // without asking for that.
    int terminated = 0;
};

} // namespace

// Qt Test runs the private slots as test functions and calls the slot with the same name plus
// _data first to get the rows. The tests build their own Fixture, one per data row, so they share
// no database, session or messages. The termination request is the exception: it lives outside the
// fixture and has to be cleared by the test that raises it.
class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void databaseWithoutPassOfficeTablesEndsTheProgram();
    void wholeSequence();
    void stepsRunInOrder();
    void logNumberingOffWarnsASuperadmin_data();
    void logNumberingOffWarnsASuperadmin();

    void networkSharePathGoesToTheDialog();
    void failedConnectionThenDialogCancel();
    void failedConnectionThenDialogStillFails();

    void versionCheck_data();
    void versionCheck();
    void versionWithoutRowIsInserted();
    void versionOfExistingWorkstations_data();
    void versionOfExistingWorkstations();
    void settingsFileInAnyLetterCase();

    void flags();
    void rightMasks();
    void rightMasksFailureIsSilent();
    void levels_data();
    void levels();
    void doorTable();
    void serverName();
    void serverLink_data();
    void serverLink();

    void errorBeforeLoginEndsTheProgram();
    void loginCancelledEndsTheProgram();
    void noLoginRefusesToRun();
    void errorAfterLoginStopsTheSequence();
    void lostConnectionInTheScriptRunnerEndsTheProgram();
    void lostConnectionAfterLoginEndsTheProgram();

    void badDatabase_data();
    void badDatabase();
    void noWorkstationTables_data();
    void noWorkstationTables();
    void missingColumnAfterTheUpgrade();
    void stopRequestInTheExpiryPassEndsTheProgram();
};

void TstStartup::databaseWithoutPassOfficeTablesEndsTheProgram()
{
    // The missing tables are found before the schema upgrade, which is why a table the upgrade
    // would add, GUEST_PARAM, must still be absent at the end.
    Fixture f(false);
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::EndProgram);
    QCOMPARE(f.messages.texts(), QStringList{kOstrand});
    QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Error);
    // Nothing of the upgrade happened.
    QVERIFY(!f.dm->database().relationExists(QStringLiteral("GUEST_PARAM")));
}

void TstStartup::wholeSequence()
{
    // Apart from the login, no hook that does work is set here. The run must still reach Ready
    // without a message, which shows that an unset hook is passed over; an unset connectServer,
    // for one, is not reported as a failed link.
    Fixture f;
    bool installed = false;
    f.startup->hooks().installAppException = [&] { installed = true; };
    QString versionText;
    f.startup->hooks().showVersion = [&](const QString& text) { versionText = text; };

    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::Ready);
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.texts().join(QLatin1Char('\n'))));
    QVERIFY(installed);
    QCOMPARE(versionText, QStringLiteral("Версия ") + QStringLiteral(VELCORA_VERSION));
    QCOMPARE(f.session.ExeDir, f.exeDir);
    QCOMPARE(f.session.IniPath, f.exeDir + QStringLiteral("Velcora.INI"));
    QVERIFY(f.session.Ini);
    QCOMPARE(f.session.ServerName, QStringLiteral("ACSSERVER"));
    // The address is the server name followed by a fixed suffix; the test serverName() shows what
    // is left of it when there is no name.
    QCOMPARE(f.session.ServerAddress, QStringLiteral("ACSSERVER/tavren_srv"));
    QVERIFY(!f.session.LocalHostName.isEmpty());
    QVERIFY(!f.session.Use256Levels);
    QVERIFY(!f.session.HasUsrDoorAccess);
    QCOMPARE(f.session.LinkHandle, 0);
    // The fresh database has no recorded version, so the program's own one is written during the
    // start-up.
    QCOMPARE(f.recorded(), QStringLiteral(VELCORA_VERSION));
    QVERIFY(f.dm->database().relationExists(QStringLiteral("GUEST_PARAM")));
}

void TstStartup::logNumberingOffWarnsASuperadmin_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<bool>("off");
    QTest::addColumn<QStringList>("shown");
    // The warning needs both conditions. The other two rows change one of them at a time, and the
    // list of messages has to be empty.
    QTest::newRow("superadmin, numbering off") << true << true << QStringList{logNumberingOffText()};
    QTest::newRow("superadmin, numbering on") << true << false << QStringList{};
    QTest::newRow("operator, numbering off") << false << true << QStringList{};
}

void TstStartup::logNumberingOffWarnsASuperadmin()
{
    QFETCH(bool, superAdmin);
    QFETCH(bool, off);
    QFETCH(QStringList, shown);
    Fixture f;
    // The trigger is switched off over a temporary connection that is gone at the end of the
    // statement, before run() opens its own.
    if (off)
        f.t->connect()->execute(QStringLiteral("ALTER TRIGGER TR_LOGTAB_N INACTIVE"));
    // The right is set inside the login hook, as a real login would determine it, so the check has
    // to come after the login to see it.
    f.startup->hooks().login = [&] {
        f.session.IsSuperAdmin = superAdmin;
        return true;
    };
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::Ready);
    QCOMPARE(f.messages.texts(), shown);
    if (!shown.isEmpty())
        QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Warning);
}

void TstStartup::stepsRunInOrder()
{
    // The hooks append a name to one shared list as they are called, so a step that is moved, left
    // out or run twice changes the list compared at the end.
    Fixture f;
    QStringList order;
    auto& h = f.startup->hooks();
    h.login = [&] {
        // The entry records whether the selection transaction is open at the moment of the login.
        // It must be active there and closed again once run() returns.
        order << (f.dm->pFIBTransactionSel.active() ? QStringLiteral("login in Sel")
                                                    : QStringLiteral("login"));
        return true;
    };
    // A withWait hook has to call work() itself: the steps handed to it run nowhere else. The
    // caption is noted first, so it must stand before the steps in the list.
    h.withWait = [&](const QString& caption, const std::function<void()>& work) {
        order << caption;
        work();
    };
    h.buildOrgTree = [&] { order << QStringLiteral("tree"); };
    h.connectServer = [&] {
        order << QStringLiteral("server");
        f.session.LinkHandle = 5;
        // A positive result counts as a connected link, so no message is expected; 0 and -1 are
        // the failures tried in serverLink_data().
        return 5;
    };
    h.checkBlock = [&] { order << QStringLiteral("expiry"); };
    h.installAppException = [&] { order << QStringLiteral("handler"); };
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::Ready);
    QCOMPARE(order,
             (QStringList{QStringLiteral("login in Sel"),
                          QStringLiteral("Идет подготовка программы к работе..."), QStringLiteral("tree"),
                          QStringLiteral("server"), QStringLiteral("expiry"), QStringLiteral("handler")}));
    QVERIFY(!f.dm->pFIBTransactionSel.active());
    QVERIFY(f.messages.shown.isEmpty());
}

void TstStartup::networkSharePathGoesToTheDialog()
{
    Fixture f;
    {
        // The block ends the life of this IniFile before openSettings() opens the same file.
        IniFile ini(f.exeDir + settings::fileName());
        settings::writeConnection(
            ini, {QStringLiteral("\\\\server\\share\\acs.fdb"), QStringLiteral("SYSDBA"), {}});
    }
    QStringList attempts;
    // The start value -1 tells "the dialog was never shown" apart from 0, "shown before any
    // connection was tried". The test demands 0: a network share path is refused by its form,
    // without an attempt to open it.
    int attemptsBeforeDialog = -1;
    auto& h = f.startup->hooks();
    // The hook takes the place of the connection step, so it must still connect through the data
    // module; otherwise connected() would be false at the end.
    h.connector = [&](const db::ConnectParams& p) {
        attempts << p.database;
        f.dm->connect(p);
    };
    // The dialog is played by writing a usable path to the settings file and returning true. The
    // start-up then has to read the file again, since the only attempt recorded is the one with
    // the new path.
    h.connectionDialog = [&](const QString&) {
        attemptsBeforeDialog = static_cast<int>(attempts.size());
        IniFile ini(f.exeDir + settings::fileName());
        settings::writeConnection(ini, {f.t->path(), QStringLiteral("SYSDBA"), {}});
        return true;
    };
    f.startup->openSettings(f.exeDir);
    QVERIFY(f.startup->connectDatabase());
    QCOMPARE(attemptsBeforeDialog, 0);
    QCOMPARE(attempts, QStringList{f.t->path()});
    QCOMPARE(f.messages.texts(), QStringList{kBadPath});
    QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Warning);
    QVERIFY(f.dm->database().connected());
}

void TstStartup::failedConnectionThenDialogCancel()
{
    Fixture f;
    {
        IniFile ini(f.exeDir + settings::fileName());
        // The path is well formed but there is no such file, so this failure comes from the
        // connection attempt and not from the check of the path.
        settings::writeConnection(ini,
                                  {f.exeDir + QStringLiteral("missing.fdb"), QStringLiteral("SYSDBA"), {}});
    }
    int dialogs = 0;
    f.startup->hooks().connectionDialog = [&](const QString&) {
        ++dialogs;
        return false;
    };
    // A cancelled dialog ends the program silently: the operator has already seen the failure
    // there, and a message box on top would repeat it.
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::EndProgram);
    QCOMPARE(dialogs, 1);
    QVERIFY(f.messages.shown.isEmpty());
    QVERIFY(!f.dm->database().connected());
}

void TstStartup::failedConnectionThenDialogStillFails()
{
    Fixture f;
    {
        IniFile ini(f.exeDir + settings::fileName());
        settings::writeConnection(ini,
                                  {f.exeDir + QStringLiteral("missing.fdb"), QStringLiteral("SYSDBA"), {}});
    }
    // The dialog is accepted but the settings stay as they were, so the second attempt fails like
    // the first. This time the reason is shown in a message, under the line about the missing
    // connection, and the program ends.
    f.startup->hooks().connectionDialog = [&](const QString&) { return true; };
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::EndProgram);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Нет соединения с БД \"Таврен\"!\n"
                                        "Файл базы данных не найден или не открывается.")});
    QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Error);
}

void TstStartup::versionCheck_data()
{
    // A row gives the running version, the recorded version and the update mode, then what the
    // updater does, and then the expected results. goesOn is the return value of checkVersion():
    // false means that the updater has taken over and the start-up must not continue.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QVariant>("doUpdate");
    QTest::addColumn<bool>("updaterPresent");
    QTest::addColumn<bool>("updaterStarts");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("recordedAfter");
    QTest::addColumn<int>("started");

    QTest::newRow("program newer by minor") << "2.3.0.0"
                                            << "2.2.9.9" << QVariant("1") << true << true << true << ""
                                            << "2.3.0.0" << 0;
    // The parts are compared as numbers: 10 is above 9, whereas as text "10" would sort before
    // "9". The missing updater does not matter, because a newer program never looks for it.
    QTest::newRow("program newer by build") << "2.2.0.10"
                                            << "2.2.0.9" << QVariant("0") << false << true << true << ""
                                            << "2.2.0.10" << 0;
    QTest::newRow("equal") << "2.2.1.5"
                           << "2.2.1.5" << QVariant("1") << true << true << true << ""
                           << "2.2.1.5" << 0;
    // With updates off an older program is told about it but may go on, and the higher recorded
    // version is kept; writing its own would hide the newer version from the other workstations.
    QTest::newRow("database newer, updates off")
        << "2.2.0.0"
        << "3.0.0.0" << QVariant("0") << true << true << true << kOutdated << "3.0.0.0" << 0;
    // A null update mode is treated like "0".
    QTest::newRow("database newer, updates unset")
        << "2.2.0.0"
        << "3.0.0.0" << QVariant() << true << true << true << kOutdated << "3.0.0.0" << 0;
    // The modes "1" and "2" have the same effect here: the updater is started once, nothing is
    // shown and the start-up does not go on.
    QTest::newRow("database newer, updates over HTTP")
        << "2.2.0.0"
        << "3.0.0.0" << QVariant("1") << true << true << false << ""
        << "3.0.0.0" << 1;
    QTest::newRow("database newer, updates from a folder")
        << "2.2.0.0"
        << "2.2.0.1" << QVariant("2") << true << true << false << ""
        << "2.2.0.1" << 1;
    // When the updater cannot do its work the operator is told and the start-up continues. Here
    // the file is absent, so no launch is even tried and started stays 0.
    QTest::newRow("updater missing") << "2.2.0.0"
                                     << "3.0.0.0" << QVariant("1") << false << true << true << kNoUpdater
                                     << "3.0.0.0" << 0;
    // The launcher records the attempt even though it reports failure, hence 1 start together with
    // the error message.
    QTest::newRow("updater does not start")
        << "2.2.0.0"
        << "3.0.0.0" << QVariant("2") << true << false << true << kUpdaterFailed << "3.0.0.0" << 1;
}

void TstStartup::versionCheck()
{
    QFETCH(QString, program);
    QFETCH(QString, recorded);
    QFETCH(QVariant, doUpdate);
    QFETCH(bool, updaterPresent);
    QFETCH(bool, updaterStarts);
    QFETCH(bool, goesOn);
    QFETCH(QString, message);
    QFETCH(QString, recordedAfter);
    QFETCH(int, started);

    Fixture f(true, {}, ProgramVersion::parse(program));
    // The row is inserted after this call because f.exec() works on the data module's connection,
    // which does not exist earlier.
    f.connectAndUpgrade();
    const ProgramVersion r = ProgramVersion::parse(recorded);
    f.exec(QStringLiteral("insert into OPERFACTORS (LASTMAJVERSION, LASTMINVERSION, LASTRELEASE, LASTBUILD, "
                          "DOUPDATE, FULLDEP) values (?, ?, ?, ?, ?, '1')"),
           {r.major, r.minor, r.release, r.build, doUpdate});
    // An empty file is enough: only its presence is looked at, and the recording launcher does not
    // run it. The file name has no .exe, although the messages mention Brisgow.exe.
    if (updaterPresent) {
        QFile updater(f.exeDir + QStringLiteral("Brisgow"));
        QVERIFY(updater.open(QIODevice::WriteOnly));
    }
    f.launcher.startResult = updaterStarts;

    QCOMPARE(f.startup->checkVersion(), goesOn);
    QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(f.recorded(), recordedAfter);
    // Recording a version updates the existing row. A second row would make it unclear which one
    // holds the version.
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from OPERFACTORS")).toInt(), 1);
    QCOMPARE(f.launcher.started.size(), started);
    if (started)
        QCOMPARE(f.launcher.started.first(), f.exeDir + QStringLiteral("Brisgow"));
    // FULLDEP is '1' in the inserted row and must reach the session in all data rows, including
    // those where the updater starts or fails.
    QVERIFY(f.session.FullDepNames);
}

void TstStartup::versionWithoutRowIsInserted()
{
    Fixture f(true, {}, ProgramVersion{1, 2, 3, 4});
    f.connectAndUpgrade();
    const RecordedVersion before = f.startup->readRecordedVersion();
    QVERIFY(!before.hasRow);
    QVERIFY(!before.updatesOn);
    QCOMPARE(before.version, ProgramVersion{});
    QVERIFY(f.startup->checkVersion());
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(f.recorded(), QStringLiteral("1.2.3.4"));
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from OPERFACTORS")).toInt(), 1);
    QVERIFY(!f.session.FullDepNames);
}

// The existing workstations run the 2.2 line and record it: this program is
// newer than every 2.2 version, so it starts without the outdated message and
// records its own version.
void TstStartup::versionOfExistingWorkstations_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("doUpdate");
    QTest::newRow("2.2.9.9, updates off") << "2.2.9.9"
                                          << "0";
    QTest::newRow("2.2.9.9, updates on") << "2.2.9.9"
                                         << "1";
    // 32767 is the highest value of a signed 16-bit number. Minor version 2 still decides against
    // a higher one, however large the release and build are.
    QTest::newRow("highest 2.2 the columns hold") << "2.2.32767.32767"
                                                  << "2";
}

void TstStartup::versionOfExistingWorkstations()
{
    QFETCH(QString, recorded);
    QFETCH(QString, doUpdate);
    // The whole test rests on the version of the build being above 2.2. If that stops being true,
    // it fails here, with the cause visible, and not later with an unexpected message.
    QVERIFY(programVersion() > ProgramVersion::parse(recorded));
    Fixture f;
    {
        // The row is written before run() over a separate connection, which the block closes, so
        // the start-up meets it as an existing workstation would have left it.
        auto database = f.t->connect();
        const ProgramVersion r = ProgramVersion::parse(recorded);
        database->execute(
            QStringLiteral("insert into OPERFACTORS (LASTMAJVERSION, LASTMINVERSION, LASTRELEASE, "
                           "LASTBUILD, DOUPDATE) values (?, ?, ?, ?, ?)"),
            {r.major, r.minor, r.release, r.build, doUpdate});
    }
    // The updater is put in place so that a wrong comparison would show up as a launch in the rows
    // with updates on, in place of a message about a missing file.
    QFile updater(f.exeDir + QStringLiteral("Brisgow"));
    QVERIFY(updater.open(QIODevice::WriteOnly));
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::Ready);
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.texts().join(QLatin1Char('\n'))));
    QVERIFY(f.launcher.started.isEmpty());
    QCOMPARE(f.recorded(), QStringLiteral(VELCORA_VERSION));
}

// A program folder taken over from a Windows workstation may hold the
// settings file in another letter case: it is the one used.
void TstStartup::settingsFileInAnyLetterCase()
{
    Fixture f;
    // The folder now holds the file under the other spelling alone. The recorded path must use
    // that spelling, and no second file with the usual name may appear beside it, or the settings
    // would be split between two files.
    QVERIFY(QFile::rename(f.exeDir + settings::fileName(), f.exeDir + QStringLiteral("VELCORA.ini")));
    f.startup->openSettings(f.exeDir);
    QCOMPARE(f.session.IniPath, f.exeDir + QStringLiteral("VELCORA.ini"));
    QVERIFY(f.startup->connectDatabase());
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(f.dm->database().params().database, f.t->path());
    QVERIFY(!QFile::exists(f.exeDir + settings::fileName()));
}

void TstStartup::flags()
{
    Fixture f;
    {
        IniFile ini(f.exeDir + settings::fileName());
        ini.writeBool(settings::sectionParams(), settings::keyManualEntry(), true);
        ini.writeBool(settings::sectionParams(), settings::keyTest(), true);
        ini.writeInteger(settings::sectionParams(), settings::keyPhoto(), 3);
    }
    // openSettings() has to come first, since readFlags() takes its values from the settings it
    // opened. No database connection is needed.
    f.startup->openSettings(f.exeDir);
    f.startup->readFlags();
    QVERIFY(f.session.ManualCardEntry);
    QVERIFY(f.session.TestMode);
    QCOMPARE(f.session.PhotoDevice, 3);
}

// The masks themselves are tested in tests/shared: here the step clears
// them, writes only what changed and shows nothing.
void TstStartup::rightMasks()
{
    Fixture f;
    f.startup->openSettings(f.exeDir);
    QVERIFY(f.startup->connectDatabase());
    // The trigger adds 1 to the generator for every updated row of CARTAB, which makes the number
    // of writes countable. The generator must exist before the trigger that refers to it.
    f.exec(QStringLiteral("create generator CARTAB_WRITES"));
    f.exec(QStringLiteral("create trigger CARTAB_COUNT for CARTAB after update as declare x integer; "
                          "begin x = gen_id(CARTAB_WRITES, 1); end"));
    f.startup->clearRightMasks();
    QCOMPARE(f.scalar(QStringLiteral("select RIGHTMASK from CARTAB where N=1")).toByteArray().toHex(),
             QByteArray("7ffee3fbffffffff"));
    QCOMPARE(f.scalar(QStringLiteral("select RIGHTMASK from CARTAB where N=2")).toByteArray().toHex(),
             QByteArray("7ffee3fbffffffff"));
    // gen_id with a step of 0 reads the generator without changing it. Rows 1 and 2 both end up
    // with the expected mask, but the count is 1: the row that already had it was not written
    // again.
    QCOMPARE(f.scalar(QStringLiteral("select gen_id(CARTAB_WRITES, 0) from RDB$DATABASE")).toInt(), 1);
    QVERIFY(f.messages.shown.isEmpty());
}

void TstStartup::rightMasksFailureIsSilent()
{
    Fixture f;
    f.startup->openSettings(f.exeDir);
    QVERIFY(f.startup->connectDatabase());
    // Without its table the step is bound to fail. It must neither show a message nor let an
    // exception out, as that would fail the test.
    f.exec(QStringLiteral("drop table CARTAB"));
    f.startup->clearRightMasks();
    QVERIFY(f.messages.shown.isEmpty());
}

void TstStartup::levels_data()
{
    QTest::addColumn<bool>("levels256");
    QTest::addColumn<QString>("verfield");
    QTest::addColumn<bool>("deleteRow");
    QTest::addColumn<bool>("use256");
    QTest::addColumn<bool>("told");
    QTest::newRow("32 levels") << false << QString() << false << false << false;
    QTest::newRow("256 levels") << true << QString() << false << true << false;
    // The database is made for 32 levels and then marked in lower case; 256 levels are still
    // expected, so the comparison ignores the case.
    QTest::newRow("lower case") << false << "use256" << false << true << false;
    // Without a row the start-up falls back to 32 levels and tells the operator to make the
    // setting.
    QTest::newRow("no row") << false << QString() << true << false << true;
}

void TstStartup::levels()
{
    QFETCH(bool, levels256);
    QFETCH(QString, verfield);
    QFETCH(bool, deleteRow);
    QFETCH(bool, use256);
    QFETCH(bool, told);
    Fixture f(true, testsupport::AcsOptions{false, levels256});
    f.startup->openSettings(f.exeDir);
    QVERIFY(f.startup->connectDatabase());
    if (!verfield.isEmpty())
        f.exec(QStringLiteral("update VERSIONTAB set VERFIELD2=?"), {verfield});
    if (deleteRow)
        f.exec(QStringLiteral("delete from VERSIONTAB"));
    // The session starts with the opposite of the expected value, so a readLevels() that leaves it
    // untouched fails in every row, also where false is expected.
    f.session.Use256Levels = !use256;
    f.startup->readLevels();
    QCOMPARE(f.session.Use256Levels, use256);
    QCOMPARE(f.messages.texts(),
             told ? QStringList{QStringLiteral(
                        "Количество уровней доступа в системе (32 или 256) явно не указано. "
                        "Выполните настройку в диалоге \"Параметры\".")}
                  : QStringList());
}

void TstStartup::doorTable()
{
    // The option decides whether the fixture database has access rights per door, and the flag in
    // the session must follow it in both directions. The fixture is made anew in each pass, so
    // nothing carries over.
    for (bool perDoor : {false, true}) {
        Fixture f(true, testsupport::AcsOptions{perDoor, false});
        f.startup->openSettings(f.exeDir);
        QVERIFY(f.startup->connectDatabase());
        f.startup->readDoorTable();
        QCOMPARE(f.session.HasUsrDoorAccess, perDoor);
    }
}

void TstStartup::serverName()
{
    Fixture f;
    f.startup->openSettings(f.exeDir);
    QVERIFY(f.startup->connectDatabase());
    // With COMPTAB empty the step reports an error but does not throw. The name is empty and the
    // address consists of the suffix alone.
    f.exec(QStringLiteral("delete from COMPTAB"));
    f.startup->readServerName();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Не определено имя сервера!")});
    QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Error);
    QCOMPARE(f.session.ServerName, QString());
    QCOMPARE(f.session.ServerAddress, QStringLiteral("/tavren_srv"));
}

void TstStartup::serverLink_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<bool>("told");
    QTest::newRow("connected") << 3 << false << false;
    QTest::newRow("failed") << 0 << false << true;
    // Test mode silences the message about the failed link; it does not change the result the hook
    // returned.
    QTest::newRow("failed in test mode") << -1 << true << false;
}

void TstStartup::serverLink()
{
    QFETCH(int, result);
    QFETCH(bool, testMode);
    QFETCH(bool, told);
    Fixture f;
    f.session.TestMode = testMode;
    // The session starts with an old handle, 9, and the hook looks at it while it runs. It must
    // see 0: the old handle is cleared before the new link is tried, so a failed attempt cannot
    // leave it behind.
    f.session.LinkHandle = 9;
    int handleSeen = -1;
    f.startup->hooks().connectServer = [&] {
        handleSeen = f.session.LinkHandle;
        return result;
    };
    f.startup->connectServerLink();
    QCOMPARE(handleSeen, 0);
    QCOMPARE(f.messages.texts(), told ? QStringList{QStringLiteral(
                                            "Связь с сервером ТАВРЕНа HE установлена!\n\r"
                                            "Осмотрите сетевые соединения или обратитесь в службу поддержки")}
                                      : QStringList());
}

void TstStartup::errorBeforeLoginEndsTheProgram()
{
    Fixture f;
    bool later = false;
    // A plain std::runtime_error is thrown, not a db::Error, to show that other exceptions are
    // caught as well. Before the login is complete an error means EndProgram; the same kind of
    // failure later gives Stopped, see errorAfterLoginStopsTheSequence().
    f.startup->hooks().login = []() -> bool { throw std::runtime_error("Сбой входа"); };
    f.startup->hooks().buildOrgTree = [&] { later = true; };
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::EndProgram);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Сбой входа")});
    QVERIFY(!later);
}

void TstStartup::noLoginRefusesToRun()
{
    Fixture f;
    // Without a login hook there would be nobody to check the operator, so the start-up refuses at
    // once. An unset login is thus handled differently from the other hooks, which may stay empty.
    f.startup->hooks().login = nullptr;
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::EndProgram);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Вход оператора не подключён. Программа не может быть запущена.")});
    // Nothing was done: no settings file read, no connection made.
    QVERIFY(f.session.IniPath.isEmpty());
    QVERIFY(!f.dm->database().connected());
    // The step refuses on its own too, not just through the check at the beginning of run().
    QVERIFY(!f.startup->loginOperator());
}

void TstStartup::loginCancelledEndsTheProgram()
{
    Fixture f;
    // Cancelling is the operator's own decision, so the program ends without a message.
    f.startup->hooks().login = [] { return false; };
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::EndProgram);
    QVERIFY(f.messages.shown.isEmpty());
}

void TstStartup::errorAfterLoginStopsTheSequence()
{
    Fixture f;
    bool installed = false;
    // The expiry check comes after the login, so its error is shown and the outcome is Stopped,
    // not EndProgram. The steps behind it, here the installation of the handler, are left out.
    f.startup->hooks().checkBlock = [] { throw db::Error(QStringLiteral("Ошибка проверки"), {335544321}); };
    f.startup->hooks().installAppException = [&] { installed = true; };
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::Stopped);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Ошибка проверки")});
    QVERIFY(!installed);
}

void TstStartup::lostConnectionInTheScriptRunnerEndsTheProgram()
{
    // The database goes away while the upgrade script runs: no list of
    // failed statements, no "done with errors", no further step; the lost
    // connection is told once and the program ends.
    Fixture f;
    {
        auto database = f.t->connect();
        // The database is set back to an older schema to give the upgrade script statements to
        // run; otherwise the progress hook might not be called three times.
        coretest::downgradeToOlderSchema(*database);
    }
    int steps = 0;
    bool progressEnded = false;
    bool listShown = false;
    bool loggedIn = false;
    TStartup::Hooks& h = f.startup->hooks();
    h.updateUi.progress.step = [&] {
        // The connection is cut in the third progress step. The count must still be 3 afterwards,
        // which shows that the runner gave up there and did not try the remaining statements one
        // after another.
        if (++steps == 3)
            testsupport::killConnection(*f.t, f.dm->database());
    };
    // The progress display has to be closed even when the runner is left early, or it would stay
    // on the screen.
    h.updateUi.progress.end = [&] { progressEnded = true; };
    h.updateUi.showErrorList = [&](const QStringList&) { listShown = true; };
    // The assignment is also the return value: the hook notes that it was called and lets the
    // login succeed.
    h.login = [&] { return loggedIn = true; };
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::EndProgram);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Потеряна связь с БД! Приложение завершит свою работу")});
    QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Error);
    QCOMPARE(f.terminated, 1);
    QCOMPARE(steps, 3);
    QVERIFY(progressEnded);
    QVERIFY(!listShown);
    QVERIFY(!loggedIn);
}

void TstStartup::lostConnectionAfterLoginEndsTheProgram()
{
    Fixture f;
    bool installed = false;
    // The connection is cut after the login. An ordinary error at this stage gives Stopped, but
    // without a database the program cannot go on, so the outcome is EndProgram and termination is
    // requested once.
    f.startup->hooks().buildOrgTree = [&] { testsupport::killConnection(*f.t, f.dm->database()); };
    f.startup->hooks().installAppException = [&] { installed = true; };
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::EndProgram);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Потеряна связь с БД! Приложение завершит свою работу")});
    QCOMPARE(f.terminated, 1);
    QVERIFY(!installed);
}

namespace
{

// What a start-up could have written: the catalogue, the recorded version,
// the rights masks.
QStringList written(const testsupport::TestDb& t)
{
    // The state is read over a separate connection and in a read-only transaction, so taking it
    // cannot itself change what is compared.
    auto database = t.connect();
    QStringList out = coretest::catalogue(*database);
    db::Transaction tr(*database, db::Transaction::ReadOnly);
    // The values of all rows are put into one flat list. The order by N keeps the masks in the
    // same sequence in both snapshots, so a difference means a changed value.
    for (const char* sql : {"select * from OPERFACTORS", "select N, RIGHTMASK from CARTAB order by N"})
        for (const QVariantList& row : db::selectAll(tr, QString::fromUtf8(sql)))
            for (const QVariant& v : row)
                out << v.toString();
    tr.commit();
    return out;
}

} // namespace

// A database the workstation cannot work with is told, with its reason, and
// nothing is written: a file that is no database goes to the connection
// dialog and then ends the program; a read-only database and a database
// without a table it needs end the program before the login.
void TstStartup::badDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // given to the connection dialog; empty: connected
    QTest::addColumn<QString>("message");

    // For a failed connection the dialog gets the bare reason, and the final message is this line
    // with the same reason below it. The rows are put together from these parts to keep the two in
    // step.
    const QString noConnection = QStringLiteral("Нет соединения с БД \"Таврен\"!\n");
    const QString damaged = QStringLiteral("Файл повреждён или не является базой данных.");
    const QString noDatabase = QStringLiteral("Файл не является базой данных.");
    const QString noWrite =
        QStringLiteral("Нет прав на запись в файл базы данных у пользователя, под которым "
                       "работает программа или сервер базы данных: файл можно только "
                       "читать. Проверьте права доступа к файлу.");
    QTest::newRow("short text file") << "short text" << damaged << noConnection + damaged;
    QTest::newRow("text file") << "text" << noDatabase << noConnection + noDatabase;
    QTest::newRow("truncated database") << "truncated" << damaged << noConnection + damaged;
    // The engine, run as root, reads a file without permissions and refuses
    // it read-write access.
    QTest::newRow("file without permission") << "no permission" << noWrite << noConnection + noWrite;
    QTest::newRow("file without write permission") << "no write" << noWrite << noConnection + noWrite;
    QTest::newRow("read-only, current schema") << "read-only" << QString() << connection::readOnlyText();
    QTest::newRow("read-only, older schema") << "read-only older" << QString() << connection::readOnlyText();
    // From here on the kind is the name of the table that the test drops, so a further table needs
    // a new row and no new branch.
    QTest::newRow("HIST_USER dropped")
        << "HIST_USER" << QString()
        << QStringLiteral("В базе данных нет таблицы HIST_USER. Запустите Ostrand.");
    QTest::newRow("HIST_PCARD dropped")
        << "HIST_PCARD" << QString()
        << QStringLiteral("В базе данных нет таблицы HIST_PCARD. Запустите Ostrand.");
    QTest::newRow("DBCMDS dropped")
        << "DBCMDS" << QString()
        << QStringLiteral(
               "В базе данных нет таблицы DBCMDS системы Таврен. Проверьте параметры подключения к БД.");
}

void TstStartup::badDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(QString, message);

    Fixture f;
    QString path = f.t->path();
    const QString other = f.exeDir + QStringLiteral("other.fdb");
    if (kind == QLatin1String("short text") || kind == QLatin1String("text")) {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One line is 35 bytes in UTF-8 and 2000 of them are 70000. The short file is reported as
        // damaged, the long one as not being a database.
        file.write(QStringLiteral("Это не база данных.\n")
                       .repeated(kind == QLatin1String("text") ? 2000 : 1)
                       .toUtf8());
        path = other;
    } else if (kind == QLatin1String("truncated")) {
        QFile whole(f.t->path());
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first 20000 bytes keep the beginning of a real database, while the rest of it is
        // missing.
        file.write(whole.read(20000));
        path = other;
    } else if (kind == QLatin1String("no permission") || kind == QLatin1String("no write")) {
        QVERIFY(QFile::copy(f.t->path(), other));
        path = other;
    } else {
        auto database = f.t->connect();
        if (kind == QLatin1String("read-only older"))
            coretest::downgradeToOlderSchema(*database);
        if (!kind.startsWith(QLatin1String("read-only")))
            database->execute(QStringLiteral("drop table %1").arg(kind));
        // The connection that made the changes is closed before the file is switched to read-only
        // and before the start-up opens it.
        database->disconnect();
        if (kind.startsWith(QLatin1String("read-only")))
            testsupport::setReadOnly(path);
    }
    {
        IniFile ini(f.exeDir + settings::fileName());
        settings::writeConnection(ini, {path, QStringLiteral("SYSDBA"), {}});
    }
    QByteArray bytes;
    QStringList before;
    // The files named other.fdb are compared byte by byte, because most of them cannot be opened
    // as a database. The content is read before the permissions are taken away. For the rest,
    // written() is called after the preparation, so the dropped table or older schema is part of
    // the expected state.
    if (path == other) {
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
        if (kind == QLatin1String("no permission"))
            QVERIFY(QFile::setPermissions(other, QFileDevice::Permissions()));
        if (kind == QLatin1String("no write"))
            QVERIFY(QFile::setPermissions(other, QFileDevice::ReadOwner));
    } else {
        before = written(*f.t);
    }

    QStringList reasons;
    f.startup->hooks().connectionDialog = [&](const QString& why) {
        reasons << why;
        return true; // the same settings once more
    };
    bool loggedIn = false;
    f.startup->hooks().login = [&] { return loggedIn = true; };
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::EndProgram);
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Error);
    // One reason at most is expected: after the second failed attempt the dialog is not offered
    // again, or this hook, which always returns true, would keep the start-up going round.
    QCOMPARE(reasons, reason.isEmpty() ? QStringList{} : QStringList{reason});
    QVERIFY(!loggedIn);
    // The start-up's connection is closed before the database is examined again.
    f.dm->database().disconnect();
    if (path == other) {
        // The owner's rights are given back first, since the file could not be read for the
        // comparison without them.
        QVERIFY(QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    } else {
        QCOMPARE(written(*f.t), before);
    }
}

void TstStartup::noWorkstationTables_data()
{
    QTest::addColumn<bool>("acs");
    QTest::newRow("no ACS tables") << false;
    QTest::newRow("ACS without the pass office") << true;
}

// A database without the workstation's tables is refused in Russian before
// the login, and nothing is written to it.
void TstStartup::noWorkstationTables()
{
    QFETCH(bool, acs);
    Fixture f(false);
    QString path = f.t->path();
    // For the row without ACS tables an empty database is created and the settings are pointed at
    // it. The other row uses the fixture's own database, which was made without the pass office.
    if (!acs) {
        path = f.exeDir + QStringLiteral("bare.fdb");
        db::ConnectParams p;
        p.database = path;
        db::Database::create(p);
        IniFile ini(f.exeDir + settings::fileName());
        settings::writeConnection(ini, {path, QStringLiteral("SYSDBA"), {}});
    }
    // Each call opens a connection of its own that closes on return, so none is left open while
    // run() works on the same file.
    const auto catalogue = [&] {
        db::Database d;
        db::ConnectParams p;
        p.database = path;
        d.connect(p);
        return coretest::catalogue(d);
    };
    const QStringList before = catalogue();
    bool loggedIn = false;
    f.startup->hooks().login = [&] { return loggedIn = true; };
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::EndProgram);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Выполните утилиту начального запуска Ostrand.exe!")});
    QVERIFY(!loggedIn);
    f.dm->database().disconnect();
    QCOMPARE(catalogue(), before);
}

// A column the workstation needs that the upgrade does not make is named
// after the upgrade, before the login.
void TstStartup::missingColumnAfterTheUpgrade()
{
    Fixture f;
    {
        auto database = f.t->connect();
        database->execute(QStringLiteral("alter table PERSONNEL drop STATUS_"));
        database->execute(QStringLiteral("alter table PLANTS drop SCHEM_ID"));
    }
    bool loggedIn = false;
    f.startup->hooks().login = [&] { return loggedIn = true; };
    QCOMPARE(f.startup->run(f.exeDir), TStartup::Outcome::EndProgram);
    // Both missing columns are named in a single message, one per line. PLANTS comes first
    // although PERSONNEL was changed first, so the order is that of the program's own check and
    // not that of the changes.
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("В таблице PLANTS нет поля SCHEM_ID. Запустите "
                                                            "Ostrand.\nВ таблице PERSONNEL нет поля STATUS_. "
                                                            "Запустите Ostrand.")});
    QVERIFY(!loggedIn);
}

// A stop request taken in the expiry pass ends the start-up: the remaining
// steps do not run and nothing is told.
void TstStartup::stopRequestInTheExpiryPassEndsTheProgram()
{
    Fixture f;
    bool installed = false;
    f.startup->hooks().checkBlock = [] {
        requestTermination();
        stopIfRequested();
    };
    f.startup->hooks().installAppException = [&] { installed = true; };
    // The outcome is kept and the request cleared before anything is compared. A failing QCOMPARE
    // returns from the test at once, and a request still pending would then stop the start-ups of
    // later tests.
    const TStartup::Outcome outcome = f.startup->run(f.exeDir);
    clearTerminationRequest();
    QCOMPARE(outcome, TStartup::Outcome::EndProgram);
    QVERIFY(f.messages.shown.isEmpty());
    QVERIFY(!installed);
}

// The guiless main creates a QCoreApplication, so the tests run without a display; dialogs and
// windows are stood in for by hooks. The .moc file is included because the class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
