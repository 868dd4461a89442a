#include "printing/officeprocess.h"

#include "printing/officeclasses.h"
#include "printing/officeprofiles.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>

#include <cppuhelper/bootstrap.hxx>

#include <mutex>

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>

namespace printing::office
{

namespace
{

QString officeProgramDir(const QString& configured)
{
    if (!configured.isEmpty())
        return configured;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty()) {
        const QFileInfo real(QFileInfo(soffice).canonicalFilePath());
        if (QFileInfo::exists(real.dir().filePath(QStringLiteral("soffice.bin"))))
            return real.absolutePath();
    }
    return QStringLiteral(VELCORA_OFFICE_PROGRAM_DIR);
}

// The local UNO runtime, made once per process from the office's own
// bootstrap settings.
Reference<uno::XComponentContext> localContext(const QString& programDir)
{
    static const Reference<uno::XComponentContext> context = [&] {
        if (qEnvironmentVariableIsEmpty("URE_BOOTSTRAP"))
            qputenv("URE_BOOTSTRAP",
                    QByteArray("vnd.sun.star.pathname:") +
                        QFile::encodeName(QDir(programDir).filePath(QStringLiteral("fundamentalrc"))));
        return cppu::defaultBootstrap_InitialComponentContext();
    }();
    return context;
}

// The office's exit code that asks its launcher for a restart.
constexpr int RestartExitCode = 81;

// What the office wrote before it ended, for the start error: its last
// few non-empty lines, joined.
QString lastOutput(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList said;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (auto it = lines.crbegin(); it != lines.crend() && said.size() < 4; ++it)
        if (!it->trimmed().isEmpty())
            said.prepend(QString::fromLocal8Bit(it->trimmed()));
    return said.join(u' ');
}

QString notAnswered(int timeoutMs)
{
    return QStringLiteral("LibreOffice не ответил за %1 с").arg(timeoutMs / 1000);
}

// The office ended before it could be reached; detail: its exit code or
// what it said.
SpreadsheetError endedAtStart(const QString& detail = {})
{
    return SpreadsheetError(QStringLiteral("LibreOffice завершился при запуске") + detail);
}

SpreadsheetError endedAtStart(const QProcess& process)
{
    return process.exitStatus() == QProcess::NormalExit
               ? endedAtStart(QStringLiteral(" (код %1)").arg(process.exitCode()))
               : endedAtStart();
}

// Marks every descriptor of this process above the standard three
// close-on-exec, so that a program started next inherits none of them: the
// database engine opens its database file and its lock files without the
// mark, and an office holding them keeps the database locked after the
// program ended. Safe between fork and exec (one system call).
void closeOnExec()
{
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

// Starts an office as this program's child: it never outlives the program
// and inherits no descriptor of it.
void startChildOffice(QProcess& process, const QString& soffice, const QStringList& args,
                      const QProcessEnvironment& env)
{
    process.setProcessEnvironment(env);
    process.setProgram(soffice);
    process.setArguments(args);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        closeOnExec();
    });
    process.start();
    if (!process.waitForStarted(10000))
        throw SpreadsheetError(
            QStringLiteral("Не удалось запустить LibreOffice: %1").arg(process.errorString()));
}

// The first run on a new profile sets it up and ends asking to be started
// again, headless or not. A headless run that ends right after its start-up
// does that here, as the office's own launcher would, so the office started
// next on the profile keeps running whether it shows windows or not.
void prepareProfile(const QString& soffice, QStringList args, const QProcessEnvironment& env,
                    const QDeadlineTimer& deadline, int timeoutMs)
{
    args << QStringLiteral("--headless") << QStringLiteral("--terminate_after_init");
    QProcess process;
    for (int run = 0;; ++run) {
        startChildOffice(process, soffice, args, env);
        if (!process.waitForFinished(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
            process.kill();
            process.waitForFinished(5000);
            throw SpreadsheetError(notAnswered(timeoutMs));
        }
        const bool normal = process.exitStatus() == QProcess::NormalExit;
        if (normal && process.exitCode() == 0)
            return;
        if (normal && process.exitCode() == RestartExitCode && run < 2)
            continue;
        throw endedAtStart(process);
    }
}

// The operator's office runs under a watcher shell that removes its profile
// once the office has ended; a TERM to the watcher ends the office first.
// The profile and the office's command line come in as arguments.
const char* const WatcherScript = "profile=$1; shift\n"
                                  "\"$@\" & office=$!\n"
                                  "trap 'kill -KILL $office 2>/dev/null' TERM\n"
                                  "while kill -0 $office 2>/dev/null; do wait $office; done\n"
                                  "rm -rf -- \"$profile\"\n";

} // namespace

QByteArray profileSettings(const QString& version)
{
    QByteArray xcu =
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                          "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                          "<item oor:path=\"/org.openoffice.Office.Linguistic/General\">"
                          "<prop oor:name=\"UILocale\" oor:op=\"fuse\"><value>ru-RU</value></prop></item>\n");
    if (!version.isEmpty())
        xcu += "<item oor:path=\"/org.openoffice.Setup/Product\">"
               "<prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>" +
               version.toHtmlEscaped().toUtf8() + "</value></prop></item>\n";
    return xcu + "</oor:items>\n";
}

