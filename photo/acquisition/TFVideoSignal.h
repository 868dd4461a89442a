#pragma once
// "Сигнал": the picture controls of a running video device, each a slider
// whose moves reach the device at once; "По умолчанию" puts back the
// device's defaults.

#include "photo/acquisition/videosource.h"

#include <QDialog>

class IMessages;
class QSlider;

namespace photo
{

class TFVideoSignal : public QDialog
{
    Q_OBJECT
public:
    TFVideoSignal(IVideoSource& source, int device, IMessages& messages, QWidget* parent = nullptr);

    // One slider a control, in the device's order.
    QList<QSlider*> sliders;

private:
    void set(const VideoControl& c, int value);

    IVideoSource& m_source;
    int m_device;
    IMessages& m_messages;
    QList<VideoControl> m_controls;
};

} // namespace photo
