#pragma once
// Scanners and still cameras as the acquisition windows see them: SANE in the
// program (sanesource.h), a fake in tests (below). A source lists its devices
// and opens one; an open device has named options (SANE's names: "mode",
// "resolution", "x-resolution", "y-resolution", "tl-x", "tl-y", "br-x",
// "br-y") and gives one acquisition at a time as the frames it sent.
//
// Failures of a device or of the library throw StillError with the library's
// reason; the windows tell it in Russian and keep their picture.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace photo
{

// Device kinds in WIA's numbers: what the windows ask for.
enum DeviceKind { AnyDevice = 0, ScannerDevice = 1, CameraDevice = 2, VideoDevice = 3 };

struct StillDeviceInfo {
    QString name; // unique within the source
    QString vendor;
    QString model;
    QString type; // SANE's type text: "flatbed scanner", "still camera", "virtual device", ...
    // The kind from the type: scanners and virtual devices 1, still cameras
    // 2, video cameras 3, anything else 0.
    int kind() const;
    // What the picker shows.
    QString caption() const;
};

class StillError : public std::runtime_error
{
public:
    explicit StillError(const QString& reason);
    QString reason;
};

enum class OptionUnit { None, Pixel, Bit, Mm, Dpi, Percent, Microsecond };

// An active option of an open device.
struct StillOption {
    QString name;
    bool numeric = false; // integer or fixed-point
    bool text = false;
    OptionUnit unit = OptionUnit::None;
    QStringList choices;  // a text option's allowed values
    QList<double> values; // a numeric option's allowed values
    bool range = false;   // a numeric option bounded by min and max
    double min = 0;
    double max = 0;
};

// One frame as the device sent it: lines of samples, or a whole JPEG file
// (cameras).
struct ScanFrame {
    enum class Format { Gray, Rgb, Red, Green, Blue, Jpeg, Other };
    Format format = Format::Gray;
    int depth = 8;
    int pixelsPerLine = 0;
    int bytesPerLine = 0;
    int lines = -1;  // as the device announced them; −1 when it does not know
    QByteArray data; // whole lines; a short last line is dropped
};
using ScanData = QList<ScanFrame>;

// Percent done (−1 when the device does not know its length); false cancels.
using ScanProgress = std::function<bool(int percent)>;

class IStillDevice
{
public:
    virtual ~IStillDevice() = default;
    virtual StillDeviceInfo info() const = 0;
    virtual QList<StillOption> options() = 0;
    bool hasOption(const QString& name);
    std::optional<StillOption> option(const QString& name);
    // An option's value; throws StillError when it cannot be read.
    virtual double number(const QString& name) = 0;
    virtual QString text(const QString& name) = 0;
    // Sets an option; the device may round the value. Throws StillError.
    virtual void setNumber(const QString& name, double value) = 0;
    virtual void setText(const QString& name, const QString& value) = 0;
    // One acquisition: every frame of it, or nothing when cancelled.
    virtual std::optional<ScanData> acquire(const ScanProgress& progress) = 0;
};

class IStillSource
{
public:
    virtual ~IStillSource() = default;
    // Throws StillError when the library cannot list its devices.
    virtual QList<StillDeviceInfo> devices() = 0;
    // Throws StillError when the device cannot be opened.
    virtual std::unique_ptr<IStillDevice> open(const QString& name) = 0;
};

// The devices of a kind (AnyDevice: all).
QList<StillDeviceInfo> devicesOfKind(const QList<StillDeviceInfo>& all, int kind);

// The test double: devices with options held in a table and acquisitions
// given in order. Every device opened from it shares its table.
class FakeStillSource : public IStillSource
{
public:
    struct Device {
        StillDeviceInfo info;
        QList<StillOption> options;
        QHash<QString, QVariant> values;
        // What each acquisition gives, in order: the frames, or a reason to
        // fail with; an empty entry cancels. The last one repeats.
        struct Result {
            std::optional<ScanData> data;
            QString failure;
        };
        QList<Result> results;
        // Options set, in order ("name=value").
        QStringList written;
        int acquisitions = 0;
        bool openFails = false;
    };
    QList<Device> deviceList;
    QString listFailure; // devices() throws with it when set
    int opened = 0;

    Device& device(const QString& name);
    QList<StillDeviceInfo> devices() override;
    std::unique_ptr<IStillDevice> open(const QString& name) override;

    // A scanner with mode, resolution and a scan area in millimetres.
    static Device scanner(const QString& name, const QString& type = QStringLiteral("flatbed scanner"));
    // A still camera without options.
    static Device camera(const QString& name);
    // One 8-bit RGB frame of a picture.
    static ScanData frames(const class QImage& picture);
    // One JPEG frame holding these bytes.
    static ScanData jpeg(const QByteArray& bytes);
};

} // namespace photo
