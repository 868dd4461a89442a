// The first-run tool's windows under the offscreen platform: start-up and
// connection, the script run with its messages and error list, the
// user-types editor and the instruction.
#include "firstrun/TFFactors.h"
#include "firstrun/TFHelp.h"
#include "firstrun/TFMain.h"
#include "firstrun/TMData.h"
#include "schema/schema.h"
#include "shared/TFCParam.h"
#include "shared/TFErrList.h"
#include "shared/TFWait.h"
#include "shared/atscript.h"
#include "shared/db.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "support/commandtable.h"
#include "support/testdb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

namespace
{

using db::scalar;

// A NULL result would turn into 0 here, which makes no difference for the count(*) queries passed
// in.
int count(db::Database& d, const QString& sql)
{
    return scalar(d, sql).toInt();
}

const QString kDone = QStringLiteral("Выполнение скрипта завершено.");
const QString kDoneWithErrors = QStringLiteral("Выполнение скрипта завершено с ошибками!");
const QString kNoConnection = QStringLiteral("Нет соединения с БД \"Таврен\"!");

// One tool with its settings file in a folder of its own.
struct Tool {
    // Members are destroyed in reverse order, so the window goes before the messages, the data and
    // the folder it was built with. Keep it declared after them.
    QTemporaryDir exeDir;
    firstrun::TMData data;
    ScriptedMessages messages;
    std::unique_ptr<firstrun::TFMain> window;
    // Overwritten at each showing, so errorListsShown is needed to tell one list from several.
    QStringList errorList; // the lines of the last error list shown
    int errorListsShown = 0;

    // The connection is written before the window is built, but startUp is left to the test. A
    // test can therefore still change the settings file or set the window's hooks in between.
    explicit Tool(const QString& databasePath)
    {
        IniFile ini(iniPath());
        settings::writeConnection(ini, {databasePath, QStringLiteral("SYSDBA"), QString()});
        window = std::make_unique<firstrun::TFMain>(data, messages, exeDir.path());
        // Takes the place of showing the list, so a run with failed statements goes on without a
        // user. The lambda holds the address of this Tool, which must therefore stay where it was
        // built.
        window->showErrorList = [this](TFErrList& list) {
            ++errorListsShown;
            errorList = list.lines();
        };
    }
    QString iniPath() const { return exeDir.filePath(QStringLiteral("Velcora.INI")); }
};

} // namespace

