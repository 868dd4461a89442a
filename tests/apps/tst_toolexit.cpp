// A tool's exit codes through its real start: Wintrop run as a process on an
// X display of the test's own and worked by keys. A stop signal ends it with
// 0 at its window and at the connection dialog; the dialog cancelled ends it
// with 10 (no connection); a connection cut under its window ends it with 1
// once the operator was told.

#include "schema/schema.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/settings.h"
#include "support/privatedisplay.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>

namespace
{

constexpr int kWaitMs = 20000;

const QString Window = QStringLiteral("^Обновление генераторов");
const QString Dialog = QStringLiteral("^Параметры соединения с БД$");
const QString Box = QStringLiteral("^Wintrop$"); // the tool's message boxes

// The folder of the engine this process loaded (its plugins' parent).
QString engineRoot()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf('/');
        if (at >= 0 && line.endsWith("/plugins/libEngine12.so"))
            return QFileInfo(QString::fromLocal8Bit(line.mid(at))).dir().absolutePath() +
                   QStringLiteral("/..");
    }
    return {};
}

} // namespace

class TstToolExit : public QObject
{
    Q_OBJECT

    testsupport::PrivateDisplay m_xserver;
    QString m_display;
    QString m_xdotool;
    std::unique_ptr<testsupport::TestDb> m_db;
    QTemporaryDir m_exeDir;
    // An engine root whose processes share a database file (the classic
    // mode), so a second process can cut the tool's connection.
    QTemporaryDir m_shared;

    // Runs xdotool on the test's display; false when it failed. Its output
    // goes to out.
    bool xdotool(const QStringList& args, QString* out = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        p.setProcessEnvironment(env);
        p.start(m_xdotool, args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        if (out)
            *out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The shown window whose title matches, once it is there; empty when
    // it did not come.
    QString shown(const QString& title)
    {
        QString id;
        const bool came = QTest::qWaitFor(
            [&] {
                const bool found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), title},
                                           &id);
                id = id.section(QLatin1Char('\n'), 0, 0);
                return found && !id.isEmpty();
            },
            kWaitMs);
        return came ? id : QString();
    }

    bool press(const QString& window, const QString& key)
    {
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}) &&
               xdotool({QStringLiteral("key"), key});
    }

    // Cuts every connection to the database but the one that cuts.
    QString cutConnections()
    {
        QProcess isql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), m_shared.path());
        isql.setProcessEnvironment(env);
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                               QStringLiteral("-q"), QStringLiteral("-bail"), m_db->path()});
        isql.write("delete from mon$attachments where mon$attachment_id <> current_connection;\ncommit;\n"
                   "select count(*) from mon$attachments;\n");
        isql.closeWriteChannel();
        if (!isql.waitForFinished(60000))
            return QStringLiteral("isql-fb did not end");
        const QString said = QString::fromLocal8Bit(isql.readAll());
        return isql.exitCode() == 0 && !said.contains(QLatin1String("SQLSTATE")) ? QString() : said;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exitCode_data();
    void exitCode();
};

