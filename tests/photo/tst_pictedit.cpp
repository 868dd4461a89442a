// The picture editor kernel and its window.
#include "editorcommands.h"
#include "menutext.h"
#include "photo/PictureView.h"
#include "photo/TFPictEditor.h"
#include "photo/TPictEditCore.h"
#include "photo/pictops.h"
#include "pictures.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "tests/support/commandtable.h"

#include <QAction>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace photo;
using testpictures::indexed;

namespace
{

// Tests the picture editor on two levels: the first slots call TPictEditCore directly, and those
// named window drive the same kernel through TFPictEditor's widgets, actions and keys. A picture
// comes in through setPicture or open, is shown reduced by KPress, is framed with the mouse in
// window coordinates, is cropped or turned, and leaves through save or apply. Crop and rotate keep
// one undo copy. Each test works in its own temporary folder, which holds the settings file and
// the handed-over BMP, and reads the editor's messages back from ScriptedMessages.
const QString tooLarge = QStringLiteral(
    "Слишком большой размер фотографии! Уменьшите разрешение или вырежьте требуемую часть изображения.");

// One kernel with all it needs: a folder, a settings file and a message recorder. Tests that also
// want an empty editor build a second Env, so no frame, undo copy or message carries over. The
// kernel that with() returns lives only as long as its Env.
struct Env {
    QTemporaryDir dir;
    IniFile ini{dir.filePath(QStringLiteral("Velcora.INI"))};
    ScriptedMessages messages;
    // Built from the members above and declared last, so it is destroyed before the settings and
    // messages it was given.
    std::unique_ptr<TPictEditCore> core;

    Env() { core = std::make_unique<TPictEditCore>(pictEditorKind(), ini, messages, dir.path()); }
    // The kernel with a picture in a display area, as after showing.
    TPictEditCore& with(const QImage& picture, int aw, int ah)
    {
        // The area goes in before the picture, because tests read KPress straight after with() and
        // the scale depends on both.
        core->WScr = aw;
        core->HScr = ah;
        core->setPicture(picture);
        return *core;
    }
    // The file apply() is expected to write, in the folder handed to the kernel.
    QString handOver() const { return dir.filePath(QStringLiteral("LPhoto.bmp")); }
};

// Draws a frame with the kernel's mouse handlers, in window coordinates.
void drag(TPictEditCore& c, QPoint from, QPoint to)
{
    // The release comes at the same point as the move, so the last move already fixed the far
    // corner. Callers thinking in picture coordinates add kind().pictureOffset first.
    c.mouseDown(from);
    c.mouseMove(to);
    c.mouseUp(to);
}

} // namespace

// Slots run in the order declared here, yet each builds its own Env or window, so none relies on
// what another left behind.
class TstPictEdit : public QObject
{
    Q_OBJECT
private slots:
    void pressImage_data();
    void pressImage();
    void frame_data();
    void frame();
    void cropAtScale_data();
    void cropAtScale();
    void cropOutsideFillsLowerLeftColour();
    void clickWithoutDragCropsNothing();
    void secondCropCutsSameRectangle();
    void rotationTakesUndo();
    void undoAfterCrop();
    void openDisablesUndoAndRefusesBrokenFile();
    void saveWritesJpeg();
    void applyLimit_data();
    void applyLimit();
    void applyEmpty();
    void applyFailureIsShown();
    void windowFrameByMouse_data();
    void windowFrameByMouse();
    void windowEnterCropsAndUndo();
    void windowDisplayAreaFromSize();
    void windowCommandTable();
    void windowMenus();
};