QString profilePipeName(const QString& profileUrl)
{
    const QByteArray utf16(reinterpret_cast<const char*>(profileUrl.utf16()), profileUrl.size() * 2);
    QString hash;
    for (const char byte : QCryptographicHash::hash(utf16, QCryptographicHash::Md5))
        hash += QString::number(static_cast<uchar>(byte), 16);
    return QStringLiteral("SingleOfficeIPC_") + hash;
}

OfficeProcess::OfficeProcess(std::unique_ptr<QProcess> child, std::unique_ptr<QTemporaryDir> profile,
                             QString pipe, QString profileUrl)
    : m_child(std::move(child)), m_profile(std::move(profile)), m_pipe(std::move(pipe)),
      m_profileUrl(std::move(profileUrl))
{
}

OfficeProcess::~OfficeProcess() = default;

void OfficeProcess::waitForEnd()
{
    if (!m_child)
        return;
    if (!m_child->waitForFinished(15000)) {
        m_child->terminate();
        if (!m_child->waitForFinished(5000)) {
            m_child->kill();
            m_child->waitForFinished(5000);
        }
    }
    // An office that did not end by itself leaves its pipes behind: ours and
    // the one it guards its profile with.
    if (m_child->state() == QProcess::NotRunning) {
        const QString prefix = QStringLiteral("/tmp/OSL_PIPE_%1_").arg(::getuid());
        if (!m_pipe.isEmpty())
            QFile::remove(prefix + m_pipe);
        if (!m_profileUrl.isEmpty())
            QFile::remove(prefix + profilePipeName(m_profileUrl));
    }
}

