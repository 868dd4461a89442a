#include "shared/launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <unistd.h>

namespace
{

// Every descriptor of this process above the standard three is marked
// close-on-exec before a program is started: the database engine opens its
// database file and lock files without the mark, and a program that
// outlives this one (the updater, a browser) would hold the database.
void closeOnExec()
{
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

} // namespace

bool ProcessLauncher::startProgram(const QString& path, const QStringList& arguments)
{
    closeOnExec();
    return QProcess::startDetached(path, arguments);
}

bool ProcessLauncher::openDocument(const QString& pathOrUrl)
{
    closeOnExec();
    const QUrl url = QFileInfo(pathOrUrl).isAbsolute() ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
    return QDesktopServices::openUrl(url);
}
