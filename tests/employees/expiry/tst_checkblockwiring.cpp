// The workstation wired as the program wires it: the start-up runs the pass
// over blocked cards after the server link, and the card registry's menu
// items open their windows.

#include "cards/cardregistry.h"
#include "core/coresupport.h"

#include "cards/wiring.h"
#include "core/base/appexception.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "core/mainwindow/workstation.h"
#include "core/operators/TFInitCli.h"
#include "employees/wiring.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace registrytest;

// A single test walks through the whole start: settings file, login dialog, the pass, then the
// menu. The steps depend on each other and keep this order.
class TstCheckBlockWiring : public QObject
{
    Q_OBJECT

private slots:
    void startUpBlocksExpiredCardsAndMenuOpensTheWindows();
};

void TstCheckBlockWiring::startUpBlocksExpiredCardsAndMenuOpensTheWindows()
{
    auto t = coretest::schemaDb();
    const QString exeDir = t->folder() + QLatin1Char('/');
    {
        // The settings go into the folder that is later given to FormCreate. The inner scope also
        // closes the seeding connection before the window opens its own.
        IniFile ini(exeDir + settings::fileName());
        settings::writeConnection(ini, {t->path(), QStringLiteral("SYSDBA"), QString()});
        auto d = t->connect();
        clearCards(*d);
        addCard(*d, 10, 100, QStringLiteral("Иванов1"));
        // The clock stands at 6 May 2024: card 10 ran out five days earlier, card 11 is good until
        // 1 June and must keep its status 3.
        addExpiry(*d, 10, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        addPerson(*d, 1, 10, 1);
        addCard(*d, 11, 110, QStringLiteral("Иванов2"));
        addExpiry(*d, 11, QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
        addPerson(*d, 2, 11, 3);
    }
    // The objects are built from those above them, so the order of declaration is also the order
    // of life: the window goes first, the session last.
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 20, 30))};
    TMainDM dm(session, messages, launcher, clock);
    TDMFirm firm(dm);
    TDMOper oper(dm);
    TAppException handler(messages, &dm);
    printing::NoOfficeStarter office;
    TFMain window(dm, firm, oper, session, messages, launcher, clock, &handler);
    // Wiring comes before FormCreate, because the start-up can run just the hooks that are set by
    // then.
    wireWorkstation(window, office);
    wireCards(window, office);
    wireEmployees(window, office);
    QVERIFY(window.startupHooks().checkBlock);
    // Stands in for the modal run of the login dialog: it presses the connect button and hands
    // back the code that finished() reports. The -1 remains if the press does not finish the
    // dialog.
    window.execInitCli = [](TFInitCli& dialog) {
        int result = -1;
        QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
        dialog.BBConnectClick();
        return result;
    };
    session.TestMode = true; // no server link here: its notices are not told
    QVERIFY(window.FormCreate(exeDir));
    // count() gives the first column of the first row as a number, so here it reads the status
    // itself, not a number of rows.
    QCOMPARE(count(dm.database(), QStringLiteral("select CARD_STS from PERSONNEL where USER_ID=1")), 2);
    QCOMPARE(count(dm.database(), QStringLiteral("select CARD_STS from PERSONNEL where USER_ID=2")), 3);
    QCOMPARE(
        count(dm.database(), QStringLiteral("select count(*) from HIST_PCARD where CLI_N=10 and CARD_STS=2")),
        1);

    QStringList opened;
    QTimer closer;
    // trigger() and click() below do not return while a modal window is open. The timer fires
    // inside that window's own event loop, notes its class and rejects it, which lets the test go
    // on.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened << QString::fromLatin1(w->metaObject()->className());
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        }
    });
    // An interval of 0 fires on each turn of the event loop, so no window stays open for long.
    closer.start(0);
    for (const char* item : {"NRegCard", "NFree", "NTermin"}) {
        QVERIFY2(window.openers().find(QString::fromLatin1(item)), item);
        window.item(QString::fromLatin1(item))->trigger();
    }
    // The speed buttons reach their items' openers.
    for (const char* button : {"SBRegCard", "SBFree"}) {
        // The button must have no opener under its own name; the window it opens then proves that
        // the click went through the menu item.
        QVERIFY2(!window.openers().has(QString::fromLatin1(button)), button);
        window.button(QString::fromLatin1(button))->click();
    }
    closer.stop();
    // Three windows come from the items, then the first two again from their buttons. A window
    // that failed to open would shorten the list.
    QCOMPARE(opened, (QStringList{QStringLiteral("TFRegCard"), QStringLiteral("TFFreeCard"),
                                  QStringLiteral("TFTermin"), QStringLiteral("TFRegCard"),
                                  QStringLiteral("TFFreeCard")}));
}

// Widgets are created here, so the test needs the full QApplication that this macro sets up.
QTEST_MAIN(TstCheckBlockWiring)
#include "tst_checkblockwiring.moc"
