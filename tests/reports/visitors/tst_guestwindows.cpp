// The visitor report windows offscreen: their opening values, the filters'
// ticking and clearing, the date rules, the start failures, "Создать"
// disabled while a report runs, and the menu's openers with right J.

#include "guestfixture.h"

#include "core/base/appexception.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/mainwindow/TFMain.h"
#include "reports/visitors/TFRepGuest.h"
#include "reports/visitors/TFRepIOGuest.h"
#include "reports/visitors/TFRepVGuest.h"
#include "reports/visitors/guestwindow.h"
#include "reports/visitors/wiring.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/errorreport.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/timefield.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace
{

// Fails to start; notes whether "Создать" was enabled at that moment.
class WatchingStarter : public printing::SpreadsheetStarter
{
public:
    // Counts the call, looks at the button, runs the hook and only then throws, so whatever a test
    // reads afterwards describes the moment the report asked for its office.
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        ++starts;
        if (button)
            enabledAtStart = button->isEnabled();
        // Bound to the first start: a hook that did manage to begin a second report would raise
        // starts to 2 but could not call itself again without end.
        if (starts == 1 && during)
            during();
        throw printing::SpreadsheetError(QStringLiteral("нет офиса"));
    }
    // Null when a test does not watch the button. enabledAtStart then keeps its initial true, so a
    // check for a disabled button cannot pass by accident.
    QPushButton* button = nullptr;
    bool enabledAtStart = true;
    std::function<void()> during; // run inside the first start
    int starts = 0;
};

} // namespace

// The cases share one database, one program folder and one list of messages, while each builds its
// own starter and window. Each case therefore has to clear the messages before it counts them.
class TstGuestWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void repGuestOpensAndTellsStartFailure();
    void repVGuestFilters();
    void repVGuestToldWithoutOffice();
    void repIOGuestDatesAndRunningButton();
    void menuOpeners();

private:
    // Dereferences m_dm, so it is usable only once initTestCase() has run. The starter comes from
    // the calling case, which declares it before the window so that it outlives the window.
    ReportWindow::Services services(printing::SpreadsheetStarter& starter)
    {
        return {*m_dm, m_session, m_messages, m_reporter, m_clock, starter};
    }

    // Members are destroyed in reverse order: the two data modules go before the m_dm they were
    // built on, and the test database goes last.
    std::unique_ptr<testsupport::TestDb> m_t;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingLauncher m_launcher;
    // The windows' opening dates follow from this moment: 06.03.2024 is today and 05.03.2024
    // yesterday, the day the fixture's passes were issued.
    FixedClock m_clock{QDateTime(QDate(2024, 3, 6), QTime(10, 0))};
    std::unique_ptr<TMainDM> m_dm;
    std::unique_ptr<TDMFirm> m_firm;
    std::unique_ptr<TDMOper> m_oper;
    QTemporaryDir m_exe;
    RecordingReporter m_reporter;
};

void TstGuestWindows::initTestCase()
{
    QVERIFY(m_exe.isValid());
    m_t = coretest::schemaDb();
    {
        // The block closes the filling connection before m_dm opens its own.
        auto d = m_t->connect();
        guestfixture::fill(*d);
    }
    // The session's program folder is the temporary one, so the cases decide whether a template is
    // found by creating and removing files in m_exe.
    m_session = guestfixture::superadmin(m_exe.path() + QLatin1Char('/'));
    m_dm = std::make_unique<TMainDM>(m_session, m_messages, m_launcher, m_clock);
    m_dm->connect(m_t->params());
    m_firm = std::make_unique<TDMFirm>(*m_dm);
    m_oper = std::make_unique<TDMOper>(*m_dm);
}