void TstToolExit::initTestCase()
{
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (m_xdotool.isEmpty())
        QSKIP("xdotool is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed");
    const QString noDisplay = m_xserver.start(QStringLiteral("1024x768x24"));
    QVERIFY2(noDisplay.isEmpty(), qPrintable(noDisplay));
    m_display = m_xserver.display();

    // Both schemas: the tool's start refuses a database without its tables.
    m_db = std::make_unique<testsupport::TestDb>();
    QVERIFY(firstrun::createPassOfficeSchema(*m_db->connect()).isEmpty());
    QVERIFY(m_exeDir.isValid());
    QVERIFY(QFile::copy(QStringLiteral(WINTROP_PROGRAM), m_exeDir.filePath(QStringLiteral("Wintrop"))));

    // The engine's own folder, its settings file replaced. The character
    // sets' library is copied: the engine does not take it through a link.
    QDir engine;
    {
        const auto attached = m_db->connect(); // the engine loaded
        engine.setPath(engineRoot());
    }
    QVERIFY2(engine.exists(QStringLiteral("plugins")), qPrintable(engine.path()));
    QVERIFY(m_shared.isValid());
    const QDir shared(m_shared.path());
    for (const QString& entry : engine.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry == QLatin1String("firebird.conf") || entry == QLatin1String("intl"))
            continue;
        QVERIFY(QFile::link(engine.filePath(entry), shared.filePath(entry)));
    }
    QVERIFY(shared.mkdir(QStringLiteral("intl")));
    const QDir intl(engine.filePath(QStringLiteral("intl")));
    for (const QString& entry : intl.entryList(QDir::Files | QDir::NoDotAndDotDot))
        QVERIFY(QFile::copy(intl.filePath(entry), shared.filePath(QStringLiteral("intl/") + entry)));
    QFile conf(shared.filePath(QStringLiteral("firebird.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("ServerMode = Classic\n");
}

void TstToolExit::cleanupTestCase()
{
    m_xserver.stop();
}

void TstToolExit::exitCode_data()
{
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("end"); // "signal", "cancel" or "cut"
    QTest::addColumn<int>("code");
    QTest::newRow("stop signal at the window") << true << "signal" << 0;
    QTest::newRow("stop signal at the connection dialog") << false << "signal" << 0;
    QTest::newRow("no connection") << false << "cancel" << 10;
    QTest::newRow("connection lost") << true << "cut" << 1;
}

void TstToolExit::exitCode()
{
    QFETCH(bool, connects);
    QFETCH(QString, end);
    QFETCH(int, code);
    {
        IniFile ini(m_exeDir.filePath(settings::fileName()));
        const QString database = connects ? m_db->path() : m_exeDir.filePath(QStringLiteral("нет.fdb"));
        settings::writeConnection(ini, {database, settings::defaultUser(), QString()});
    }
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    if (end == QLatin1String("cut"))
        env.insert(QStringLiteral("FIREBIRD"), m_shared.path());
    tool.setProcessEnvironment(env);
    tool.setProgram(m_exeDir.filePath(QStringLiteral("Wintrop")));
    tool.setWorkingDirectory(m_exeDir.path());
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start();
    QVERIFY2(tool.waitForStarted(), qPrintable(tool.errorString()));
    const auto ended = qScopeGuard([&] {
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished();
        }
    });
    const auto output = [&] { return QString::fromLocal8Bit(tool.readAll()); };
    const auto stop = [&](const char* what) {
        tool.kill();
        tool.waitForFinished();
        QFAIL(qPrintable(QString::fromLatin1(what) + u'\n' + output()));
    };

    const QString window = shown(connects ? Window : Dialog);
    if (window.isEmpty())
        return stop("the window did not come");
    if (end == QLatin1String("signal")) {
        QCOMPARE(::kill(static_cast<pid_t>(tool.processId()), SIGTERM), 0);
    } else if (end == QLatin1String("cancel")) {
        QVERIFY(press(window, QStringLiteral("Escape")));
    } else {
        const QString cut = cutConnections();
        if (!cut.isEmpty())
            return stop(qPrintable(QStringLiteral("the cut failed: ") + cut));
        // The reset meets the lost connection and tells it.
        QVERIFY(press(window, QStringLiteral("space")));
        const QString box = shown(Box);
        if (box.isEmpty())
            return stop("no message box");
        QVERIFY(press(box, QStringLiteral("Return")));
    }
    if (!tool.waitForFinished(kWaitMs))
        return stop("still running");
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit, qPrintable(output()));
    QVERIFY2(tool.exitCode() == code,
             qPrintable(QStringLiteral("exit code %1\n").arg(tool.exitCode()) + output()));
}

QTEST_GUILESS_MAIN(TstToolExit)
#include "tst_toolexit.moc"
