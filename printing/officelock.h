#pragma once
// The lock file the office keeps beside a file it has open (".~lock.NAME#"),
// and whether the office that wrote it still runs. Private to the printing
// library; no office behind it.
//
// The lock holds one entry ",user,host,time,profile URL;" (',' ';' and '\'
// escaped by '\'): no process number, so its owner is the office running on
// this machine with that profile.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace printing::office
{

// The lock file of a file.
QString lockFilePath(const QString& path);

struct LockEntry {
    QString user;
    QString host;
    QString profileUrl;
};

// The entry of a lock file's text; none when it does not read.
std::optional<LockEntry> parseLock(const QByteArray& text);

// Whether a host name names this machine (short names compared without
// case, so "ws12" and "WS12.office.local" are one machine).
bool sameHost(const QString& host, const QString& localHost);

// Whether a command line of a running office (its arguments) may be the
// office on that profile: its own profile is that one, or it runs on the
// default profile and the lock names a default profile, or it names its
// profile in a way that cannot be told here.
bool mayOwnProfile(const QStringList& arguments, const QString& profileUrl);

// The arguments of the office processes running on this machine; a process
// whose arguments cannot be read gives one unreadable entry (nullopt).
QList<std::optional<QStringList>> runningOffices();

// Whether the lock's owner may still run: true for a lock of another
// machine, a lock that does not read, and a lock whose profile an office
// running here may use; false for a lock left by an office that ended.
bool lockHeld(const QString& lockPath);

} // namespace printing::office
