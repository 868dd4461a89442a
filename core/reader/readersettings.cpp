/*
 * Reads the reader settings from the ini file, puts defaults in place of unusable numbers, and
 * rotates the codes of HID readers.
 */
#include "core/reader/readersettings.h"

#include "shared/inifile.h"

ReaderSettings ReaderSettings::read(const IniFile& ini, int defaultTimeout)
{
    using namespace readersettings;
    ReaderSettings s;
    s.port = ini.readString(section(), keyPort()).trimmed();
    s.type = ini.readString(section(), keyType(), defaultType());
    s.timeout = ini.readInteger(section(), keyTimeout(), defaultTimeout);
    if (s.timeout < 1)
        s.timeout = defaultTimeout;
    s.hold = ini.readInteger(section(), keyHold(), DefaultHold);
    if (s.hold < 1)
        s.hold = DefaultHold;
    s.holdTime = readersettings::holdTime(ini);
    s.hid = ini.readBool(section(), keyHid(), false);
    return s;
}

int readersettings::holdTime(const IniFile& ini)
{
    const int ms = ini.readInteger(section(), keyHold(), DefaultHold);
    // The upper bound is exclusive: 86399999 is kept, 86400000 and -1 both give 20000, and 0 stays
    // 0.
    return ms >= 0 && ms < DayMs ? ms : InvalidHold;
}

QString rotateHid(const QString& code)
{
    if (code.size() < 2)
        return code;
    // "1234ABCD" becomes "CD" + "1234AB"; a code of exactly two characters comes back unchanged.
    return code.right(2) + code.left(code.size() - 2);
}