StartedOffice startOffice(const LibreOfficeOptions& options)
{
    const QString programDir = officeProgramDir(options.programDir);
    const QString soffice = QDir(programDir).filePath(QStringLiteral("soffice.bin"));
    if (!QFileInfo(soffice).isExecutable())
        throw SpreadsheetError(QStringLiteral("LibreOffice не установлен (%1)").arg(soffice));

    Reference<uno::XComponentContext> local;
    try {
        local = localContext(programDir);
    } catch (const uno::Exception& e) {
        throw unoError(e);
    }

    // The profiles of offices that ended without removing theirs go first.
    removeEndedProfiles(QDir::tempPath());
    // A profile of its own: no dialogs from the operator's settings, no
    // sharing with an office he already runs.
    auto profile = std::make_unique<QTemporaryDir>(profileTemplate(QDir::tempPath()));
    if (!profile->isValid())
        throw SpreadsheetError(profile->errorString());
    const StartingProfile starting(profile->path());
    const QString pipe = QStringLiteral("velcora_") + QUuid::createUuid().toString(QUuid::Id128);

    const QString profileUrl = QUrl::fromLocalFile(profile->path()).toString(QUrl::FullyEncoded);
    const QStringList profileArgs{
        QStringLiteral("--invisible"),          QStringLiteral("--nologo"),
        QStringLiteral("--norestore"),          QStringLiteral("--nodefault"),
        QStringLiteral("--nofirststartwizard"), QStringLiteral("-env:UserInstallation=") + profileUrl};
    QStringList args = profileArgs;
    args << QStringLiteral("--accept=pipe,name=") + pipe + QStringLiteral(";urp;");
    if (options.headless)
        args.prepend(QStringLiteral("--headless"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAL_ENABLE_FILE_LOCKING"), QStringLiteral("1"));
    // The office's scratch files go with its profile.
    if (QDir(profile->path()).mkpath(QStringLiteral("tmp")))
        env.insert(QStringLiteral("TMPDIR"), QDir(profile->path()).filePath(QStringLiteral("tmp")));
    // File names are UTF-8 whatever the caller's locale.
    const QString ctype = env.value(QStringLiteral("LC_ALL"),
                                    env.value(QStringLiteral("LC_CTYPE"), env.value(QStringLiteral("LANG"))));
    if (!ctype.contains(QStringLiteral("UTF-8"), Qt::CaseInsensitive) &&
        !ctype.contains(QStringLiteral("utf8"), Qt::CaseInsensitive)) {
        env.remove(QStringLiteral("LC_ALL"));
        env.insert(QStringLiteral("LC_CTYPE"), QStringLiteral("C.UTF-8"));
    }

    // The office's own texts in Russian. The profile counts as used by this
    // version already: a first start of a version spends seconds testing
    // its graphics.
    static std::mutex versionsLock;
    static QHash<QString, QString> versions;
    QString version;
    {
        const std::lock_guard<std::mutex> lock(versionsLock);
        if (!versions.contains(programDir))
            versions.insert(programDir, officeVersion(programDir));
        version = versions.value(programDir);
    }
    if (!QDir(profile->path()).mkpath(QStringLiteral("user")))
        throw SpreadsheetError(
            QStringLiteral("Не удалось создать профиль LibreOffice: %1").arg(profile->path()));
    QFile settings(QDir(profile->path()).filePath(QStringLiteral("user/registrymodifications.xcu")));
    if (!settings.open(QIODevice::WriteOnly) || settings.write(profileSettings(version)) < 0 ||
        !settings.flush())
        throw SpreadsheetError(settings.errorString());
    settings.close();

    const QDeadlineTimer deadline(options.startTimeoutMs);
    prepareProfile(soffice, profileArgs, env, deadline, options.startTimeoutMs);

    std::unique_ptr<QProcess> process;
    qint64 watcherPid = 0;
    // What a detached office says goes to a file of its own: the start error
    // can then tell why it ended. The file is gone with the start; the
    // office writes on into nothing.
    QTemporaryFile officeLog(QDir::temp().filePath(QStringLiteral("velcora-office-log-XXXXXX")));
    if (options.headless) {
        process = std::make_unique<QProcess>();
        startChildOffice(*process, soffice, args, env);
    } else {
        if (!officeLog.open())
            throw SpreadsheetError(officeLog.errorString());
        QProcess launcher;
        launcher.setProcessEnvironment(env);
        launcher.setProgram(QStringLiteral("/bin/sh"));
        launcher.setArguments(QStringList{QStringLiteral("-c"), QString::fromLatin1(WatcherScript),
                                          QStringLiteral("velcora-office"), profile->path(), soffice} +
                              args);
        launcher.setStandardOutputFile(QProcess::nullDevice());
        launcher.setStandardErrorFile(officeLog.fileName());
        // A detached start runs no child modifier: the marks are set here.
        closeOnExec();
        if (!launcher.startDetached(&watcherPid))
            throw SpreadsheetError(QStringLiteral("Не удалось запустить LibreOffice"));
    }

    const auto stopStarted = [&] {
        if (process) {
            process->kill();
            process->waitForFinished(5000);
        } else if (processAlive(watcherPid)) {
            ::kill(static_cast<pid_t>(watcherPid), SIGTERM);
        }
    };

    // The bridge writes to the office's pipe without asking the system to
    // spare the program: an office that has ended (or was closed by the
    // operator) must be an error of the bridge, not the end of the program.
    ::signal(SIGPIPE, SIG_IGN);

    auto office = std::make_shared<Office>();
    office->headless = options.headless;
    const OUString url =
        ou(QStringLiteral("uno:pipe,name=") + pipe + QStringLiteral(";urp;StarOffice.ComponentContext"));
    try {
        Reference<::com::sun::star::bridge::XUnoUrlResolver> resolver =
            ::com::sun::star::bridge::UnoUrlResolver::create(local);
        for (;;) {
            try {
                office->context.set(resolver->resolve(url), UNO_QUERY_THROW);
                break;
            } catch (const ::com::sun::star::connection::NoConnectException&) {
            }
            // The office is not listening yet; wait a little, watching it.
            if (process) {
                if (process->waitForFinished(50) || process->state() == QProcess::NotRunning)
                    throw endedAtStart(*process);
            } else {
                QThread::msleep(50);
                if (!processAlive(watcherPid)) {
                    const QString said = lastOutput(officeLog.fileName());
                    throw endedAtStart(said.isEmpty() ? QString() : QStringLiteral(": ") + said);
                }
            }
            if (deadline.hasExpired())
                throw SpreadsheetError(notAnswered(options.startTimeoutMs));
        }
        office->desktop = frame::Desktop::create(office->context);
    } catch (const SpreadsheetError&) {
        stopStarted();
        throw;
    } catch (const uno::Exception& e) {
        stopStarted();
        throw unoError(e);
    }
    if (!options.headless) {
        // The operator's office goes on using it; its watcher removes it.
        profile->setAutoRemove(false);
        profile.reset();
    }
    return {std::move(office),
            std::make_unique<OfficeProcess>(std::move(process), std::move(profile), pipe, profileUrl)};
}

} // namespace printing::office

namespace printing
{

LibreOfficeStarter::LibreOfficeStarter(LibreOfficeOptions options) : m_options(std::move(options)) {}

std::unique_ptr<Spreadsheet> LibreOfficeStarter::start()
{
    office::StartedOffice started = office::startOffice(m_options);
    return office::makeApplication(std::move(started.office), std::move(started.process));
}

std::unique_ptr<Spreadsheet> startHeadlessOffice()
{
    LibreOfficeStarter starter;
    return starter.start();
}

QString officeVersion(const QString& programDir)
{
    QFile file(QDir(programDir).filePath(QStringLiteral("../share/registry/main.xcd")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    bool inVersion = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("prop")) {
            inVersion = xml.attributes().value(QLatin1String("oor:name")) == QLatin1String("ooSetupVersion");
        } else if (inVersion && xml.name() == QLatin1String("value")) {
            const QString v = xml.readElementText().trimmed();
            if (!v.isEmpty())
                return v;
            inVersion = false;
        }
    }
    return {};
}

QString officeProgram(const QString& programDir)
{
    const QString soffice =
        QDir(office::officeProgramDir(programDir)).filePath(QStringLiteral("soffice.bin"));
    return QFileInfo(soffice).isExecutable() ? soffice : QString();
}

} // namespace printing
