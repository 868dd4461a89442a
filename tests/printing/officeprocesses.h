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

// An office process (soffice, soffice.bin) as /proc tells it.
struct OfficeProc {
    qint64 pid = 0;
    QString state; // "R", "S", "Z", ...
    QString ppid;
};

inline QList<OfficeProc> officeProcs()
{
    QList<OfficeProc> procs;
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
        if (open < 0 || close < open ||
            !line.mid(open + 1, close - open - 1).startsWith(QLatin1String("soffice")))
            continue;
        const QStringList rest = line.mid(close + 2).split(u' '); // state, ppid, ...
        if (rest.size() > 1)
            procs.append({pid, rest.at(0), rest.at(1)});
    }
    return procs;
}

// Pids of the office processes whose parent is this process.
inline QList<qint64> childOffices()
{
    QList<qint64> pids;
    const QString self = QString::number(::getpid());
    for (const OfficeProc& p : officeProcs())
        if (p.ppid == self)
            pids.append(p.pid);
    return pids;
}

} // namespace testsupport
