// SIGTERM to a process building the goods report over 60,000 documents with
// the return columns unticked, at moments spread over a whole build's time
// (measured first, without a signal): the process
// ends within 10 s of the signal, its office has ended with it and left no
// profile, and a report it did not finish leaves no copy in the program
// folder. The test program is its own child ("--child DATABASE FOLDER").

#include "goodssupport.h"

#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/termination.h"
#include "tests/printing/officeprocesses.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/goods/goodsreport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <cstdio>

using namespace goodsfilter;

namespace
{

constexpr int Docs = 60000;
constexpr int EndWithinMs = 10000;
const QDate today(2026, 3, 10);

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Ticks returnUnticked()
{
    Ticks t = allTicked();
    for (Tick x : {ChDatReturn, ChOper3, ChKPPReturn})
        t[x] = false;
    return t;
}

// The report as its window builds it, in a headless office. Prints "start",
// "rows" once the documents are read and the office runs, then "done" or
// "stopped"; after "done" it waits in its event loop for the signal.
int child(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    quitOnTerminationSignals(app);
    const QStringList args = app.arguments();
    db::Database database;
    db::ConnectParams params;
    params.database = args.value(2);
    database.connect(params);
    printing::LibreOfficeStarter starter;
    printing::ExcelTemplateReport excel(starter, printing::ReleaseKind::Quit);
    ScriptedMessages messages;
    Progress progress;
    progress.start = [](qint64 n) {
        if (n >= 0)
            say("rows");
    };
    say("start");
    try {
        const std::unique_ptr<printing::Workbook> wb = goodsreport::make(
            database, excel, args.value(3) + u'/', today, Keys{}, returnUnticked(), messages, progress);
        say(wb ? "done" : "refused");
    } catch (const StopRequested&) {
        say("stopped");
        return 0;
    }
    if (!terminationRequested())
        app.exec();
    return 0;
}

// The profile folder an office runs on, from its command line.
QString profileOf(qint64 pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& arg : cmdline.readAll().split('\0'))
        if (arg.startsWith("-env:UserInstallation="))
            return QUrl(QString::fromUtf8(arg.mid(arg.indexOf('=') + 1))).toLocalFile();
    return {};
}

bool running(qint64 pid)
{
    for (const testsupport::OfficeProc& p : testsupport::officeProcs())
        if (p.pid == pid && p.state != QLatin1String("Z"))
            return true;
    return false;
}

} // namespace

class TstGoodsReportStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signalled_data();
    void signalled();

private:
    vehicletest::VehicleDb m_db;
    QTemporaryDir m_exe;
    qint64 m_buildMs = 0;
};

void TstGoodsReportStop::initTestCase()
{
    QVERIFY(m_exe.isValid());
    {
        std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
        const QString source = QFINDTESTDATA("../../../vehicles/templates/Template_RepTMC.fods");
        QVERIFY(!source.isEmpty());
        auto wb = office->open(source);
        wb->saveAs(m_exe.filePath(QString::fromUtf8(goodsreport::TemplateName)));
        wb->close();
        office->release();
    }
    m_db.clear();
    db::Database& d = *m_db.d;
    goodstest::addBooks(d);
    db::Transaction tr(d);
    for (int i = 1; i <= Docs; ++i) {
        TDMAuto::GoodsDoc g;
        g.code = i;
        g.tp = QStringLiteral("0");
        g.dt = QDateTime(QDate(2026, 3, 1), QTime(8, 0)).addSecs(i * 7);
        g.numAuto = QStringLiteral("А%1ВС").arg(i % 1000, 3, 10, QLatin1Char('0'));
        g.numCard = QString::number(i);
        g.codMod = 1 + i % 7;
        g.brutto = i / 100.0;
        g.partner = 1;
        g.driver = QStringLiteral("Водитель %1").arg(i);
        g.comm = QStringLiteral("рейс %1").arg(i);
        TDMAuto::QInsI(tr, g);
    }
    tr.commit();
    // The child opens the database file on its own.
    d.disconnect();

    // A whole build without a signal: "rows" to "done".
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), m_db.t->path(), m_exe.path()});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    QElapsedTimer build;
    while (!out.contains("done\n") && child.waitForReadyRead(180000)) {
        out += child.readAll();
        if (out.contains("rows\n") && !build.isValid())
            build.start();
    }
    m_buildMs = build.isValid() ? build.elapsed() : 0;
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    child.waitForFinished(30000);
    QVERIFY2(out.contains("done\n"), out.constData());
    qInfo("a whole build: %lld ms", m_buildMs);
}

void TstGoodsReportStop::signalled_data()
{
    // After the documents were read, in hundredths of a whole build's time
    // from there on: the sheet being filled, the rows written, near the end.
    QTest::addColumn<int>("percent");
    QTest::newRow("at once") << 0;
    QTest::newRow("30 %") << 30;
    QTest::newRow("60 %") << 60;
    QTest::newRow("85 %") << 85;
    QTest::newRow("95 %") << 95;
}

void TstGoodsReportStop::signalled()
{
    QFETCH(int, percent);
    const int delayMs = static_cast<int>(m_buildMs * percent / 100);
    const QString copy = goodsreport::targetPath(m_exe.path() + u'/', 0, today);
    QFile::remove(copy);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), m_db.t->path(), m_exe.path()});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    while (!out.contains("rows\n") && child.waitForReadyRead(120000))
        out += child.readAll();
    QVERIFY2(out.contains("rows\n"), out.constData());
    qint64 office = 0;
    QString profile;
    for (const testsupport::OfficeProc& p : testsupport::officeProcs())
        if (p.ppid == QString::number(child.processId()) && p.state != QLatin1String("Z")) {
            office = p.pid;
            profile = profileOf(p.pid);
        }
    QVERIFY(office > 0);
    QVERIFY(!profile.isEmpty());
    QTest::qWait(delayMs);
    out += child.readAll();
    const bool doneBefore = out.contains("done\n");

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    const bool ended = child.waitForFinished(EndWithinMs);
    const qint64 took = sinceSignal.elapsed();
    out += child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended,
             qPrintable(QStringLiteral("still running 10 s after the signal\n") + QString::fromUtf8(out)));
    qInfo("ended %lld ms after the signal", took);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // A signal near the end may come after the report is done: either is right.
    QVERIFY2(out.contains("stopped\n") || out.contains("done\n") || doneBefore, out.constData());
    // Its office has ended and left nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!running(office), 5000);
    QVERIFY2(!QFileInfo::exists(profile), qPrintable(profile));
    if (out.contains("stopped\n"))
        QVERIFY2(!QFileInfo::exists(copy), qPrintable(copy));
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    TstGoodsReportStop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_goodsreport_stop.moc"
