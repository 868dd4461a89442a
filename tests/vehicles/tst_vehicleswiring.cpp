// The vehicle windows wired as the program wires them: each menu item opens
// its window, and none opens without its rights letter.

#include "vehiclesupport.h"

#include "core/base/appexception.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/mainwindow/TFMain.h"
#include "printing/spreadsheet.h"
#include "shared/launcher.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/wiring.h"
#include "visitors/TDMBuro.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

using namespace vehicletest;

// One data-driven test run for each row of openers_data. An item is opened twice through the table
// that wireVehicles fills: first with every rights letter except its own, then with its own alone.
// A timer notes which modal window appeared and closes it.
class TstVehiclesWiring : public QObject
{
    Q_OBJECT

private slots:
    void openers_data();
    void openers();
};

// The window column is compared with the class name that Qt's meta-object reports, so renaming a
// form class means changing its row here. The letter column is the one right that must be enough
// to open it.
void TstVehiclesWiring::openers_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("letter");
    QTest::newRow("NKpp") << QStringLiteral("NKpp") << QStringLiteral("TFKpp") << QStringLiteral("N");
    QTest::newRow("NSch") << QStringLiteral("NSch") << QStringLiteral("TFSchem") << QStringLiteral("N");
    QTest::newRow("NModel") << QStringLiteral("NModel") << QStringLiteral("TFModel") << QStringLiteral("N");
    QTest::newRow("NSprA") << QStringLiteral("NSprA") << QStringLiteral("TFSpr_Auto") << QStringLiteral("N");
    QTest::newRow("NFreight") << QStringLiteral("NFreight") << QStringLiteral("TFFreight")
                              << QStringLiteral("N");
    QTest::newRow("NPartn") << QStringLiteral("NPartn") << QStringLiteral("TFPartners")
                            << QStringLiteral("N");
    QTest::newRow("NTDoc") << QStringLiteral("NTDoc") << QStringLiteral("TFTpDoc") << QStringLiteral("N");
    QTest::newRow("NAbl") << QStringLiteral("NAbl") << QStringLiteral("TFAutoBlackL") << QStringLiteral("M");
    QTest::newRow("NTrCard") << QStringLiteral("NTrCard") << QStringLiteral("TFListAutoC")
                             << QStringLiteral("H");
    QTest::newRow("NLogT") << QStringLiteral("NLogT") << QStringLiteral("TFLogAuto") << QStringLiteral("Y");
    QTest::newRow("NRep1") << QStringLiteral("NRep1") << QStringLiteral("TFRepAutoCard")
                           << QStringLiteral("T");
    QTest::newRow("NLogIE") << QStringLiteral("NLogIE") << QStringLiteral("TFLogIE") << QStringLiteral("Y");
    QTest::newRow("NRep2") << QStringLiteral("NRep2") << QStringLiteral("TFRepTMC") << QStringLiteral("X");
}

void TstVehiclesWiring::openers()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QString, letter);
    // Static, so the thirteen rows share one database instead of building one each. Rows written
    // by one run stay for the next, so the seeding statement below must bear repeating.
    static VehicleDb db;
    // The vehicle card list opens without its message with a transport type.
    exec(*db.d, QStringLiteral("update or insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (9, "
                               "'Транспорт', '3') matching (CLI_KIND)"));
    TOperatorSession session;
    session.TestMode = true;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    // Declared after the objects passed to it, so it is destroyed before them; the same holds for
    // the modules and the main window below.
    TMainDM dm(session, messages, launcher, clock);
    dm.connect(db.t->params());
    TDMFirm firm(dm);
    TDMOper oper(dm);
    TAppException handler(messages, &dm);
    printing::NoOfficeStarter office;
    TFMain main(dm, firm, oper, session, messages, launcher, clock, &handler);
    TDMBuro buro(dm);
    TDMAuto autoDM(dm);
    wireVehicles(main, office, buro, autoDM);
    // Tells an item that was never wired apart from one held back by its rights.
    QVERIFY(main.openers().find(item));

    QStringList opened;
    // A modal window keeps open() from returning until it is closed. The timer also fires inside
    // the window's own event loop, and there it records the class name and rejects the dialog.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened << QString::fromLatin1(w->metaObject()->className());
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        }
    });
    closer.start(0);
    // Every letter but the item's own: nothing opens.
    session.OperPriv = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ").remove(letter);
    main.openers().open(item, &main);
    QCOMPARE(opened, QStringList());
    session.OperPriv = letter;
    main.openers().open(item, &main);
    closer.stop();
    // Exactly one entry is expected: a second modal window would lengthen the list and fail the
    // comparison.
    QCOMPARE(opened, QStringList{window});
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstVehiclesWiring)
#include "tst_vehicleswiring.moc"
