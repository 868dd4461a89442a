#pragma once
// The login context of one workstation process: set at start-up and at each
// successful login, read by every window. Passed in, never reached globally.

#include <QString>

class IniFile;

struct TOperatorSession {
    QString ExeDir;  // program folder with trailing separator
    QString IniPath; // ExeDir + "Velcora.INI" (in the letter case found there)
    IniFile* Ini = nullptr;
    QString HelpFile;

    int OperId = 0;
    QString OperFio; // surname and initials
    QString OperNick;
    QString OperPriv; // rights letters
    bool IsSuperAdmin = false;
    int OperPlantId = 0;
    int OperFirmId = 0;
    QString ExcelProgId;

    bool FullDepNames = false;
    bool ManualCardEntry = false;
    bool TestMode = false;
    int PhotoDevice = 0;
    bool Use256Levels = false;
    bool HasUsrDoorAccess = false;

    QString LocalHostName;
    QString ServerName;
    QString ServerAddress;
    int LinkHandle = 0;
    bool IsWinAdmin = false;

    bool hasRight(QChar letter) const { return OperPriv.contains(letter); }
    // The cards of enterprise (FIRM_ID) firm are this operator's to take and
    // give: a superadmin's all, anyone else's those of firm 0 and his own.
    bool mayUseFirm(int firm) const { return IsSuperAdmin || firm == 0 || firm == OperFirmId; }
};
