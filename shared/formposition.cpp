#include "shared/formposition.h"

#include "shared/inifile.h"

#include <QWidget>

namespace formposition
{

void restore(QWidget* window, const IniFile* ini, const QString& section)
{
    if (ini && ini->valueExists(section, QStringLiteral("Left")))
        window->move(ini->readInteger(section, QStringLiteral("Left"), window->x()),
                     ini->readInteger(section, QStringLiteral("Top"), window->y()));
}

void save(const QWidget* window, IniFile* ini, const QString& section)
{
    if (!ini)
        return;
    try {
        ini->writeStrings(section, {{QStringLiteral("Left"), QString::number(window->x())},
                                    {QStringLiteral("Top"), QString::number(window->y())}});
    } catch (const std::exception&) {
        // An unwritable settings file only loses the position.
    }
}

} // namespace formposition
