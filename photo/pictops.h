#pragma once
// Operations on pictures shared by the editor and the chooser, and the one
// picture reader every part of the program decodes through. Pictures are
// 32-bit RGB (QImage::Format_RGB32); every function returns a new picture and
// leaves its source untouched.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QIODevice;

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

// A quarter turn counter-clockwise taken `quarters` times (1 to 3), pixel
// for pixel, at any size; throws std::runtime_error without the memory.
QImage quarterTurn(const QImage& picture, int quarters);

// RebuildRotatedBitmap: picture turned by a whole number of degrees, the
// background being its transparent colour; an empty picture gives a null one.
// Quarter and half turns are quarterTurn()s.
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

// The one reader of pictures: every picture the program decodes (a file, a
// stored photo, a device's frame) is read through readPicture(),
// decodePicture() or loadPicture(). BMP or JPEG, the content deciding, into
// 32-bit RGB; a picture with a side above MaxPictureSide is read scaled
// down to readSize() by its decoder. The reader keeps a limit of its own,
// MaxPictureBytes at the picture's own size, and never changes the image
// reader's memory limit, which is one for the whole program.
//
// The longer side a picture is read with: a card's photo needs a few
// hundred pixels, so a camera's photo larger than this is read scaled down,
// proportionally, and still leaves room to cut a face out of it.
inline constexpr int MaxPictureSide = 4096;
// The memory a picture may take at its own size (32 bits a pixel) while it
// is read; a larger one is refused as too large.
inline constexpr qint64 MaxPictureBytes = qint64(1024) * 1024 * 1024;
// The size a picture of `size` is read with (MaxPictureSide).
QSize readSize(QSize size);

// What the reader made of a picture.
struct PictureRead {
    QImage image;          // 32-bit RGB; null when not read
    QSize size;            // the picture's own size, when its header tells it
    bool tooLarge = false; // above the reader's limit, or more than the decoder can hold
};
// Reads the picture the device holds.
PictureRead readPicture(QIODevice& device);
// A stored photo or a device's frame as a picture; a null one when the
// bytes hold no picture or one too large.
QImage decodePicture(const QByteArray& bytes);

// True when bytes are a JPEG whose markers up to the frame header read and
// tell its size; the picture itself is not decoded.
bool isJpeg(const QByteArray& bytes);

// Reads a picture file (BMP or JPEG) through the reader. Throws
// std::runtime_error with "Не удалось открыть файл <name> !", or
// tooLargeToOpenText() for a picture too large.
QImage loadPicture(const QString& path);
// "Изображение в файле <name> слишком велико (W x H точек) …".
QString tooLargeToOpenText(const QString& path, QSize size);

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
