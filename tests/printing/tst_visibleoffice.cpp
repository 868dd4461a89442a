// The office the operator sees, started on an X display of the test's own:
// it starts on its new profile, shows the workbook and stays with the
// operator after the release.

#include "printing/libreoffice.h"

#include "shared/db.h"
#include "support/privatedisplay.h"
#include "support/testdb.h"
#include "tests/printing/officeprocesses.h"

#include <QtTest>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

using namespace printing;

namespace
{

struct OfficeProcess {
    qint64 pid = 0;
    QString profile; // its profile folder
};

// Running office processes whose environment names the display.
QList<OfficeProcess> officesOn(const QString& display)
{
    QList<OfficeProcess> found;
    const QByteArray wanted = "DISPLAY=" + display.toLatin1();
    for (const testsupport::OfficeProc& proc : testsupport::officeProcs()) {
        if (proc.state == QLatin1String("Z"))
            continue;
        const QString entry = QString::number(proc.pid);
        const qint64 pid = proc.pid;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(wanted))
            continue;
        OfficeProcess office{pid, {}};
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly))
            for (const QByteArray& arg : cmdline.readAll().split('\0'))
                if (arg.startsWith("-env:UserInstallation="))
                    office.profile = QUrl(QString::fromUtf8(arg.mid(arg.indexOf('=') + 1))).toLocalFile();
        found.append(office);
    }
    return found;
}

// What xwininfo tells of the display; empty when it fails.
QString xwininfo(const QString& display, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), QStringList{QStringLiteral("-display"), display} + args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Whether a window of the office's spreadsheet is on the screen (mapped,
// not merely made).
bool calcWindowShown(const QString& display)
{
    const QStringList tree = xwininfo(display, {QStringLiteral("-root"), QStringLiteral("-tree")})
                                 .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : tree) {
        // By its window class: the title is Russian, which xwininfo does not print.
        if (!line.contains(QStringLiteral("\"libreoffice-calc\")")))
            continue;
        const QString id = line.trimmed().section(u' ', 0, 0);
        if (xwininfo(display, {QStringLiteral("-id"), id}).contains(QStringLiteral("Map State: IsViewable")))
            return true;
    }
    return false;
}

// Starts an office for the operator; a failed start fails the test with
// the starter's message.
std::unique_ptr<Spreadsheet> startVisible(QString& error, LibreOfficeOptions options = {})
{
    options.headless = false;
    try {
        return LibreOfficeStarter(options).start();
    } catch (const SpreadsheetError& e) {
        error = e.text();
        return nullptr;
    }
}

} // namespace

class TestVisibleOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void showsWorkbookAndStaysWithOperator_data();
    void showsWorkbookAndStaysWithOperator();
    void releaseWithoutWorkbooksEndsOffice();
    void quitLeavesUnsavedWorkbookWithOperator_data();
    void quitLeavesUnsavedWorkbookWithOperator();
    void profileGoesWithOffice_data();
    void profileGoesWithOffice();
    void officeEndingAtStartIsReported();
    void officeHoldsNoDatabase_data();
    void officeHoldsNoDatabase();

private:
    void endOffices();

    testsupport::PrivateDisplay m_xserver;
    QString m_display;
    QByteArray m_savedDisplay;
    bool m_hadDisplay = false;
};

void TestVisibleOffice::initTestCase()
{
    const QString noDisplay = m_xserver.start(QStringLiteral("1280x1024x24"));
    if (!noDisplay.isEmpty())
        QSKIP(qPrintable(noDisplay));
    m_display = m_xserver.display();

    // The offices started detached become this program's children once their
    // launcher ends, so the test collects what it ends.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

    // The office finds its display in the environment; Qt stays offscreen.
    m_hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    m_savedDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", m_display.toLatin1());
}

void TestVisibleOffice::cleanupTestCase()
{
    endOffices();
    if (m_hadDisplay)
        qputenv("DISPLAY", m_savedDisplay);
    else
        qunsetenv("DISPLAY");
    m_xserver.stop();
}

void TestVisibleOffice::cleanup()
{
    endOffices();
}

