/*
 * Turns, cuts, reads and writes pictures as 32-bit RGB pixels. Pictures to decode pass through
 * readWith(), which checks format and size first and reports in a PictureRead; loadPicture() turns
 * a failure into an exception, decodePicture() into a null picture. RebuildRotatedBitmap() sends
 * right angles to quarterTurn() and other angles to CreateRotatedBitmap(). The encoders build
 * their bytes in memory, and writeFileWhole() puts bytes on disk.
 */
#include "photo/pictops.h"

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace photo
{

namespace
{

std::runtime_error failure(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

// Floor division of a signed 64-bit numerator by 65536.
qint64 floorDiv16(qint64 v)
{
    // Plain division rounds toward zero, so values just below and just above 0 would both give 0
    // and repeat pixels around the centre. Here -1 gives -1, and -65536 still gives -1.
    return v >= 0 ? v / 65536 : -((-v + 65535) / 65536);
}

} // namespace

QImage toBitmap(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

QRgb transparentColor(const QImage& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return qRgb(0, 0, 0);
    return image.pixel(0, image.height() - 1) | 0xff000000u;
}

QRect MakeRect(const QPoint& a, const QPoint& b)
{
    const int l = std::min(a.x(), b.x());
    const int r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y());
    const int bt = std::max(a.y(), b.y());
    // (5, 2) and (1, 8) give left 1, top 2, width 4, height 6.
    return QRect(l, t, r - l, bt - t);
}

QImage GetCaptured(const QImage& source, QRgb bg, const QRect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return {};
    const QImage src = toBitmap(source);
    QImage out(rect.size(), QImage::Format_RGB32);
    out.fill(bg);
    // Only the overlap is copied, which keeps the indexes within both images. With rect starting
    // at (-2, -3), source pixel (0, 0) lands at (2, 3) and the margin keeps bg.
    const QRect inside = rect.intersected(src.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y - rect.top()));
        for (int x = inside.left(); x <= inside.right(); ++x)
            to[x - rect.left()] = from[x];
    }
    return out;
}

QImage CreateRotatedBitmap(const QImage& source, QRgb bg, double angle)
{
    // Brought into -180 to 180 so that the exact comparisons below also meet 270, which becomes
    // -90.
    while (angle > 180)
        angle -= 360;
    while (angle < -180)
        angle += 360;
    // The sign is reversed because the loop goes backwards, from an output pixel to the source
    // pixel it shows, which leaves no holes. Sine and cosine become fixed point with 65536 as 1.0.
    const double theta = -angle * M_PI / 180.0;
    const qint64 s = static_cast<qint64>(std::trunc(std::sin(theta) * 65536.0));
    const qint64 c = static_cast<qint64>(std::trunc(std::cos(theta) * 65536.0));

    const QImage src = toBitmap(source);
    const qint64 w = src.width();
    const qint64 h = src.height();
    const auto side = [](qint64 a, qint64 b) {
        // The high word of the sum is the side in pixels, read as signed 16 bits. For 100 x 50 at
        // 90 degrees w2 is 50 and h2 is 100; a side of 40000 comes out negative and ends in a null
        // picture.
        return static_cast<int>(static_cast<int16_t>(static_cast<uint32_t>(a + b) >> 16));
    };
    const int w2 = side(w * std::llabs(c), h * std::llabs(s));
    const int h2 = side(w * std::llabs(s), h * std::llabs(c));
    if (w2 <= 0 || h2 <= 0)
        return QImage();

    // An even side has no middle pixel, so at 0 and the quarter turns the centre moves back by one
    // where a source coordinate grows with g or f. At angle 0 and width 4, e0 becomes 1 and x runs
    // from 0 to 3; with e0 at 2 the last column would ask for x = 4 and show bg.
    const bool zero = angle == 0;
    int e0 = w2 / 2;
    if (w2 % 2 == 0 && (zero || angle == -90))
        --e0;
    int f0 = h2 / 2;
    if (h2 % 2 == 0 && (zero || angle == 90))
        --f0;

    QImage out(w2, h2, QImage::Format_RGB32);
    out.fill(bg);
    for (int row = 0; row < h2; ++row) {
        const qint64 f = f0 - row;
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (int col = w2 - 1; col >= 0; --col) {
            const qint64 g = e0 - (w2 - 1 - col);
            const qint64 x = w / 2 + static_cast<int16_t>(floorDiv16(g * c - f * s));
            const qint64 y = h / 2 + static_cast<int16_t>(floorDiv16(g * s + f * c));
            // y counts upward from the bottom row, hence the flip to find the scan line.
            if (x >= 0 && x < w && y >= 0 && y < h)
                to[col] = reinterpret_cast<const QRgb*>(src.constScanLine(int(h - 1 - y)))[x];
        }
    }
    return out;
}

QImage quarterTurn(const QImage& picture, int quarters)
{
    const QImage src = toBitmap(picture);
    const int w = src.width(), h = src.height();
    QImage out(quarters == 2 ? QSize(w, h) : QSize(h, w), QImage::Format_RGB32);
    if (out.isNull())
        throw failure(QStringLiteral("Недостаточно памяти, чтобы повернуть изображение!"));
    // With quarters 1 on a 3 x 2 picture, output (0, 0) comes from (2, 0): the top right corner
    // moves to the top left. A value other than 1 or 2 is handled as 3.
    for (int y = 0; y < out.height(); ++y) {
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // counter-clockwise: 1 a quarter, 2 a half, 3 three quarters
            const QPoint from = quarters == 1   ? QPoint(w - 1 - y, x)
                                : quarters == 2 ? QPoint(w - 1 - x, h - 1 - y)
                                                : QPoint(y, h - 1 - x);
            to[x] = reinterpret_cast<const QRgb*>(src.constScanLine(from.y()))[from.x()];
        }
    }
    return out;
}

