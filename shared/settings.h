#pragma once
// Sections and keys of the settings file that every program shares, with
// their defaults.

#include "shared/db.h"
#include "shared/inifile.h"

#include <QString>

namespace settings
{

inline QString fileName()
{
    return QStringLiteral("Velcora.INI");
}
// The settings file of a program folder: "Velcora.INI" in whatever letter
// case the folder holds it (folders taken over from Windows workstations);
// the exact name when it is there or when there is none yet.
QString filePath(const QString& folder);

inline QString sectionLoginK()
{
    return QStringLiteral("LoginK");
}
inline QString sectionLogin()
{
    return QStringLiteral("Login");
}
inline QString sectionParams()
{
    return QStringLiteral("Params");
}
inline QString sectionFNewLevel()
{
    return QStringLiteral("FNewLevel");
}

inline QString defaultDatabase()
{
    return QStringLiteral("localhost:C:\\ZRN\\SKD\\tavren_db\\tavren.gdb");
}
inline QString defaultUser()
{
    return QStringLiteral("SYSDBA");
}

// [LoginK] (or another section of the same layout): the password decoded.
struct Connection {
    QString database;
    QString user;
    QString password;
    db::ConnectParams params() const
    {
        db::ConnectParams p;
        p.database = database;
        p.user = user;
        p.password = password;
        return p;
    }
};
// `Database` defaults to the program's own default database.
Connection readConnection(const IniFile& ini, const QString& section = sectionLoginK(),
                          const QString& defaultDatabase = settings::defaultDatabase());
void writeConnection(IniFile& ini, const Connection& c, const QString& section = sectionLoginK());

// [Login] Operator: the last nickname entered.
inline QString lastOperator(const IniFile& ini)
{
    return ini.readString(sectionLogin(), QStringLiteral("Operator"));
}

// [Params]
struct Params {
    bool manualCardEntry = false; // "Ручной ввод"
    bool testMode = false;        // "Тест"
    int photo = 0;                // 1 camera, 2 scanner, 3 video, 0 none
    QString service;              // "TWAIN", "WIA" or "DShow"; empty when unset
    int dismissedCardType = 4;    // "Выбыл"
};
Params readParams(const IniFile& ini);

inline QString keyManualEntry()
{
    return QStringLiteral("Ручной ввод");
}
inline QString keyTest()
{
    return QStringLiteral("Тест");
}
inline QString keyPhoto()
{
    return QStringLiteral("Photo");
}
inline QString keyService()
{
    return QStringLiteral("Service");
}
inline QString keyDismissed()
{
    return QStringLiteral("Выбыл");
}

// [FNewLevel] NoStruct
inline bool noStruct(const IniFile& ini)
{
    return ini.readBool(sectionFNewLevel(), QStringLiteral("NoStruct"), false);
}

} // namespace settings
