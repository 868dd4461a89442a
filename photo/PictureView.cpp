/*
 * Keeps the last picture and frame handed in: each setter stores its value and asks for a repaint,
 * paintEvent lays the frame over the picture, and left-button events leave as signals without
 * changing either.
 */
#include "photo/PictureView.h"

#include <QMouseEvent>
#include <QPainter>

namespace photo
{

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("IFoto"));
    setCursor(Qt::CrossCursor);
}

void PictureView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void PictureView::setFrame(const QRect& frame, bool visible)
{
    m_frame = frame;
    m_frameVisible = visible;
    update();
}

void PictureView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_image.isNull())
        p.drawImage(rect(), m_image);
    if (m_frameVisible) {
        // An inverted dotted outline stays visible on any picture.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // A 1-pixel pen draws one pixel past width and height, so a 30 × 40 frame is passed as 29
        // × 39 to stay inside.
        p.drawRect(m_frame.adjusted(0, 0, -1, -1));
    }
}

void PictureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed(event->position().toPoint());
}

void PictureView::mouseMoveEvent(QMouseEvent* event)
{
    // In a move event button() is NoButton; buttons() tells what is held.
    if (event->buttons() & Qt::LeftButton)
        emit moved(event->position().toPoint());
}

void PictureView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit released(event->position().toPoint());
}

} // namespace photo
