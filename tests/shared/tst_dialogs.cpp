// The connection dialog, the two progress windows and the button row that
// leaves Enter to the dialog, a push button standing for an action.
#include "shared/TFCParam.h"
#include "shared/TFProgress.h"
#include "shared/TFWait.h"
#include "shared/actionbutton.h"
#include "shared/buttonbox.h"
#include "shared/codec.h"
#include "shared/inifile.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "tests/support/commandtable.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace
{
// Reads the file as raw bytes, with no text mode, so that CR LF pairs reach a comparison
// unchanged. An empty result stands both for an empty file and for one that could not be opened.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Drives real widgets with simulated clicks and keys and checks what they leave behind: keys in an
// ini file, messages shown, counters of runs. Each slot builds its own dialog, so widget state
// never passes from one test to the next. The ini tests do share m_dir, and makeIni() writes the
// same file afresh for those that need known contents. The slots ending in _data supply the rows
// for the slot of the same name.
class TestDialogs : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Truncate puts the starting contents back on each call, so the tests that use the file do not
    // depend on the order they run in. The path is returned for the caller to build its IniFile
    // on.
    QString makeIni()
    {
        const QString path = m_dir.filePath(QStringLiteral("Velcora.INI"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The second section is there to show that saving the connection leaves foreign keys
        // alone.
        f.write("[LoginK]\r\nDatabase=old:/x.fdb\r\nUserName=OLD\r\nPassword=\r\n[Other]\r\nA=1\r\n");
        return path;
    }

private slots:
    // Follows one save from start to end: the fields are filled from the file, overtyped, and OK
    // is clicked. The outcome is then read back through the same IniFile the dialog was given.
    void okWritesTheThreeKeys()
    {
        const QString path = makeIni();
        IniFile ini(path);
        ScriptedMessages msg;
        TFCParam dlg(ini, msg);
        dlg.loadFromIni();
        QCOMPARE(dlg.EBase->text(), QStringLiteral("old:/x.fdb"));
        QCOMPARE(dlg.EPass->echoMode(), QLineEdit::Password);
        dlg.EBase->setText(QStringLiteral("/var/db/acs.fdb"));
        dlg.EUser->setText(QStringLiteral("SYSDBA"));
        dlg.EPass->setText(QStringLiteral("секрет"));
        dlg.show();
        QTest::mouseClick(dlg.BBOK, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(ini.readString(QStringLiteral("LoginK"), QStringLiteral("Database")),
                 QStringLiteral("/var/db/acs.fdb"));
        QCOMPARE(ini.readString(QStringLiteral("LoginK"), QStringLiteral("UserName")),
                 QStringLiteral("SYSDBA"));
        const QString stored = ini.readString(QStringLiteral("LoginK"), QStringLiteral("Password"));
        // The file must hold the encoded form of the password, so the expectation is computed with
        // XorEncodeText from the typed text.
        QCOMPARE(stored, XorEncodeText(QStringLiteral("секрет")));
        QCOMPARE(ini.readString(QStringLiteral("Other"), QStringLiteral("A")), QStringLiteral("1"));
        QVERIFY(msg.shown.isEmpty());
    }

    // Sect chooses the section that OK writes to. It is set before the click, to a section the
    // file does not have yet, so the save must also create it.
    void okToAnotherSection()
    {
        const QString path = makeIni();
        IniFile ini(path);
        ScriptedMessages msg;
        TFCParam dlg(ini, msg);
        dlg.Sect = QStringLiteral("OldBase");
        dlg.EBase->setText(QStringLiteral("h:/old.fdb"));
        QTest::mouseClick(dlg.BBOK, Qt::LeftButton);
        QCOMPARE(ini.readString(QStringLiteral("OldBase"), QStringLiteral("Database")),
                 QStringLiteral("h:/old.fdb"));
        // The section of the starting file keeps its old value, so the write went to the named
        // section alone.
        QCOMPARE(ini.readString(QStringLiteral("LoginK"), QStringLiteral("Database")),
                 QStringLiteral("old:/x.fdb"));
    }

    void cancelLeavesTheFileUnchanged()
    {
        const QString path = makeIni();
        // Taken before the IniFile and the dialog exist, so that a write by either of them, not
        // only by the close button, would show as a difference.
        const QByteArray before = readAll(path);
        IniFile ini(path);
        ScriptedMessages msg;
        TFCParam dlg(ini, msg);
        dlg.EBase->setText(QStringLiteral("changed"));
        dlg.EPass->setText(QStringLiteral("changed"));
        dlg.show();
        QTest::mouseClick(dlg.BBClose, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(readAll(path), before);
    }

    // Two ways for the write to fail: the folder of the file does not exist, or something that
    // cannot be read as a file stands at its path.
    void failedWriteKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("missing folder") << "missing/Velcora.INI" << false;
        QTest::newRow("unreadable file") << "unreadable/Velcora.INI" << true;
    }

    void failedWriteKeepsTheDialogOpen()
    {
        QFETCH(QString, file);
        QFETCH(bool, unreadable);
        const QString path = m_dir.filePath(file);
        // Creates a directory under the file's own name. Opening it as a file fails whatever
        // rights the test runs with.
        if (unreadable)
            QVERIFY(QDir().mkpath(path)); // there, but nothing to read
        IniFile ini(path);
        ScriptedMessages msg;
        TFCParam dlg(ini, msg);
        dlg.show();
        QTest::mouseClick(dlg.BBOK, Qt::LeftButton);
        // OK must not close the dialog here, so the operator's entries are still there after the
        // message.
        QVERIFY(dlg.isVisible());
        QCOMPARE(msg.shown.size(), 1);
        QCOMPARE(msg.shown[0].kind, IMessages::Kind::Error);
        QVERIFY(msg.shown[0].text.startsWith(QStringLiteral("Не удалось записать файл ") + path));
        // In the second row the directory must still be a directory after the failed save. In the
        // first row there is nothing at the path, which also gives false.
        QCOMPARE(QFileInfo(path).isDir(), unreadable);
    }

    void progressWindows()
    {
        TFProgress p;
        p.start(QStringLiteral("Загрузка"), 3);
        p.stepIt();
        p.stepIt();
        // Two steps out of the three announced leave the bar at 2, so each step counts one.
        QCOMPARE(p.PBar->value(), 2);
        QCOMPARE(p.windowTitle(), QStringLiteral("Загрузка"));
        TFWait w;
        w.showWith(QStringLiteral("Подождите"));
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Подождите"));
    }

    // The window of a run's progress is there only from its start to its
    // end, with the caption given before the start; a second run gets a new
    // one.
    void progressWindowWhileRunning()
    {
        QWidget owner;
        const Progress p = TFProgress::shownWhileRunning(&owner, 2);
        p.setCaption(QStringLiteral("Идет проверка ..."));
        // Windows are looked for among the owner's children, and neither creating the Progress nor
        // giving the caption may make one.
        QVERIFY(owner.findChildren<TFProgress*>().isEmpty());
        p.next(); // before the start: nothing to step
        for (int run = 0; run < 2; ++run) {
            p.begin(3);
            const QList<TFProgress*> shown = owner.findChildren<TFProgress*>();
            QCOMPARE(shown.size(), 1);
            QVERIFY(shown.first()->isVisible());
            QCOMPARE(shown.first()->windowTitle(), QStringLiteral("Идет проверка ..."));
            QCOMPARE(shown.first()->PBar->maximum(), 3);
            p.next();
            p.next();
            QCOMPARE(shown.first()->PBar->value(), 2);
            p.finish();
            // Checked with no turn of the event loop after finish(), so the window must leave its
            // owner at once. One merely queued with deleteLater would still be found.
            QVERIFY(owner.findChildren<TFProgress*>().isEmpty());
        }
        p.finish(); // an end without a window
    }

    // Enter in a field presses the accept button of a plain button row, and
    // nothing in a row that leaves Enter to the dialog.
    void enterAndTheAcceptButton_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain row") << true;
        QTest::newRow("no default") << false;
    }
    void enterAndTheAcceptButton()
    {
        QFETCH(bool, plain);
        QDialog dialog;
        auto* field = new QLineEdit(&dialog);
        // The kind of button row is the only difference between the two cases; the buttons, the
        // layout and the keys pressed are the same.
        QDialogButtonBox* box = plain ? new QDialogButtonBox(&dialog) : new NoDefaultButtonBox(&dialog);
        QPushButton* ok = box->addButton(QStringLiteral("Выполнить"), QDialogButtonBox::AcceptRole);
        box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
        int accepted = 0;
        connect(box, &QDialogButtonBox::accepted, &dialog, [&accepted] { ++accepted; });
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(box);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A plain QDialogButtonBox picks its default button when it is shown, so this can be asked
        // only after the dialog is on screen.
        QCOMPARE(ok->isDefault(), plain);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(accepted, plain ? 1 : 0);
        ok->click();
        // The click counts in both rows: the plain one goes from 1 to 2, the other from 0 to 1.
        // Only Enter is kept from the button, not the click.
        QCOMPARE(accepted, plain ? 2 : 1);
    }

    void pushButtonFollowsItsAction()
    {
        QDialog dialog;
        auto* action = new QAction(QStringLiteral("Очистить"), &dialog);
        action->setShortcut(Qt::Key_F12);
        dialog.addAction(action);
        auto* button = new QPushButton(QStringLiteral("Очистить - F12"), &dialog);
        // Disabled before followAction() is called, so the test also covers the button taking over
        // the state its action already has, not just later changes.
        action->setEnabled(false);
        followAction(button, action);
        int runs = 0;
        connect(action, &QAction::triggered, &dialog, [&] { ++runs; });
        dialog.show();
        // A shortcut fires only in the active window, so being exposed would not be enough for the
        // F12 press below.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(!button->isEnabled());
        QVERIFY(button->isVisible());
        action->setEnabled(true);
        QVERIFY(button->isEnabled());
        // The click and the key run the action once each.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_F12);
        QCOMPARE(runs, 2);
        action->setVisible(false);
        QVERIFY(!button->isVisible());
        action->setVisible(true);
        QVERIFY(button->isVisible());
        action->setEnabled(false);
        // click() on a disabled button does nothing, so the count stays at the 2 reached above.
        button->click();
        QCOMPARE(runs, 2);
    }

    void commandTable()
    {
        QDialog dialog;
        int runs = 0;
        QAction* clear = addCommand(&dialog, QStringLiteral("Очистить"), Qt::Key_F12, [&runs] { ++runs; });
        auto* button = new QPushButton(QStringLiteral("Очистить - F12"), &dialog);
        button->setObjectName(QStringLiteral("BBClear"));
        followAction(button, clear);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        testsupport::checkCommand(&dialog, QStringLiteral("BBClear"), Qt::Key_F12, QStringLiteral("Очистить"),
                                  QStringLiteral("BBClear"));
        // checkCommand() only inspects the command; it must not run it. The key and the click that
        // follow then account for exactly 2 runs.
        QCOMPARE(runs, 0);
        QTest::keyClick(&dialog, Qt::Key_F12);
        button->click();
        QCOMPARE(runs, 2);
        QCOMPARE(buttonAction(button), clear);
    }

    // A button's own command: named by a tool button's hint (its text without
    // one) or a push button's text; the button keeps its look and runs it.
    void buttonCommands()
    {
        QDialog dialog;
        int runs = 0;
        const auto run = [&runs] { ++runs; };
        auto* hinted = new QToolButton(&dialog);
        hinted->setText(QStringLiteral("+"));
        hinted->setToolTip(QStringLiteral("Добавить запись"));
        const QIcon icon = dialog.style()->standardIcon(QStyle::SP_FileIcon);
        hinted->setIcon(icon);
        auto* plain = new QToolButton(&dialog);
        plain->setText(QStringLiteral("..."));
        auto* push = new QPushButton(QStringLiteral("Выбрать"), &dialog);
        auto* keyed = new QPushButton(QStringLiteral("Записать"), &dialog);

        QCOMPARE(addButtonCommand(&dialog, hinted, run)->text(), QStringLiteral("Добавить запись"));
        QCOMPARE(addButtonCommand(&dialog, plain, run)->text(), QStringLiteral("..."));
        QCOMPARE(addButtonCommand(&dialog, push, run)->text(), QStringLiteral("Выбрать"));
        QAction* save = addKeyButtonCommand(&dialog, keyed, Qt::Key_F9, run);
        QCOMPARE(save->text(), QStringLiteral("Записать"));
        // Only the button's caption gets the key appended. The command is still named by the bare
        // text, as the line above checks.
        QCOMPARE(keyed->text(), QStringLiteral("Записать - F9"));
        QCOMPARE(hinted->text(), QStringLiteral("+"));
        QCOMPARE(hinted->toolTip(), QStringLiteral("Добавить запись"));
        QCOMPARE(hinted->icon().cacheKey(), buttonAction(hinted)->icon().cacheKey());
        // Two null icons have equal cache keys too, so the comparison above proves something only
        // if the icon is really there.
        QVERIFY(!hinted->icon().isNull());

        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The list type is spelled out because tool buttons and push buttons have different
        // pointer types, from which no common one would be deduced.
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{hinted, plain, push, keyed})
            QTest::mouseClick(b, Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_F9);
        // Four clicks, one for each button, and one F9 make 5.
        QCOMPARE(runs, 5);
        // One action is disabled and the other hidden, and after that neither button may run its
        // command.
        buttonAction(push)->setEnabled(false);
        buttonAction(hinted)->setVisible(false);
        push->click();
        hinted->click();
        QCOMPARE(runs, 5);
        QVERIFY(!hinted->isVisible());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
