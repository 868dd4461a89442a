#include "shared/launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool ProcessLauncher::startProgram(const QString& path, const QStringList& arguments)
{
    return QProcess::startDetached(path, arguments);
}

bool ProcessLauncher::openDocument(const QString& pathOrUrl)
{
    const QUrl url = QFileInfo(pathOrUrl).isAbsolute() ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
    return QDesktopServices::openUrl(url);
}