class TestOstrand : public QObject
{
    Q_OBJECT

private slots:
    void startUpReadsSettingsAndTheDatabase()
    {
        testsupport::AcsOptions options;
        options.perDoorTable = true;
        testsupport::TestDb fixture(options);
        // A connection of the test's own adds the types, so they are in the database before the
        // tool connects.
        auto check = fixture.connect();
        check->execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS) values (7, 'Уволенные')"));
        check->execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS) values (2, 'Арендаторы')"));
        check->execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS) values (3, 'Штат')"));

        Tool tool(fixture.path());
        // Written after the window was built and before startUp, so the values checked below can
        // come only from a reading made during startUp.
        IniFile ini(tool.iniPath());
        ini.writeInteger(settings::sectionParams(), settings::keyDismissed(), 7);
        ini.writeString(settings::sectionParams(), QStringLiteral("Гость"), QStringLiteral("Разовая"));

        firstrun::TFMain& w = *tool.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Начальный запуск \"Арвелит\" версии 2.2 (FireBird)"));
        QVERIFY(w.startUp());
        QVERIFY(tool.data.pFIBDatabase1.connected());
        QCOMPARE(w.run().NameIniFile, tool.iniPath());
        QCOMPARE(w.run().TFire, 7);
        QCOMPARE(w.run().NGuest, QStringLiteral("Разовая"));
        QVERIFY(w.run().PerDoorRows);
        QCOMPARE(w.ComboTip->count(), 3);
        // Type 7 was inserted first but type 2 heads the list, so the box does not follow the
        // order of insertion. Its current entry is picked by the number stored under keyDismissed:
        // 7 gives "Уволенные".
        QCOMPARE(w.ComboTip->itemText(0), QStringLiteral("Арендаторы"));
        QCOMPARE(w.ComboTip->currentText(), QStringLiteral("Уволенные"));
        QCOMPARE(w.dismissedType(), 7);
        QCOMPARE(w.Label2->text(), QStringLiteral("Тип пользователя для уволенных"));
        QCOMPARE(w.ChFire->text(), QStringLiteral("Очищать ненулевые карты выбывших сотрудников"));
        QCOMPARE(w.BSkript->text(), QStringLiteral("Выполнить скрипт"));
        QCOMPARE(w.BBTp->text(), QStringLiteral("Настройка типов пользователей"));
        QCOMPARE(w.Button1->text(), QStringLiteral("Инструкция"));
        QVERIFY(tool.messages.shown.isEmpty());
    }

    // A program folder taken over from a Windows workstation: the settings
    // file in another letter case is the one used.
    void startUpFindsTheSettingsFileInAnyCase()
    {
        testsupport::TestDb fixture;
        Tool tool(fixture.path());
        const QString lower = tool.exeDir.filePath(QStringLiteral("velcora.ini"));
        QVERIFY(QFile::rename(tool.iniPath(), lower));
        // If the file were missed, the connection dialog would come up. Answering it with a cancel
        // makes startUp return false, so the test fails instead of waiting for input.
        tool.window->runConnectionDialog = [](TFCParam&) { return false; };
        QVERIFY(tool.window->startUp());
        QCOMPARE(tool.window->run().NameIniFile, lower);
        QVERIFY(tool.data.pFIBDatabase1.connected());
        QVERIFY(tool.messages.shown.isEmpty());
        // No second file may appear under the usual spelling. This check needs a file system that
        // tells letter case apart, since elsewhere both names would mean the same file.
        QVERIFY(!QFile::exists(tool.iniPath()));
    }

    void startUpDefaults()
    {
        testsupport::TestDb fixture;
        Tool tool(fixture.path());
        QVERIFY(tool.window->startUp());
        // The settings file holds nothing but the connection here, so the number 4 and the guest
        // card name are the values used when their keys are absent.
        QCOMPARE(tool.window->run().TFire, 4);
        QCOMPARE(tool.window->run().NGuest, QStringLiteral("Гостевая карта"));
        QVERIFY(!tool.window->run().PerDoorRows);
        QCOMPARE(tool.window->dismissedType(), -1); // no type 4 in the database
    }

    // A cancel ends start-up without a further message. Confirming a path that fails too gives one
    // message with the reason.
    void startUpAsksForTheConnection_data()
    {
        QTest::addColumn<bool>("pressOk");
        QTest::addColumn<bool>("goodPath");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("corrected path") << true << true << true << QStringList{};
        QTest::newRow("still no connection")
            << true << false << false
            << QStringList{kNoConnection +
                           QStringLiteral("\nФайл базы данных не найден или не открывается.")};
        QTest::newRow("cancelled") << false << false << false << QStringList{};
    }

    void startUpAsksForTheConnection()
    {
        QFETCH(bool, pressOk);
        QFETCH(bool, goodPath);
        QFETCH(bool, started);
        QFETCH(QStringList, shown);
        testsupport::TestDb fixture;
        // The folder exists but the file does not, so the first attempt at connecting fails and
        // the dialog is asked for.
        const QString badPath = fixture.folder() + QStringLiteral("/missing.fdb");
        Tool tool(badPath);
        int asked = 0;
        tool.window->runConnectionDialog = [&](TFCParam& dlg) {
            ++asked;
            // The dialog shows the values that failed.
            [&] {
                // On failure QCOMPARE leaves with a plain return, which a lambda returning bool
                // does not allow. The checks therefore sit in a void lambda called on the spot,
                // and the dialog is still filled in and closed if one of them fails.
                QCOMPARE(dlg.EBase->text(), badPath);
                QCOMPARE(dlg.EUser->text(), QStringLiteral("SYSDBA"));
                // With the reason the attempt failed.
                QCOMPARE(dlg.LError->text(),
                         QStringLiteral(
                             "Нет соединения с БД \"Таврен\"!  Укажите параметры подключения:\nФайл базы "
                             "данных не найден или не открывается."));
            }();
            // The added "x" keeps the second wrong path different from the first, so the stored
            // value shows later which of the two was written.
            dlg.EBase->setText(goodPath ? fixture.path() : badPath + QStringLiteral("x"));
            (pressOk ? dlg.BBOK : dlg.BBClose)->click();
            // The hook does not run the dialog; the click on its button has already set the result
            // read here.
            return dlg.result() == QDialog::Accepted;
        };
        QCOMPARE(tool.window->startUp(), started);
        // One question at most: a second failure ends start-up and does not bring the dialog back.
        QCOMPARE(asked, 1);
        QCOMPARE(tool.data.pFIBDatabase1.connected(), started);
        QCOMPARE(tool.messages.texts(), shown);
        IniFile ini(tool.iniPath());
        const QString stored = settings::readConnection(ini).database;
        // OK stores what was typed even when the connection then fails, while a cancel leaves the
        // old path in the file.
        QCOMPARE(stored, pressOk ? (goodPath ? fixture.path() : badPath + QStringLiteral("x")) : badPath);
    }

    void lostConnectionEndsTheProgram()
    {
        testsupport::TestDb fixture;
        Tool tool(fixture.path());
        QVERIFY(tool.window->startUp());
        tool.window->show();
        // The connection is cut after a good start-up, so the loss comes to light in the click on
        // the script button.
        testsupport::killConnection(fixture, tool.data.pFIBDatabase1);
        tool.window->BSkript->click();
        // A lost connection is reported by this one message. It does not pass for a list of failed
        // statements, which is why no error list may be shown.
        QCOMPARE(tool.messages.texts(),
                 QStringList{QStringLiteral("Потеряна связь с БД! Приложение завершит свою работу")});
        QCOMPARE(tool.messages.shown[0].kind, IMessages::Kind::Error);
        QVERIFY(tool.window->programEnded());
        QCOMPARE(tool.errorListsShown, 0);
    }

    // The database has no pass-office tables yet, so the run must go through without a question
    // first: the closing message is the only one expected.
    void scriptOnAFreshDatabase()
    {
        testsupport::TestDb fixture;
        Tool tool(fixture.path());
        QVERIFY(tool.window->startUp());
        tool.window->show();
        tool.window->BSkript->click();
        QCOMPARE(tool.messages.texts(), QStringList{kDone});
        QCOMPARE(tool.messages.shown[0].kind, IMessages::Kind::Information);
        QCOMPARE(tool.errorListsShown, 0);
        QVERIFY(!tool.window->programEnded());

        // A second connection sees only committed work, so these checks also show that the run has
        // committed its changes.
        auto check = fixture.connect();
        QVERIFY(check->fieldExists(QStringLiteral("PERSONNEL"), QStringLiteral("USER_ID")));
        QVERIFY(check->relationExists(QStringLiteral("LISTUSERS")));
        QCOMPARE(count(*check, QStringLiteral("select count(*) from TABOPER")), 1);
        // The rights masks were cleaned up first.
        QCOMPARE(scalar(*check, QStringLiteral("select RIGHTMASK from CARTAB where N = 1")).toByteArray(),
                 QByteArray::fromHex("7FFEE3FBFFFFFFFF"));
    }

    // The bar and the label follow each statement, the wait window stays up,
    // and the event loop runs between statements (nothing looks frozen).
    void scriptRunShowsItsProgress()
    {
        testsupport::TestDb fixture;
        Tool tool(fixture.path());
        QVERIFY(tool.window->startUp());
        firstrun::TFMain& w = *tool.window;
        w.show();
        QStringList labels;
        int steps = 0;
        int delivered = 0;
        int waitHidden = 0;
        // Receiver of both the signal and the queued calls. It is declared after the counters and
        // so destroyed before them, which cuts the connection and drops calls still waiting before
        // the counters they refer to are gone.
        QObject context;
        // valueChanged is sent only when the value differs from the last one, so the count of
        // steps comes out right only if the bar moves for every statement. The return to 0 is left
        // out as it belongs to no statement.
        connect(w.PBar, &QProgressBar::valueChanged, &context, [&](int value) {
            if (value == 0)
                return;
            ++steps;
            // Read while the bar is moving, so the label must already show the statement this step
            // stands for.
            labels << w.Label1->text();
            // There must be one wait window, and it must be visible, at every step; anything else
            // is counted and fails the test at the end.
            const auto waits = w.findChildren<TFWait*>();
            if (waits.size() != 1 || !waits.first()->isVisible())
                ++waitHidden;
            // Delivered only when the run lets the event loop work.
            QMetaObject::invokeMethod(
                &context, [&] { ++delivered; }, Qt::QueuedConnection);
        });
        w.BSkript->click();
        QCOMPARE(tool.messages.texts(), QStringList{kDone});

        const QList<QStringList> drop = atscript::splitJoined(firstrun::dropScriptLines());
        const QList<QStringList> create = atscript::splitJoined(firstrun::createScriptLines());
        // One step for each statement of the drop script and then of the create script.
        // splitJoined gives every statement as a list of its lines.
        const int total = static_cast<int>(drop.size() + create.size());
        QCOMPARE(steps, total);
        QCOMPARE(w.PBar->maximum(), total);
        QCOMPARE(w.PBar->value(), total);
        // The test runs no event loop itself, so the call queued at the last step must also be
        // delivered before click() returns.
        QCOMPARE(delivered, total);
        QCOMPARE(waitHidden, 0);
        // A hidden window would still be found as a child, so the wait window has to be deleted
        // and not just closed.
        QVERIFY(w.findChildren<TFWait*>().isEmpty()); // closed once the run ended
        // The label shows the first line of a statement without the blanks around it, beginning
        // with the drop script and ending with the create script.
        QCOMPARE(labels.first(), drop.first().first().trimmed());
        QCOMPARE(labels.last(), create.last().first().trimmed());
    }

    // With the schema already in place the tables can be dropped and made again, but the two
    // columns added to CLITYPES and CLITAB are still there. Adding them a second time is what
    // fails, and the run carries on past both.
    void secondRunListsTheFailedStatements()
    {
        testsupport::TestDb fixture;
        {
            auto d = fixture.connect();
            firstrun::createPassOfficeSchema(*d);
        }
        Tool tool(fixture.path());
        QVERIFY(tool.window->startUp());
        tool.window->BSkript->click();
        // Only seed rows: nothing to confirm.
        QCOMPARE(tool.messages.texts(), QStringList{kDoneWithErrors});
        QCOMPARE(tool.errorListsShown, 1);
        // The list opens with a heading between blank lines. Each failed statement follows with
        // its ";" on a line of its own, and a blank line parts it from the next.
        QCOMPARE(tool.errorList,
                 (QStringList{"", "Команды не выполнившиеся в базе Tavren", "",
                              "alter table CLITYPES add INDICATION char(1)", ";", "",
                              "alter table CLITAB add CELLPOSITION varchar(15) character set WIN1251 collate "
                              "PXW_CYRL",
                              ";"}));
    }

    void scriptAsksBeforeDestroyingData_data()
    {
        QTest::addColumn<bool>("answerYes");
        QTest::newRow("no keeps everything") << false;
        QTest::newRow("yes drops and creates") << true;
    }

    // One row in PERSONNEL is enough to bring up the question. Without such rows the run does not
    // ask, as secondRunListsTheFailedStatements shows.
    void scriptAsksBeforeDestroyingData()
    {
        QFETCH(bool, answerYes);
        testsupport::TestDb fixture;
        auto check = fixture.connect();
        firstrun::createPassOfficeSchema(*check);
        check->execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME) values (1, 'Иванов')"));
        // The mask is a second witness: it tells whether the clean-up of the rights took place as
        // well as the script.
        check->execute(QStringLiteral("insert into CARTAB (N, RIGHTMASK) values (9, ?)"),
                       {QByteArray::fromHex("FFFF")});

        Tool tool(fixture.path());
        QVERIFY(tool.window->startUp());
        tool.messages.answers = {answerYes ? IMessages::Answer::Yes : IMessages::Answer::No};
        tool.window->BSkript->click();

        QCOMPARE(tool.messages.shown[0].kind, IMessages::Kind::Question);
        QVERIFY(tool.messages.shown[0].text.contains(QStringLiteral("удалит")));
        if (answerYes) {
            // mid(1) skips the question. The errors are expected, since the columns added by
            // createPassOfficeSchema outlive the drop.
            QCOMPARE(tool.messages.texts().mid(1), QStringList{kDoneWithErrors});
            QCOMPARE(count(*check, QStringLiteral("select count(*) from PERSONNEL")), 0);
            // FFFF becomes 7FFE: the first byte loses its highest bit and the second its lowest.
            QCOMPARE(scalar(*check, QStringLiteral("select RIGHTMASK from CARTAB where N = 9")).toByteArray(),
                     QByteArray::fromHex("7FFE"));
        } else {
            QCOMPARE(tool.messages.shown.size(), 1);
            QCOMPARE(count(*check, QStringLiteral("select count(*) from PERSONNEL")), 1);
            // The clean-up also has to wait for the answer, so after a "no" the mask is as it was
            // inserted.
            QCOMPARE(scalar(*check, QStringLiteral("select RIGHTMASK from CARTAB where N = 9")).toByteArray(),
                     QByteArray::fromHex("FFFF"));
            QCOMPARE(tool.errorListsShown, 0);
        }
    }

    // Without CARTAB the clean-up has nothing to work on. That gives an error message of its own
    // but does not count as a failed statement, so the closing message is the one for a run
    // without errors.
    void rightsCleanUpFailureIsReported()
    {
        testsupport::TestDb fixture;
        {
            auto d = fixture.connect();
            d->execute(QStringLiteral("drop table CARTAB"));
        }
        Tool tool(fixture.path());
        QVERIFY(tool.window->startUp());
        tool.window->BSkript->click();
        QCOMPARE(tool.messages.shown.size(), 2);
        QCOMPARE(tool.messages.shown[0].kind, IMessages::Kind::Error);
        QVERIFY(tool.messages.shown[0].text.startsWith(
            QStringLiteral("Не удалось очистить маски прав операторов СКД (таблица CARTAB):")));
        // The script still ran.
        QCOMPARE(tool.messages.shown[1].text, kDone);
    }

    void userTypesButtonOpensTheEditor()
    {
        testsupport::TestDb fixture;
        Tool tool(fixture.path());
        QVERIFY(tool.window->startUp());
        // The script comes first because the kinds of the user types are kept in the INDICATION
        // column, which it adds.
        tool.window->BSkript->click();
        QString opened;
        // Stands in for running the dialog, so the click returns at once. If the type check fails,
        // opened stays empty and the comparison below fails too.
        tool.window->runUserTypes = [&](QDialog& dlg) {
            QVERIFY(qobject_cast<firstrun::TFFactors*>(&dlg));
            opened = dlg.windowTitle();
        };
        tool.window->BBTp->click();
        QCOMPARE(opened, QStringLiteral("Параметры"));
    }

    void instructionShownBesideTheWindow()
    {
        testsupport::TestDb fixture;
        Tool tool(fixture.path());
        QVERIFY(tool.window->startUp());
        tool.window->show();
        tool.window->Button1->click();
        QVERIFY(tool.window->FHelp->isVisible());
        QVERIFY(!tool.window->FHelp->isModal());
        QCOMPARE(tool.window->FHelp->windowTitle(), QStringLiteral(" Инструкция"));
        const QStringList lines = tool.window->FHelp->RichEdit1->toPlainText().split(QLatin1Char('\n'));
        // A wrong number of lines ends the test here, so the loop below cannot read past the end
        // of the list.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[0], QStringLiteral("1. Сделайте резервную копию базы данных tavren.gdb."));
        for (int i = 0; i < 9; ++i)
            QVERIFY(lines[i].startsWith(QString::number(i + 1) + QStringLiteral(". ")));
        QVERIFY(tool.window->FHelp->RichEdit1->isReadOnly());
    }

    void f1ShowsTheInstructionFromEveryWindow()
    {
        testsupport::TestDb fixture;
        Tool tool(fixture.path());
        QVERIFY(tool.window->startUp());
        tool.window->show();
        // The main window is its parent, yet the dialog lives on the stack. Being declared after
        // tool it is destroyed first, so the parent does not try to delete it.
        firstrun::TFFactors factors(tool.data.pFIBDatabase1, tool.messages, tool.window.get());
        QCOMPARE(help::helpContext(&factors), 106);
        factors.show();
        QVERIFY(!tool.window->FHelp->isVisible());
        QTest::keyClick(&factors, Qt::Key_F1);
        QVERIFY(tool.window->FHelp->isVisible());

        // The instruction has to be closed first, or the second F1 would find it visible from the
        // first one and prove nothing.
        tool.window->FHelp->close();
        QTest::keyClick(tool.window->BSkript, Qt::Key_F1);
        QVERIFY(tool.window->FHelp->isVisible());
    }

    // startUp is not called, so the commands are checked on a window that has no connection to the
    // database.
    void commandTable()
    {
        testsupport::TestDb fixture;
        Tool tool(fixture.path());
        firstrun::TFMain& w = *tool.window;
        w.show();
        // The key presses sent later reach shortcuts only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        testsupport::checkCommands(&w,
                                   {
                                       {"BSkript", {}, "Выполнить скрипт", "BSkript"},
                                       {"BBTp", {}, "Настройка типов пользователей", "BBTp"},
                                       {"BDiagnoz", {}, "Диагностика БД", "BDiagnoz"},
                                       {"BBCard", {}, "Перенос карточек сотрудников", "BBCard"},
                                       {"BBFoto", {}, "Перенос фотографий", "BBFoto"},
                                       {"Button1", {}, "Инструкция", "Button1"},
                                   },
                                   &tool.messages);
        // A failed check inside checkCommands returns from that function alone, so the failure has
        // to be asked for here to stop the test.
        if (QTest::currentTestFailed())
            return;

        // F1 is a second path to the instruction: it runs the command, and
        // nothing while the command is off.
        QAction* instruction = buttonAction(w.Button1);
        QList<QAction*> runs;
        commandprobe::setObserver([&runs](QAction* a) { runs << a; });
        // QVERIFY and QCOMPARE may return early, so the observer is taken off by a guard. The
        // guard is declared after runs and acts before the list it refers to is destroyed.
        const auto ended = qScopeGuard([] { commandprobe::setObserver({}); });
        instruction->setEnabled(false);
        QTest::keyClick(w.BSkript, Qt::Key_F1);
        QVERIFY(runs.isEmpty());
        instruction->setEnabled(true);
        QTest::keyClick(w.BSkript, Qt::Key_F1);
        QCOMPARE(runs, QList<QAction*>{instruction});
        // While an observer is set the command is reported to it and not carried out, so the
        // instruction stays hidden although F1 got through.
        QVERIFY(!w.FHelp->isVisible());
    }

    void userTypesEditor()
    {
        testsupport::TestDb fixture;
        auto d = fixture.connect();
        firstrun::createPassOfficeSchema(*d);
        d->execute(QStringLiteral(
            "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (5, 'Гость', '4')"));
        d->execute(QStringLiteral(
            "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (6, 'Штат', "
            "'1', 'Ш')"));
        // A card of type 6 whose number starts with that type's prefix; saving the type later must
        // take it into account.
        d->execute(
            QStringLiteral("insert into CLITAB (N, CODE, CLI_KIND, CELLPOSITION) values (9, 9, 6, 'Ш0007')"));
        ScriptedMessages messages;
        firstrun::TFFactors w(*d, messages);
        w.show();
        QTableWidget* grid = w.GridTp;
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Тип"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Использовать"));
        // Type 5 was inserted first, but its kind 4 comes after kind 1 of type 6.
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Штат")); // ordered by kind
        QCOMPARE(w.kindBox(0)->currentText(), QStringLiteral("для штатных сотрудников"));
        QCOMPARE(w.kindBox(1)->currentText(), QStringLiteral("для посетителей"));

        // A new row: name and kind only; the ACS numbers it.
        w.BBInsert->click();
        QCOMPARE(grid->rowCount(), 3);
        grid->item(2, 0)->setText(QStringLiteral("Транспорт"));
        w.kindBox(2)->setCurrentIndex(w.kindBox(2)->findText(QStringLiteral("для транспорта")));
        w.BBSave->click();
        // The number above zero shows that the row has been given its CLI_KIND by the save, and
        // the row must no longer count as edited.
        QVERIFY(w.cliKind(2) > 0);
        QVERIFY(!w.isDirty(2));
        QCOMPARE(scalar(*d, QStringLiteral("select INDICATION from CLITYPES where KIND_OPIS = 'Транспорт'"))
                     .toString(),
                 QStringLiteral("3"));

        // Leaving an edited row saves it.
        grid->setCurrentCell(0, 0);
        grid->item(0, 0)->setText(QStringLiteral("Штатные"));
        w.kindBox(0)->setCurrentIndex(w.kindBox(0)->findText(QStringLiteral("для сторонних организаций")));
        grid->setCurrentCell(1, 0);
        QCOMPARE(scalar(*d, QStringLiteral("select KIND_OPIS || INDICATION from CLITYPES where CLI_KIND = 6"))
                     .toString(),
                 QStringLiteral("Штатные0"));
        // The prefix kept under the row saved, the numbers of the type's
        // cards counted: the pass-number counter follows them.
        QCOMPARE(scalar(*d, QStringLiteral("select PREFCARD from CLITYPES where CLI_KIND = 6")).toString(),
                 QStringLiteral("Ш"));
        // "Ш0007" without the prefix "Ш" leaves 0007, so the last number is 7.
        QCOMPARE(scalar(*d, QStringLiteral("select LASTNUM from GEN_NUMCARD where CLI_KIND = 6")).toInt(), 7);

        // Delete asks first.
        grid->setCurrentCell(1, 0);
        // Answers are used in order: the first click gets "no" and leaves three types, the second
        // gets "yes" and removes type 5.
        messages.answers = {IMessages::Answer::No, IMessages::Answer::Yes};
        w.BBDelete->click();
        QCOMPARE(count(*d, QStringLiteral("select count(*) from CLITYPES")), 3);
        w.BBDelete->click();
        QCOMPARE(messages.texts(), (QStringList{"Удалить запись?", "Удалить запись?"}));
        QCOMPARE(count(*d, QStringLiteral("select count(*) from CLITYPES where CLI_KIND = 5")), 0);
        QCOMPARE(grid->rowCount(), 2);

        w.BBClose->click();
        QVERIFY(!w.isVisible());
    }

    void userTypeUnchangedTextsKept_data()
    {
        // QVariant and not QString, so that a NULL and an empty text reach the insert as different
        // values.
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("prefix");
        QTest::addColumn<QString>("typed"); // over the name; empty: nothing typed
        const QVariant null;
        QTest::newRow("NULL prefix") << QVariant(QStringLiteral("Штат")) << null << QString();
        QTest::newRow("empty prefix")
            << QVariant(QStringLiteral("Штат")) << QVariant(QStringLiteral("")) << QString();
        // The blank and 99 letters make a name of 100 characters. A blank at the start of the name
        // and one at the end of the prefix would show up any trimming on the way through the grid.
        QTest::newRow("blanks, full columns") << QVariant(QStringLiteral(" ") + QString(99, u'Ш'))
                                              << QVariant(QStringLiteral("Ш ")) << QString();
        QTest::newRow("CR LF in the name") << QVariant(QStringLiteral("Штат\r\nцеха")) << null << QString();
        QTest::newRow("lone CR in the name") << QVariant(QStringLiteral("Штат\rцеха")) << null << QString();
        QTest::newRow("CR LF in the name, retyped")
            << QVariant(QStringLiteral("Штат\r\nцеха")) << null << QStringLiteral("Штат цехов");
        // What is typed equals the stored name with the CR taken out. It must still be saved as a
        // change, so a comparison that merely ignores line ends would not do.
        QTest::newRow("lone CR in the name, blank deleted")
            << QVariant(QStringLiteral("Штат\rцеха")) << null << QStringLiteral("Штатцеха");
    }

    // A type whose kind alone is changed keeps its texts as stored; a name
    // retyped is written as typed.
    void userTypeUnchangedTextsKept()
    {
        QFETCH(QVariant, name);
        QFETCH(QVariant, prefix);
        QFETCH(QString, typed);
        testsupport::TestDb fixture;
        auto d = fixture.connect();
        firstrun::createPassOfficeSchema(*d);
        d->execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) "
                                  "values (50, ?, '1', ?)"),
                   {name, prefix});
        // The third column spells out whether the prefix is NULL, so a NULL turned into an empty
        // text cannot slip through the comparison.
        const QString read = QStringLiteral("select KIND_OPIS, PREFCARD, iif(PREFCARD is null, 'null', '') "
                                            "from CLITYPES where CLI_KIND=50");
        // Every call reads in a new transaction, so the second reading is not tied to the state
        // seen by the first.
        const auto stored = [&] {
            db::Transaction tr(*d, db::Transaction::ReadOnly);
            return db::selectAll(tr, read);
        };
        // Taken before the editor opens. When a name is typed it replaces KIND_OPIS here, which
        // turns the list into the expected result, with the prefix still as stored.
        QList<QVariantList> before = stored();
        if (!typed.isEmpty())
            before[0][0] = typed;
        ScriptedMessages messages;
        firstrun::TFFactors w(*d, messages);
        w.show();
        if (!typed.isEmpty())
            w.GridTp->item(0, 0)->setText(typed);
        // The kind goes from 1 to 0 in every case, so there is a change to save even where no name
        // is typed.
        w.kindBox(0)->setCurrentIndex(w.kindBox(0)->findText(QStringLiteral("для сторонних организаций")));
        w.BBSave->click();
        // A refused save would show a message; its text is put into the test's output.
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        QCOMPARE(scalar(*d, QStringLiteral("select INDICATION from CLITYPES where CLI_KIND=50")).toString(),
                 QStringLiteral("0"));
        QCOMPARE(stored(), before);
    }
};

QTEST_MAIN(TestOstrand)
#include "tst_ostrand.moc"
