// The main window under the offscreen platform: start-up, status bar, the
// closing question, the connection dialog and the application-wide handler.

#include "coresupport.h"

#include <csignal>

#include "core/base/appexception.h"
#include "core/base/mainmenu.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "core/mainwindow/TFMain.h"
#include "core/mainwindow/workstation.h"
#include "core/operators/TFInitCli.h"
#include "core/org/TFFindDep.h"
#include "core/org/TFSprDep.h"
#include "core/org/TFStruct.h"
#include "printing/spreadsheet.h"
#include "shared/TFCParam.h"
#include "shared/TFErrList.h"
#include "shared/clock.h"
#include "shared/codec.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/termination.h"
#include "tests/support/commandtable.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

// Everything a main window needs, built over a temporary database. The constructor only prepares
// the parts; a test then calls FormCreate(exeDir) itself, so it can first change the ini file, a
// hook or the login data that start-up will meet.
struct Fixture {
    // With passOffice false the database is a bare TestDb instead of the one from schemaDb;
    // noPassOfficeTables uses this.
    explicit Fixture(bool passOffice = true)
        : t(passOffice ? coretest::schemaDb() : std::make_unique<testsupport::TestDb>())
    {
        // The trailing slash is part of the value: the tests append file names and "help/" to it
        // directly.
        exeDir = t->folder() + QLatin1Char('/');
        IniFile ini(exeDir + settings::fileName());
        // The connection is written beside the database, in the folder that later goes to
        // FormCreate as the program folder. Start-up reads its database path from there, which
        // connectionDialogAtStartUp exploits by overwriting it.
        settings::writeConnection(ini, {t->path(), QStringLiteral("SYSDBA"), QString()});
        dm = std::make_unique<TMainDM>(session, messages, launcher, clock);
        firm = std::make_unique<TDMFirm>(*dm);
        oper = std::make_unique<TDMOper>(*dm);
        handler = std::make_unique<TAppException>(messages, dm.get());
        window =
            std::make_unique<TFMain>(*dm, *firm, *oper, session, messages, launcher, clock, handler.get());
        // The wiring comes before execInitCli is assigned below, so the scripted login is the one
        // in force whatever the wiring has set.
        wireWorkstation(*window, office);
        // Operator 1 of the create script logs in with its empty password.
        window->execInitCli = [this](TFInitCli& dialog) {
            // Counts dialogs, not password attempts: three wrong passwords in one dialog add 1.
            ++logins;
            // Marks a dialog that has not finished. QDialog reports 0 for Rejected and 1 for
            // Accepted, so either outcome makes the value non-negative and stops the loop below.
            int result = -1;
            // The dialog is never run with exec() here; its button handler is called directly, so
            // the outcome can only be picked up from the finished signal.
            QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
            // An empty loginNick leaves the operator the dialog has selected by itself. findText
            // gives -1 for an unknown name, which would clear the selection.
            if (!loginNick.isEmpty())
                dialog.ComboSt->setCurrentIndex(dialog.ComboSt->findText(loginNick));
            // A right password finishes the dialog on the first pass. A wrong one is entered three
            // times, which is as many refusals as the dialog takes before it closes with Cancel.
            // The field is filled again on each pass, so its state after a refusal does not
            // matter.
            for (int i = 0; i < 3 && result < 0; ++i) {
                dialog.EPass->setText(loginPassword);
                dialog.BBConnectClick();
            }
            return result;
        };
    }

    // Members are destroyed in reverse order of declaration. The window comes after the data
    // modules, session, messages, launcher, clock, handler and office it was given, so it goes
    // before them; keep it below anything it borrows.
    std::unique_ptr<testsupport::TestDb> t;
    QString exeDir;
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    // Time stands still for the window: its clock label must read 10:20:30, and a journal row must
    // carry exactly this date and time.
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 20, 30))};
    std::unique_ptr<TMainDM> dm;
    std::unique_ptr<TDMFirm> firm;
    std::unique_ptr<TDMOper> oper;
    std::unique_ptr<TAppException> handler;
    printing::NoOfficeStarter office;
    std::unique_ptr<TFMain> window;
    // Read at each login, not at construction, so a test can change the nickname and password
    // between the start-up and a later change of operator.
    QString loginNick;
    QString loginPassword;
    int logins = 0;
};