// The office left with the operator is the test's to end, with its profile.
void TestVisibleOffice::endOffices()
{
    if (m_display.isEmpty())
        return;
    const QList<OfficeProcess> offices = officesOn(m_display);
    for (const OfficeProcess& office : offices) {
        ::kill(static_cast<pid_t>(office.pid), SIGKILL);
        ::waitpid(static_cast<pid_t>(office.pid), nullptr, 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(officesOn(m_display).isEmpty(), 10000);
    for (const OfficeProcess& office : offices)
        if (office.profile.startsWith(QDir::tempPath() + QStringLiteral("/velcora-office-")))
            QDir(office.profile).removeRecursively();
}

void TestVisibleOffice::showsWorkbookAndStaysWithOperator_data()
{
    QTest::addColumn<bool>("showFirst");
    QTest::addColumn<bool>("releaseShows");
    QTest::newRow("shown by the caller") << true << false;
    QTest::newRow("shown by the release") << false << true;
}

void TestVisibleOffice::showsWorkbookAndStaysWithOperator()
{
    QFETCH(bool, showFirst);
    QFETCH(bool, releaseShows);

    // A new profile every time: its first run must not end the start.
    QString error;
    auto app = startVisible(error);
    QVERIFY2(app, qPrintable(error));
    QVERIFY(!app->headless());
    QCOMPARE(officesOn(m_display).size(), 1);
    QVERIFY(!app->visible());

    auto wb = app->addWorkbook();
    auto sh = wb->sheet(1);
    sh->setCell(1, 1, QStringLiteral("Пропуск №7"));
    QCOMPARE(sh->cell(1, 1).toString(), QStringLiteral("Пропуск №7"));
    QVERIFY(!calcWindowShown(m_display));
    if (showFirst) {
        app->setVisible(true);
        QVERIFY(app->visible());
    }

    QCOMPARE(app->release(ReleaseKind::ShowAndRelease), releaseShows);
    QVERIFY(app->released());
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, sh->cell(1, 1));

    // The workbook stays on the screen with the operator.
    const QList<OfficeProcess> offices = officesOn(m_display);
    QCOMPARE(offices.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(calcWindowShown(m_display), 10000);
}

void TestVisibleOffice::releaseWithoutWorkbooksEndsOffice()
{
    QString error;
    auto app = startVisible(error);
    QVERIFY2(app, qPrintable(error));
    const QList<OfficeProcess> offices = officesOn(m_display);
    QCOMPARE(offices.size(), 1);
    auto wb = app->addWorkbook();
    wb->close();
    QCOMPARE(app->workbookCount(), 0);

    // Nothing to show: the office is asked to quit and ends by itself.
    QVERIFY(!app->release(ReleaseKind::ShowAndRelease));
    QVERIFY(app->released());
    QTRY_VERIFY_WITH_TIMEOUT(officesOn(m_display).isEmpty(), 30000);
    ::waitpid(static_cast<pid_t>(offices.first().pid), nullptr, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(offices.first().profile), 10000);
}

// Asked to quit with a workbook not saved, the office does not hold the
// release behind its "save?" question: the saved workbook is closed, the
// unsaved one is shown and stays with the operator, the office runs on.
// (A release that waited on the question would never return here.)
void TestVisibleOffice::quitLeavesUnsavedWorkbookWithOperator_data()
{
    QTest::addColumn<bool>("showFirst");
    QTest::newRow("shown by the caller") << true;
    QTest::newRow("shown by the release") << false;
}

void TestVisibleOffice::quitLeavesUnsavedWorkbookWithOperator()
{
    QFETCH(bool, showFirst);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    auto app = startVisible(error);
    QVERIFY2(app, qPrintable(error));

    const QString saved = dir.filePath(QStringLiteral("Сохраненный отчет.ods"));
    auto first = app->addWorkbook();
    first->sheet(1)->setCell(1, 1, QStringLiteral("сохранено"));
    first->saveAs(saved);
    QVERIFY(!first->isModified());
    const QString lock = dir.filePath(QStringLiteral(".~lock.Сохраненный отчет.ods#"));
    QVERIFY(QFileInfo::exists(lock));

    auto second = app->addWorkbook();
    second->sheet(1)->setCell(1, 1, QStringLiteral("не сохранено"));
    QVERIFY(second->isModified());
    QCOMPARE(app->workbookCount(), 2);

    if (showFirst)
        app->setVisible(true);
    QCOMPARE(app->release(ReleaseKind::Quit), !showFirst);
    QVERIFY(app->released());
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(lock), 10000);
    QCOMPARE(officesOn(m_display).size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(calcWindowShown(m_display), 10000);
}

void TestVisibleOffice::profileGoesWithOffice_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("office asked to quit") << false;
    QTest::newRow("office killed after the release") << true;
}

// The profile folder of the operator's office is removed once that office
// has ended, however it ended.
void TestVisibleOffice::profileGoesWithOffice()
{
    QFETCH(bool, killed);
    QString error;
    auto app = startVisible(error);
    QVERIFY2(app, qPrintable(error));
    const QList<OfficeProcess> offices = officesOn(m_display);
    QCOMPARE(offices.size(), 1);
    const QString profile = offices.first().profile;
    QVERIFY(profile.startsWith(QDir::tempPath() + QStringLiteral("/velcora-office-")));
    QVERIFY(QFileInfo::exists(profile));

    if (killed) {
        auto wb = app->addWorkbook();
        wb->sheet(1)->setCell(1, 1, QStringLiteral("отчет"));
        QVERIFY(app->release(ReleaseKind::ShowAndRelease));
        QVERIFY(QFileInfo::exists(profile)); // the operator's office uses it
        ::kill(static_cast<pid_t>(offices.first().pid), SIGKILL);
    } else {
        QVERIFY(!app->release(ReleaseKind::Quit));
    }
    QTRY_VERIFY_WITH_TIMEOUT(officesOn(m_display).isEmpty(), 30000);
    ::waitpid(static_cast<pid_t>(offices.first().pid), nullptr, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(profile), 10000);
}

// An office that ends during its start (here: one that cannot keep its
// display) is reported at once with what it said, not waited for until
// the start times out; this test collects its ended children late, as a
// session manager may.
void TestVisibleOffice::officeEndingAtStartIsReported()
{
    // The local runtime comes from the installed office.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QVERIFY(!soffice.isEmpty());
    if (qEnvironmentVariableIsEmpty("URE_BOOTSTRAP"))
        qputenv("URE_BOOTSTRAP",
                "vnd.sun.star.pathname:" + QFile::encodeName(QFileInfo(QFileInfo(soffice).canonicalFilePath())
                                                                 .dir()
                                                                 .filePath(QStringLiteral("fundamentalrc"))));

    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    QFile office(programDir.filePath(QStringLiteral("soffice.bin")));
    QVERIFY(office.open(QIODevice::WriteOnly));
    // Its profile run succeeds; the office itself ends at once.
    office.write("#!/bin/sh\n"
                 "case \"$*\" in *--terminate_after_init*) exit 0;; esac\n"
                 "echo 'soffice.bin X11 error: Cannot open display' >&2\n"
                 "exit 0\n");
    office.close();
    QVERIFY(office.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    LibreOfficeOptions options;
    options.programDir = programDir.path();
    options.startTimeoutMs = 30000;
    QString error;
    QVERIFY(!startVisible(error, options));
    QCOMPARE(error, QStringLiteral(
                        "LibreOffice завершился при запуске: soffice.bin X11 error: Cannot open display"));
}

// An office started while the program works on its database inherits none
// of the program's descriptors: it stays open with the workbooks after the
// program ended its connection, and another process opens the database.
void TestVisibleOffice::officeHoldsNoDatabase_data()
{
    QTest::addColumn<bool>("headless");
    QTest::newRow("the operator's office") << false;
    QTest::newRow("headless office") << true;
}

void TestVisibleOffice::officeHoldsNoDatabase()
{
    QFETCH(bool, headless);
    testsupport::TestDb fixture;
    std::unique_ptr<db::Database> database = fixture.connect();
    QCOMPARE(db::scalar(*database, QStringLiteral("select count(*) from RDB$DATABASE")).toInt(), 1);
    QString error;
    LibreOfficeOptions options;
    options.headless = headless;
    std::unique_ptr<Spreadsheet> app = headless ? LibreOfficeStarter(options).start() : startVisible(error);
    QVERIFY2(app, qPrintable(error));
    auto wb = app->addWorkbook();
    wb->sheet(1)->setCell(1, 1, QStringLiteral("Загружено"));

    QList<qint64> pids;
    if (headless)
        pids = testsupport::childOffices();
    else
        for (const OfficeProcess& office : officesOn(m_display))
            pids << office.pid;
    QVERIFY(!pids.isEmpty());
    for (qint64 pid : pids)
        QCOMPARE(testsupport::databaseDescriptors(pid, fixture.path()), QStringList());

    database->disconnect();
    QCOMPARE(testsupport::openFromAnotherProcess(fixture.path()), QString());
    app->release(ReleaseKind::ShowAndRelease);
}

QTEST_GUILESS_MAIN(TestVisibleOffice)
#include "tst_visibleoffice.moc"
