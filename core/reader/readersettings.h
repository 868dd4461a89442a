#pragma once
// The [Считыватель] settings of Velcora.INI, read by the reader settings
// window and by every card window's reader part (cards/cardpolling.h):
//   "Порт"      port name; empty: no reader          (default empty)
//   "Тип"       "Netronix" or "ЗРН", shown only       (default "ЗРН")
//   "Тайм аут"  timer interval, ms                    (3000, some windows 500)
//   "Задержка"  hold time of a shown card, ms         (10000)
//   HID         move a code's last two characters to its front (default 0)

#include <QString>

class IniFile;

namespace readersettings
{
inline QString section()
{
    return QStringLiteral("Считыватель");
}
inline QString keyPort()
{
    return QStringLiteral("Порт");
}
inline QString keyType()
{
    return QStringLiteral("Тип");
}
inline QString keyTimeout()
{
    return QStringLiteral("Тайм аут");
}
inline QString keyHold()
{
    return QStringLiteral("Задержка");
}
inline QString keyHid()
{
    return QStringLiteral("HID");
}
constexpr int DefaultTimeout = 3000;
constexpr int DefaultHold = 10000;
constexpr int InvalidHold = 20000;
constexpr int DayMs = 24 * 60 * 60 * 1000;
// The hold time of a window that holds a shown card: "Задержка" (10000 when
// not set or not a number) taken as a time of day; a value that makes none
// (below 0, a day or more) gives 20 s.
int holdTime(const IniFile& ini);
inline QString defaultType()
{
    return QStringLiteral("ЗРН");
}
} // namespace readersettings

struct ReaderSettings {
    QString port;
    QString type;
    int timeout = readersettings::DefaultTimeout;
    int hold = readersettings::DefaultHold;     // as set, for the settings window
    int holdTime = readersettings::DefaultHold; // readersettings::holdTime
    bool hid = false;

    // An interval or hold time below 1 ms falls back to its default.
    static ReaderSettings read(const IniFile& ini, int defaultTimeout = readersettings::DefaultTimeout);
};

// A HID reader's code with its last two characters moved to the front
// (ABCDEF12 gives 12ABCDEF); shorter codes stay as they are.
QString rotateHid(const QString& code);
