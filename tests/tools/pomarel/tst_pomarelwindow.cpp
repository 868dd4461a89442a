// Pomarel's window offscreen: the edits from the settings file, the two
// connection messages, a run with its error list, the kept connection, the
// remembered script path and the lost connection.

#include "core/base/appexception.h"
#include "shared/TFErrList.h"
#include "shared/codec.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "support/commandtable.h"
#include "support/testdb.h"
#include "tools/pomarel/TForm1.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace
{

const QString kConnected = QStringLiteral("Подключение выполнено");
const QString kNoConnection = QStringLiteral("Нет соединения с БД!");

// The window under test with everything it refers to. Members are built in the order of their
// declaration and destroyed in reverse, so database, messages and errors must stay above form,
// which is given references to them. The IniFile belongs to the test and has to outlive this
// object.
struct Window {
    explicit Window(IniFile& ini) : errors(messages), form(database, ini, messages, errors)
    {
        // Counts the requests to end the program instead of ending it, so the test process lives
        // on and can check the number.
        errors.terminateApplication = [this] { ++ended; };
        // Takes a copy of the list's lines in place of showing it, so a run returns to the test
        // without waiting for anybody to close a list.
        form.showErrorList = [this](TFErrList& list) { listed = list.lines(); };
    }
    db::Database database;
    ScriptedMessages messages;
    TAppException errors;
    pomarel::TForm1 form;
    // Keeps the lines of the last list shown until a test clears it; clear it before a run that is
    // expected to show none.
    QStringList listed;
    int ended = 0;
};

} // namespace

// The fixture's database and the folder for scripts are shared; each test makes its own settings
// file and Window, so edits, messages and connections do not carry over from one test to another.
class TstPomarelWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TestDb> m_fixture;
    QTemporaryDir m_dir;

    // Returns the full path, ready for the FESkr edit. The file is closed when f goes out of
    // scope, so its text is on disk before the run opens it.
    QString script(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_fixture = std::make_unique<testsupport::TestDb>();
    }

    void fillsItsEdits_data();
    void fillsItsEdits();
    void connectMessages();
    void runListsFailuresOnTheKeptConnection();
    void runGoesToTheTypedDatabase_data();
    void runGoesToTheTypedDatabase();
    void scriptPathIsRemembered();
    void lostConnectionEndsTheProgram();
    void commandTable();
};

void TstPomarelWindow::fillsItsEdits_data()
{
    QTest::addColumn<bool>("section");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("password");  // as stored
    QTest::addColumn<QStringList>("edits"); // EServ, EBase, EUser, EPass
    QTest::newRow("server and path") << true << "srv:/db/a.fdb" << XorEncodeText(QStringLiteral("секрет"))
                                     << QStringList{"srv", "/db/a.fdb", "OPER", "секрет"};
    QTest::newRow("drive letter") << true << "C:\\db\\a.gdb" << QString()
                                  << QStringList{"", "C:\\db\\a.gdb", "OPER", ""};
    // One character follows the encoded form of "ab". The edit must show "ab" with the extra
    // character ignored, and no message may appear.
    QTest::newRow("odd-length password")
        << true << "/db/a.fdb" << XorEncodeText(QStringLiteral("ab")) + QLatin1Char('c')
        << QStringList{"", "/db/a.fdb", "OPER", "ab"};
    // With section false nothing is written, so the edits must show the built-in defaults: a path
    // without a server, the user SYSDBA and an empty password.
    QTest::newRow("no settings file")
        << false << QString() << QString() << QStringList{"", "C:\\ZRN\\SKD\\DB\\tavren.gdb", "SYSDBA", ""};
}

void TstPomarelWindow::fillsItsEdits()
{
    QFETCH(bool, section);
    QFETCH(QString, database);
    QFETCH(QString, password);
    QFETCH(QStringList, edits);

    // A fresh folder for each row, so that the existence check at the end is not misled by a file
    // from an earlier row.
    QTemporaryDir dir;
    const QString path = dir.filePath(settings::fileName());
    IniFile ini(path);
    if (section)
        ini.writeStrings(settings::sectionLoginK(), {{QStringLiteral("Database"), database},
                                                     {QStringLiteral("UserName"), QStringLiteral("OPER")},
                                                     {QStringLiteral("Password"), password}});
    // The edits are filled by building the window; no click or show is needed.
    Window w(ini);
    QCOMPARE(
        (QStringList{w.form.EServ->text(), w.form.EBase->text(), w.form.EUser->text(), w.form.EPass->text()}),
        edits);
    QCOMPARE(w.form.EPass->echoMode(), QLineEdit::Password);
    QVERIFY(w.messages.shown.isEmpty());
    // The file may exist just in the rows where the test itself wrote the section.
    QCOMPARE(QFile::exists(path), section); // reading writes nothing
}

