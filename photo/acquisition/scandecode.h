#pragma once
// The picture of one acquisition: every SANE pixel type to a 32-bit RGB
// picture. Grey and colour at 1, 8 and 16 bits a sample (1-bit grey: a set
// bit is black; 1-bit colour: eight pixels a byte, a byte of each of red,
// green and blue in turn), three-pass colour from its red, green and blue frames, and
// a camera's JPEG file.

#include "photo/acquisition/stillsource.h"

#include <QImage>

#include <stdexcept>

namespace photo
{

// The picture would not fit in memory.
class PictureTooLarge : public std::runtime_error
{
public:
    PictureTooLarge();
};

// The largest picture taken in, in bytes of 32-bit pixels.
inline constexpr qint64 MaxScanBytes = qint64(1) << 30;

// A picture of this size would not be taken in.
bool tooLarge(qint64 width, qint64 lines);

// The picture; null when the acquisition holds no line. Throws
// PictureTooLarge, or std::runtime_error with a Russian reason when the
// frames cannot be read as a picture.
QImage decodeScan(const ScanData& frames);

} // namespace photo