QImage RebuildRotatedBitmap(const QImage& picture, int angle)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return QImage();
    const QRgb bg = transparentColor(picture);
    // Whole turns end here, so the count passed to quarterTurn() stays within 1 to 3: -90 gives -1
    // and then 3, 450 gives 5 and then 1.
    if (angle % 360 == 0)
        return toBitmap(picture);
    // Quarter and half turns move pixels whole: no 16-bit limit of the
    // general turn, so a side above 32,767 pixels turns too.
    if (angle % 90 == 0)
        return quarterTurn(picture, ((angle / 90) % 4 + 4) % 4);
    return CreateRotatedBitmap(picture, bg, angle);
}

QByteArray encodeJpeg(const QImage& image, int quality)
{
    if (image.isNull())
        throw failure(QStringLiteral("Нет изображения!"));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    if (!writer.write(toBitmap(image)))
        throw failure(
            QStringLiteral("Не удалось преобразовать изображение в JPEG: %1").arg(writer.errorString()));
    return data;
}

QByteArray encodeBmp(const QImage& image)
{
    if (image.isNull())
        throw failure(QStringLiteral("Нет изображения!"));
    // Qt writes a 32-bit RGB picture as a BMP of 24 bits a pixel.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(toBitmap(image)))
        throw failure(
            QStringLiteral("Не удалось преобразовать изображение в BMP: %1").arg(writer.errorString()));
    return data;
}

void writeFileWhole(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    // The old file stays until commit() succeeds; a failed open or a short write throws before
    // that.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw failure(QStringLiteral("Не удалось записать файл %1 ! %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
}

QString cannotOpenText(const QString& path)
{
    return QStringLiteral("Не удалось открыть файл ") + QDir::toNativeSeparators(path) + QStringLiteral(" !");
}

QString tooLargeToOpenText(const QString& path, QSize size)
{
    return QStringLiteral("Изображение в файле %1 слишком велико (%2 x %3 точек): для него не хватит памяти. "
                          "Уменьшите разрешение или урежьте изображение.")
        .arg(QDir::toNativeSeparators(path))
        .arg(size.width())
        .arg(size.height());
}

QSize readSize(QSize size)
{
    if (size.width() <= MaxPictureSide && size.height() <= MaxPictureSide)
        return size;
    // 8192 x 4096 becomes 4096 x 2048. A thin picture such as 10000 x 1 would scale to height 0,
    // so a side is held at 1 or more.
    return size.scaled(MaxPictureSide, MaxPictureSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

namespace
{

PictureRead readWith(QImageReader& reader)
{
    PictureRead out;
    const QByteArray format = reader.format();
    if (format != "bmp" && format != "jpeg")
        return out;
    out.size = reader.size();
    // An unknown size counts as 0 bytes and passes the limit; 16384 x 16384 gives exactly
    // MaxPictureBytes and is still read.
    const qint64 bytes = out.size.isValid() ? qint64(out.size.width()) * out.size.height() * 4 : 0;
    if (bytes > MaxPictureBytes) {
        out.tooLarge = true;
        return out;
    }
    // The decoder scales a large picture as it reads (a JPEG by its own
    // blocks): only the scaled picture is held.
    const bool scales = reader.supportsOption(QImageIOHandler::ScaledSize);
    if (out.size.isValid() && readSize(out.size) != out.size)
        reader.setScaledSize(readSize(out.size));
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        // A decoder that cannot scale holds the whole picture, within the
        // image reader's memory limit (read, never set: it is the program's).
        const qint64 held = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        // An allocation limit of 0 means no limit. At 256 megabytes, 10000 x 10000 needs
        // 400,000,000 bytes against 268,435,456 and counts as too large.
        out.tooLarge = !scales && held > 0 && bytes > held;
        return out;
    }
    out.image = toBitmap(image);
    return out;
}

} // namespace

PictureRead readPicture(QIODevice& device)
{
    QImageReader reader(&device);
    return readWith(reader);
}

QImage decodePicture(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPicture(buffer).image;
}

bool isJpeg(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Keeps the reader to the JPEG handler, so a BMP is not accepted by its content.
    reader.setAutoDetectImageFormat(false);
    return reader.canRead() && reader.size().isValid();
}

QImage loadPicture(const QString& path)
{
    QImageReader reader(path);
    PictureRead read = readWith(reader);
    if (read.tooLarge)
        throw failure(tooLargeToOpenText(path, read.size));
    if (read.image.isNull())
        throw failure(cannotOpenText(path));
    return read.image;
}

QByteArray pictureBytes(const Picture& picture)
{
    // A JPEG is stored byte for byte, so it loses no quality to a second encoding; image is then
    // not looked at.
    if (!picture.jpeg.isEmpty())
        return picture.jpeg;
    return encodeJpeg(picture.image);
}

QByteArray noPhotoJpeg()
{
    // Drawn on the first call and kept for the later ones.
    static const QByteArray bytes = [] {
        QImage image(151, 168, QImage::Format_RGB32);
        image.fill(QColor(236, 236, 236));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(170, 170, 170));
        p.drawEllipse(QPoint(75, 56), 28, 34);
        // This ellipse reaches y = 206, past the 168 rows, so only its upper part shows.
        p.drawEllipse(QRect(22, 96, 107, 110));
        p.setPen(QColor(80, 80, 80));
        QFont font = p.font();
        font.setPixelSize(13);
        p.setFont(font);
        p.drawText(QRect(0, 140, 151, 26), Qt::AlignCenter, QStringLiteral("Нет фото"));
        p.end();
        return encodeJpeg(image);
    }();
    return bytes;
}

} // namespace photo