// KPress is the picture's side divided by the area's, and the larger of the two ratios rules both
// sides. An overshoot of up to 20 pixels is tolerated and leaves the scale at 1.
void TstPictEdit::pressImage_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<double>("k");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("fits") << QSize(600, 800) << QSize(600, 800) << 1.0 << QSize(600, 800);
    QTest::newRow("overshoot 10") << QSize(600, 800) << QSize(590, 790) << 1.0 << QSize(600, 800);
    QTest::newRow("overshoot 20") << QSize(600, 800) << QSize(580, 780) << 1.0 << QSize(600, 800);
    // One pixel past the tolerance: 600 / 579 is about 1.036, and the same scale brings the height
    // from 800 to 772.
    QTest::newRow("overshoot 21 wide")
        << QSize(600, 800) << QSize(579, 790) << 600.0 / 579 << QSize(579, 772);
    QTest::newRow("overshoot 21 high")
        << QSize(600, 800) << QSize(600, 779) << 800.0 / 779 << QSize(584, 779);
    // 600 / 300 = 2 and 800 / 200 = 4. The larger wins, so the picture is shown at 600 / 4 by 800
    // / 4; with 2 it would be 400 high in an area of 200.
    QTest::newRow("both, height rules") << QSize(600, 800) << QSize(300, 200) << 4.0 << QSize(150, 200);
}

void TstPictEdit::pressImage()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    QFETCH(double, k);
    QFETCH(QSize, shown);
    Env e;
    auto& c = e.with(indexed(picture.width(), picture.height()), area.width(), area.height());
    QCOMPARE(c.KPress, k);
    QCOMPARE(c.displaySize(), shown);
    // A whole picture is labelled with a plain 1; other scales appear with up to 15 significant
    // digits and the locale's decimal sign.
    QCOMPARE(c.labelText(), k == 1 ? QStringLiteral("1") : QLocale().toString(k, 'g', 15));
}

void TstPictEdit::frame_data()
{
    // The picture 200 × 300 unreduced at IFoto (0, 45): right edge 200, bottom 345.
    QTest::addColumn<bool>("autoFrame");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("frame");
    QTest::newRow("free") << false << QPoint(10, 55) << QPoint(100, 180) << QRect(10, 55, 90, 125);
    QTest::newRow("free, corners sorted")
        << false << QPoint(100, 180) << QPoint(10, 55) << QRect(10, 55, 90, 125);
    // The far corner is held at the picture's edge: 200 - 150 = 50 wide and 345 - 300 = 45 high.
    QTest::newRow("stops at right and bottom")
        << false << QPoint(150, 300) << QPoint(500, 900) << QRect(150, 300, 50, 45);
    QTest::newRow("unbounded left and above")
        << false << QPoint(20, 60) << QPoint(-30, 10) << QRect(-30, 10, 50, 50);
    // Three to four asks for 90 × 4 / 3 = 120. A height of 125 is pulled to it, while 121 and 119
    // in the next rows are one off and stay as drawn.
    QTest::newRow("3:4 90x125 becomes 120 high")
        << true << QPoint(10, 55) << QPoint(100, 180) << QRect(10, 55, 90, 120);
    QTest::newRow("3:4 90x121 stays") << true << QPoint(10, 55) << QPoint(100, 176) << QRect(10, 55, 90, 121);
    QTest::newRow("3:4 90x119 stays") << true << QPoint(10, 55) << QPoint(100, 174) << QRect(10, 55, 90, 119);
    QTest::newRow("3:4 short one grows")
        << true << QPoint(10, 55) << QPoint(100, 60) << QRect(10, 55, 90, 120);
    // 245 + 120 = 365 would pass the bottom at 345. The height therefore stops at 100, and the
    // width gives way instead: 100 × 3 / 4 = 75.
    QTest::newRow("3:4 cut at bottom, narrowed")
        << true << QPoint(10, 245) << QPoint(100, 900) << QRect(10, 245, 75, 100);
    // The 10 pixels left below allow a width of 10 × 3 / 4 = 7.5, which is cut down to 7.
    QTest::newRow("3:4 narrowed, not past right")
        << true << QPoint(190, 335) << QPoint(200, 345) << QRect(190, 335, 7, 10);
}