void TstGuestWindows::repGuestOpensAndTellsStartFailure()
{
    // The template is there; the office is not.
    QFile templ(m_exe.filePath(QStringLiteral("Template_Guest.xls")));
    // An empty file is enough, because the starter throws before any office could read it.
    QVERIFY(templ.open(QIODevice::WriteOnly));
    templ.close();
    WatchingStarter starter;
    TFRepGuest w(services(starter), *m_oper);
    QCOMPARE(w.windowTitle(), QStringLiteral("Отчет о посетителях"));
    QCOMPARE(w.property("helpContext").toInt(), 140);
    QCOMPARE(w.DE1->date(), QDate(2024, 3, 5));
    QCOMPARE(w.DE2->date(), QDate(2024, 3, 6));
    QCOMPARE(w.METime1->text(), QStringLiteral("00:00"));
    QCOMPARE(w.METime2->text(), QStringLiteral("23:59"));
    for (QCheckBox* b : w.columnBoxes)
        QVERIFY(b->isChecked());
    QVERIFY(w.ComboPlant->findText(QStringLiteral("Фабрика")) >= 0);
    // Nothing is chosen at first, which is not the same as the first enterprise being chosen.
    QCOMPARE(w.ComboPlant->currentIndex(), -1);
    QCOMPARE(w.ComboSort->count(), 7);
    w.ComboPlant->setCurrentIndex(w.ComboPlant->findText(QStringLiteral("Фабрика")));
    // The request carries the PLANT_ID of the chosen name, 3 for this one in the fixture, not its
    // position in the list.
    QCOMPARE(w.request().plant, std::optional<int>(3));
    w.SB1->click();
    QCOMPARE(w.request().plant, std::optional<int>());
    // Only the entry column is unticked. The exit column is still ticked, so the request must go
    // on asking for passages.
    w.columnBoxes[repguest::ChIn]->setChecked(false);
    QVERIFY(w.request().inOut());

    w.DE2->setDate(QDate(2024, 3, 1));
    // Called by hand, since setting the date from code does not move the focus out of the field.
    // The end, 01.03, now lies before the start, 05.03, and pulls the start back with it.
    w.DE2Exit();
    QCOMPARE(w.DE1->date(), QDate(2024, 3, 1));

    m_messages.shown.clear();
    w.BBNext->click();
    QCOMPARE(starter.starts, 1);
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().text, QStringLiteral("Не удается вызвать MS Excel!"));
    // The progress window is gone.
    QVERIFY(w.findChildren<QDialog*>().isEmpty());

    // The field keeps an impossible time as typed; it is the click that refuses it. The count of
    // starts staying at 1 shows that the time is checked before the office is asked for.
    w.METime1->setText(QStringLiteral("25:70"));
    QCOMPARE(w.METime1->text(), QStringLiteral("25:70"));
    m_messages.shown.clear();
    w.BBNext->click();
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().text, QStringLiteral("Некорректно указано время!"));
    QCOMPARE(m_messages.shown.first().kind, IMessages::Kind::Error);
    QCOMPARE(starter.starts, 1);
    // The folder outlives the case. A template left behind by a failed check does no harm, as the
    // next case opens the same name for writing and truncates it.
    templ.remove();
}