// The error a statement raises.
db::Error errorOf(db::Database& database, const QString& sql)
{
    // A statement that succeeds yields a placeholder error with an empty code list, so a caller's
    // isForeignKey or isUnique check fails instead of the test going on with a violation that
    // never happened.
    try {
        database.execute(sql);
    } catch (const db::Error& e) {
        return e;
    }
    return db::Error(QStringLiteral("no error"), {});
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is no
// test of its own: it fills the table for the test of the same name. Tests that need a window
// build their own Fixture, so no database, session or message list carries over.
class TstTFMain : public QObject
{
    Q_OBJECT

private slots:
    void opensWithCaptionAndVersion();
    void closingAsks();
    void exitButtonAndEscapeAsk();
    void connectionDialogAtStartUp();
    void noPassOfficeTables();
    void upgradeErrorsShownInTheErrorList();
    void violationsGetFixedMessages();
    void escapingExceptionReachesTheHandler();
    void journalRowThroughTheMainWindow();
    void f1OpensTheWindowsHelpPage_data();
    void f1OpensTheWindowsHelpPage();
    void f1InReaderSettingsOpensItsPage();
    void programLogsInAndShowsItsMenu();
    void unwiredLoginRefusesToStart();
    void threeWrongPasswordsEndTheStartUp();
    void wiredWindowsOpen();
    void reloginRebuildsRights();
    void departmentBookChangeRebuildsTheTree();
    void cancelledReloginChangesNothing();
    // Last: it ends the event loops of the process.
    void terminationSignalEndsTheProgram();
    void commandTable();
};

void TstTFMain::opensWithCaptionAndVersion()
{
    Fixture f;
    // The handler is handed over uninstalled, and it is FormCreate that installs it. Other tests
    // check that a refused start-up leaves it uninstalled.
    QVERIFY(!f.handler->installed());
    QVERIFY(f.window->FormCreate(f.exeDir));
    QVERIFY(f.handler->installed());
    // isVisible() on a child widget is true only when its window is shown too, so the visibility
    // checks below need this first.
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Арвелит"));
    QCOMPARE(f.window->PanelVer->text(), QStringLiteral("Версия ") + QStringLiteral(VELCORA_VERSION));
    QVERIFY(f.window->PanelVer->isVisible());
    // Only the prefix is compared here; programLogsInAndShowsItsMenu checks the full text with the
    // operator's name.
    QVERIFY(f.window->Panel3->text().startsWith(QStringLiteral("  Оператор:")));
    QCOMPARE(f.window->RxClock1->text(), QStringLiteral("10:20:30"));
    QVERIFY(f.window->SBExit->isVisible());
    QVERIFY(!f.window->TreeDep->isVisible());
    QVERIFY(f.messages.shown.isEmpty());
}

void TstTFMain::closingAsks()
{
    Fixture f;
    QVERIFY(f.window->FormCreate(f.exeDir));
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    int linkClosed = 0;
    f.window->closeServerLink = [&] { ++linkClosed; };
    // A non-zero handle makes the session look connected to the server, so closing has a link to
    // close. exitButtonAndEscapeAsk leaves the handle alone and expects no call.
    f.session.LinkHandle = 4;

    f.messages.answers = {IMessages::Answer::No};
    // close() returns false when the window refuses the close event, which is how the answer No
    // shows itself to a caller.
    QVERIFY(!f.window->close());
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Завершить работу программы?")});
    QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Question);
    // After a No the program goes on working, so the link must still be open. It may be closed
    // only once the user has agreed to leave.
    QCOMPARE(linkClosed, 0);

    f.messages.answers = {IMessages::Answer::Yes};
    QVERIFY(f.window->close());
    QVERIFY(!f.window->isVisible());
    QCOMPARE(linkClosed, 1);
}

void TstTFMain::exitButtonAndEscapeAsk()
{
    Fixture f;
    QVERIFY(f.window->FormCreate(f.exeDir));
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    int linkClosed = 0;
    f.window->closeServerLink = [&] { ++linkClosed; };

    f.messages.answers = {IMessages::Answer::No};
    // Escape must lead to the same question as the exit button. The one message counted below
    // shows that the key asks once and not twice.
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.messages.shown.size(), 1);

    f.messages.answers = {IMessages::Answer::Yes};
    f.window->SBExit->click();
    QVERIFY(!f.window->isVisible());
    // The message list keeps growing over the test: one question from Escape and one from the
    // button make 2.
    QCOMPARE(f.messages.shown.size(), 2);
    QCOMPARE(linkClosed, 0); // no link was open
}

void TstTFMain::connectionDialogAtStartUp()
{
    Fixture f;
    {
        // This replaces the path the Fixture wrote, and has to happen before FormCreate reads the
        // file. The missing database then forces the connection dialog.
        IniFile ini(f.exeDir + settings::fileName());
        settings::writeConnection(ini,
                                  {f.exeDir + QStringLiteral("missing.fdb"), QStringLiteral("SYSDBA"), {}});
    }
    QString shownError;
    QString shownBase;
    // FormCreate blocks inside the modal dialog, so the answer is queued beforehand and runs in
    // the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFCParam*>(QApplication::activeModalWidget());
        // A failed check in a lambda leaves only the lambda, not the test. It is still recorded as
        // a failure of the test.
        QVERIFY(dialog);
        // The texts are copied while the dialog exists and compared only after FormCreate returns,
        // when it can no longer be reached.
        shownError = dialog->LError->text();
        shownBase = dialog->EBase->text();
        dialog->EBase->setText(f.t->path());
        dialog->BBOK->click();
    });
    QVERIFY(f.window->FormCreate(f.exeDir));
    QCOMPARE(shownError,
             QStringLiteral("Нет соединения с БД \"Таврен\"!  Укажите параметры подключения:\nФайл базы "
                            "данных не найден или не открывается."));
    QCOMPARE(shownBase, f.exeDir + QStringLiteral("missing.fdb"));
    QVERIFY(f.dm->database().connected());
    // Read back through a new IniFile: the path entered in the dialog must be saved for the next
    // start as well as used for this one.
    IniFile ini(f.exeDir + settings::fileName());
    QCOMPARE(settings::readConnection(ini).database, f.t->path());
}