void TstPictEdit::frame()
{
    QFETCH(bool, autoFrame);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, frame);
    Env e;
    auto& c = e.with(indexed(200, 300), 800, 600);
    // With a fresh settings file the fixed ratio starts switched off, so one click turns it on.
    if (autoFrame)
        c.NFrameClick();
    drag(c, from, to);
    QVERIFY(c.Captured);
    QVERIFY(!c.Capturing);
    QCOMPARE(c.frame(), frame);
    QCOMPARE(c.StartPlace, frame.topLeft());
    // EndPlace lies one past the last framed pixel, so it is built from width and height;
    // QRect::bottomRight() would be one short in each direction.
    QCOMPARE(c.EndPlace, frame.topLeft() + QPoint(frame.width(), frame.height()));
}

void TstPictEdit::cropAtScale_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<double>("k");
    QTest::addColumn<QRect>("drawn"); // relative to IFoto
    QTest::addColumn<QRect>("cut");   // in the picture
    QTest::newRow("1") << QSize(400, 400) << 1.0 << QRect(10, 5, 30, 25) << QRect(10, 5, 30, 25);
    // Window pixels times KPress give picture pixels: 10, 5, 30 and 25 become 16, 8, 48 and 40.
    QTest::newRow("1.6") << QSize(100, 400) << 1.6 << QRect(10, 5, 30, 25) << QRect(16, 8, 48, 40);
    QTest::newRow("1.6 to the edges")
        << QSize(100, 400) << 1.6 << QRect(0, 0, 100, 50) << QRect(0, 0, 160, 80);
    // 160 / 64 = 2.5, so the whole picture is shown at 64 by 32, and framing all of that must give
    // back all 160 by 80 pixels with no edge lost to rounding.
    QTest::newRow("2.5 whole") << QSize(64, 400) << 2.5 << QRect(0, 0, 64, 32) << QRect(0, 0, 160, 80);
}

void TstPictEdit::cropAtScale()
{
    QFETCH(QSize, area);
    QFETCH(double, k);
    QFETCH(QRect, drawn);
    QFETCH(QRect, cut);
    Env e;
    const QImage src = indexed(160, 80);
    auto& c = e.with(src, area.width(), area.height());
    QCOMPARE(c.KPress, k);
    const QPoint off = c.kind().pictureOffset;
    // The table gives frames relative to the picture, while the mouse handlers take window
    // coordinates, hence the offset on both corners.
    drag(c, drawn.topLeft() + off, drawn.topLeft() + off + QPoint(drawn.width(), drawn.height()));
    QCOMPARE(c.frameInPicture(), cut);
    c.crop();
    QCOMPARE(c.picture(), src.copy(cut));
}

