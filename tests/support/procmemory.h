#pragma once
// The memory of this process as Linux reports it, for the benchmarks.

#include <QByteArray>
#include <QFile>

namespace testsupport
{

// A size field of /proc/self/status ("VmRSS", "VmHWM") in MB; 0 when unread.
inline double processMemoryMb(const QByteArray& field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Resets the peak (VmHWM) to the present size.
inline void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace testsupport
