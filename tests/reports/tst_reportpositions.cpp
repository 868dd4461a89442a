// The report windows keep their place on the screen in the settings file:
// each opened from its menu item as the workstation wires it, moved and
// closed, opens at that place the next time, its section holding it.

#include "wiredworkstation.h"

#include "reports/visitors/wiring.h"
#include "reports/wiring.h"
#include "shared/inifile.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TstReportPositions : public QObject
{
    Q_OBJECT

private slots:
    void placeKept_data();
    void placeKept();
};

void TstReportPositions::placeKept_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("section");
    QTest::newRow("outside organisations") << "NAlien"
                                           << "TFRepOrg";
    QTest::newRow("system users") << "NRUsers"
                                  << "TFRepUsers";
    QTest::newRow("visitors") << "NGuestRep"
                              << "TFRepGuest";
    QTest::newRow("selective visitors") << "NGuestRepV"
                                        << "TFRepVGuest";
    QTest::newRow("visitors' entries and exits") << "NGuestIO"
                                                 << "TFRepIOGuest";
}

void TstReportPositions::placeKept()
{
    QFETCH(QString, item);
    QFETCH(QString, section);
    QTemporaryDir folder;
    IniFile ini(folder.filePath(QStringLiteral("Velcora.INI")));
    stafftest::WiredWorkstation station(QStringLiteral("RJ"), &ini);
    wireReports(station.window, station.office);
    wireVisitorReports(station.window, station.office);
    const MenuOpeners::Opener open = station.window.openers().find(item);
    QVERIFY(open);

    // Opened, moved by the operator, closed.
    const QPoint place(137, 91);
    QPoint opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (opened.isNull())
                d->move(place);
            opened = d->pos();
            d->reject();
        }
    });
    closer.start(0);
    open(&station.window);
    QCOMPARE(opened, place);
    QCOMPARE(ini.readInteger(section, QStringLiteral("Left"), -1), place.x());
    QCOMPARE(ini.readInteger(section, QStringLiteral("Top"), -1), place.y());

    // Opened again: where it was left.
    opened = QPoint(1, 1);
    open(&station.window);
    closer.stop();
    QCOMPARE(opened, place);
}

QTEST_MAIN(TstReportPositions)
#include "tst_reportpositions.moc"