void TstPictEdit::cropOutsideFillsLowerLeftColour()
{
    Env e;
    const QImage src = indexed(20, 10);
    auto& c = e.with(src, 400, 400);
    const QPoint off = c.kind().pictureOffset;
    // Drawn backwards past the upper left corner: from (5, 4) to (-3, -2) makes a frame 8 wide and
    // 6 high.
    drag(c, off + QPoint(5, 4), off + QPoint(-3, -2));
    c.crop();
    const QRgb bg = src.pixel(0, 9);
    QCOMPARE(c.picture().size(), QSize(8, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // Output pixel (3, 2) is the source's (0, 0). Whatever lies left of it or above it has
            // no source pixel and takes the colour of the lower left one, (0, 9).
            const QPoint s(x - 3, y - 2);
            QCOMPARE(c.picture().pixel(x, y), src.rect().contains(s) ? src.pixel(s) : bg);
        }
}

void TstPictEdit::clickWithoutDragCropsNothing()
{
    Env e;
    const QImage src = indexed(20, 10);
    auto& c = e.with(src, 400, 400);
    const QPoint p = c.kind().pictureOffset + QPoint(5, 5);
    c.mouseDown(p);
    c.mouseUp(p);
    // Captured alone does not mean there is something to cut: this frame is 0 by 0, and crop()
    // must leave both the picture and the undo state as they were.
    QVERIFY(c.Captured);
    c.crop();
    QCOMPARE(c.picture(), src);
    QVERIFY(!c.canUndo());
    // A line one pixel thin is no frame either.
    drag(c, p, p + QPoint(10, 0));
    c.crop();
    QCOMPARE(c.picture(), src);
    // Nothing at all before any frame.
    Env fresh;
    auto& f = fresh.with(src, 400, 400);
    f.crop();
    QCOMPARE(f.picture(), src);
    // Nor on an empty editor.
    Env empty;
    // The mouse handlers are also called with no picture loaded; the frame drawn then must produce
    // neither a picture nor an undo step.
    drag(*empty.core, QPoint(0, 45), QPoint(20, 80));
    empty.core->crop();
    QVERIFY(!empty.core->hasPicture());
    QVERIFY(!empty.core->canUndo());
}

void TstPictEdit::secondCropCutsSameRectangle()
{
    Env e;
    const QImage src = indexed(40, 30);
    auto& c = e.with(src, 400, 400);
    const QPoint off = c.kind().pictureOffset;
    drag(c, off + QPoint(2, 3), off + QPoint(12, 11));
    c.crop();
    const QImage first = src.copy(2, 3, 10, 8);
    QCOMPARE(c.picture(), first);
    // The frame keeps its place in the window after the crop, although the picture under it is now
    // only 10 by 8.
    QCOMPARE(c.frame(), QRect(off + QPoint(2, 3), QSize(10, 8)));
    // Starting at (2, 3), just 8 by 5 pixels of the 10 by 8 picture are left inside the frame, so
    // the last two columns and three rows become background.
    c.crop();
    // The same window rectangle out of the new picture: its part from (2, 3) on, the rest background.
    QCOMPARE(c.picture(), GetCaptured(first, first.pixel(0, 7), QRect(2, 3, 10, 8)));
}

void TstPictEdit::rotationTakesUndo()
{
    Env e;
    const QImage src = indexed(3, 2);
    auto& c = e.with(src, 400, 400);
    c.rotate(90);
    QCOMPARE(c.picture(), RebuildRotatedBitmap(src, 90));
    QVERIFY(c.canUndo());
    c.rotate(-90);
    QCOMPARE(c.picture(), src);
    c.rotate(180);
    QCOMPARE(c.picture(), RebuildRotatedBitmap(src, 180));
    // Each turn replaces the undo copy. After three turns, undo() goes back one step, to the
    // picture before the half turn, and not to the quarter-turned one.
    c.undo();
    QCOMPARE(c.picture(), src);
    // An empty picture is not turned and takes no undo copy.
    Env empty;
    empty.core->rotate(90);
    QVERIFY(!empty.core->hasPicture());
    QVERIFY(!empty.core->canUndo());
}

void TstPictEdit::undoAfterCrop()
{
    Env e;
    const QImage src = indexed(160, 80);
    auto& c = e.with(src, 100, 400);
    QCOMPARE(c.KPress, 1.6);
    QVERIFY(!c.canUndo());
    const QPoint off = c.kind().pictureOffset;
    // 50 by 25 in the window is 80 by 40 in the picture at 1.6. That fits the area of 100 by 400,
    // so the crop brings the scale down to 1.
    drag(c, off + QPoint(10, 5), off + QPoint(60, 30));
    c.crop();
    QCOMPARE(c.KPress, 1.0);
    QVERIFY(c.canUndo());
    // The old scale is kept beside the undo picture, so that undo() can restore both together.
    QCOMPARE(c.KPOld, 1.6);
    c.undo();
    QCOMPARE(c.picture(), src);
    QCOMPARE(c.KPress, 1.6);
    // 160 / 1.6 by 80 / 1.6: the displayed size follows the restored scale.
    QCOMPARE(c.displaySize(), QSize(100, 50));
    QCOMPARE(c.labelText(), QLocale().toString(1.6, 'g', 15));
    QVERIFY(!c.canUndo());
    // No second undo.
    c.undo();
    QCOMPARE(c.picture(), src);
}

void TstPictEdit::openDisablesUndoAndRefusesBrokenFile()
{
    Env e;
    const QImage src = indexed(12, 9);
    auto& c = e.with(src, 400, 400);
    // Creates an undo copy first, so that the check after the failed open has something to lose.
    c.rotate(90);
    QVERIFY(c.canUndo());
    const QString broken = e.dir.filePath(QStringLiteral("broken.jpg"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    const QImage turned = c.picture();
    QVERIFY(!c.open(broken));
    QCOMPARE(e.messages.shown.size(), 1);
    QCOMPARE(e.messages.shown.first().kind, IMessages::Kind::Error);
    QCOMPARE(e.messages.last(), QStringLiteral("Не удалось открыть файл ") + broken + QStringLiteral(" !"));
    QCOMPARE(c.picture(), turned);
    // A refused file keeps the current picture but still costs the undo step.
    QVERIFY(!c.canUndo());

    const QString jpg = e.dir.filePath(QStringLiteral("a.jpeg"));
    QVERIFY(testpictures::gradient(30, 20).save(jpg, "JPEG", 95));
    QVERIFY(c.open(jpg));
    QCOMPARE(c.picture().size(), QSize(30, 20));
    QCOMPARE(c.picture().format(), QImage::Format_RGB32);
}

void TstPictEdit::saveWritesJpeg()
{
    Env e;
    auto& c = e.with(testpictures::gradient(30, 20), 400, 400);
    const QString out = e.dir.filePath(QStringLiteral("out.jpg"));
    QVERIFY(c.save(out));
    QImageReader reader(out);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.read().size(), QSize(30, 20));
    // The folder does not exist, so the write fails with exactly one message; that count also
    // shows the successful save before it said nothing.
    QVERIFY(!c.save(e.dir.filePath(QStringLiteral("no/such/out.jpg"))));
    QCOMPARE(e.messages.shown.size(), 1);
    Env empty;
    QVERIFY(!empty.core->save(out));
}

void TstPictEdit::applyLimit_data()
{
    // BMP of 24 bits: 54 + 3072 × rows for a width of 1024.
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("accepted");
    // The limit of 5 × 1024 × 1024 = 5,242,880 bytes falls between these two heights, which differ
    // by a single row of 3072 bytes.
    QTest::newRow("5,240,886 bytes") << 1706 << true;
    QTest::newRow("5,243,958 bytes") << 1707 << false;
}

void TstPictEdit::applyLimit()
{
    QFETCH(int, rows);
    QFETCH(bool, accepted);
    Env e;
    // 1024 × 3 = 3072 is a multiple of four, so the BMP rows need no padding and the size can be
    // predicted exactly.
    QImage picture(1024, rows, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    auto& c = e.with(picture, 800, 600);
    QCOMPARE(c.apply(), accepted);
    QCOMPARE(c.Res, accepted ? 1 : 0);
    // A refused picture must leave no file, or whoever reads the hand-over path could pick up
    // something that was never accepted.
    QCOMPARE(QFile::exists(e.handOver()), accepted);
    if (accepted) {
        QCOMPARE(QFileInfo(e.handOver()).size(), qint64(54) + 3072 * rows);
        QCOMPARE(c.accepted(), picture);
        QVERIFY(e.messages.shown.isEmpty());
    } else {
        QCOMPARE(e.messages.texts(), QStringList{tooLarge});
        QCOMPARE(e.messages.shown.first().kind, IMessages::Kind::Information);
    }
}

void TstPictEdit::applyEmpty()
{
    Env e;
    QVERIFY(!e.core->apply());
    QCOMPARE(e.core->Res, 0);
    QCOMPARE(e.messages.texts(), QStringList{QStringLiteral("Нет изображения!")});
    QVERIFY(!QFile::exists(e.handOver()));
}

void TstPictEdit::applyFailureIsShown()
{
    Env e;
    // The hand-over path is taken by a folder: the file cannot be written.
    QVERIFY(QDir(e.dir.path()).mkdir(QStringLiteral("LPhoto.bmp")));
    auto& c = e.with(indexed(4, 4), 400, 400);
    QVERIFY(!c.apply());
    // Res turns 1 only when the file was written, so a failed write cannot pass for an accepted
    // picture.
    QCOMPARE(c.Res, 0);
    QCOMPARE(e.messages.shown.size(), 1);
    QCOMPARE(e.messages.shown.first().kind, IMessages::Kind::Error);
    QVERIFY(e.messages.last().startsWith(QStringLiteral("Не удалось записать файл ")));
}

void TstPictEdit::windowFrameByMouse_data()
{
    QTest::addColumn<bool>("autoFrame");
    QTest::addColumn<QRect>("frame");
    QTest::newRow("free") << false << QRect(10, 55, 90, 125);
    QTest::newRow("3:4") << true << QRect(10, 55, 90, 120);
}

void TstPictEdit::windowFrameByMouse()
{
    QFETCH(bool, autoFrame);
    QFETCH(QRect, frame);
    // Folder, settings and messages are declared before the window that uses them, and so outlive
    // it.
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    TFPictEditor w(ini, messages, dir.path());
    QCOMPARE(w.windowTitle(), QStringLiteral("Редактор изображений"));
    QVERIFY(!w.NFrame->isChecked());
    if (autoFrame) {
        w.NFrame->trigger();
        // Written at once, to the editor's own section only.
        QCOMPARE(ini.readBool(QStringLiteral("FEditTwain"), QStringLiteral("AutoFrame"), false), true);
        QVERIFY(!ini.valueExists(QStringLiteral("TFEditTwain"), QStringLiteral("AutoFrame")));
    }
    QCOMPARE(w.NFrame->isChecked(), autoFrame);
    const QImage src = indexed(200, 300);
    w.core().setPicture(src);
    w.resize(800, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.refresh();
    QCOMPARE(w.IFoto->geometry(), QRect(0, 45, 200, 300));
    QCOMPARE(w.IFoto->mapTo(w.client(), QPoint(0, 0)), QPoint(0, 45));

    // Events go to IFoto in its own coordinates and reach the kernel 45 lower: (10, 10) here is
    // (10, 55) in the window.
    QTest::mousePress(w.IFoto, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(w.core().Capturing);
    QTest::mouseMove(w.IFoto, QPoint(60, 80));
    QTest::mouseMove(w.IFoto, QPoint(100, 135));
    // Still the raw mouse point in both rows, 135 + 45 = 180. The 3:4 row is shortened to a height
    // of 120 only by the release.
    QCOMPARE(w.core().EndPlace, QPoint(100, 180));
    QTest::mouseRelease(w.IFoto, Qt::LeftButton, {}, QPoint(100, 135));
    QVERIFY(!w.core().Capturing);
    QCOMPARE(w.core().frame(), frame);

    w.SBCaptSave->click();
    // At scale 1 the frame less the offset of 45 is the picture's own rectangle, so (10, 55)
    // becomes (10, 10).
    QCOMPARE(w.core().picture(), src.copy(frame.translated(0, -45)));
    QVERIFY(w.SBBack->isEnabled());
    QVERIFY(w.NBack->isEnabled());

    // A new editor reads the tick back.
    TFPictEditor again(ini, messages, dir.path());
    QCOMPARE(again.NFrame->isChecked(), autoFrame);
}

void TstPictEdit::windowEnterCropsAndUndo()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    TFPictEditor w(ini, messages, dir.path());
    const QImage src = indexed(50, 40);
    w.core().setPicture(src);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.SBBack->isEnabled());
    QTest::mousePress(w.IFoto, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseMove(w.IFoto, QPoint(25, 26));
    QTest::mouseRelease(w.IFoto, Qt::LeftButton, {}, QPoint(25, 26));
    // In a dialog, Return usually presses the default button. Here it has to crop, and the
    // isVisible() check further down shows that the window stayed open.
    QTest::keyClick(&w, Qt::Key_Return);
    QCOMPARE(w.core().picture(), src.copy(5, 6, 20, 20));
    QCOMPARE(w.IFoto->size(), QSize(20, 20));
    w.SBLeft->click();
    QCOMPARE(w.core().picture(), RebuildRotatedBitmap(src.copy(5, 6, 20, 20), 90));
    w.SBBack->click();
    QCOMPARE(w.core().picture(), src.copy(5, 6, 20, 20));
    // Undoing the turn uses up the single undo copy, so the earlier crop can no longer be taken
    // back and both controls go grey.
    QVERIFY(!w.SBBack->isEnabled());
    QVERIFY(!w.NBack->isEnabled());
    QVERIFY(w.isVisible());

    // Open through the dialog hook; Save too.
    const QString bmp = dir.filePath(QStringLiteral("b.bmp"));
    QVERIFY(indexed(7, 5).save(bmp, "BMP"));
    // The hook returns a path, so the test does not have to answer a file dialog.
    w.chooseOpenFile = [&] { return bmp; };
    w.N1->trigger();
    QCOMPARE(w.core().picture(), indexed(7, 5));
    const QString jpg = dir.filePath(QStringLiteral("s.jpg"));
    w.chooseSaveFile = [&] { return jpg; };
    w.SBSave->click();
    QVERIFY(QFile::exists(jpg));

    // Apply closes the window with Res 1.
    w.SBOK->click();
    QCOMPARE(w.Res(), 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(messages.shown.isEmpty());
}

void TstPictEdit::windowDisplayAreaFromSize()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    TFPictEditor w(ini, messages, dir.path());
    w.core().setPicture(indexed(1200, 1600));
    w.resize(610, 970);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QSize outer = w.frameGeometry().size();
    // The area comes from the outer size, borders included. With no border, 610 by 970 gives 600
    // by 800 and a scale of 2; borders differ between platforms, so the test asks only for a scale
    // above 1.
    QCOMPARE(w.core().WScr, outer.width() - 10);
    QCOMPARE(w.core().HScr, outer.height() - 170);
    QVERIFY(w.core().KPress > 1);
    QCOMPARE(w.Label1->text(), w.core().labelText());
    QCOMPARE(w.IFoto->size(), w.core().displaySize());
    // Closing by Exit leaves Res as it was.
    w.SBExit->click();
    QCOMPARE(w.Res(), 0);
    QVERIFY(!w.isVisible());
}

void TstPictEdit::windowCommandTable()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    TFPictEditor w(ini, messages, dir.path());
    w.core().setPicture(indexed(50, 40));
    w.show();
    // Being exposed is not enough here: shortcuts are delivered to the active window.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const auto checkAll = [&w, &messages] {
        testsupport::checkCommands(&w, testsupport::pictureEditorCommands("Выравнивать рамку автоматически"),
                                   &messages);
    };
    // Nothing to undo, then a turn to undo.
    checkAll();
    QVERIFY(!w.NBack->isEnabled());
    w.SBLeft->click();
    QVERIFY(w.NBack->isEnabled());
    checkAll();
    QCOMPARE(w.SBOK->text(), QStringLiteral("Применить"));
    QCOMPARE(w.result(), 0);

    // The keypad's Enter crops too, through the same command.
    QList<const QAction*> ran;
    commandprobe::setObserver([&ran](QAction* a) { ran << a; });
    // Clears the observer on every way out of the test. It is declared after ran, so it runs
    // before the list that the observer writes to is destroyed.
    const auto stop = qScopeGuard([] { commandprobe::setObserver({}); });
    QTest::keyClick(&w, Qt::Key_Enter, Qt::KeypadModifier);
    // Comparing the whole list also catches a key press that runs the command twice or sets off a
    // second one.
    QCOMPARE(ran, QList<const QAction*>{w.N5});
}

void TstPictEdit::windowMenus()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    TFPictEditor w(ini, messages, dir.path());
    QCOMPARE(menuText(w.MainMenu), editorMenus(QStringLiteral("Выравнивать рамку автоматически")));
}

// The windows need a full application object, so the main function without a GUI will not do here.
QTEST_MAIN(TstPictEdit)
#include "tst_pictedit.moc"
