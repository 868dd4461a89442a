#pragma once
// IFoto: shows a picture stretched to the control's size under a cross cursor,
// with the crop frame drawn over it, and reports the left button's press,
// moves and release in its own coordinates.

#include <QImage>
#include <QRect>
#include <QWidget>

namespace photo
{

class PictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    // The frame in this control's coordinates; an empty optional hides it.
    void setFrame(const QRect& frame, bool visible);

signals:
    void pressed(const QPoint& pos);
    void moved(const QPoint& pos);
    void released(const QPoint& pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    QRect m_frame;
    bool m_frameVisible = false;
};

} // namespace photo
