#include "shared/application.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void setUpApplication(const QString& name)
{
    QGuiApplication::setApplicationName(name);
    // An empty display name is no display name: nothing is appended.
    QGuiApplication::setApplicationDisplayName(QString());
    // Qt's own texts (message-box and file-dialog buttons) in Russian; English
    // when the translation is not installed.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}
