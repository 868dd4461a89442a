#pragma once
// The benchmarks' anchor: isql running a script on a database file, timed.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

namespace benchsupport
{

// Seconds isql takes to run the script (UTF-8) on the file; throws when it
// fails or writes to its error stream.
inline double isqlScript(const QString& path, const QString& script, int timeoutMs = 1800000)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("script.sql"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the isql script");
    f.write(script.toUtf8());
    f.close();
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("isql-fb"),
            {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-user"),
             QStringLiteral("SYSDBA"), QStringLiteral("-i"), file, path});
    p.waitForFinished(timeoutMs);
    const double s = t.nsecsElapsed() / 1e9;
    const QByteArray err = p.readAllStandardError();
    if (p.exitCode() != 0 || !err.trimmed().isEmpty())
        throw std::runtime_error(("isql failed: " + err).toStdString());
    return s;
}

} // namespace benchsupport
