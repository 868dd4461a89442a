/*
 * Lists the camera inputs, plays one at a time and passes its frames on as images, and reads and
 * sets picture controls through the input's V4L2 node. An input is addressed by its index in a
 * list fetched anew on each call, so an index holds only while the set of inputs stays the same.
 * start keeps its Running object only if the camera reports no error; stop or another start
 * destroys it together with its connections. The controls need no running camera, since they open
 * the node themselves.
 */
#include "photo/acquisition/qtvideosource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace photo
{

namespace
{

QList<QCameraDevice> inputs()
{
    return QMediaDevices::videoInputs();
}

QCameraDevice input(int device)
{
    const QList<QCameraDevice> all = inputs();
    // Throws for a bad index, whereas formats() and controls() answer it with an empty list.
    if (device < 0 || device >= all.size())
        throw VideoError(QStringLiteral("Видеоустройство не найдено."));
    return all.at(device);
}

QString formatText(const QCameraFormat& f)
{
    return QStringLiteral("%1 × %2, %3, %4 к/с")
        .arg(f.resolution().width())
        .arg(f.resolution().height())
        .arg(QVideoFrameFormat::pixelFormatToString(f.pixelFormat()))
        .arg(double(f.maxFrameRate()), 0, 'g', 3);
}

// The V4L2 node of an input, opened for its controls; closed on leaving.
class V4l2Node
{
public:
    explicit V4l2Node(const QCameraDevice& d)
    {
        // Only an id that is a device path is opened. Any other id, like a failed open, leaves
        // m_fd at −1, which callers must check.
        const QByteArray id = d.id();
        if (id.startsWith("/dev/"))
            m_fd = ::open(id.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~V4l2Node()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    V4l2Node(const V4l2Node&) = delete;
    V4l2Node& operator=(const V4l2Node&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

int ioctlRetry(int fd, unsigned long request, void* arg)
{
    int r;
    // A signal can interrupt the call before it has done its work; EINTR therefore means repeat,
    // not failure.
    do
        r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

} // namespace

// Members are destroyed in reverse order: context goes first and takes the connections and queued
// calls with it, then the session, before the sink and camera it points to.
struct QtVideoSource::Running {
    QCamera camera;
    QVideoSink sink;
    QMediaCaptureSession session;
    // Receives the sink's signals on the window's thread.
    QObject context;
    explicit Running(const QCameraDevice& d) : camera(d) {}
};

QtVideoSource::QtVideoSource() = default;

QtVideoSource::~QtVideoSource()
{
    stop();
}

QStringList QtVideoSource::devices()
{
    QStringList names;
    for (const QCameraDevice& d : inputs())
        names << d.description();
    return names;
}

QStringList QtVideoSource::formats(int device)
{
    QStringList texts;
    const QList<QCameraDevice> all = inputs();
    if (device >= 0 && device < all.size())
        for (const QCameraFormat& f : all.at(device).videoFormats())
            texts << formatText(f);
    return texts;
}

void QtVideoSource::start(int device, int format, FrameHandler onFrame, ErrorHandler onError)
{
    // The previous camera is released before the new one is opened, which matters when both are
    // the same device. If the index then proves bad, nothing is running.
    stop();
    const QCameraDevice d = input(device);
    auto r = std::make_unique<Running>(d);
    const QList<QCameraFormat> formats = d.videoFormats();
    // An index outside the list, such as −1, leaves the format to Qt.
    if (format >= 0 && format < formats.size())
        r->camera.setCameraFormat(formats.at(format));
    r->session.setCamera(&r->camera);
    r->session.setVideoSink(&r->sink);
    QObject::connect(
        &r->sink, &QVideoSink::videoFrameChanged, &r->context,
        [onFrame](const QVideoFrame& frame) {
            // A frame that cannot be converted gives a null image and is dropped, so onFrame
            // receives only real pictures.
            const QImage image = frame.toImage();
            if (!image.isNull())
                onFrame(image);
        },
        Qt::QueuedConnection);
    QObject::connect(
        &r->camera, &QCamera::errorOccurred, &r->context,
        [onError](QCamera::Error, const QString& text) { onError(text); }, Qt::QueuedConnection);
    r->camera.start();
    // An error already known here is thrown, and r is destroyed with its queued calls, so onError
    // does not report it again. Later errors arrive through onError.
    if (r->camera.error() != QCamera::NoError)
        throw VideoError(r->camera.errorString());
    m_running = std::move(r);
}

void QtVideoSource::stop()
{
    // Stopping when nothing runs does nothing, so start() and the destructor can call it
    // unconditionally.
    if (!m_running)
        return;
    m_running->camera.stop();
    m_running.reset();
}

QList<VideoControl> QtVideoSource::controls(int device)
{
    QList<VideoControl> out;
    const QList<QCameraDevice> all = inputs();
    if (device < 0 || device >= all.size())
        return out;
    V4l2Node node(all.at(device));
    if (node.fd() < 0)
        return out;
    v4l2_queryctrl q{};
    // With the NEXT_CTRL flag the driver looks for the first control above the given id and writes
    // that control's real id into q.
    q.id = V4L2_CTRL_CLASS_USER | V4L2_CTRL_FLAG_NEXT_CTRL;
    while (ioctlRetry(node.fd(), VIDIOC_QUERYCTRL, &q) == 0) {
        // Menus, buttons, other classes and disabled or read-only controls are passed over, but
        // the walk continues behind them.
        const bool picture = V4L2_CTRL_ID2CLASS(q.id) == V4L2_CTRL_CLASS_USER &&
                             (q.type == V4L2_CTRL_TYPE_INTEGER || q.type == V4L2_CTRL_TYPE_BOOLEAN) &&
                             !(q.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY));
        if (picture) {
            v4l2_control c{};
            c.id = q.id;
            // A control whose current value cannot be read is left out. The name is cut at the
            // array's size in case it has no terminator, and a step of 0 becomes 1.
            if (ioctlRetry(node.fd(), VIDIOC_G_CTRL, &c) == 0)
                out << VideoControl{
                    q.id,
                    QString::fromUtf8(reinterpret_cast<const char*>(q.name),
                                      qstrnlen(reinterpret_cast<const char*>(q.name), sizeof q.name)),
                    q.minimum,
                    q.maximum,
                    std::max(1, q.step),
                    q.default_value,
                    c.value};
        }
        // The driver's answer replaced the id without the flag. Unless it is set again, the next
        // query would return the same control and the loop would not end; it ends when the driver
        // finds no further control.
        q.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return out;
}

void QtVideoSource::setControl(int device, quint32 id, int value)
{
    V4l2Node node(input(device));
    if (node.fd() < 0)
        throw VideoError(QStringLiteral("Настройки сигнала недоступны."));
    v4l2_control c{};
    c.id = id;
    c.value = value;
    // errno is turned into text before the exception leaves, since closing the node on the way out
    // may change it.
    if (ioctlRetry(node.fd(), VIDIOC_S_CTRL, &c) != 0)
        throw VideoError(QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace photo
