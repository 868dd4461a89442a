/*
 * Keeps the last frame given and paints it centred on black, as large as its proportions allow; a
 * null frame leaves the panel black.
 */
#include "photo/acquisition/VideoPreview.h"

#include <QPainter>

namespace photo
{

VideoPreview::VideoPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelV"));
    setMinimumSize(160, 120);
}

void VideoPreview::setFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void VideoPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    // A 640×480 frame in an 800×480 panel stays 640×480 and starts at x = 80.
    const QSize fit = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit), m_frame);
}

void VideoPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

} // namespace photo
