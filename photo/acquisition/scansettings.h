#pragma once
// A scanner's settings in [Params] and what they mean on a SANE device, in
// WIA's terms: Intent (6146) is the option "mode" (1 "Color", 2 "Gray");
// ResolutionX and ResolutionY (6147, 6148) are "x-resolution" and
// "y-resolution", or the one "resolution"; ExtX and ExtY (6151, 6152) are the
// scan area from the origin ("tl-x" … "br-y"), in pixels through the
// resolution. A setting of 0 leaves the device's own value.
//
// Also the form of the settings window TFWiaParam: which groups it shows,
// what its fields hold, and what its Save writes.

#include <optional>

class IniFile;

namespace photo
{

class IStillDevice;

// [Params]; a value that is no number, or is negative, counts as its default.
struct ScanSettings {
    int Intent = 1; // 1 colour, 2 greyscale
    int ResolutionX = 0;
    int ResolutionY = 0;
    int ExtX = 0;
    int ExtY = 0;
};
ScanSettings readScanSettings(const IniFile& ini);

// The scanner's own resolution and extent as read at connection (0 for what
// cannot be read).
struct ScanDefaults {
    int resX = 0;
    int resY = 0;
    int extX = 0;
    int extY = 0;
};
ScanDefaults readScanDefaults(IStillDevice& device);

// What of the four properties a device has, and its current extent in pixels
// (0 when it cannot be read).
struct ScannerOptions {
    bool intent = false;
    bool resolution = false;
    bool extX = false;
    bool extY = false;
    int curExtX = 0;
    int curExtY = 0;
};
ScannerOptions readScannerOptions(IStillDevice& device);

// The scan area from the origin along one axis (x or y), in the unit of its
// option ("br-x" or "br-y"); nothing without the option. Throws StillError.
std::optional<double> areaSpan(IStillDevice& device, bool x);
// Puts the area's start at the origin and its end span further, within the
// option's range. Throws StillError.
void setAreaSpan(IStillDevice& device, bool x, double span);

// Writes the settings to the device before a scan: the mode always, the
// resolution and the extents only when above 0. Throws StillError.
void applyScanSettings(IStillDevice& device, const ScanSettings& s);

// The window's fields and groups.
struct WiaParamForm {
    bool typeGroup = false; // "Тип изображения"
    bool resGroup = false;  // "Разрешение (dpi)"
    bool sizeGroup = false; // "Размер сканируемого окна (пикселы)"
    int colorIndex = 0;     // ComboColor: 0 colour, 1 greyscale
    int resX = 0;
    int resY = 0;
    int extX = 0;
    int extY = 0;
};
inline constexpr int MinResolution = 150;
inline constexpr int MaxResolution = 20000;
inline constexpr int MinExtent = 10;
inline constexpr int MaxExtent = 200000;

// The form as the window opens: with a connected scanner its groups follow
// the device's options; without one the type and resolution groups show.
// Number fields hold values brought into their ranges.
WiaParamForm wiaParamForm(const ScanSettings& s, const ScanDefaults& d,
                          const std::optional<ScannerOptions>& scanner);
// "Вернуть настройки по умолчанию": the recorded defaults in the four fields.
void restoreDefaults(WiaParamForm& f, const ScanDefaults& d);
// "Сохранить": the keys of the groups shown; a hidden group's keys stay as
// they are. Throws IniWriteError.
void saveWiaParam(IniFile& ini, const WiaParamForm& f);

} // namespace photo
