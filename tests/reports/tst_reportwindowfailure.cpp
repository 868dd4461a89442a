// An office that fails while a report window fills its report, through the
// window's own "Создать" (the travel window's export): the failure is told
// once and the office let go at once, so the next report starts a new one.
// One row a window; the office refuses every write.

#include "visitors/guestfixture.h"

#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "employees/group/TFListDubl.h"
#include "reports/travel/TFTravel.h"
#include "reports/visitors/TFRepGuest.h"
#include "reports/visitors/TFRepIOGuest.h"
#include "reports/visitors/TFRepVGuest.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "support/fakeoffice.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace
{

// A window built over the services, and its "Создать".
struct Opened {
    std::unique_ptr<QDialog> window;
    std::function<void()> create;
};

} // namespace

Q_DECLARE_METATYPE(printing::ReleaseKind)

class TstReportWindowFailure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void officeFailureEndsTheOffice_data();
    void officeFailureEndsTheOffice();

private:
    Opened open(const QString& name, const ReportWindow::Services& services);

    std::unique_ptr<testsupport::TestDb> m_t;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingLauncher m_launcher;
    FixedClock m_clock{QDateTime(QDate(2024, 3, 6), QTime(10, 0))};
    std::unique_ptr<TMainDM> m_dm;
    std::unique_ptr<TDMFirm> m_firm;
    std::unique_ptr<TDMOper> m_oper;
    QTreeWidget m_tree;
    QTemporaryDir m_exe;
};

void TstReportWindowFailure::initTestCase()
{
    QVERIFY(m_exe.isValid());
    m_t = coretest::schemaDb();
    {
        auto d = m_t->connect();
        guestfixture::fill(*d);
        // Petrov held card 2 over the fixture day: the travel window has
        // passages to export.
        d->execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, DATE_END, "
                                  "CARD_STS) values (gen_id(GEN_HIST_PCARD, 1), 7, 2, ?, ?, 1)"),
                   {QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(0, 0))});
    }
    // The templates are there; the fake office never reads them.
    for (const char* name : {"Template_Guest.xls", "Template_IOGuest.xls", "Template_Doubl.xls"}) {
        QFile t(m_exe.filePath(QString::fromLatin1(name)));
        QVERIFY(t.open(QIODevice::WriteOnly));
        QVERIFY(t.write("шаблон") > 0);
    }
    m_session = guestfixture::superadmin(m_exe.path() + QLatin1Char('/'));
    m_dm = std::make_unique<TMainDM>(m_session, m_messages, m_launcher, m_clock);
    m_dm->connect(m_t->params());
    m_firm = std::make_unique<TDMFirm>(*m_dm);
    m_oper = std::make_unique<TDMOper>(*m_dm);
}

Opened TstReportWindowFailure::open(const QString& name, const ReportWindow::Services& services)
{
    Opened o;
    if (name == QLatin1String("TFRepGuest")) {
        auto* w = new TFRepGuest(services, *m_oper);
        o.window.reset(w);
        o.create = [w] { w->BBNext->click(); };
    } else if (name == QLatin1String("TFRepVGuest")) {
        auto* w = new TFRepVGuest(services, *m_firm, *m_oper, &m_tree);
        o.window.reset(w);
        o.create = [w] { w->BBNext->click(); };
    } else if (name == QLatin1String("TFRepIOGuest")) {
        auto* w = new TFRepIOGuest(services, *m_oper);
        o.window.reset(w);
        o.create = [w] { w->BBNext->click(); };
    } else if (name == QLatin1String("TFTravel")) {
        auto* w = new TFTravel(services);
        o.window.reset(w);
        w->ComboSotr->setCurrentIndex(w->ComboSotr->findData(7));
        w->BBDoItClick();
        o.create = [w] { w->BBExcel->click(); };
    } else if (name == QLatin1String("TFListDubl")) {
        auto* w = new TFListDubl(services, *m_oper);
        o.window.reset(w);
        o.create = [w] { w->BBCreate->click(); };
    }
    return o;
}

void TstReportWindowFailure::officeFailureEndsTheOffice_data()
{
    // Each window releases its office by showing it.
    QTest::addColumn<printing::ReleaseKind>("release");
    for (const char* window : {"TFRepGuest", "TFRepVGuest", "TFRepIOGuest", "TFTravel", "TFListDubl"})
        QTest::newRow(window) << printing::ReleaseKind::ShowAndRelease;
}

void TstReportWindowFailure::officeFailureEndsTheOffice()
{
    QFETCH(printing::ReleaseKind, release);
    testsupport::FakeOfficeStarter office;
    office.log.writesFail = true;
    RecordingReporter reporter;
    m_messages.clear();
    {
        const Opened o = open(QString::fromLatin1(QTest::currentDataTag()),
                              {*m_dm, m_session, m_messages, reporter, m_clock, office});
        QVERIFY(o.window);
        o.create();
        // Told once, and the failed office let go at once.
        QCOMPARE(reporter.reported, QStringList{QStringLiteral("ячейка не пишется")});
        QVERIFY(m_messages.shown.isEmpty());
        QCOMPARE(office.log.starts, 1);
        QCOMPARE(office.log.releases, QList<printing::ReleaseKind>{release});
        // The next report starts a new office.
        o.create();
        QCOMPARE(reporter.reported.size(), 2);
        QCOMPARE(office.log.starts, 2);
        QCOMPARE(office.log.releases.size(), 2);
        o.window->reject();
    }
    QCOMPARE(office.log.releases.size(), 2);
}

QTEST_MAIN(TstReportWindowFailure)
#include "tst_reportwindowfailure.moc"
