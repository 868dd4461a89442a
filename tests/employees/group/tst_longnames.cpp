// Windows with an enterprise box offscreen, with an enterprise whose name
// fills its 255 characters: the employee filter, "Свойства оператора" and the
// duplicate passes report still fit a screen 1600 pixels wide, their buttons
// on it, and the box shows the whole name when dropped down.

#include "core/coresupport.h"

#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/operators/TFAttrOper.h"
#include "employees/group/TFListDubl.h"
#include "employees/list/TFFiltr.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

namespace
{

class NoOffice : public printing::SpreadsheetStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        throw printing::SpreadsheetError(QStringLiteral("нет офиса"));
    }
};

constexpr int ScreenWidth = 1600;

} // namespace

class TstLongNames : public QObject
{
    Q_OBJECT

private slots:
    void windowsFitTheScreen();
};

void TstLongNames::windowsFitTheScreen()
{
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    TOperatorSession session;
    session.IsSuperAdmin = true;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
    TMainDM dm(session, messages, launcher, clock);
    dm.connect(t->params());
    const QString longName = QStringLiteral("Акционерное общество ") + QString(234, u'Щ');
    QCOMPARE(longName.size(), 255);
    dm.database().execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (1, ?, 0)"),
                          {longName});
    TDMOper oper(dm);
    RecordingReporter reporter;
    NoOffice office;

    FiltrLookups lookups;
    lookups.plants = {{1, longName}};
    lookups.departments = {{2, QString(64, u'Д')}};
    lookups.organisations = {{3, QString(64, u'О')}};
    TFFiltr filter(lookups, [](int) { return QList<int>(); });
    TFAttrOper attr(dm, messages);
    TFListDubl dubl(ReportWindow::Services{dm, session, messages, reporter, clock, office}, oper);

    const std::pair<QDialog*, QComboBox*> windows[] = {
        {&filter, filter.ComboPlant}, {&attr, attr.ComboPlant}, {&dubl, dubl.ComboPlant}};
    for (const auto& [w, plant] : windows) {
        plant->setCurrentIndex(plant->findText(longName));
        QCOMPARE(plant->currentText(), longName);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY2(w->minimumSizeHint().width() <= ScreenWidth, qPrintable(w->windowTitle()));
        QVERIFY2(w->sizeHint().width() <= ScreenWidth, qPrintable(w->windowTitle()));
        QVERIFY2(w->width() <= ScreenWidth, qPrintable(w->windowTitle()));
        // The list shows the whole name.
        plant->showPopup();
        QVERIFY(plant->view()->width() >= plant->view()->sizeHintForColumn(0));
        plant->hidePopup();
    }
}

QTEST_MAIN(TstLongNames)
#include "tst_longnames.moc"