void TstTFMain::noPassOfficeTables()
{
    // The database opens, so no connection dialog appears. Start-up stops later, at the absent
    // tables, with one message and a false result.
    Fixture f(false);
    QVERIFY(!f.window->FormCreate(f.exeDir));
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Выполните утилиту начального запуска Ostrand.exe!")});
    QVERIFY(!f.handler->installed());
}

void TstTFMain::upgradeErrorsShownInTheErrorList()
{
    Fixture f;
    {
        auto database = f.t->connect();
        // A missing column is what the upgrade has to find at start-up. It is dropped before
        // FormCreate, while the program is not yet connected.
        database->execute(QStringLiteral("alter table AlienOrg drop LEVEL_KD"));
    }
    // The error list comes after the progress window: wait for it.
    QStringList listed;
    // A single shot could fire while another window is up. The timer tries every 10 ms, and the
    // cast gives null for any other modal window or for none.
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        auto* list = qobject_cast<TFErrList*>(QApplication::activeModalWidget());
        if (!list)
            return;
        // Stopped before the click, so that no later tick handles the same list again.
        poll.stop();
        listed = list->lines();
        list->BBClose->click();
    });
    poll.start(10);
    // Errors in the upgrade are reported but do not stop the start-up: the result is still true.
    QVERIFY(f.window->FormCreate(f.exeDir));
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Обновление до версии 2.2.x.x выполнено с ошибками!")});
    // 366 lines in all. The count is exact, so a change that makes more or fewer upgrade commands
    // fail here has to be matched in this number.
    QCOMPARE(listed.size(), 3 * 122);
    QCOMPARE(listed.first(), QStringLiteral("Не выполнилась команда:"));
    // The dropped column is back, so the upgrade repaired what it could in spite of the commands
    // that failed.
    QVERIFY(f.dm->database().fieldExists(QStringLiteral("ALIENORG"), QStringLiteral("LEVEL_KD")));
}

void TstTFMain::violationsGetFixedMessages()
{
    Fixture f;
    QVERIFY(f.window->FormCreate(f.exeDir));
    db::Database& database = f.dm->database();
    // No parent rows exist for the code 99, so the insert breaks a foreign key. Firebird reports
    // this with the same error code as deleting a row that still has children, so no delete is
    // needed to get the fixed message.
    const db::Error fk =
        errorOf(database, QStringLiteral("insert into POS_IMPEXP (CODE, COD_IE, COD_FR) values (1, 99, 99)"));
    QVERIFY(fk.isForeignKey());
    // The nickname belongs to operator 1 already, so the row clashes although its OPER_ID of 2
    // differs.
    const db::Error unique =
        errorOf(database, QStringLiteral("insert into TabOper (OPER_ID, Nickname) values (2, 'admin')"));
    QVERIFY(unique.isUnique());
    const db::Error other = errorOf(database, QStringLiteral("select * from NO_SUCH_TABLE"));

    // The handler takes an exception_ptr, so the errors caught above can be passed to it directly,
    // without an event loop. The four calls cover two violations with fixed texts, another
    // database error and an exception from outside the database layer.
    f.handler->AppException(std::make_exception_ptr(fk));
    f.handler->AppException(std::make_exception_ptr(unique));
    f.handler->AppException(std::make_exception_ptr(other));
    f.handler->AppException(std::make_exception_ptr(std::runtime_error("Сбой")));
    QCOMPARE(
        f.messages.texts(),
        (QStringList{
            QStringLiteral("Найдены дочерние записи. Удаление не возможно!"),
            QStringLiteral("Нарушено ограничение уникальности. Запись с такими реквизитами уже существует!"),
            other.text(), QStringLiteral("Сбой")}));
    // The kind changes with the error too: a foreign key gives Information, a unique key Warning
    // and other database errors Error.
    QCOMPARE(f.messages.shown[0].kind, IMessages::Kind::Information);
    QCOMPARE(f.messages.shown[1].kind, IMessages::Kind::Warning);
    QCOMPARE(f.messages.shown[2].kind, IMessages::Kind::Error);

    // Before the start-up installs it, the standard error box.
    ScriptedMessages early;
    // install() is never called on this one. The same foreign key error that gave a fixed text as
    // Information above now comes out with its own text as Error.
    TAppException notYet(early, f.dm.get());
    notYet.AppException(std::make_exception_ptr(fk));
    QCOMPARE(early.texts(), QStringList{fk.text()});
    QCOMPARE(early.shown.first().kind, IMessages::Kind::Error);
}

