/*
 * Turns the raw frames of one acquisition into a 32-bit picture. A JPEG goes to decodePicture as a
 * whole. Other frames are first checked against one another and against the size limit, and the
 * line count is cut to what they really hold; then pixels are written, one colour plane after
 * another for a three-pass scan. The pixel loops do no bounds checks of their own and rely on that
 * first pass.
 */
#include "photo/acquisition/scandecode.h"

#include "photo/pictops.h"

#include <algorithm>
#include <cstring>

namespace photo
{

namespace
{

std::runtime_error unreadable(const QString& why)
{
    return std::runtime_error(why.toStdString());
}

// Sample i of a line, scaled to 0..255.
int sample(const uchar* line, int depth, int i)
{
    // The leftmost sample is the top bit: sample 10 is bit 5 of byte 1.
    if (depth == 1)
        return (line[i >> 3] >> (7 - (i & 7))) & 1 ? 255 : 0;
    if (depth == 8)
        return line[i];
    // SANE sends 16-bit samples in the machine's byte order, so 0xABCD gives 0xAB. The copy avoids
    // reading a word from an unaligned address.
    quint16 v;
    std::memcpy(&v, line + 2 * i, 2);
    return v >> 8;
}

int channelOf(ScanFrame::Format f)
{
    switch (f) {
    case ScanFrame::Format::Red:
        return 0;
    case ScanFrame::Format::Green:
        return 1;
    case ScanFrame::Format::Blue:
        return 2;
    default:
        return -1;
    }
}

} // namespace

bool tooLarge(qint64 width, qint64 lines)
{
    // At four bytes a pixel, 16384 by 16384 is exactly the limit and passes. An unknown size, 0 or
    // negative, never counts as too large.
    return width > 0 && lines > 0 && width * lines * 4 > MaxScanBytes;
}

PictureTooLarge::PictureTooLarge()
    : std::runtime_error(QStringLiteral("Не хватает ресурсов для загрузки изображения!").toStdString())
{
}

QImage decodeScan(const ScanData& frames)
{
    if (frames.isEmpty())
        return {};
    const ScanFrame& first = frames.first();
    if (first.format == ScanFrame::Format::Jpeg) {
        if (first.data.isEmpty())
            return {};
        const QImage image = frames.size() == 1 ? decodePicture(first.data) : QImage();
        if (image.isNull())
            throw unreadable(QStringLiteral("Файл JPEG от устройства не читается."));
        return image;
    }
    const bool planes = channelOf(first.format) >= 0;
    const int w = first.pixelsPerLine;
    const int bpl = first.bytesPerLine;
    const int depth = first.depth;
    qint64 lines = -1;
    for (const ScanFrame& f : frames) {
        // Accepts either colour planes alone or a single grey or RGB frame, never a mixture.
        if (f.format == ScanFrame::Format::Other || f.format == ScanFrame::Format::Jpeg ||
            (channelOf(f.format) >= 0) != planes || (!planes && frames.size() != 1))
            throw unreadable(QStringLiteral("Неизвестный вид кадра."));
        if (f.depth != 1 && f.depth != 8 && f.depth != 16)
            throw unreadable(QStringLiteral("Глубина %1 бит не поддерживается.").arg(f.depth));
        if (f.pixelsPerLine != w || f.bytesPerLine != bpl || f.depth != depth)
            throw unreadable(QStringLiteral("Кадры разного размера."));
        const int channels = f.format == ScanFrame::Format::Rgb ? 3 : 1;
        // One-bit lines are padded to whole bytes: 10 RGB pixels need 6 bytes at depth 1 and 60 at
        // depth 16.
        const qint64 needed =
            depth == 1 ? qint64(channels) * ((w + 7) / 8) : qint64(channels) * w * (depth / 8);
        // Also guarantees a bpl above 0 for the division below.
        if (w <= 0 || bpl < needed)
            throw unreadable(QStringLiteral("Неверные размеры кадра."));
        if (tooLarge(w, f.lines))
            throw PictureTooLarge();
        // Counted from the bytes received, not the announced lines, so a scan cut short keeps what
        // arrived; the shortest plane sets the height.
        const qint64 n = f.data.size() / bpl;
        lines = lines < 0 ? n : std::min(lines, n);
    }
    if (lines <= 0)
        return {};
    // Checked again on the real count, since the announced one may have been unknown.
    if (tooLarge(w, lines))
        throw PictureTooLarge();
    QImage image(w, int(lines), QImage::Format_RGB32);
    if (image.isNull())
        throw PictureTooLarge();
    // Each plane keeps the other two channels of a pixel, so they must start defined; a plane that
    // never came stays 0.
    image.fill(Qt::black);
    for (const ScanFrame& f : frames) {
        const int channel = channelOf(f.format);
        for (int y = 0; y < lines; ++y) {
            const auto* line = reinterpret_cast<const uchar*>(f.data.constData()) + qint64(y) * bpl;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                if (f.format == ScanFrame::Format::Rgb && depth == 1) {
                    // Eight pixels a byte, the red, green and blue bytes in turn.
                    const auto bit = [&](int c) {
                        return (line[3 * (x >> 3) + c] >> (7 - (x & 7))) & 1 ? 255 : 0;
                    };
                    // Pixel 9 has its green in bit 6 of byte 4.
                    out[x] = qRgb(bit(0), bit(1), bit(2));
                } else if (f.format == ScanFrame::Format::Rgb) {
                    out[x] = qRgb(sample(line, depth, 3 * x), sample(line, depth, 3 * x + 1),
                                  sample(line, depth, 3 * x + 2));
                } else if (channel < 0) {
                    // A set bit of 1-bit grey is black.
                    const int v = depth == 1 ? 255 - sample(line, 1, x) : sample(line, depth, x);
                    out[x] = qRgb(v, v, v);
                } else {
                    const int v = sample(line, depth, x);
                    const QRgb p = out[x];
                    out[x] = qRgb(channel == 0 ? v : qRed(p), channel == 1 ? v : qGreen(p),
                                  channel == 2 ? v : qBlue(p));
                }
            }
        }
    }
    return image;
}

} // namespace photo
