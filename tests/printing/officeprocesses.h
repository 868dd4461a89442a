#pragma once
// Office processes started by this test program: the check that a release
// leaves nothing running.

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

namespace testsupport
{

// Pids of the office processes (soffice.bin) whose parent is this process.
inline QList<qint64> childOffices()
{
    QList<qint64> pids;
    const QString self = QString::number(::getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLocal8Bit(stat.readAll());
        const qsizetype open = line.indexOf(u'(');
        const qsizetype close = line.lastIndexOf(u')');
        if (open < 0 || close < open)
            continue;
        const QString comm = line.mid(open + 1, close - open - 1);
        const QStringList rest = line.mid(close + 2).split(u' ');
        // rest: state, ppid, ...
        if (rest.size() > 1 && rest.at(1) == self && comm.startsWith(QLatin1String("soffice")))
            pids.append(pid);
    }
    return pids;
}

} // namespace testsupport
