/*
 * Carries scan settings between the ini file, a scanner and the settings form. Extents are kept in
 * pixels, while a device may measure its area in millimetres, so reading and writing them both go
 * through the resolution in effect. That is why applying the settings writes the resolution before
 * the extents. The helpers that read resolution and extent turn a StillError into 0, meaning
 * unknown, while those that write let it pass to the caller.
 */
#include "photo/acquisition/scansettings.h"

#include "photo/acquisition/stillsource.h"
#include "shared/inifile.h"
#include "shared/settings.h"

#include <algorithm>
#include <cmath>

namespace photo
{

namespace
{

const QString keyIntent = QStringLiteral("Intent");
const QString keyResX = QStringLiteral("ResolutionX");
const QString keyResY = QStringLiteral("ResolutionY");
const QString keyExtX = QStringLiteral("ExtX");
const QString keyExtY = QStringLiteral("ExtY");

const QString optMode = QStringLiteral("mode");
const QString optRes = QStringLiteral("resolution");
const QString optResX = QStringLiteral("x-resolution");
const QString optResY = QStringLiteral("y-resolution");
const QString optTlX = QStringLiteral("tl-x");
const QString optTlY = QStringLiteral("tl-y");
const QString optBrX = QStringLiteral("br-x");
const QString optBrY = QStringLiteral("br-y");

int readCount(const IniFile& ini, const QString& key, int def)
{
    const int v = ini.readInteger(settings::sectionParams(), key, def);
    return v < 0 ? def : v;
}

// The resolution in effect along one axis (0 when unknown).
double resolutionOf(IStillDevice& d, bool x)
{
    // The axis's own option wins over the shared one; if reading it fails the result is 0, without
    // trying the shared one.
    const QString own = x ? optResX : optResY;
    try {
        if (d.hasOption(own))
            return d.number(own);
        if (d.hasOption(optRes))
            return d.number(optRes);
    } catch (const StillError&) {
        // An unreadable resolution counts as unknown.
    }
    return 0;
}

// The extent from the origin in pixels (0 when it cannot be read).
int extentOf(IStillDevice& d, bool x)
{
    try {
        const std::optional<double> span = areaSpan(d, x);
        if (!span)
            return 0;
        // The option is there, since areaSpan found it. Any unit other than pixels is taken as
        // millimetres.
        if (d.option(x ? optBrX : optBrY)->unit == OptionUnit::Pixel)
            return std::max(0, int(std::lround(*span)));
        // 25.4 mm at 300 dpi is 300 pixels; the small addition below keeps a rounding error from
        // making it 299.
        const double dpi = resolutionOf(d, x);
        if (dpi <= 0)
            return 0;
        // As a device counts: whole pixels of the span.
        return std::max(0, int(std::floor(*span * dpi / 25.4 + 1e-6)));
    } catch (const StillError&) {
        return 0;
    }
}

// With 75, 150 and 300 allowed, 200 becomes 150; on a tie the earlier entry wins. An option
// without limits takes the value unchanged.
double nearestAllowed(const StillOption& o, double v)
{
    if (o.range)
        return std::clamp(v, o.min, o.max);
    if (!o.values.isEmpty())
        return *std::min_element(o.values.cbegin(), o.values.cend(),
                                 [v](double a, double b) { return std::abs(a - v) < std::abs(b - v); });
    return v;
}

void setResolution(IStillDevice& d, const QString& name, int value)
{
    // A missing option or a value of 0 writes nothing, so callers need not check first.
    const std::optional<StillOption> o = d.option(name);
    if (o && value > 0)
        d.setNumber(name, nearestAllowed(*o, value));
}

void setExtent(IStillDevice& d, bool x, int pixels)
{
    const std::optional<StillOption> o = d.option(x ? optBrX : optBrY);
    if (!o || pixels <= 0)
        return;
    double span = pixels;
    // 300 pixels at 300 dpi become about 25.42 mm, which extentOf reads back as 300. With an
    // unknown resolution the area is left alone.
    if (o->unit != OptionUnit::Pixel) {
        const double dpi = resolutionOf(d, x);
        if (dpi <= 0)
            return;
        // A quarter of a pixel over, so that a device that cuts the span to
        // whole pixels still counts the last one.
        span = (pixels + 0.25) * 25.4 / dpi;
    }
    setAreaSpan(d, x, span);
}

} // namespace

std::optional<double> areaSpan(IStillDevice& d, bool x)
{
    const QString tl = x ? optTlX : optTlY;
    const QString br = x ? optBrX : optBrY;
    if (!d.hasOption(br))
        return std::nullopt;
    // A device without a start option is taken to begin at 0.
    const double from = d.hasOption(tl) ? d.number(tl) : 0;
    return d.number(br) - from;
}

void setAreaSpan(IStillDevice& d, bool x, double span)
{
    const QString tl = x ? optTlX : optTlY;
    const QString br = x ? optBrX : optBrY;
    const std::optional<StillOption> o = d.option(br);
    if (!o)
        return;
    double from = 0;
    if (const std::optional<StillOption> t = d.option(tl)) {
        // The origin is the lowest start the device allows, not necessarily 0. The end is counted
        // from it, so an origin of 2 and a span of 100 ask for an end of 102, which is then fitted
        // to the end option's own limits.
        from = t->range ? t->min : 0;
        d.setNumber(tl, from);
    }
    d.setNumber(br, nearestAllowed(*o, from + span));
}

ScanSettings readScanSettings(const IniFile& ini)
{
    ScanSettings s;
    // Anything other than 2 becomes 1, colour.
    s.Intent = readCount(ini, keyIntent, 1) == 2 ? 2 : 1;
    s.ResolutionX = readCount(ini, keyResX, 0);
    s.ResolutionY = readCount(ini, keyResY, 0);
    s.ExtX = readCount(ini, keyExtX, 0);
    s.ExtY = readCount(ini, keyExtY, 0);
    return s;
}

ScanDefaults readScanDefaults(IStillDevice& d)
{
    return {int(std::lround(resolutionOf(d, true))), int(std::lround(resolutionOf(d, false))),
            extentOf(d, true), extentOf(d, false)};
}

ScannerOptions readScannerOptions(IStillDevice& d)
{
    ScannerOptions o;
    o.intent = d.hasOption(optMode);
    o.resolution = d.hasOption(optRes) || d.hasOption(optResX) || d.hasOption(optResY);
    o.extX = d.hasOption(optBrX);
    o.extY = d.hasOption(optBrY);
    o.curExtX = extentOf(d, true);
    o.curExtY = extentOf(d, false);
    return o;
}

void applyScanSettings(IStillDevice& d, const ScanSettings& s)
{
    // The device's own spelling of the mode is sent, as a choice may have to match exactly. If no
    // choice matches, the plain word goes out and the device may refuse it.
    if (const std::optional<StillOption> mode = d.option(optMode)) {
        const QString wanted = s.Intent == 2 ? QStringLiteral("Gray") : QStringLiteral("Color");
        QString value = wanted;
        for (const QString& c : mode->choices)
            if (c.compare(wanted, Qt::CaseInsensitive) == 0)
                value = c;
        d.setText(optMode, value);
    }
    // One per-axis option is enough to take this branch; setResolution skips the other if it is
    // missing.
    if (d.hasOption(optResX) || d.hasOption(optResY)) {
        setResolution(d, optResX, s.ResolutionX);
        setResolution(d, optResY, s.ResolutionY);
    } else {
        // With a single option X wins, and Y serves when X is 0.
        setResolution(d, optRes, s.ResolutionX > 0 ? s.ResolutionX : s.ResolutionY);
    }
    // Must follow the resolution: setExtent reads it back from the device, which may have settled
    // on a value other than the one asked for.
    setExtent(d, true, s.ExtX);
    setExtent(d, false, s.ExtY);
}

WiaParamForm wiaParamForm(const ScanSettings& s, const ScanDefaults& d,
                          const std::optional<ScannerOptions>& scanner)
{
    const auto res = [](int v) { return std::clamp(v, MinResolution, MaxResolution); };
    const auto ext = [](int v) { return std::clamp(v, MinExtent, MaxExtent); };
    WiaParamForm f;
    f.colorIndex = s.Intent == 2 ? 1 : 0;
    // A saved 0 falls back to the recorded default, and the result is then clamped: a default of
    // 100 dpi shows as 150.
    f.resX = res(s.ResolutionX > 0 ? s.ResolutionX : d.resX);
    f.resY = res(s.ResolutionY > 0 ? s.ResolutionY : d.resY);
    f.extX = MinExtent;
    f.extY = MinExtent;
    // Without a scanner the size group stays hidden and its fields keep the minimum.
    if (!scanner) {
        f.typeGroup = f.resGroup = true;
        return f;
    }
    f.typeGroup = scanner->intent;
    f.resGroup = scanner->resolution;
    // One axis is enough to show the group; the field of a missing axis stays at MinExtent.
    f.sizeGroup = scanner->extX || scanner->extY;
    if (scanner->extX)
        f.extX = ext(s.ExtX > 0 ? s.ExtX : scanner->curExtX);
    if (scanner->extY)
        f.extY = ext(s.ExtY > 0 ? s.ExtY : scanner->curExtY);
    return f;
}

// Leaves the colour choice and the groups as they are. An unknown default of 0 comes out as the
// minimum, 150 dpi or 10 pixels.
void restoreDefaults(WiaParamForm& f, const ScanDefaults& d)
{
    f.resX = std::clamp(d.resX, MinResolution, MaxResolution);
    f.resY = std::clamp(d.resY, MinResolution, MaxResolution);
    f.extX = std::clamp(d.extX, MinExtent, MaxExtent);
    f.extY = std::clamp(d.extY, MinExtent, MaxExtent);
}

void saveWiaParam(IniFile& ini, const WiaParamForm& f)
{
    QList<QPair<QString, QString>> values;
    // The list index 0 or 1 is stored as Intent 1 or 2.
    if (f.typeGroup)
        values.append({keyIntent, QString::number(f.colorIndex + 1)});
    if (f.resGroup) {
        values.append({keyResX, QString::number(f.resX)});
        values.append({keyResY, QString::number(f.resY)});
    }
    if (f.sizeGroup) {
        values.append({keyExtX, QString::number(f.extX)});
        values.append({keyExtY, QString::number(f.extY)});
    }
    // The values go out in one call; with no group shown the file is not touched.
    if (!values.isEmpty())
        ini.writeStrings(settings::sectionParams(), values);
}

} // namespace photo