void TstPomarelWindow::connectMessages()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(settings::fileName()));
    Window w(ini);
    // The settings file is empty, so the edits hold the defaults; they are replaced by hand with
    // the fixture's path, and an empty server means a bare path is opened.
    w.form.EServ->clear();
    w.form.EBase->setText(m_fixture->path());
    w.form.EUser->setText(QStringLiteral("SYSDBA"));
    w.form.bbConnect->click();
    QVERIFY(w.database.connected());

    // The attempt with a missing file must also give up the connection made before: the window may
    // not stay connected to a database other than the one typed.
    w.form.EBase->setText(m_dir.filePath(QStringLiteral("missing.fdb")));
    w.form.bbConnect->click();
    QVERIFY(!w.database.connected());
    QCOMPARE(w.messages.texts(), (QStringList{kConnected, kNoConnection}));
    QCOMPARE(w.messages.shown[0].kind, IMessages::Kind::Information);
    QCOMPARE(w.messages.shown[1].kind, IMessages::Kind::Error);

    // No connection: the run stops before the file.
    w.form.FESkr->setText(m_dir.filePath(QStringLiteral("nothing.sql")));
    w.messages.clear();
    w.form.BBSkript->click();
    // nothing.sql does not exist either, yet the single message is about the connection, which
    // shows that it is tried before the script is looked for.
    QCOMPARE(w.messages.texts(), QStringList{kNoConnection});
}

void TstPomarelWindow::runListsFailuresOnTheKeptConnection()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(settings::fileName()));
    // The connection is stored before the window is built, so the edits come from the file and the
    // first run can connect without a click on bbConnect.
    settings::writeConnection(ini, {m_fixture->path(), QStringLiteral("SYSDBA"), QString()});
    Window w(ini);
    QCOMPARE(w.form.EBase->text(), m_fixture->path());

    // The first run connects from the edits.
    w.form.FESkr->setText(script(QStringLiteral("w1.sql"), "create table T_WIN (X integer)@\n"
                                                           "insert into T_NONE values (1)@\n"
                                                           "insert into T_WIN values (2)\n"));
    w.form.BBSkript->click();
    QVERIFY(w.database.connected());
    // Unlike outcomeText alone, the window adds a line with the database the script ran on.
    QCOMPARE(w.messages.texts(),
             QStringList{"Выполнение скрипта завершено с ошибками!\nБаза данных: " + m_fixture->path()});
    // The statement the engine refused comes first, then the last one, which has no "@" and did
    // not run.
    QCOMPARE(w.listed,
             (QStringList{"", "Команды не выполнившиеся в базе Tavren", "", "insert into T_NONE values (1)",
                          ";", "", "Не выполнено (нет строки с @):", "insert into T_WIN values (2)"}));

    // A later run on the same database and user keeps the connection, even
    // with another password typed.
    w.form.EPass->setText(QStringLiteral("other"));
    w.form.FESkr->setText(script(QStringLiteral("w2.sql"), "insert into T_WIN values (3)@\n"));
    w.messages.clear();
    // Emptied so that the isEmpty() check below proves this run showed no list, not that an old
    // one was overwritten.
    w.listed.clear();
    w.form.BBSkript->click();
    QCOMPARE(w.messages.texts(),
             QStringList{"Выполнение скрипта завершено.\nБаза данных: " + m_fixture->path()});
    QVERIFY(w.listed.isEmpty());
    // 3, not 5: the insert of 2 from the first script was left out, and this run's insert went to
    // the same database.
    QCOMPARE(db::scalar(w.database, QStringLiteral("select sum(X) from T_WIN")).toInt(), 3);

    // Another path typed: the run connects there or runs nothing.
    w.form.EBase->setText(QStringLiteral("/nowhere.fdb"));
    w.form.FESkr->setText(script(QStringLiteral("w3.sql"), "insert into T_WIN values (4)@\n"));
    w.messages.clear();
    w.form.BBSkript->click();
    QCOMPARE(w.messages.texts(), QStringList{kNoConnection});
    QVERIFY(!w.database.connected());
    // The window has no connection any more, so the table is read over a new one; the sum is still
    // 3, so the insert of 4 did not go to the old database.
    QCOMPARE(db::scalar(*m_fixture->connect(), QStringLiteral("select sum(X) from T_WIN")).toInt(), 3);

    // With a valid path typed again the connection succeeds, and the message is now about the
    // missing file, not the connection.
    w.form.EBase->setText(m_fixture->path());
    w.form.FESkr->setText(m_dir.filePath(QStringLiteral("absent.sql")));
    w.messages.clear();
    w.form.BBSkript->click();
    QCOMPARE(w.messages.texts(), QStringList{"Скрипт не найден!"});
    QCOMPARE(w.messages.shown.first().kind, IMessages::Kind::Error);
}

void TstPomarelWindow::runGoesToTheTypedDatabase_data()
{
    QTest::addColumn<bool>("otherUser");
    QTest::newRow("other path") << false;
    QTest::newRow("other path and user") << true;
}