void TstTFMain::escapingExceptionReachesTheHandler()
{
    // Works because main creates a TApplication; with a plain QApplication the cast gives null and
    // the test fails here.
    auto* app = dynamic_cast<TApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    ScriptedMessages messages;
    TOperatorSession session;
    RecordingLauncher launcher;
    FixedClock clock;
    TMainDM dm(session, messages, launcher, clock);
    int terminated = 0;
    // Replaces the real end of the program with a counter; otherwise the lost connection below
    // could end the test process.
    dm.terminateApplication = [&] { ++terminated; };
    TAppException handler(messages, &dm);
    // Without this the handler would show the raw text "fk" instead of the fixed message, as the
    // test above shows for one not installed.
    handler.install();
    app->setExceptionHandler(&handler);

    // The throw happens inside a timer event, with no caller of its own to catch it, so only the
    // application object can pass it on. QTRY_COMPARE runs the event loop in which the timer fires
    // and waits for the message.
    QTimer::singleShot(0, [] { throw db::Error(QStringLiteral("fk"), {db::code::ForeignKey}); });
    QTRY_COMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.last(), QStringLiteral("Найдены дочерние записи. Удаление не возможно!"));

    // This code is treated as a lost connection: it has its own message and asks for the end of
    // the program. The counter stands at 1 after both errors, so only one of them asked for it.
    QTimer::singleShot(0, [] { throw db::Error(QStringLiteral("lost"), {335544726}); });
    QTRY_COMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.last(), QStringLiteral("Потеряна связь с БД! Приложение завершит свою работу"));
    QCOMPARE(terminated, 1);
    // The handler is a local object. Left registered, the application would point to a destroyed
    // handler in the tests that follow.
    app->setExceptionHandler(nullptr);
}

