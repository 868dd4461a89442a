/*
 * Provides what still devices have in common, namely sorting by kind, captions and option lookup,
 * and an in-memory source with scripted devices. An opened fake device holds a reference to its
 * entry in deviceList, so the values set, the log of writes and the acquisition count remain
 * readable there after the device object is gone. For the same reason an entry must not be moved
 * or removed while a device opened from it is in use.
 */
#include "photo/acquisition/stillsource.h"

#include <QImage>

#include <algorithm>

namespace photo
{

int StillDeviceInfo::kind() const
{
    // The order decides: "video" is looked for first, so "video camera" is a video device, while
    // "still camera" is a camera. A type that matches nothing gives AnyDevice.
    const QString t = type.toLower();
    if (t.contains(QLatin1String("video")))
        return VideoDevice;
    if (t.contains(QLatin1String("camera")))
        return CameraDevice;
    if (t.contains(QLatin1String("scanner")) || t.contains(QLatin1String("virtual")) ||
        t.contains(QLatin1String("multi-function")))
        return ScannerDevice;
    return AnyDevice;
}

QString StillDeviceInfo::caption() const
{
    // Trimming copes with a missing vendor or model: an empty vendor and "X" give "X", not " X".
    // With both empty the name stands alone.
    const QString what = QStringList{vendor, model}.join(QLatin1Char(' ')).trimmed();
    return what.isEmpty() ? name : what + QStringLiteral(" (") + name + QLatin1Char(')');
}

// The reason is kept as a QString beside what(), which holds the same text in UTF-8.
StillError::StillError(const QString& r) : std::runtime_error(r.toStdString()), reason(r) {}

bool IStillDevice::hasOption(const QString& name)
{
    return option(name).has_value();
}

// Asks the device for its options on each call, so the answer follows its present state. It
// returns a copy, because the list itself is gone afterwards; the first match wins.
std::optional<StillOption> IStillDevice::option(const QString& name)
{
    for (const StillOption& o : options())
        if (o.name == name)
            return o;
    return std::nullopt;
}

QList<StillDeviceInfo> devicesOfKind(const QList<StillDeviceInfo>& all, int kind)
{
    // AnyDevice passes the whole list through, and so is the one request that includes devices of
    // unrecognised type.
    if (kind == AnyDevice)
        return all;
    QList<StillDeviceInfo> out;
    for (const StillDeviceInfo& d : all)
        if (d.kind() == kind)
            out << d;
    return out;
}

namespace
{

class FakeStillDevice : public IStillDevice
{
public:
    explicit FakeStillDevice(FakeStillSource::Device& d) : m_d(d) {}
    StillDeviceInfo info() const override { return m_d.info; }
    QList<StillOption> options() override { return m_d.options; }
    // Reads from the stored values, not the option list: an option listed without a value throws.
    double number(const QString& name) override
    {
        if (!m_d.values.contains(name))
            throw StillError(QStringLiteral("Invalid argument"));
        return m_d.values.value(name).toDouble();
    }
    QString text(const QString& name) override
    {
        if (!m_d.values.contains(name))
            throw StillError(QStringLiteral("Invalid argument"));
        return m_d.values.value(name).toString();
    }
    void setNumber(const QString& name, double value) override
    {
        const std::optional<StillOption> o = option(name);
        if (!o || !o->numeric)
            throw StillError(QStringLiteral("Invalid argument"));
        // The clamped value is what gets stored and logged: 2000 for a resolution of 50 to 1200 is
        // recorded as "resolution=1200".
        if (o->range)
            value = std::clamp(value, o->min, o->max);
        m_d.values.insert(name, value);
        m_d.written << name + QLatin1Char('=') + QString::number(value);
    }
    void setText(const QString& name, const QString& value) override
    {
        const std::optional<StillOption> o = option(name);
        // Choices are compared with case, so "gray" is refused where "Gray" is offered.
        if (!o || !o->text || (!o->choices.isEmpty() && !o->choices.contains(value)))
            throw StillError(QStringLiteral("Invalid argument"));
        m_d.values.insert(name, value);
        m_d.written << name + QLatin1Char('=') + value;
    }
    std::optional<ScanData> acquire(const ScanProgress& progress) override
    {
        // Counted before progress is asked, so a cancelled or failed attempt uses up its result
        // too.
        const int n = m_d.acquisitions++;
        if (progress && !progress(0))
            return std::nullopt;
        // With no results scripted the acquisition succeeds without frames, which decodeScan turns
        // into a null picture.
        if (m_d.results.isEmpty())
            return ScanData{};
        // Results are played in order and the last one repeats: with two scripted, the third
        // acquisition gets the second again.
        const FakeStillSource::Device::Result& r =
            m_d.results.at(std::min<qsizetype>(n, m_d.results.size() - 1));
        if (!r.failure.isEmpty())
            throw StillError(r.failure);
        if (progress && !progress(100))
            return std::nullopt;
        return r.data;
    }

private:
    FakeStillSource::Device& m_d;
};

StillOption numberOption(const QString& name, OptionUnit unit, double min, double max)
{
    StillOption o;
    o.name = name;
    o.numeric = true;
    o.unit = unit;
    o.range = true;
    o.min = min;
    o.max = max;
    return o;
}

} // namespace

// Gives the entry itself, not a copy, so changes through the reference affect devices already open
// on it.
FakeStillSource::Device& FakeStillSource::device(const QString& name)
{
    for (Device& d : deviceList)
        if (d.info.name == name)
            return d;
    throw StillError(QStringLiteral("Invalid argument"));
}

QList<StillDeviceInfo> FakeStillSource::devices()
{
    if (!listFailure.isEmpty())
        throw StillError(listFailure);
    QList<StillDeviceInfo> out;
    for (const Device& d : deviceList)
        out << d.info;
    return out;
}

std::unique_ptr<IStillDevice> FakeStillSource::open(const QString& name)
{
    Device& d = device(name);
    if (d.openFails)
        throw StillError(QStringLiteral("Device busy"));
    // Counts successful opens only; an unknown name or a busy device throws before this.
    ++opened;
    return std::make_unique<FakeStillDevice>(d);
}

FakeStillSource::Device FakeStillSource::scanner(const QString& name, const QString& type)
{
    Device d;
    d.info = {name, QStringLiteral("Fake"), QStringLiteral("Scanner"), type};
    StillOption mode;
    mode.name = QStringLiteral("mode");
    mode.text = true;
    mode.choices = {QStringLiteral("Color"), QStringLiteral("Gray")};
    d.options << mode << numberOption(QStringLiteral("resolution"), OptionUnit::Dpi, 50, 1200)
              << numberOption(QStringLiteral("tl-x"), OptionUnit::Mm, 0, 216)
              << numberOption(QStringLiteral("tl-y"), OptionUnit::Mm, 0, 297)
              << numberOption(QStringLiteral("br-x"), OptionUnit::Mm, 0, 216)
              << numberOption(QStringLiteral("br-y"), OptionUnit::Mm, 0, 297);
    // At 300 dpi this area of 25.4 by 50.8 mm reads as 300 by 600 pixels.
    d.values = {{QStringLiteral("mode"), QStringLiteral("Gray")},
                {QStringLiteral("resolution"), 300.0},
                {QStringLiteral("tl-x"), 0.0},
                {QStringLiteral("tl-y"), 0.0},
                {QStringLiteral("br-x"), 25.4},
                {QStringLiteral("br-y"), 50.8}};
    return d;
}

// Has no options, so applyScanSettings writes nothing to it, and no results until some are added.
FakeStillSource::Device FakeStillSource::camera(const QString& name)
{
    Device d;
    d.info = {name, QStringLiteral("Fake"), QStringLiteral("Camera"), QStringLiteral("still camera")};
    return d;
}

ScanData FakeStillSource::frames(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    ScanFrame f;
    f.format = ScanFrame::Format::Rgb;
    f.depth = 8;
    f.pixelsPerLine = rgb.width();
    f.bytesPerLine = rgb.width() * 3;
    f.lines = rgb.height();
    // Copied line by line because QImage pads its lines to four bytes: 5 pixels use 15 bytes of a
    // 16-byte line, and the frame promises 15.
    for (int y = 0; y < rgb.height(); ++y)
        f.data.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), f.bytesPerLine);
    return {f};
}

// The size fields are not filled in, as decodeScan looks only at the data of a JPEG frame.
ScanData FakeStillSource::jpeg(const QByteArray& bytes)
{
    ScanFrame f;
    f.format = ScanFrame::Format::Jpeg;
    f.data = bytes;
    return {f};
}

} // namespace photo
