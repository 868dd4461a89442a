/*
 * Carries a window's position between runs through two integer keys of an IniFile section.
 */
#include "shared/formposition.h"

#include "shared/inifile.h"

#include <QDialog>
#include <QWidget>

namespace formposition
{

void restore(QWidget* window, const IniFile* ini, const QString& section)
{
    // "Left" alone decides whether a place is stored; a missing or unreadable "Top" leaves the
    // window at its present y.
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

void keep(QDialog* dialog, IniFile* ini, const QString& section)
{
    restore(dialog, ini, section);
    // The lambda holds the bare ini pointer, so the IniFile must outlive the dialog.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, ini, section] { save(dialog, ini, section); });
}

} // namespace formposition