void TstPomarelWindow::runGoesToTheTypedDatabase()
{
    QFETCH(bool, otherUser);
    // Two databases of this test's own: the table exists on B alone, so a script sent to A would
    // fail instead of passing unnoticed.
    testsupport::TestDb a;
    testsupport::TestDb b;
    {
        // The inner scope closes this connection before the window opens its own.
        const std::unique_ptr<db::Database> onB = b.connect();
        onB->execute(QStringLiteral("create table T_ON_B (X integer)"));
        // In the second row the script runs as POMAREL_B, who did not create the table and needs
        // the right to insert into it.
        onB->execute(QStringLiteral("grant all on T_ON_B to public"));
    }
    QTemporaryDir dir;
    IniFile ini(dir.filePath(settings::fileName()));
    settings::writeConnection(ini, {a.path(), QStringLiteral("SYSDBA"), QString()});
    Window w(ini);
    w.form.bbConnect->click();
    // Makes sure the window really is on A before B is typed; otherwise the run would test a first
    // connection, not a change of database.
    QCOMPARE(w.database.params().database, a.path());

    // Connected to A, B typed: the script runs on B.
    w.form.EBase->setText(b.path());
    // The embedded engine takes any user name as it is.
    const QString user = otherUser ? QStringLiteral("POMAREL_B") : QStringLiteral("SYSDBA");
    w.form.EUser->setText(user);
    w.form.FESkr->setText(script(QStringLiteral("onb.sql"), "insert into T_ON_B values (1)@\n"));
    w.messages.clear();
    w.form.BBSkript->click();
    QCOMPARE(w.messages.texts(), QStringList{"Выполнение скрипта завершено.\nБаза данных: " + b.path()});
    // The connection has moved to B for good, with the typed user, and was not just borrowed for
    // one script.
    QCOMPARE(w.database.params().database, b.path());
    QCOMPARE(w.database.params().user, user);
    QCOMPARE(db::scalar(*b.connect(), QStringLiteral("select count(*) from T_ON_B")).toInt(), 1);
    QVERIFY(!a.connect()->relationExists(QStringLiteral("T_ON_B")));
}

void TstPomarelWindow::scriptPathIsRemembered()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(settings::fileName()));
    // The Cyrillic file name checks that the path survives being written to the settings file and
    // read back. The file itself is not created, as no script is run here.
    const QString chosen = m_dir.filePath(QStringLiteral("Обновление.sql"));
    {
        Window w(ini);
        QVERIFY(w.form.FESkr->text().isEmpty());
        // Stands in for the file dialog; it is handed the current text of the edit, still empty
        // here, and its result goes into the edit.
        w.form.chooseScriptFile = [&](const QString& current) {
            // QVERIFY contains a bare "return;", which does not compile in a lambda returning a
            // QString, so it is wrapped in an inner lambda returning nothing. A failure marks the
            // test as failed but the path is still returned.
            [&] { QVERIFY(current.isEmpty()); }();
            return chosen;
        };
        w.form.FESkrBrowse->click();
        QCOMPARE(w.form.FESkr->text(), chosen);
        // The window is closed and then destroyed at the end of the scope, so the checks below
        // read what it left in the settings, not its live edit.
        w.form.BBClose->click();
    }
    QCOMPARE(ini.readString(QStringLiteral("Pomarel"), QStringLiteral("FESkr")), chosen);
    QVERIFY(!ini.sectionExists(settings::sectionLoginK())); // nothing else written
    Window again(ini);
    QCOMPARE(again.form.FESkr->text(), chosen);
}

void TstPomarelWindow::lostConnectionEndsTheProgram()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(settings::fileName()));
    settings::writeConnection(ini, {m_fixture->path(), QStringLiteral("SYSDBA"), QString()});
    Window w(ini);
    // Connects first, so that there is an open connection to lose and the message of this click
    // can be cleared.
    w.form.bbConnect->click();
    QVERIFY(w.database.connected());
    w.messages.clear();
    // The connection is cut between the connect and the run, so it is the run that meets the loss.
    testsupport::killConnection(*m_fixture, w.database);
    w.form.FESkr->setText(script(QStringLiteral("cut.sql"), "create table T_CUT (X integer)@\n"
                                                            "insert into T_CUT values (1)@\n"));
    w.form.BBSkript->click();
    // One message for two statements: the run ends at the loss and does not go on to the second
    // one or to the usual closing message.
    QCOMPARE(w.messages.texts(), QStringList{"Потеряна связь с БД! Приложение завершит свою работу"});
    // The program is asked to end exactly once.
    QCOMPARE(w.ended, 1);
    QVERIFY(w.listed.isEmpty());
    // Checked over a new connection: the run did not quietly reconnect and create the table.
    QVERIFY(!m_fixture->connect()->relationExists(QStringLiteral("T_CUT")));
}

void TstPomarelWindow::commandTable()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(settings::fileName()));
    Window w(ini);
    w.form.show();
    // Qt sends keyboard input to the active window, so the test waits for activation before the
    // commands are tried.
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    testsupport::checkCommands(&w.form,
                               {
                                   {"bbConnect", {}, "Выполнить соединение", "bbConnect"},
                                   {"BBSkript", {}, "Выполнить скрипт", "BBSkript"},
                                   {"FESkrBrowse", {}, "...", "FESkrBrowse"},
                               },
                               &w.messages);
}

// Has to stand below the class, together with the .moc include, because the class with Q_OBJECT is
// defined in this .cpp file.
QTEST_MAIN(TstPomarelWindow)
#include "tst_pomarelwindow.moc"
