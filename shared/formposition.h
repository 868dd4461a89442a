#pragma once
// A dialog's place on the screen kept in the settings file: keys "Left" and
// "Top" of the window's own section. Without a settings file nothing is
// kept.

class IniFile;
class QDialog;
class QString;
class QWidget;

namespace formposition
{

// Moves the window to the stored place, when one is stored.
void restore(QWidget* window, const IniFile* ini, const QString& section);
// Stores the window's place; a settings file that cannot be written only
// loses it.
void save(const QWidget* window, IniFile* ini, const QString& section);
// Both for a dialog: restored now, saved when it is done (closed by any
// button, Esc or its frame).
void keep(QDialog* dialog, IniFile* ini, const QString& section);

} // namespace formposition
