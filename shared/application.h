#pragma once
// What every program sets on its application object before its first window.

#include <QString>

// Sets the program's name (the process and the desktop know it by it) and
// makes Qt speak Russian (installRussian). No display name is set: window
// systems append one to every window's title, and each window shows exactly
// its own caption.
void setUpApplication(const QString& name);

// The operator's language for everything Qt draws itself: Qt's own Russian
// translation (standard buttons "Да"/"Нет"/"Отмена", the folder chooser) and
// a Russian default locale (calendars: months, weekdays, Monday first).
// A missing translation file leaves Qt's English texts; the locale is set
// anyway.
void installRussian();
