/*
 * Decides whether an office lock file still has a living owner by weighing its text against the
 * process table. lockHeld drives the rest: it parses the entry, compares its host with this
 * machine, then puts the command lines from runningOffices to mayOwnProfile. Doubt counts as held,
 * so a lock file that exists is reported free only when its entry reads, names this host and no
 * listed process may own its profile. Nothing is cached: the answer describes the moment of the
 * call.
 */
#include "printing/officelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>

namespace printing::office
{

QString lockFilePath(const QString& path)
{
    const QFileInfo file(path);
    return file.dir().filePath(QStringLiteral(".~lock.") + file.fileName() + u'#');
}

std::optional<LockEntry> parseLock(const QByteArray& text)
{
    QStringList fields;
    QString field;
    bool escaped = false;
    bool ended = false;
    for (const QChar c : QString::fromUtf8(text)) {
        if (escaped) {
            field += c;
            escaped = false;
        } else if (c == u'\\') {
            escaped = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else if (c == u';') {
            fields << field;
            // A text cut off before its semicolon leaves this false and is rejected, however many
            // fields were read.
            ended = true;
            break;
        } else {
            field += c;
        }
    }
    // user name, system user, host, time, profile URL
    if (!ended || fields.size() < 5 || fields.at(2).isEmpty())
        return std::nullopt;
    return LockEntry{fields.at(1), fields.at(2), fields.at(4)};
}

bool sameHost(const QString& host, const QString& localHost)
{
    const QString a = host.section(u'.', 0, 0).trimmed();
    const QString b = localHost.section(u'.', 0, 0).trimmed();
    // Two empty names do not match, so a lock is not tied to this machine by a missing name.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

namespace
{

// The local folder of a profile URL; empty when it is not a plain file URL.
QString profileFolder(const QString& url)
{
    // A variable in the URL is not expanded here, so its folder counts as unknown.
    if (url.contains(u'$'))
        return {};
    const QUrl u(url);
    if (!u.isLocalFile())
        return {};
    return QDir::cleanPath(u.toLocalFile());
}

// The default profile of any user is a folder "libreoffice/4".
bool defaultProfile(const QString& folder)
{
    return folder.endsWith(QStringLiteral("/libreoffice/4"));
}

} // namespace

QList<std::optional<QStringList>> runningOffices()
{
    QList<std::optional<QStringList>> offices;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        // The name may itself hold a parenthesis: in "12 (a) b) S" the last one closes it, giving
        // "a) b" and the state two bytes further on.
        const qsizetype close = line.lastIndexOf(')'); // "pid (name) state ..."
        if (open < 0 || close < open)
            continue;
        const QByteArray name = line.mid(open + 1, close - open - 1);
        if (!name.startsWith("soffice") && !name.startsWith("oosplash"))
            continue;
        if (close + 2 < line.size() && line.at(close + 2) == 'Z')
            continue; // ended, not yet collected
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly)) {
            // Kept rather than skipped: lockHeld takes an unreadable process as a possible owner.
            offices << std::nullopt;
            continue;
        }
        QStringList args;
        for (const QByteArray& arg : cmdline.readAll().split('\0'))
            if (!arg.isEmpty())
                args << QString::fromLocal8Bit(arg);
        offices << args;
    }
    return offices;
}

bool mayOwnProfile(const QStringList& arguments, const QString& profileUrl)
{
    const QString wanted = profileFolder(profileUrl);
    if (wanted.isEmpty())
        return true;
    for (const QString& arg : arguments) {
        QString value = arg;
        if (value.startsWith(QStringLiteral("--")))
            value.remove(0, 1);
        if (!value.startsWith(QStringLiteral("-env:UserInstallation=")))
            continue;
        const QString own = profileFolder(value.mid(value.indexOf(u'=') + 1));
        // The first argument that names a profile decides; an unknown folder counts as a match.
        return own.isEmpty() || own == wanted;
    }
    return defaultProfile(wanted);
}

bool lockHeld(const QString& lockPath)
{
    QFile file(lockPath);
    // A lock that exists but cannot be opened is held; an absent one is not.
    if (!file.open(QIODevice::ReadOnly))
        return QFileInfo::exists(lockPath);
    const std::optional<LockEntry> entry = parseLock(file.read(64 * 1024));
    if (!entry || !sameHost(entry->host, QSysInfo::machineHostName()))
        return true;
    for (const std::optional<QStringList>& office : runningOffices())
        if (!office || mayOwnProfile(*office, entry->profileUrl))
            return true;
    return false;
}

} // namespace printing::office
