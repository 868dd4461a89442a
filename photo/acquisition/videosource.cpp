/*
 * Stands in for real video inputs with a list of devices held in memory and frames and failures
 * pushed by hand. start() stores the caller's two handlers, showFrame() and fail() pass through
 * them, and stop() drops them, so whatever is pushed before a start or after a stop goes nowhere.
 */
#include "photo/acquisition/videosource.h"

namespace photo
{

VideoError::VideoError(const QString& r) : std::runtime_error(r.toStdString()), reason(r) {}

QStringList FakeVideoSource::devices()
{
    QStringList names;
    for (const Device& d : deviceList)
        names << d.name;
    return names;
}

QStringList FakeVideoSource::formats(int device)
{
    return device >= 0 && device < deviceList.size() ? deviceList.at(device).formats : QStringList();
}

void FakeVideoSource::start(int device, int format, FrameHandler onFrame, ErrorHandler onError)
{
    // Both checks come before any field changes, so a refused start leaves an earlier run, its
    // handlers and the count of starts as they were.
    if (device < 0 || device >= deviceList.size())
        throw VideoError(QStringLiteral("no such device"));
    if (!startFailure.isEmpty())
        throw VideoError(startFailure);
    running = device;
    runningFormat = format;
    ++starts;
    m_onFrame = std::move(onFrame);
    m_onError = std::move(onError);
}

void FakeVideoSource::stop()
{
    running = -1;
    runningFormat = -1;
    m_onFrame = nullptr;
    m_onError = nullptr;
}

QList<VideoControl> FakeVideoSource::controls(int device)
{
    return device >= 0 && device < deviceList.size() ? deviceList.at(device).controls : QList<VideoControl>();
}

void FakeVideoSource::setControl(int device, quint32 id, int value)
{
    if (device < 0 || device >= deviceList.size())
        throw VideoError(QStringLiteral("no such device"));
    for (VideoControl& c : deviceList[device].controls)
        if (c.id == id) {
            // The value goes into deviceList, so the next controls() call returns it.
            c.value = value;
            return;
        }
    throw VideoError(QStringLiteral("no such control"));
}

void FakeVideoSource::showFrame(const QImage& frame)
{
    if (m_onFrame)
        m_onFrame(frame);
}

void FakeVideoSource::fail(const QString& reason)
{
    if (m_onError)
        m_onError(reason);
}

} // namespace photo