void TstTFMain::journalRowThroughTheMainWindow()
{
    Fixture f;
    QVERIFY(f.window->FormCreate(f.exeDir));
    // Differs on purpose from the FIO in the row below, so that the FIO_OPER column shows whether
    // the name was taken from the session.
    f.session.OperFio = QStringLiteral("Петров П.П.");
    {
        // InsHistUser writes in the transaction it is given and leaves the commit to the caller,
        // so a journal row can stand or fall with the change it describes.
        db::Transaction change(f.dm->database());
        f.window->InsHistUser(change, histuser::Row{.CEv = 9,
                                                    .SHex = QStringLiteral("00A1B2C1"),
                                                    .FIO = QStringLiteral("Иванов Иван"),
                                                    .UIN = QStringLiteral("17"),
                                                    .Ev = QStringLiteral("Выдача карты")});
        change.commit();
    }
    // A new transaction, opened after the first has ended, sees the row only because it was
    // committed.
    db::Transaction tr(f.dm->database(), db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select COD_EVENT, NUM_KD, FIO_OPER, DT, USER_ID from HIST_USER"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 9);
    QCOMPARE(q.value(1).toString(), QStringLiteral("00A1B2C1"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("Петров П.П."));
    // The time comes from the program's clock and not from the database server, so it can be
    // compared exactly.
    QCOMPARE(q.value(3).toDateTime(), f.clock.at);
    // The UIN of 17 given in the row does not end up in USER_ID, which stays null.
    QVERIFY(q.isNull(4));
}

void TstTFMain::f1OpensTheWindowsHelpPage_data()
{
    // A context of 0 means no page of its own, and the search then moves outwards. With 106 on the
    // dialog and 125 on the control the page is 125.html; with 0 on the control it is 106.html;
    // with 0 on both it is index.html.
    QTest::addColumn<bool>("inDialog");
    QTest::addColumn<int>("dialogContext");
    QTest::addColumn<int>("controlContext");
    QTest::addColumn<QString>("page");
    QTest::newRow("dialog with its page") << true << 106 << 0 << "106.html";
    QTest::newRow("control with a page of its own") << true << 106 << 125 << "125.html";
    QTest::newRow("dialog without a page") << true << 0 << 0 << "index.html";
    // The dialog is built for this row too but never shown, and the key goes to the main window.
    QTest::newRow("main window") << false << 0 << 0 << "index.html";
}

void TstTFMain::f1OpensTheWindowsHelpPage()
{
    QFETCH(bool, inDialog);
    QFETCH(int, dialogContext);
    QFETCH(int, controlContext);
    QFETCH(QString, page);

    Fixture f;
    QVERIFY(f.window->FormCreate(f.exeDir));
    QVERIFY(QDir(f.exeDir).mkpath(QStringLiteral("help")));
    for (const QString& name :
         {QStringLiteral("index.html"), QStringLiteral("106.html"), QStringLiteral("125.html")}) {
        QFile file(f.exeDir + QStringLiteral("help/") + name);
        // Opening for writing is enough to create the file. The pages can stay empty, since the
        // launcher records the path and opens nothing.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    f.window->show();

    // Declared after the Fixture, so it is destroyed before its parent window, which therefore
    // never tries to delete an object on the stack.
    QDialog dialog(f.window.get());
    help::setHelpContext(&dialog, dialogContext);
    auto* edit = new QLineEdit(&dialog);
    help::setHelpContext(edit, controlContext);
    QWidget* target = f.window.get();
    if (inDialog) {
        dialog.show();
        // The key is sent to the edit and not to the dialog, so that the control's own context
        // gets its turn first.
        target = edit;
    }
    QTest::keyClick(target, Qt::Key_F1);
    // The whole list is compared, so one key press must open exactly one page.
    QCOMPARE(f.launcher.opened, QStringList{f.exeDir + QStringLiteral("help/") + page});
    QVERIFY(f.messages.shown.isEmpty());
}

void TstTFMain::f1InReaderSettingsOpensItsPage()
{
    Fixture f;
    QVERIFY(f.window->FormCreate(f.exeDir));
    QVERIFY(QDir(f.exeDir).mkpath(QStringLiteral("help")));
    for (const QString& name : {QStringLiteral("index.html"), QStringLiteral("105.html")}) {
        QFile file(f.exeDir + QStringLiteral("help/") + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    f.window->show();
    f.messages.clear();
    QTimer closer;
    // The menu item blocks in its modal dialog, so F1 and the closing have to come from a timer
    // that runs in the dialog's event loop.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            closer.stop();
            // The key goes where a user's key would go, to the focused control, or to the dialog
            // itself if nothing in it has the focus.
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
            d->reject();
        }
    });
    closer.start(0);
    f.window->item(QStringLiteral("NPar"))->trigger();
    // index.html exists as well, so falling back to the general page would show up here as a
    // different path.
    QCOMPARE(f.launcher.opened, QStringList{f.exeDir + QStringLiteral("help/105.html")});
}

void TstTFMain::programLogsInAndShowsItsMenu()
{
    Fixture f;
    QVERIFY(f.window->FormCreate(f.exeDir));
    // One start-up shows one login dialog, and the first password is accepted.
    QCOMPARE(f.logins, 1);
    QCOMPARE(f.session.OperId, 1);
    QCOMPARE(f.session.OperNick, QStringLiteral("admin"));
    QVERIFY(f.session.IsSuperAdmin);
    // Start-up also stores the office program's identifier in the session.
    QCOMPARE(f.session.ExcelProgId, printing::officeProgram());
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QCOMPARE(f.window->Panel3->text(), QStringLiteral("  Оператор: admin"));
    for (QAction* top : f.window->MainMenu1->actions())
        QVERIFY2(top->isVisible(), qPrintable(top->objectName()));
    for (const char* panel : {"PReg", "PCard", "PUser", "PBuro", "PAuto"})
        QVERIFY2(f.window->panel(QString::fromLatin1(panel))->isVisible(), panel);
    QVERIFY(f.messages.shown.isEmpty());
    // The look-ups are scoped for a superadmin: no enterprise condition.
    QCOMPARE(f.dm->QSt.lines[1], QStringLiteral("from PERSONNEL"));
}

void TstTFMain::unwiredLoginRefusesToStart()
{
    Fixture f;
    // Cleared after the Fixture has wired the window, to act as a program whose login was never
    // connected. Start-up must refuse and not go on without an operator.
    f.window->startupHooks().login = nullptr;
    QVERIFY(!f.window->FormCreate(f.exeDir));
    QCOMPARE(f.logins, 0);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Вход оператора не подключён. Программа не может быть запущена.")});
    // The refusal leaves no database connection open behind it.
    QVERIFY(!f.dm->database().connected());
}

void TstTFMain::threeWrongPasswordsEndTheStartUp()
{
    Fixture f;
    f.loginPassword = QStringLiteral("неверно");
    QVERIFY(!f.window->FormCreate(f.exeDir));
    // One refusal for each of the three attempts, and no further message about the start-up
    // itself.
    QCOMPARE(f.messages.texts(), QStringList(3, QStringLiteral("Неверный пароль!")));
    // 0 is the session's value for nobody logged in; a failed login must not leave a half-set
    // operator.
    QCOMPARE(f.session.OperId, 0);
    QVERIFY(!f.handler->installed());
}

void TstTFMain::wiredWindowsOpen()
{
    Fixture f;
    QVERIFY(f.window->FormCreate(f.exeDir));
    // Each modal window that opens is recorded and closed.
    QStringList opened;
    QTimer closer;
    // trigger() returns only when the window it opened has closed. The timer runs in that window's
    // event loop, notes the class name and rejects the dialog, which lets the loop below move on
    // to its next item.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened << QString::fromLatin1(w->metaObject()->className());
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        }
    });
    closer.start(0);
    for (const char* item : {"N2", "NOper", "NProto", "NDep", "NJob", "NStruct", "NFactors", "NPar"}) {
        // Checked before the trigger, so an item with no opener is reported by its name and not as
        // a gap in the list at the end.
        QVERIFY2(f.window->openers().find(QString::fromLatin1(item)), item);
        f.window->item(QString::fromLatin1(item))->trigger();
    }
    closer.stop();
    // Eight items give nine windows, because NProto shows the filter TFFltrProto and then TFProto,
    // even though the filter was rejected.
    QCOMPARE(
        opened,
        (QStringList{QStringLiteral("TFPassw"), QStringLiteral("TFOper"), QStringLiteral("TFFltrProto"),
                     QStringLiteral("TFProto"), QStringLiteral("TFSprDep"), QStringLiteral("TFSprJob"),
                     QStringLiteral("TFStruct"), QStringLiteral("TFFactors"), QStringLiteral("TFParam")}));
}