void TstGuestWindows::repVGuestFilters()
{
    WatchingStarter starter;
    QTreeWidget tree;
    TFRepVGuest w(services(starter), *m_firm, *m_oper, &tree);
    QCOMPARE(w.property("helpContext").toInt(), 141);
    QCOMPARE(w.ComboSort->count(), 8);
    for (QCheckBox* b : {w.ChFIO, w.ChDep, w.ChOrg, w.ChOrgP, w.ChPlant, w.ChTp, w.ChIz, w.ChNIz})
        QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
    // The fixture has one department and one outside organisation, so a count of 1 also shows that
    // no blank entry is added.
    QCOMPARE(w.ComboDep->count(), 1);
    QCOMPARE(w.ComboOrg->count(), 1);
    // This name comes from DEPTORENT of journal row 2. Its apostrophe would break a statement that
    // pasted the text in unescaped.
    QVERIFY(w.ComboOrgP->findText(QStringLiteral("ООО О'Нил")) >= 0);

    w.EFio->setText(QStringLiteral("о'нил"));
    QVERIFY(w.ChFIO->isChecked());
    w.ComboOrgP->setCurrentIndex(w.ComboOrgP->findText(QStringLiteral("ООО О'Нил")));
    QVERIFY(w.ChOrgP->isChecked());
    // Position 0 is the fixture's single organisation, ORG_ID 10, which the request below must
    // return.
    w.ComboOrg->setCurrentIndex(0);
    QVERIFY(w.ChOrg->isChecked());
    w.ComboPlant->setCurrentIndex(w.ComboPlant->findText(QStringLiteral("Завод")));
    QVERIFY(w.ChPlant->isChecked());
    w.ComboTp->setCurrentIndex(0);
    QVERIFY(w.ChTp->isChecked());
    // Stands in for the department search and answers with code 40, so the click needs no dialog.
    // The window must turn the code into the list entry, and choosing it ticks the box.
    w.findDep = [] { return 40; };
    w.SBFind->click();
    QCOMPARE(w.ComboDep->currentText(), QStringLiteral("Цех №1"));
    QVERIFY(w.ChDep->isChecked());
    // The two boxes exclude each other and the later tick wins; it is tried in both directions.
    w.ChIz->setChecked(true);
    w.ChNIz->setChecked(true);
    QVERIFY(!w.ChIz->isChecked());
    w.ChIz->setChecked(true);
    QVERIFY(!w.ChNIz->isChecked());

    const repvguest::Request r = w.request();
    QCOMPARE(r.fio, QStringLiteral("о'нил"));
    QCOMPARE(r.orgP, QStringLiteral("ООО О'Нил"));
    QCOMPARE(r.org, std::optional<int>(10));
    QCOMPARE(r.dep, std::optional<int>(40));
    QCOMPARE(r.plant, std::optional<int>(2));
    QCOMPARE(r.tp, 0);

    // Clearing a value leaves its box ticked.
    w.EFio->clear();
    QVERIFY(w.ChFIO->isChecked());
    w.BBClear->click();
    for (QCheckBox* b : {w.ChFIO, w.ChDep, w.ChOrg, w.ChOrgP, w.ChPlant, w.ChTp, w.ChIz, w.ChNIz})
        QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
    QVERIFY(w.EFio->text().isEmpty());
    for (QComboBox* c : {w.ComboDep, w.ComboOrg, w.ComboOrgP, w.ComboPlant, w.ComboTp})
        QCOMPARE(c->currentIndex(), -1);
}

void TstGuestWindows::repVGuestToldWithoutOffice()
{
    QFile templ(m_exe.filePath(QStringLiteral("Template_Guest.xls")));
    QVERIFY(templ.open(QIODevice::WriteOnly));
    templ.close();
    WatchingStarter starter;
    QTreeWidget tree;
    TFRepVGuest w(services(starter), *m_firm, *m_oper, &tree);
    // A ticked filter without a value is refused with a warning. The single start counted after
    // the second click shows that this first one never reached the office.
    w.ChFIO->setChecked(true);
    m_messages.shown.clear();
    w.BBNext->click();
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().text, QStringLiteral("Укажите фамилию!"));
    QCOMPARE(m_messages.shown.first().kind, IMessages::Kind::Warning);
    // Unticks the surname filter, so the next click gets past the filter check and on to the
    // office.
    w.BBClear->click();
    m_messages.shown.clear();
    w.BBNext->click();
    QCOMPARE(starter.starts, 1);
    // An office that does not start is told, not passed over in silence.
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().text, QStringLiteral("Не удается вызвать MS Excel!"));
    QCOMPARE(m_messages.shown.first().kind, IMessages::Kind::Error);
    // The name is made of the window's opening dates. The file is there even though the office
    // never started.
    QVERIFY(QFileInfo::exists(
        m_exe.filePath(QStringLiteral("Выборочный отчет по посетителям 05.03.2024 - 06.03.2024.xls"))));
    templ.remove();
}

