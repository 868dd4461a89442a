/*
 * Names, tracks and clears the temporary profile folders that offices run on. The maker's process
 * number is part of the folder name, so a later start can ask whether that process still runs.
 * Folders of this very process are told apart by a set under a mutex, which StartingProfile fills
 * and empties. removeEndedProfiles takes a folder away only when neither its maker nor a running
 * office may use it.
 */
#include "printing/officeprofiles.h"

#include "printing/officelock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace printing::office
{

namespace
{

const QString Prefix = QStringLiteral("velcora-office-");

std::mutex startingLock;
QSet<QString> starting;

bool startingHere(const QString& path)
{
    const std::lock_guard<std::mutex> lock(startingLock);
    return starting.contains(path);
}

// Whether the program that made the profile `name` at path may still use it.
bool programMayUse(const QString& name, const QString& path)
{
    const QString rest = name.mid(Prefix.size());
    // For a rest of "4711-a1B2c3" dash is 4 and program is 4711. Without a dash or a number, the
    // age of the folder decides.
    const qsizetype dash = rest.indexOf(u'-');
    bool numbered = false;
    const qint64 program = dash > 0 ? rest.left(dash).toLongLong(&numbered) : 0;
    if (!numbered || program <= 0)
        return QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) < 3600;
    if (program == ::getpid())
        return startingHere(path);
    return processAlive(program);
}

} // namespace

bool processAlive(qint64 pid)
{
    // Signal 0 delivers nothing; it only tests the process.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The name may hold brackets itself, so the last ')' ends it; the state letter stands two
    // places further on.
    const qsizetype close = line.lastIndexOf(')'); // "pid (name) state ..."
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

QString profileTemplate(const QString& folder)
{
    return QDir(folder).filePath(Prefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
}

StartingProfile::StartingProfile(QString path) : m_path(std::move(path))
{
    const std::lock_guard<std::mutex> lock(startingLock);
    starting.insert(m_path);
}

StartingProfile::~StartingProfile()
{
    const std::lock_guard<std::mutex> lock(startingLock);
    starting.remove(m_path);
}

void removeEndedProfiles(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({Prefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    if (names.isEmpty())
        return;
    // Listed after the folders, so an office that started on one of them in between is still seen.
    const QList<std::optional<QStringList>> offices = runningOffices();
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).ownerId() != ::getuid() || programMayUse(name, path))
            continue;
        const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        const bool used = std::any_of(offices.cbegin(), offices.cend(), [&url](const auto& office) {
            return !office || mayOwnProfile(*office, url);
        });
        if (!used)
            QDir(path).removeRecursively();
    }
}

} // namespace printing::office
