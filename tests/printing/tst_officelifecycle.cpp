// Starting and releasing the office: nothing is left running, whatever way
// the application ends; a release that shows workbooks calls the window's
// callback, else the starter's (the workstation comes to the front); the
// profiles of ended offices go at the next start, never one in use.

#include "printing/libreoffice.h"
#include "printing/officeprofiles.h"
#include "tests/printing/officeprocesses.h"

#include <QtTest>

#include <signal.h>

using namespace printing;

namespace
{

// Starts offices and remembers whether a start was asked for.
class CountingStarter : public SpreadsheetStarter
{
public:
    explicit CountingStarter(LibreOfficeOptions options = {}) : m_real(std::move(options)) {}
    std::unique_ptr<Spreadsheet> start() override
    {
        ++starts;
        return m_real.start();
    }
    int starts = 0;

private:
    LibreOfficeStarter m_real;
};

// An office whose release shows the workbooks it holds (a visible one).
class ShowingOffice : public Spreadsheet
{
public:
    bool headless() const override { return false; }
    std::unique_ptr<Workbook> addWorkbook() override { return nullptr; }
    std::unique_ptr<Workbook> open(const QString&) override { return nullptr; }
    std::unique_ptr<Workbook> openToRead(const QString&) override { return nullptr; }
    int workbookCount() const override { return 1; }
    std::unique_ptr<Workbook> workbook(int) override { return nullptr; }
    void closeAll() override {}
    bool visible() const override { return m_visible; }
    void setVisible(bool visible) override { m_visible = visible; }
    bool release(ReleaseKind kind) override
    {
        m_released = true;
        return kind == ReleaseKind::ShowAndRelease;
    }
    bool released() const override { return m_released; }

private:
    bool m_visible = false;
    bool m_released = false;
};

class ShowingStarter : public SpreadsheetStarter
{
public:
    std::unique_ptr<Spreadsheet> start() override { return std::make_unique<ShowingOffice>(); }
};

} // namespace

class TestOfficeLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void releaseEndsTheProcess();
    void destructorEndsTheProcess();
    void officeDyingMidwayIsAnError();
    void startFailureIsReported();
    void windowHoldStartsOnceAndReleases();
    void shownReleaseCallsBack_data();
    void shownReleaseCallsBack();
    void officeVersionFromItsSettings();
    void endedProfilesRemoved();
};

void TestOfficeLifecycle::cleanup()
{
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

void TestOfficeLifecycle::releaseEndsTheProcess()
{
    auto app = startHeadlessOffice();
    QCOMPARE(testsupport::childOffices().size(), 1);
    auto wb = app->addWorkbook();
    auto sh = wb->sheet(1);
    sh->setCell(1, 1, QStringLiteral("не сохранено"));
    QCOMPARE(app->workbookCount(), 1);

    // Headless: nothing to show, the open workbook goes with the office.
    QVERIFY(!app->release(ReleaseKind::ShowAndRelease));
    QVERIFY(app->released());
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
    QVERIFY(!app->release()); // a second release does nothing

    // What was handed out refuses further calls.
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, sh->setCell(1, 1, 1));
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, wb->sheet(1));
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, app->addWorkbook());
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, app->workbookCount());
}

void TestOfficeLifecycle::destructorEndsTheProcess()
{
    std::unique_ptr<Sheet> kept;
    {
        auto app = startHeadlessOffice();
        auto wb = app->addWorkbook();
        kept = wb->sheet(1);
        kept->setCell(1, 1, 1);
    }
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, kept->cell(1, 1));
}

void TestOfficeLifecycle::officeDyingMidwayIsAnError()
{
    auto app = startHeadlessOffice();
    auto wb = app->addWorkbook();
    auto sh = wb->sheet(1);
    sh->setCell(1, 1, 1);
    const QList<qint64> offices = testsupport::childOffices();
    QCOMPARE(offices.size(), 1);
    // Writing to the pipe of an office that has ended is an error of the
    // bridge, not a signal that ends the program.
    struct sigaction pipe = {};
    QCOMPARE(::sigaction(SIGPIPE, nullptr, &pipe), 0);
    QVERIFY(pipe.sa_handler == SIG_IGN);
    QCOMPARE(::kill(static_cast<pid_t>(offices.first()), SIGKILL), 0);

    // The report fails with an error instead of hanging or crashing.
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, sh->setValues(1, 1, {{1, 2}, {3, 4}}));
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, app->addWorkbook());
    QElapsedTimer clock;
    clock.start();
    app->release();
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(app->released());
}