void TstTFMain::reloginRebuildsRights()
{
    Fixture f;
    QVERIFY(f.window->FormCreate(f.exeDir));
    // Two ordinary operators, with SA '0' and enterprise 0, who differ only in their right
    // letters: "G" against "GO". Rights and password are both stored encoded, so plain text here
    // would not match at login.
    for (const auto& [id, nick, letters] : {std::tuple{7, "водитель", "G"}, std::tuple{8, "склад", "GO"}})
        coretest::exec(f.dm->database(),
                       QStringLiteral("insert into TabOper (OPER_ID, NICKNAME, PRIV, PASSW, SA, PLANT_ID) "
                                      "values (?, ?, ?, ?, '0', 0)"),
                       {id, QString::fromUtf8(nick), XorEncodeText(QString::fromLatin1(letters)),
                        XorEncodeText(QStringLiteral("пароль"))});
    QStringList steps;
    // The hooks are replaced after FormCreate, so the list holds only the steps of the change of
    // operator and none from start-up.
    f.window->startupHooks().buildOrgTree = [&] { steps << QStringLiteral("tree"); };
    f.window->startupHooks().withWait = [&](const QString& caption, const std::function<void()>& work) {
        steps << caption;
        // The work arrives as a function and has to be called here. The expected order, caption
        // first and "tree" second, shows that the tree is rebuilt while the wait notice is up.
        work();
    };
    f.loginNick = QStringLiteral("водитель");
    f.loginPassword = QStringLiteral("пароль");
    f.window->item(QStringLiteral("NRegOp"))->trigger();
    QCOMPARE(f.session.OperNick, QStringLiteral("водитель"));
    QCOMPARE(steps,
             (QStringList{QStringLiteral("Идет подготовка программы к работе..."), QStringLiteral("tree")}));
    // The same menu item has two captions. With "G" alone it offers transport passes; for the
    // operator with "GO" below it becomes "Ввоз-вывоз ТМЦ".
    QCOMPARE(f.window->item(QStringLiteral("NImpExp"))->text(),
             QStringLiteral("Выдача транспортных пропусков"));
    QVERIFY(!f.window->item(QStringLiteral("NNastr"))->isVisible());
    QCOMPARE(f.window->Panel3->text(),
             QStringLiteral("  Оператор: водитель        Предприятие: не определено"));
    // For an operator who is no superadmin the look-ups are limited to his enterprise, here 0; the
    // superadmin's query has no such condition.
    QCOMPARE(f.dm->QSt.lines[1], QStringLiteral("from PERSONNEL where PLANT_ID=0"));

    f.loginNick = QStringLiteral("склад");
    // The second change goes through the tool button, so the menu item and the button are both
    // shown to reach the same login.
    f.window->button(QStringLiteral("SBOper"))->click();
    QCOMPARE(f.session.OperNick, QStringLiteral("склад"));
    QCOMPARE(f.window->item(QStringLiteral("NImpExp"))->text(), QStringLiteral("Ввоз-вывоз ТМЦ"));
    QCOMPARE(f.window->button(QStringLiteral("SBImpExp"))->toolTip(), QStringLiteral("Ввоз-вывоз ТМЦ"));
    QVERIFY(f.messages.shown.isEmpty());
}

