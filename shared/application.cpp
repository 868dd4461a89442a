/*
 * Names the application and switches Qt's default locale and built-in texts to Russian.
 */
#include "shared/application.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

void setUpApplication(const QString& name)
{
    QGuiApplication::setApplicationName(name);
    // An empty display name is no display name: nothing is appended.
    QGuiApplication::setApplicationDisplayName(QString());
    installRussian();
}

void installRussian()
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Comes before the early returns, so the locale holds even without an application object or a
    // translation file.
    QLocale::setDefault(russian);
    QCoreApplication* app = QCoreApplication::instance();
    const QString name = QStringLiteral("qtbase_ru");
    // The named child marks an earlier installation, so a repeated call adds no second translator.
    if (!app || app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return; // no translation installed: Qt keeps its English texts
    translator->setObjectName(name);
    // The application owns the translator from here on, which is why release() below gives up the
    // pointer without a leak.
    translator->setParent(app);
    QCoreApplication::installTranslator(translator.release());
}