void TestOfficeLifecycle::startFailureIsReported()
{
    LibreOfficeOptions options;
    options.programDir = QStringLiteral("/nonexistent/libreoffice/program");
    LibreOfficeStarter starter(options);
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, starter.start());

    ExcelTemplateReport report(starter);
    QVERIFY(!report.StartExcel());
    QVERIFY(!report.IXLS());
    QVERIFY(!report.lastError().isEmpty());
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, report.Excel());
    report.ReleaseExcel(); // holds nothing: does nothing
    QVERIFY(!report.IXLS());
}

void TestOfficeLifecycle::windowHoldStartsOnceAndReleases()
{
    CountingStarter starter;
    bool shown = false;
    {
        ExcelTemplateReport report(starter);
        report.setShownCallback([&] { shown = true; });
        QVERIFY(!report.IXLS());
        QVERIFY(report.ensureStarted());
        QVERIFY(report.IXLS());
        QVERIFY(!report.Excel().visible());
        auto wb = report.Excel().addWorkbook();
        wb->sheet(1)->setCell(1, 1, QStringLiteral("отчет"));
        report.Excel().setVisible(true);

        // One instance serves every report of the window ...
        QVERIFY(report.ensureStarted());
        QCOMPARE(starter.starts, 1);
        QCOMPARE(report.Excel().workbookCount(), 1);

        // ... unless the window renews it.
        QVERIFY(report.renew());
        QCOMPARE(starter.starts, 2);
        QCOMPARE(report.Excel().workbookCount(), 0);
        QCOMPARE(testsupport::childOffices().size(), 1);

        report.ReleaseExcel();
        QVERIFY(!report.IXLS());
        QCOMPARE(testsupport::childOffices(), QList<qint64>());
        QVERIFY(report.StartExcel());
        // Closing the window releases what it holds.
    }
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
    QVERIFY(!shown); // a headless office shows nothing
}

void TestOfficeLifecycle::shownReleaseCallsBack_data()
{
    QTest::addColumn<bool>("windowCallback");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("called");
    QTest::newRow("the starter's") << false << int(ReleaseKind::ShowAndRelease) << "starter";
    QTest::newRow("the window's first") << true << int(ReleaseKind::ShowAndRelease) << "window";
    QTest::newRow("nothing shown") << false << int(ReleaseKind::Quit) << "";
}

void TestOfficeLifecycle::shownReleaseCallsBack()
{
    QFETCH(bool, windowCallback);
    QFETCH(int, kind);
    QFETCH(QString, called);
    ShowingStarter starter;
    QString seen;
    starter.setShownCallback([&] { seen += QStringLiteral("starter"); });
    ExcelTemplateReport report(starter, ReleaseKind(kind));
    if (windowCallback)
        report.setShownCallback([&] { seen += QStringLiteral("window"); });
    QVERIFY(report.ensureStarted());
    report.ReleaseExcel();
    QCOMPARE(seen, called);
    // Released once: a second release shows nothing more.
    report.ReleaseExcel();
    QCOMPARE(seen, called);
}

