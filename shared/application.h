#pragma once
// What every program sets on its application object before its first window.

#include <QString>

// Sets the program's name (the process and the desktop know it by it). No
// display name is set: window systems append one to every window's title, and
// each window shows exactly its own caption. Qt's own texts are Russian.
void setUpApplication(const QString& name);
