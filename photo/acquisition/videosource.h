#pragma once
// Video inputs as the video windows see them: Qt Multimedia and V4L2 in the
// program (qtvideosource.h), a fake in tests (below). Devices are counted
// from 0 in the order the system lists them; a device's capture formats are
// texts counted the same way. Once started, the source hands every frame it
// shows to the window, on the window's thread.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace photo
{

class VideoError : public std::runtime_error
{
public:
    explicit VideoError(const QString& reason);
    QString reason;
};

// A picture control of a device (brightness, contrast, ...).
struct VideoControl {
    quint32 id = 0;
    QString name;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    int value = 0;
};

class IVideoSource
{
public:
    using FrameHandler = std::function<void(const QImage&)>;
    using ErrorHandler = std::function<void(const QString&)>;
    virtual ~IVideoSource() = default;
    virtual QStringList devices() = 0;
    virtual QStringList formats(int device) = 0;
    // Starts the device in one of its formats (−1: its own choice); frames
    // and later failures go to the handlers until stop(). Throws VideoError.
    virtual void start(int device, int format, FrameHandler onFrame, ErrorHandler onError) = 0;
    virtual void stop() = 0;
    // The device's picture controls and their values now.
    virtual QList<VideoControl> controls(int device) = 0;
    // Sets a control; throws VideoError.
    virtual void setControl(int device, quint32 id, int value) = 0;
};

// The test double: devices with formats and controls; a test shows frames
// through showFrame() while a device runs.
class FakeVideoSource : public IVideoSource
{
public:
    struct Device {
        QString name;
        QStringList formats;
        QList<VideoControl> controls;
    };
    QList<Device> deviceList;
    QString startFailure; // start() throws with it when set

    // The device and format running; −1 when stopped.
    int running = -1;
    int runningFormat = -1;
    int starts = 0;

    QStringList devices() override;
    QStringList formats(int device) override;
    void start(int device, int format, FrameHandler onFrame, ErrorHandler onError) override;
    void stop() override;
    QList<VideoControl> controls(int device) override;
    void setControl(int device, quint32 id, int value) override;

    // Hands a frame to the window, as a running device does.
    void showFrame(const QImage& frame);
    // Reports a failure, as a device that went away does.
    void fail(const QString& reason);

private:
    FrameHandler m_onFrame;
    ErrorHandler m_onError;
};

} // namespace photo