void TstTFMain::departmentBookChangeRebuildsTheTree()
{
    Fixture f;
    {
        // Written before FormCreate, which builds the tree at start-up: a root with two children,
        // at positions 1 and 2.
        auto d = f.t->connect();
        for (const auto& [code, name] : {std::pair{1, "Завод"}, std::pair{2, "Цех"}, std::pair{3, "Склад"}})
            d->execute(QStringLiteral(
                           "insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values (?, ?, ?, 0)"),
                       {code, QString::fromUtf8(name), QString::fromUtf8(name)});
        d->execute(QStringLiteral(
            "insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (1, null, 0, 0)"));
        d->execute(
            QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (2, 1, 1, 0)"));
        d->execute(
            QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (3, 1, 2, 0)"));
    }
    QVERIFY(f.window->FormCreate(f.exeDir));
    // Lists the items depth first, each parent before its children. The cast is needed because the
    // iterator takes a non-const tree; nothing is changed through it.
    const auto texts = [](const QTreeWidget* tree) {
        QStringList out;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
            out << (*it)->text(0);
        return out;
    };
    QCOMPARE(texts(f.window->TreeDep),
             (QStringList{QStringLiteral("Завод"), QStringLiteral("Цех"), QStringLiteral("Склад")}));
    // In the book: Склад is renamed, Цех deleted.
    bool edited = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* book = qobject_cast<TFSprDep*>(QApplication::activeModalWidget());
        if (!book || edited)
            return;
        // Set before the edits begin, so a tick that arrives while they run, or after the book is
        // rejected, returns at once and does not repeat them.
        edited = true;
        const int sklad = book->Grid->findItems(QStringLiteral("Склад"), Qt::MatchExactly).first()->row();
        book->setCurrent(sklad);
        book->Grid->item(sklad, TFSprBook::ColName)->setText(QStringLiteral("Кладовая"));
        QVERIFY(book->post());
        // The row is looked up again by name after the post, so the test does not rely on the grid
        // keeping its order.
        book->setCurrent(book->Grid->findItems(QStringLiteral("Цех"), Qt::MatchExactly).first()->row());
        // Set just before the deletion, which asks for confirmation.
        f.messages.answers = {IMessages::Answer::Yes};
        book->deleteRow();
        book->reject();
    });
    closer.start(0);
    f.window->item(QStringLiteral("NDep"))->trigger();
    closer.stop();
    QVERIFY(edited);
    // The book was closed with reject(), yet both changes show: they were saved when made, and the
    // tree is rebuilt whichever way the book is closed.
    QCOMPARE(texts(f.window->TreeDep), (QStringList{QStringLiteral("Завод"), QStringLiteral("Кладовая")}));
    // The picker offers the tree as it is now.
    TFFindDep picker(f.window->TreeDep, f.messages);
    QCOMPARE(texts(picker.TreeDep), texts(f.window->TreeDep));
    // The structure editor's save writes no deleted department back.
    TFStruct editor(*f.dm, f.window->TreeDep, f.messages);
    // Saving writes the structure from the tree. Had the tree kept the deleted department, its row
    // would return and the query below would give "1 2 3" instead of "1 3".
    QVERIFY(editor.BBSaveClick());
    QCOMPARE(
        db::scalar(f.dm->database(), QStringLiteral("select list(CHILD_ID, ' ') from (select CHILD_ID from "
                                                    "STRUCTURE order by POS)"))
            .toString(),
        QStringLiteral("1 3"));
}

void TstTFMain::cancelledReloginChangesNothing()
{
    Fixture f;
    QVERIFY(f.window->FormCreate(f.exeDir));
    // Kept as text, so the status bar can be compared with what it was and not with a fixed
    // wording.
    const QString status = f.window->Panel3->text();
    int tree = 0;
    // Counts rebuilds of the tree from here on. It must still be 0 after both ways of cancelling.
    f.window->startupHooks().buildOrgTree = [&] { ++tree; };
    // Three wrong passwords close the dialog with Cancel.
    f.loginPassword = QStringLiteral("неверно");
    f.window->NRegOpClick();
    QCOMPARE(f.messages.texts(), QStringList(3, QStringLiteral("Неверный пароль!")));
    // The "Отмена" button.
    f.window->execInitCli = [](TFInitCli& dialog) {
        dialog.BBCancel->click();
        return dialog.result();
    };
    f.window->NRegOpClick();
    QCOMPARE(tree, 0);
    QCOMPARE(f.session.OperNick, QStringLiteral("admin"));
    QCOMPARE(f.session.OperId, 1);
    QCOMPARE(f.window->Panel3->text(), status);
    // The settings menu is still there, so the superadmin's rights were not touched. An action's
    // visibility is its own flag, so the window need not be shown for this.
    QVERIFY(f.window->item(QStringLiteral("NNastr"))->isVisible());
}

void TstTFMain::terminationSignalEndsTheProgram()
{
    quitOnTerminationSignals(*QCoreApplication::instance());
    // The signal is raised from a timer once this loop is running, because a request to quit made
    // before exec() would have no effect on it.
    QEventLoop loop;
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    // A guard against hanging: if the signal does not end the loop within ten seconds, it returns
    // 2 and the comparison with 0 fails. Naming the loop as the timer's context drops the call
    // once the loop is destroyed.
    QTimer::singleShot(10000, &loop, [&] { loop.exit(2); });
    QCOMPARE(loop.exec(), 0);
}

