#pragma once
// Test pictures: tiny ones in which every pixel has a colour of its own, a
// camera's large photo, a picture file that only claims its size.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <algorithm>

namespace testpictures
{

// Colours from the pixel's index: distinct for up to 16 million pixels.
inline QImage indexed(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = y * w + x + 1;
            image.setPixel(x, y, qRgb(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff));
        }
    return image;
}

// A smooth gradient, distinct per pixel up to 64 × 64, that JPEG keeps close.
inline QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    return image;
}

// Largest difference of one colour channel between two pictures of one size.
inline int maxChannelDiff(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// A camera's photo of w x h written as a JPEG at path: the left half dark,
// the right half light, so a scaled read keeps its halves. Quick to write:
// low quality of a flat picture.
inline bool cameraJpeg(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(20, 40, 60));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row + w / 2, row + w, qRgb(220, 200, 180));
    }
    return image.save(path, "JPEG", 10);
}

// A small JPEG whose frame header claims w x h: a reader learns that size
// without the file holding the picture.
inline bool jpegClaiming(const QString& path, int w, int h)
{
    QByteArray b;
    {
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(Qt::gray);
        if (!small.save(&buffer, "JPEG"))
            return false;
    }
    const qsizetype sof = b.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return false;
    qToBigEndian(quint16(h), b.data() + sof + 5);
    qToBigEndian(quint16(w), b.data() + sof + 7);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

} // namespace testpictures