void TestOfficeLifecycle::officeVersionFromItsSettings()
{
    const QString installed = QFileInfo(officeProgram()).absolutePath();
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+$")).match(officeVersion(installed)).hasMatch());

    // The schema's empty value comes first; the data's value counts.
    QTemporaryDir office;
    QVERIFY(QDir(office.path()).mkpath(QStringLiteral("program")));
    const QString program = QDir(office.path()).filePath(QStringLiteral("program"));
    QCOMPARE(officeVersion(program), QString());
    QVERIFY(QDir(office.path()).mkpath(QStringLiteral("share/registry")));
    QFile xcd(QDir(office.path()).filePath(QStringLiteral("share/registry/main.xcd")));
    QVERIFY(xcd.open(QIODevice::WriteOnly));
    xcd.write("<?xml version=\"1.0\"?>\n<oor:data xmlns:oor=\"http://openoffice.org/2001/registry\">"
              "<oor:component-schema oor:name=\"Setup\"><component><group oor:name=\"Product\">"
              "<prop oor:name=\"ooSetupVersion\" oor:type=\"xs:string\"><value/></prop>"
              "<prop oor:name=\"ooSetupLastVersion\" oor:type=\"xs:string\"/></group></component>"
              "</oor:component-schema><oor:component-data oor:name=\"Setup\"><node oor:name=\"Product\">"
              "<prop oor:name=\"ooName\"><value>Офис</value></prop>"
              "<prop oor:name=\"ooSetupVersion\"><value>9.1</value></prop>"
              "</node></oor:component-data></oor:data>\n");
    xcd.close();
    QCOMPARE(officeVersion(program), QStringLiteral("9.1"));
}

// Profiles left in the temporary folder: those of ended offices go at the
// next start; an office's running profile, one of a program still running
// and a young one of an older program stay.
void TestOfficeLifecycle::endedProfilesRemoved()
{
    const QDir temp = QDir::temp();
    // A number no process has any more.
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    QVERIFY(gone.waitForFinished());
    const qint64 ended = gone.processId();
    QVERIFY(ended == 0 || !printing::office::processAlive(ended));
    const auto make = [&](const QString& name) {
        const QString path = temp.filePath(name);
        if (!QDir().mkpath(path + QStringLiteral("/user")))
            return QString();
        QFile settings(path + QStringLiteral("/user/registrymodifications.xcu"));
        if (!settings.open(QIODevice::WriteOnly) || settings.write("<oor:items/>") < 0)
            return QString();
        return path;
    };
    const QString endedProgram =
        make(QStringLiteral("velcora-office-%1-tst001").arg(ended ? ended : 999999999));
    const QString thisProgram = make(QStringLiteral("velcora-office-%1-tst002").arg(::getpid()));
    const QString runningProgram = make(QStringLiteral("velcora-office-%1-tst003").arg(::getppid()));
    const QString olderProgram = make(QStringLiteral("velcora-office-tst004"));
    for (const QString& p : {endedProgram, thisProgram, runningProgram, olderProgram})
        QVERIFY(!p.isEmpty());

    // An office running on its profile: this program's number, not being started.
    auto running = startHeadlessOffice();
    const QList<qint64> offices = testsupport::childOffices();
    QCOMPARE(offices.size(), 1);
    QString inUse;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(offices.first()));
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    for (const QByteArray& arg : cmdline.readAll().split('\0'))
        if (arg.startsWith("-env:UserInstallation="))
            inUse = QUrl(QString::fromUtf8(arg.mid(arg.indexOf('=') + 1))).toLocalFile();
    QVERIFY(inUse.startsWith(temp.filePath(QStringLiteral("velcora-office-%1-").arg(::getpid()))));
    // That start removed the ended ones already.
    QVERIFY(!QFileInfo::exists(endedProgram));
    QVERIFY(!QFileInfo::exists(thisProgram));

    const QString again = make(QStringLiteral("velcora-office-%1-tst005").arg(::getpid()));
    printing::office::removeEndedProfiles(temp.path());
    QVERIFY(!QFileInfo::exists(again));
    QVERIFY(QFileInfo::exists(inUse));
    QVERIFY(QFileInfo::exists(runningProgram));
    QVERIFY(QFileInfo::exists(olderProgram));
    // The office on the kept profile works on.
    auto wb = running->addWorkbook();
    wb->sheet(1)->setCell(1, 1, QStringLiteral("в работе"));
    QCOMPARE(wb->sheet(1)->cell(1, 1).toString(), QStringLiteral("в работе"));
    running.reset();
    QVERIFY(!QFileInfo::exists(inUse));
    QDir(runningProgram).removeRecursively();
    QDir(olderProgram).removeRecursively();
}

QTEST_GUILESS_MAIN(TestOfficeLifecycle)
#include "tst_officelifecycle.moc"