void TstTFMain::commandTable()
{
    // The items with a key or a tool button, for an operator with every right
    // and for one with a single right.
    const std::initializer_list<testsupport::Command> rows = {
        {"NRegOp", {}, "Регистрация оператора ", "SBOper"},
        {"NRegCard", Qt::Key_F2, "Регистрация карт", "SBRegCard"},
        {"NFree", {}, "Свободные карты", "SBFree"},
        {"NGCards", {}, "Гостевые карты", "SBGuest"},
        {"NUsers", Qt::Key_F3, "Работа со списком пользователей", "SBUsers"},
        {"NBlack", {}, "Черный список", "SBBlack"},
        {"NList", {}, "Список постоянных посетителей", "SBList"},
        {"NReq", Qt::Key_F6, "Подготовка заявок", "SBReq"},
        {"NVList", Qt::Key_F5, "Выдача гостевых карт по списку", "SBVList"},
        {"NVReq", Qt::Key_F7, "Выдача гостевых карт по заявке", "SBVReq"},
        {"NRetG", Qt::Key_F8, "Изъятие гостевого пропуска", "SBReturn"},
        {"NLogT", {}, "Просмотр журнала выдачи пропусков", "SBLogT"},
        {"NLogIE", {}, "Просмотр журнала ввоза-вывоза ТМЦ", "SBLogIE"},
        {"NExit", {}, " Выход ", "SBExit"},
    };
    Fixture f;
    QVERIFY(f.window->FormCreate(f.exeDir));
    coretest::exec(f.dm->database(),
                   QStringLiteral("insert into TabOper (OPER_ID, NICKNAME, PRIV, PASSW, SA, PLANT_ID) "
                                  "values (7, ?, ?, ?, '0', 0)"),
                   {QStringLiteral("водитель"), XorEncodeText(QStringLiteral("G")),
                    XorEncodeText(QStringLiteral("пароль"))});
    f.window->show();
    // Keyboard shortcuts work only in an active window, so being visible is not enough for the
    // checks below.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    // An item under a menu its operator does not see has no key: the last
    // check below holds that.
    const auto underShownMenu = [&](const char* name) {
        // An item that is absent from the menu table, or has no parent there, counts as shown;
        // only a hidden parent menu excludes it.
        const mainmenu::Item* i = mainmenu::item(QString::fromLatin1(name));
        return !i || !i->parent || f.window->item(QString::fromLatin1(i->parent))->isVisible();
    };
    testsupport::nameCommands(rows);
    // These two are kept out of the common rows: mnuHelp has no tool button, and the caption of
    // NImpExp depends on the operator's rights, so checkAll takes it as a parameter.
    testsupport::nameCommands({{"mnuHelp", Qt::Key_F1, "Справка"}, {"NImpExp", Qt::Key_F9, "", "SBImpExp"}});
    const auto checkAll = [&](const QString& impExp) {
        for (const testsupport::Command& c : rows) {
            if (!underShownMenu(c.action))
                continue;
            testsupport::checkCommand(f.window.get(), QString::fromLatin1(c.action), c.key,
                                      QString::fromUtf8(c.caption), QString::fromLatin1(c.button),
                                      &f.messages);
            // A failed check inside checkCommand returns only from that function. Without this
            // test the loop would go on and bury the first failure under later ones.
            if (QTest::currentTestFailed())
                return;
        }
        testsupport::checkCommand(f.window.get(), QStringLiteral("mnuHelp"), Qt::Key_F1,
                                  QStringLiteral("Справка"), {}, &f.messages);
        if (QTest::currentTestFailed())
            return;
        testsupport::checkCommand(f.window.get(), QStringLiteral("NImpExp"), Qt::Key_F9, impExp,
                                  QStringLiteral("SBImpExp"), &f.messages);
    };
    checkAll(QStringLiteral("Ввоз-вывоз ТМЦ"));
    if (QTest::currentTestFailed())
        return;

    // The second round runs with the single right "G", so NImpExp is expected under its transport
    // pass caption.
    f.loginNick = QStringLiteral("водитель");
    f.loginPassword = QStringLiteral("пароль");
    f.window->item(QStringLiteral("NRegOp"))->trigger();
    QCOMPARE(f.session.OperNick, QStringLiteral("водитель"));
    // The change of operator went through a dialog, so the window is made active again before any
    // more keys are sent.
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    checkAll(QStringLiteral("Выдача транспортных пропусков"));
    if (QTest::currentTestFailed())
        return;
    // No key runs an item its operator may not use, nor one under a hidden menu.
    QStringList ran;
    for (const mainmenu::Item& i : mainmenu::items()) {
        QAction* a = f.window->item(QString::fromLatin1(i.name));
        // A top-level item has no parent and is judged by its own visibility.
        const QAction* top = i.parent ? f.window->item(QString::fromLatin1(i.parent)) : a;
        // Leaves just the items that have a key but are disabled or sit under a hidden menu. Their
        // keys are pressed below and must do nothing.
        if (!i.key || (a->isEnabled() && top->isVisible()))
            continue;
        // The connection is dropped in the same pass, so each action is watched only while its own
        // key is pressed.
        const auto counted =
            QObject::connect(a, &QAction::triggered, [&ran, &i] { ran << QLatin1String(i.name); });
        QTest::keyClick(f.window.get(), Qt::Key(i.key));
        QObject::disconnect(counted);
    }
    // Comparing with an empty list, instead of a count, makes a failure show the name of the item
    // that ran.
    QCOMPARE(ran, QStringList());
}

int main(int argc, char* argv[])
{
    // A TApplication and not a plain QApplication, since escapingExceptionReachesTheHandler
    // registers its handler with it.
    TApplication app(argc, argv);
    TstTFMain test;
    // qExec returns the number of failed tests, so the process exits with 0 only when every test
    // has passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tfmain.moc"
