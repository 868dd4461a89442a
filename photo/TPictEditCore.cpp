/*
 * Holds the edited picture at full size and works out how it is shown and cut. A picture set,
 * opened, cut or turned goes through PressImage, which sets KPress and m_display. The mouse
 * methods build the frame in window coordinates, and frameInPicture uses KPress to carry it back
 * to picture pixels for crop. Unless the kind brings its own displayArea, FormShow must supply the
 * window's size before a picture can be reduced to fit.
 */
#include "photo/TPictEditCore.h"

#include "photo/pictops.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QDir>
#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace photo
{

namespace
{

const QString keyAutoFrame = QStringLiteral("AutoFrame");

// A whole number of pixels from a product that should be whole: guards the
// last bit of a division undone by a multiplication.
int wholePart(double v)
{
    // 319.9999999999 gives 320, while 319.7 gives 319.
    return static_cast<int>(std::floor(v + 1e-9));
}

} // namespace

EditorWindowKind pictEditorKind()
{
    EditorWindowKind k;
    k.caption = QStringLiteral("Редактор изображений");
    k.autoFrameSection = QStringLiteral("FEditTwain");
    k.frameCaption = QStringLiteral("Выравнивать рамку автоматически");
    k.pictureOffset = QPoint(0, 45);
    k.tooLargeMessage = QStringLiteral("Слишком большой размер фотографии! Уменьшите разрешение или вырежьте "
                                       "требуемую часть изображения.");
    return k;
}

TPictEditCore::TPictEditCore(EditorWindowKind kind, IniFile& ini, IMessages& messages, const QString& exeDir)
    : m_kind(std::move(kind)), m_ini(ini), m_messages(messages), m_exeDir(exeDir)
{
    m_autoFrame = m_ini.readBool(m_kind.autoFrameSection, keyAutoFrame, false);
}

QString TPictEditCore::handOverPath() const
{
    return QDir(m_exeDir).filePath(handOverFileName());
}

void TPictEditCore::setPicture(const QImage& image)
{
    m_picture = toBitmap(image);
    PressImage();
}

void TPictEditCore::NFrameClick()
{
    m_autoFrame = !m_autoFrame;
    try {
        // The tick is flipped before the write, so the new state holds in this object even when
        // the file cannot be written.
        m_ini.writeBool(m_kind.autoFrameSection, keyAutoFrame, m_autoFrame);
    } catch (const IniWriteError& e) {
        m_messages.error(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(e.path) +
                         QStringLiteral(" !"));
    }
}

void TPictEditCore::FormShow(const QSize& outerSize)
{
    // An outer size of 1024 × 768 leaves 1014 × 598 for the picture.
    WScr = outerSize.width() - 10;
    HScr = outerSize.height() - 170;
    PressImage();
}

QSize TPictEditCore::area() const
{
    return m_kind.displayArea ? m_kind.displayArea() : QSize(WScr, HScr);
}

void TPictEditCore::showKPress()
{
    m_label = KPress == 1 ? QStringLiteral("1") : QLocale().toString(KPress, 'g', 15);
}

void TPictEditCore::PressImage()
{
    m_label = QStringLiteral("1");
    const int w = m_picture.width();
    const int h = m_picture.height();
    m_display = QSize(w, h);
    const QSize a = area();
    if (w <= a.width() && h <= a.height()) {
        KPress = 1;
        return;
    }
    // An overrun of up to 20 pixels does not reduce. In 1014 × 598, a 2028 × 1000 picture has kx 2
    // and ky about 1.67, so KPress is 2 and the display 1014 × 500. An area of 0, as before
    // FormShow, gives 1 instead of a division by zero.
    const double kx = (a.width() > 0 && w > a.width() && w - a.width() > 20) ? double(w) / a.width() : 1.0;
    const double ky =
        (a.height() > 0 && h > a.height() && h - a.height() > 20) ? double(h) / a.height() : 1.0;
    KPress = std::max(kx, ky);
    if (KPress > 1)
        m_display = QSize(wholePart(w / KPress), wholePart(h / KPress));
    showKPress();
}

void TPictEditCore::mouseDown(const QPoint& p)
{
    StartPlace = EndPlace = p;
    Capturing = Captured = true;
}

void TPictEditCore::mouseMove(const QPoint& p)
{
    if (!Capturing)
        return;
    const QPoint off = m_kind.pictureOffset;
    EndPlace =
        QPoint(std::min(p.x(), off.x() + m_display.width()), std::min(p.y(), off.y() + m_display.height()));
}

void TPictEditCore::mouseUp(const QPoint& p)
{
    Q_UNUSED(p);
    if (!Capturing)
        return;
    Capturing = false;
    const QRect r = MakeRect(StartPlace, EndPlace);
    // x + width is used because QRect::right() is one pixel less.
    int left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
    if (m_autoFrame) {
        const QPoint off = m_kind.pictureOffset;
        // The width leads: a frame 150 wide and 120 high becomes 200 high. If only 150 pixels
        // remain between its top and the picture's lower edge, the height is 150 and the width
        // shrinks to 112. A height within one pixel of the target stays.
        const int h = 4 * (right - left) / 3;
        if (std::abs((bottom - top) - h) > 1) {
            bottom = top + h;
            const int edge = off.y() + m_display.height();
            if (bottom > edge) {
                bottom = edge;
                right = std::min(left + static_cast<int>((edge - top) * 0.75), off.x() + m_display.width());
            }
        }
    }
    StartPlace = QPoint(left, top);
    EndPlace = QPoint(right, bottom);
}

QRect TPictEditCore::frame() const
{
    return MakeRect(StartPlace, EndPlace);
}

QRect TPictEditCore::frameInPicture() const
{
    const QRect f = frame();
    const QPoint off = m_kind.pictureOffset;
    // Both edges are mapped and then subtracted. With KPress 2 and offset (0, 45), a frame at (10,
    // 65) of 150 × 200 becomes (20, 40) of 300 × 400.
    const auto map = [this](int v) { return wholePart(v * KPress); };
    const int l = map(f.x() - off.x());
    const int t = map(f.y() - off.y());
    const int r = map(f.x() + f.width() - off.x());
    const int b = map(f.y() + f.height() - off.y());
    if (r - l < 1 || b - t < 1)
        return {};
    return QRect(l, t, r - l, b - t);
}

void TPictEditCore::crop()
{
    if (!Captured || !hasPicture())
        return;
    const QRect r = frameInPicture();
    if (r.isEmpty())
        return;
    // The cut is made before SavePrev, so an exception here leaves the earlier undo copy in place.
    QImage cut = GetCaptured(m_picture, transparentColor(m_picture), r);
    SavePrev();
    m_picture = std::move(cut);
    PressImage();
}

void TPictEditCore::rotate(int angle)
{
    if (!hasPicture())
        return;
    SavePrev();
    m_picture = RebuildRotatedBitmap(m_picture, angle);
    PressImage();
}

// Must run before the picture and KPress change. There is one copy: a second edit overwrites the
// first, and undo goes back one step only.
void TPictEditCore::SavePrev()
{
    m_undo = m_picture;
    KPOld = KPress;
    m_canUndo = true;
}

void TPictEditCore::undo()
{
    if (!m_canUndo)
        return;
    m_picture = m_undo;
    m_undo = QImage();
    m_canUndo = false;
    if (!m_kind.undoKeepsReduction) {
        PressImage();
        return;
    }
    // The saved reduction is put back without PressImage, whatever the display area is now.
    KPress = KPOld;
    showKPress();
    m_display = QSize(wholePart(m_picture.width() / KPress), wholePart(m_picture.height() / KPress));
}

bool TPictEditCore::open(const QString& fileName)
{
    m_canUndo = false;
    m_undo = QImage();
    bool ok = true;
    try {
        // When loadPicture throws, nothing is assigned and the old picture stays.
        m_picture = loadPicture(fileName);
    } catch (const std::exception& e) {
        m_messages.error(QString::fromStdString(e.what()));
        ok = false;
    }
    PressImage();
    return ok;
}

bool TPictEditCore::save(const QString& fileName)
{
    // This failure gives no message, unlike one in encoding or writing.
    if (!hasPicture())
        return false;
    try {
        writeFileWhole(fileName, encodeJpeg(m_picture));
    } catch (const std::exception& e) {
        m_messages.error(QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

bool TPictEditCore::apply()
{
    if (!hasPicture()) {
        m_messages.information(QStringLiteral("Нет изображения!"));
        return false;
    }
    try {
        const QByteArray bmp = encodeBmp(m_picture);
        if (!handOverFits(bmp.size())) {
            m_messages.information(m_kind.tooLargeMessage);
            return false;
        }
        writeFileWhole(handOverPath(), bmp);
    } catch (const std::exception& e) {
        m_messages.error(QString::fromStdString(e.what()));
        return false;
    }
    // Reached only after the file is written; an earlier failure keeps the former Res and accepted
    // picture.
    m_accepted = m_picture;
    Res = 1;
    return true;
}

} // namespace photo
