// The report windows wired as the workstation wires them: each menu item
// opens its window for an operator with right R, and nothing without it;
// an office failure lets the office go.

#include "wiredworkstation.h"

#include "core/office/reportwindowparts.h"
#include "reports/wiring.h"
#include "shared/errorreport.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

class TstReportsWiring : public QObject
{
    Q_OBJECT

private slots:
    void itemsOpenTheirWindows_data();
    void itemsOpenTheirWindows();
    void officeFailureReleasesTheOffice();
};

void TstReportsWiring::itemsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("right R") << "R"
                             << QStringList{"TFRepOrg", "TFRepDep", "TFRepUsers", "TFRepInOut", "TFTravel"};
    QTest::newRow("without R") << "F" << QStringList{};
}

void TstReportsWiring::itemsOpenTheirWindows()
{
    QFETCH(QString, rights);
    QFETCH(QStringList, opened);
    stafftest::WiredWorkstation station(rights);
    wireReports(station.window, station.office);

    QStringList seen;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            seen << QString::fromLatin1(w->metaObject()->className());
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        }
    });
    closer.start(0);
    for (const char* item : {"NAlien", "NRepDep", "NRUsers", "NInOut", "NTravel"}) {
        const MenuOpeners::Opener open = station.window.openers().find(QString::fromLatin1(item));
        QVERIFY2(open, item);
        open(&station.window);
    }
    closer.stop();
    QCOMPARE(seen, opened);
}

void TstReportsWiring::officeFailureReleasesTheOffice()
{
    stafftest::HeadlessStarter office;
    RecordingReporter reporter;
    printing::ExcelTemplateReport excel(office);
    QVERIFY(excel.ensureStarted());
    // A database failure keeps the office for the next report.
    reportwindow::reportFailure(reporter, excel, db::Error(QStringLiteral("база"), {}));
    QVERIFY(excel.IXLS());
    // An office failure is told and the office let go: the next report starts another.
    reportwindow::reportFailure(reporter, excel, printing::SpreadsheetError(QStringLiteral("офис упал")));
    QVERIFY(!excel.IXLS());
    QCOMPARE(reporter.reported.size(), 2);
    QVERIFY(reporter.reported.last().contains(QStringLiteral("офис упал")));
}

QTEST_MAIN(TstReportsWiring)
#include "tst_reports_wiring.moc"
