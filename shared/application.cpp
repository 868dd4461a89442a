#include "shared/application.h"

#include "shared/lineinput.h"

#include <QGuiApplication>

void setUpApplication(const QString& name)
{
    QGuiApplication::setApplicationName(name);
    // An empty display name is no display name: nothing is appended.
    QGuiApplication::setApplicationDisplayName(QString());
    lineinput::filterEveryLine();
}
