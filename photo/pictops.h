#pragma once
// Operations on pictures shared by the editor and the chooser. Pictures are
// 32-bit RGB (QImage::Format_RGB32); every function returns a new picture and
// leaves its source untouched.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

namespace photo
{

// Quality of every JPEG the program writes.
inline constexpr int JpegQuality = 85;
// Largest hand-over file accepted, in bytes.
inline constexpr qint64 MaxHandOverBytes = 5242880;
inline QString handOverFileName()
{
    return QStringLiteral("LPhoto.bmp");
}

// The picture in 32-bit RGB; a null picture stays null.
QImage toBitmap(const QImage& image);

// The background of a picture: the colour of its lower-left pixel (black for
// an empty picture).
QRgb transparentColor(const QImage& image);

// MakeRect: left = smaller x, right = larger x, top = smaller y, bottom =
// larger y; right and bottom are exclusive (QRect of that size).
QRect MakeRect(const QPoint& a, const QPoint& b);

// GetCaptured: the part of source inside rect (picture coordinates), parts
// outside the source in bg. An empty rect gives a null picture.
QImage GetCaptured(const QImage& source, QRgb bg, const QRect& rect);

// CreateRotatedBitmap: source turned by angle degrees (positive counter-
// clockwise), nearest neighbour, uncovered pixels in bg. Quarter and half
// turns map every pixel exactly.
QImage CreateRotatedBitmap(const QImage& source, QRgb bg, double angle);

// RebuildRotatedBitmap: picture turned by a whole number of degrees, the
// background being its transparent colour; an empty picture gives a null one.
QImage RebuildRotatedBitmap(const QImage& picture, int angle);

// JPEG of quality 85 (or the quality given), in memory; throws
// std::runtime_error on failure.
QByteArray encodeJpeg(const QImage& image, int quality = JpegQuality);

// BMP of 24 bits a pixel, in memory, whatever the picture's own depth, so the
// hand-over limit means the same for every picture; throws std::runtime_error.
QByteArray encodeBmp(const QImage& image);

// True when a hand-over file of this size is accepted.
inline bool handOverFits(qint64 bytes)
{
    return bytes <= MaxHandOverBytes;
}

// Writes data to path whole: a temporary file beside it, then renamed over
// the old one. Throws std::runtime_error with a Russian text.
void writeFileWhole(const QString& path, const QByteArray& data);

// Reads a picture file (BMP or JPEG) into 32-bit RGB. Throws
// std::runtime_error with "Не удалось открыть файл <name> !".
QImage loadPicture(const QString& path);

// The Russian text for a file that cannot be opened as a picture.
QString cannotOpenText(const QString& path);

// A picture as a window shows it: the bytes of a JPEG it was read from, or
// a bitmap to convert.
struct Picture {
    QImage image;
    QByteArray jpeg;
};
// The bytes to store for a picture (JPEG quality 85); throws
// std::runtime_error when it cannot be converted.
QByteArray pictureBytes(const Picture& picture);

// The workstation's no-photo picture (151 x 168), as JPEG.
QByteArray noPhotoJpeg();

} // namespace photo