void TstGuestWindows::repIOGuestDatesAndRunningButton()
{
    QFile templ(m_exe.filePath(QStringLiteral("Template_IOGuest.xls")));
    QVERIFY(templ.open(QIODevice::WriteOnly));
    templ.close();
    WatchingStarter starter;
    TFRepIOGuest w(services(starter), *m_oper);
    // Set only now, as the button belongs to a window that needs the starter to be built.
    starter.button = w.BBNext;
    // "Создать" again while the report runs runs nothing.
    starter.during = [&w] { w.NNext->trigger(); };
    QCOMPARE(w.property("helpContext").toInt(), 142);
    QCOMPARE(w.DE1->date(), QDate(2024, 3, 5));
    QCOMPARE(w.DE2->date(), QDate(2024, 3, 5));
    QCOMPARE(w.DEEnd->date(), QDate(2024, 3, 6));
    QCOMPARE(w.MEEnd->text(), QStringLiteral("23:59"));
    QVERIFY(w.RBDat->isChecked());

    // A period end later than the search end, 08.03 against 06.03, pushes the search end forward.
    // The start is earlier than both and stays.
    w.DE2->setDate(QDate(2024, 3, 8));
    w.DE2Exit();
    QCOMPARE(w.DEEnd->date(), QDate(2024, 3, 8));
    QCOMPARE(w.DE1->date(), QDate(2024, 3, 5));
    // The other direction: 04.03 lies before the start, 05.03, and moves it back, but the search
    // end is not pulled back and stays at 08.03.
    w.DE2->setDate(QDate(2024, 3, 4));
    w.DE2Exit();
    QCOMPARE(w.DE1->date(), QDate(2024, 3, 4));
    QCOMPARE(w.DEEnd->date(), QDate(2024, 3, 8));

    m_messages.shown.clear();
    w.BBNext->click();
    // The hook pressed the command again inside this start. One start and one message together
    // show that the second press did nothing.
    QCOMPARE(starter.starts, 1);
    QVERIFY(!starter.enabledAtStart);
    // The failure must leave the window ready for another try: button enabled, progress bar back
    // at zero.
    QVERIFY(w.BBNext->isEnabled());
    QCOMPARE(w.PBar->value(), 0);
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().text, QStringLiteral("Не удается вызвать MS Excel!"));

    // The mask with nothing typed in. This field has its own message, which names the group it
    // belongs to.
    w.MEEnd->setText(QStringLiteral("__:__"));
    m_messages.shown.clear();
    w.BBNext->click();
    QCOMPARE(m_messages.shown.first().text,
             QStringLiteral("Некорректно указано время в группе \"Искать входы-выходы до\"!"));
    templ.remove();
}

void TstGuestWindows::menuOpeners()
{
    WatchingStarter starter;
    TAppException handler(m_messages, m_dm.get());
    // A copy, because the case takes rights away and m_session must stay a superadmin's.
    TOperatorSession session = m_session;
    TFMain window(*m_dm, *m_firm, *m_oper, session, m_messages, m_launcher, m_clock, &handler);
    wireVisitorReports(window, starter);
    QStringList opened;
    QTimer closer;
    // An opened report window is modal and would hold the opener's call until closed. The timer
    // fires inside that window's own event loop, notes its class and rejects it, which lets the
    // call return.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened << QString::fromLatin1(w->metaObject()->className());
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        }
    });
    closer.start(0);
    const QStringList items{QStringLiteral("NGuestRep"), QStringLiteral("NGuestRepV"),
                            QStringLiteral("NGuestIO")};
    // The superadmin flag is dropped first, so that the outcome depends on OperPriv alone. With R
    // no window may appear.
    session.IsSuperAdmin = false;
    session.OperPriv = QStringLiteral("R");
    for (const QString& item : items)
        window.openers().find(item)(&window);
    QVERIFY(opened.isEmpty());
    session.OperPriv = QStringLiteral("J");
    for (const QString& item : items)
        window.openers().find(item)(&window);
    closer.stop();
    // The order matters too: each opener must bring up its own window, in the order of the items.
    QCOMPARE(opened, (QStringList{QStringLiteral("TFRepGuest"), QStringLiteral("TFRepVGuest"),
                                  QStringLiteral("TFRepIOGuest")}));
}

// The windows need a full QApplication, which this macro creates when the widgets module is in
// use.
QTEST_MAIN(TstGuestWindows)
#include "tst_guestwindows.moc"
