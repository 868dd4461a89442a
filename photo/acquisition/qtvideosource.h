#pragma once
// Video inputs through Qt Multimedia: the system's video inputs in their
// order, each one's capture formats, one camera running into a video sink
// whose frames feed the window's preview; the picture controls through the
// device's V4L2 node when the input names one. Nothing is opened until a
// window asks, and no camera present means an empty list.

#include "photo/acquisition/videosource.h"

#include <memory>

namespace photo
{

class QtVideoSource : public IVideoSource
{
public:
    QtVideoSource();
    ~QtVideoSource() override;
    QtVideoSource(const QtVideoSource&) = delete;
    QtVideoSource& operator=(const QtVideoSource&) = delete;

    QStringList devices() override;
    QStringList formats(int device) override;
    void start(int device, int format, FrameHandler onFrame, ErrorHandler onError) override;
    void stop() override;
    QList<VideoControl> controls(int device) override;
    void setControl(int device, quint32 id, int value) override;

private:
    struct Running;
    std::unique_ptr<Running> m_running;
};

} // namespace photo
