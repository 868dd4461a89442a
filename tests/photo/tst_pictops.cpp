// Picture operations: turns, cut-outs, BMP and JPEG forms, whole-file writes.
#include "photo/TPictEditCore.h"
#include "photo/pictops.h"
#include "pictures.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "tests/support/filebytes.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace photo;
using testpictures::indexed;

// Tests the picture functions beneath the editor: turning, cutting out, encoding as BMP and JPEG,
// writing a file whole, and reading pictures under a memory limit. Most tests build a small
// picture whose pixels can be told apart, run one function and compare with a result worked out
// independently. The reading tests use files that claim huge sizes, so the refusal is reached
// without storing that many pixels. The reader's allocation limit is shared by the whole process,
// so a separate test checks that each way of reading puts it back.
class TstPictOps : public QObject
{
    Q_OBJECT
private slots:
    void rotationIsPixelExact_data();
    void rotationIsPixelExact();
    void quarterTurnThereAndBack();
    void rotateThreeByTwo();
    void rotationOfEmptyPicture();
    void capturedPartWithBackground();
    void bmpIsAlways24Bits_data();
    void bmpIsAlways24Bits();
    void handOverLimit_data();
    void handOverLimit();
    void jpegInMemory();
    void writeWholeReplacesAndReportsFailure();
    void loadRefusesNonPicture();
    void quarterTurnsMatchTheGeneralTurn();
    void longSideTurns();
    void cameraPhotoReadScaled();
    void pictureTooLargeForMemory();
    void eachReadKeepsTheProgramsLimit_data();
    void eachReadKeepsTheProgramsLimit();
    void picturesTheReaderTakes_data();
    void picturesTheReaderTakes();
    void jpegToldByItsMarkers_data();
    void jpegToldByItsMarkers();
};

void TstPictOps::rotationIsPixelExact_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("angle");
    // Three angles over 25 sizes make 75 rows, covering odd and even sides and pictures one pixel
    // wide or high, where a shift by one would show.
    for (int angle : {90, -90, 180})
        for (int w = 1; w <= 5; ++w)
            for (int h = 1; h <= 5; ++h)
                QTest::addRow("%dx%d@%d", w, h, angle) << w << h << angle;
}

void TstPictOps::rotationIsPixelExact()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, angle);
    const QImage src = indexed(w, h);
    const QImage out = RebuildRotatedBitmap(src, angle);
    // Quarter turns swap width and height; a half turn keeps them.
    const QSize want = angle == 180 ? QSize(w, h) : QSize(h, w);
    QCOMPARE(out.size(), want);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            QPoint from;
            // Finds the source pixel for each output pixel. For 3 by 2 turned by 90, output (0, 0)
            // comes from (3 - 1 - 0, 0) = (2, 0), the upper right corner.
            if (angle == 90) // counter-clockwise
                from = QPoint(w - 1 - y, x);
            else if (angle == -90)
                from = QPoint(y, h - 1 - x);
            else
                from = QPoint(w - 1 - x, h - 1 - y);
            if (out.pixel(x, y) != src.pixel(from))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
}

void TstPictOps::quarterTurnThereAndBack()
{
    for (int w = 1; w <= 6; ++w)
        for (int h = 1; h <= 6; ++h) {
            const QImage src = indexed(w, h);
            // The turns must lose nothing: a row or column dropped at an edge could not come back
            // on the return.
            QCOMPARE(RebuildRotatedBitmap(RebuildRotatedBitmap(src, 90), -90), src);
            QCOMPARE(RebuildRotatedBitmap(RebuildRotatedBitmap(src, 180), 180), src);
        }
}

void TstPictOps::rotateThreeByTwo()
{
    const QImage src = indexed(3, 2);
    const QImage out = RebuildRotatedBitmap(src, 90);
    QCOMPARE(out.size(), QSize(2, 3));
    // The top row is the source's right column read from the top.
    QCOMPARE(out.pixel(0, 0), src.pixel(2, 0));
    QCOMPARE(out.pixel(1, 0), src.pixel(2, 1));
}

void TstPictOps::rotationOfEmptyPicture()
{
    // A null picture goes in and comes out as null, with no exception.
    QVERIFY(RebuildRotatedBitmap(QImage(), 90).isNull());
    const QImage src = indexed(4, 3);
    QCOMPARE(RebuildRotatedBitmap(src, 360), src);
}

void TstPictOps::capturedPartWithBackground()
{
    const QImage src = indexed(6, 5);
    const QRgb bg = transparentColor(src);
    // The background is the lower left pixel, which is (0, 4) in a picture 5 high.
    QCOMPARE(bg, src.pixel(0, 4));
    QCOMPARE(GetCaptured(src, bg, QRect(1, 2, 3, 2)), src.copy(1, 2, 3, 2));
    // A frame reaching left of and above the picture: the outside in bg.
    const QImage out = GetCaptured(src, bg, QRect(-2, -1, 4, 3));
    QCOMPARE(out.size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Output (2, 1) is the source's (0, 0), so the first two columns and the top row lie
            // outside and take bg.
            const QPoint s(x - 2, y - 1);
            QCOMPARE(out.pixel(x, y), src.rect().contains(s) ? src.pixel(s) : bg);
        }
    // A frame without area yields a null picture.
    QVERIFY(GetCaptured(src, bg, QRect(2, 2, 0, 0)).isNull());
}

void TstPictOps::bmpIsAlways24Bits_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("rgb32") << int(QImage::Format_RGB32);
    QTest::newRow("argb32") << int(QImage::Format_ARGB32);
    QTest::newRow("indexed8") << int(QImage::Format_Indexed8);
    QTest::newRow("mono") << int(QImage::Format_Mono);
    QTest::newRow("rgb888") << int(QImage::Format_RGB888);
}

void TstPictOps::bmpIsAlways24Bits()
{
    QFETCH(int, format);
    // Converting first may already change colours, as in the mono row, so the decoded BMP is
    // compared with this converted picture and not with the original.
    const QImage src = indexed(7, 3).convertToFormat(QImage::Format(format));
    const QByteArray bmp = encodeBmp(src);
    QCOMPARE(bmp.left(2), QByteArray("BM"));
    // Byte 28 of a BMP is the low byte of its bits per pixel: 14 bytes of file header, then 14
    // into the info header.
    QCOMPARE(int(quint8(bmp.at(28))), 24);
    // Header and rows padded to four bytes: 54 + 24 × 3.
    QCOMPARE(bmp.size(), 54 + 24 * 3);
    QImage back;
    QVERIFY(back.loadFromData(bmp, "BMP"));
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), src.convertToFormat(QImage::Format_RGB32));
}

void TstPictOps::handOverLimit_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("fits");
    QTest::newRow("small") << qint64(54 + 4) << true;
    QTest::newRow("one below") << qint64(5242879) << true;
    // The limit itself still fits: 5 × 1024 × 1024 = 5,242,880, and one byte more is refused.
    QTest::newRow("at the limit") << qint64(5242880) << true;
    QTest::newRow("one above") << qint64(5242881) << false;
    QTest::newRow("far above") << qint64(20000000) << false;
}

void TstPictOps::handOverLimit()
{
    QFETCH(qint64, bytes);
    QFETCH(bool, fits);
    QCOMPARE(handOverFits(bytes), fits);
}

void TstPictOps::jpegInMemory()
{
    const QImage src = testpictures::gradient(40, 30);
    const QByteArray jpeg = encodeJpeg(src);
    QCOMPARE(jpeg.left(2), QByteArray("\xFF\xD8"));
    QImage back;
    QVERIFY(back.loadFromData(jpeg, "JPEG"));
    QCOMPARE(back.size(), src.size());
    // JPEG is lossy, so each channel may be off by up to 24.
    QVERIFY(testpictures::maxChannelDiff(back.convertToFormat(QImage::Format_RGB32), src) <= 24);
    // Quality 85.
    QByteArray at85;
    QBuffer buffer(&at85);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(85);
    writer.setOptimizedWrite(true);
    QVERIFY(writer.write(src));
    // Byte equality pins both the quality and the optimized write; a change to either setting in
    // encodeJpeg() shows up here.
    QCOMPARE(jpeg, at85);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, encodeJpeg(QImage()));
}

void TstPictOps::writeWholeReplacesAndReportsFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LPhoto.bmp"));
    // The longer content goes first, so a write that failed to truncate would leave 90 old bytes
    // behind the new ten.
    writeFileWhole(path, QByteArray(100, 'a'));
    writeFileWhole(path, QByteArray(10, 'b'));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray(10, 'b'));
    // Exactly one file in the folder: the write must not leave a temporary one behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("LPhoto.bmp")});
    try {
        writeFileWhole(dir.filePath(QStringLiteral("no/such/LPhoto.bmp")), "x");
        // QFAIL records the failure and returns; it does not throw, so the handler below cannot
        // swallow it.
        QFAIL("no failure");
    } catch (const std::runtime_error& e) {
        QVERIFY(QString::fromStdString(e.what()).startsWith(QStringLiteral("Не удалось записать файл ")));
    }
}

void TstPictOps::loadRefusesNonPicture()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.jpg"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The extension and the first two bytes both say JPEG, so the refusal has to come from reading
    // further.
    f.write("\xFF\xD8not a picture");
    f.close();
    try {
        loadPicture(path);
        QFAIL("no failure");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromStdString(e.what()),
                 QStringLiteral("Не удалось открыть файл ") + path + QStringLiteral(" !"));
    }
    const QString good = dir.filePath(QStringLiteral("good.bmp"));
    QVERIFY(indexed(3, 2).save(good, "BMP"));
    QCOMPARE(loadPicture(good), indexed(3, 2));
}

void TstPictOps::quarterTurnsMatchTheGeneralTurn()
{
    // 270 and -180 are included so that angles outside the three the editor tests use must also
    // agree with the general routine.
    for (int angle : {90, -90, 180, 270, -180})
        for (int w = 1; w <= 6; ++w)
            for (int h = 1; h <= 6; ++h) {
                const QImage src = indexed(w, h);
                QCOMPARE(RebuildRotatedBitmap(src, angle),
                         CreateRotatedBitmap(src, transparentColor(src), angle));
            }
}

void TstPictOps::longSideTurns()
{
    // A side above 32,767 pixels: turned whole, not emptied.
    QImage src(40000, 10, QImage::Format_RGB32);
    src.fill(qRgb(1, 1, 1));
    // One marked pixel in each of two opposite corners is enough to tell the direction of a turn
    // without comparing every pixel.
    src.setPixel(39999, 0, qRgb(9, 0, 0));
    src.setPixel(0, 9, qRgb(0, 9, 0));
    const QImage left = RebuildRotatedBitmap(src, 90);
    QCOMPARE(left.size(), QSize(10, 40000));
    // The marker from (39999, 0) lands at (0, 0), and the one from (0, 9) at (9, 39999), as a
    // counter-clockwise turn requires.
    QCOMPARE(left.pixel(0, 0), qRgb(9, 0, 0));
    QCOMPARE(left.pixel(9, 39999), qRgb(0, 9, 0));
    QCOMPARE(RebuildRotatedBitmap(left, -90), src);
    const QImage half = RebuildRotatedBitmap(src, 180);
    QCOMPARE(half.pixel(0, 9), qRgb(9, 0, 0));
}

void TstPictOps::cameraPhotoReadScaled()
{
    // 8200 x 6150, 50 megapixels: beyond the image reader's own memory limit.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camera.jpg"));
    QVERIFY(testpictures::cameraJpeg(path, 8200, 6150));
    const QImage read = loadPicture(path);
    // The longer side is brought down to 4096 and the other follows: 6150 × 4096 / 8200 = 3072.
    QCOMPARE(read.size(), QSize(4096, 3072));
    QCOMPARE(read.format(), QImage::Format_RGB32);
    // Dark near the left edge and bright near the right: the whole width was decoded and scaled,
    // not just a part or a blank picture of the right size.
    QVERIFY(qRed(read.pixel(100, 1500)) < 60);
    QVERIFY(qRed(read.pixel(4000, 1500)) > 180);
    // A photo within the side is read at its own size.
    QCOMPARE(readSize(QSize(4096, 100)), QSize(4096, 100));
    // The limit applies to whichever side is longer: 8192 is halved to 4096, and so 100 becomes
    // 50.
    QCOMPARE(readSize(QSize(100, 8192)), QSize(50, 4096));
}

void TstPictOps::pictureTooLargeForMemory()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.jpg"));
    // The size is claimed in the header; at four bytes a pixel, 20000 by 20000 would take 1.6 GB.
    QVERIFY(testpictures::jpegClaiming(path, 20000, 20000));
    try {
        loadPicture(path);
        QFAIL("no failure");
    } catch (const std::runtime_error& e) {
        // The message names the path and the claimed size, so the user can tell an oversized photo
        // from a damaged one.
        QCOMPARE(QString::fromStdString(e.what()), tooLargeToOpenText(path, QSize(20000, 20000)));
        QVERIFY(QString::fromStdString(e.what()).contains(QStringLiteral("не хватит памяти")));
    }
}

namespace
{

// Encodes in memory through Qt itself, so the reading tests do not depend on this program's own
// encoders.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

using testsupport::fileBytes;

} // namespace

void TstPictOps::eachReadKeepsTheProgramsLimit_data()
{
    QTest::addColumn<QString>("read");
    QTest::newRow("file, as the chooser and the editor") << "file";
    QTest::newRow("stored photo") << "bytes";
    QTest::newRow("the editor's open") << "editor";
    QTest::newRow("JPEG check") << "check";
    QTest::newRow("picture too large") << "too large";
}

// A read of a small picture by any way in leaves the program's image limit
// as it was: a larger stored photo still decodes afterwards.
void TstPictOps::eachReadKeepsTheProgramsLimit()
{
    QFETCH(QString, read);
    // The limit is static in QImageReader. A read that changed it for itself and did not restore
    // it would affect later reads anywhere in the program.
    const int limit = QImageReader::allocationLimit();
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.jpg"));
    QVERIFY(testpictures::gradient(300, 400).save(small, "JPEG"));
    if (read == u"file") {
        QCOMPARE(loadPicture(small).size(), QSize(300, 400));
    } else if (read == u"bytes") {
        QCOMPARE(decodePicture(fileBytes(small)).size(), QSize(300, 400));
    } else if (read == u"editor") {
        IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
        ScriptedMessages messages;
        TPictEditCore editor(pictEditorKind(), ini, messages, dir.path());
        QVERIFY(editor.open(small));
        QCOMPARE(editor.picture().size(), QSize(300, 400));
    } else if (read == u"check") {
        QVERIFY(isJpeg(fileBytes(small)));
    } else {
        const QString huge = dir.filePath(QStringLiteral("huge.jpg"));
        QVERIFY(testpictures::jpegClaiming(huge, 20000, 20000));
        // The way out by exception has to restore the limit as well.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, loadPicture(huge));
    }
    QCOMPARE(QImageReader::allocationLimit(), limit);
    // The small picture needs 300 × 400 × 4 = 480,000 bytes and this one 4,000,000, so a limit
    // left narrowed to the small one would fail here.
    QCOMPARE(decodePicture(encoded(testpictures::gradient(1000, 1000), "JPEG")).size(), QSize(1000, 1000));
    QCOMPARE(decodePicture(encoded(testpictures::gradient(800, 1000), "BMP")).size(), QSize(800, 1000));
}

void TstPictOps::picturesTheReaderTakes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("tooLarge");
    const QImage picture = indexed(5, 4);
    QTest::newRow("BMP") << encoded(picture, "BMP") << QSize(5, 4) << false;
    QTest::newRow("JPEG") << encoded(picture, "JPEG") << QSize(5, 4) << false;
    // Qt itself can write PNG, yet the reader takes only BMP and JPEG. Null pictures report a size
    // of 0 by 0, which is what refused rows expect.
    QTest::newRow("PNG") << encoded(picture, "PNG") << QSize(0, 0) << false;
    QTest::newRow("JPEG start, then nothing") << QByteArray("\xFF\xD8\xFF broken") << QSize(0, 0) << false;
    QTest::newRow("empty") << QByteArray() << QSize(0, 0) << false;
    QTemporaryDir dir;
    const QString huge = dir.filePath(QStringLiteral("huge.jpg"));
    QVERIFY(testpictures::jpegClaiming(huge, 20000, 20000));
    // The bytes are copied into the row here, so the temporary folder may vanish before the test
    // runs.
    QTest::newRow("above the reader's limit") << fileBytes(huge) << QSize(0, 0) << true;
    // 9000 x 9000 BMP claimed: 324 MB, held whole by a decoder that cannot
    // scale, beyond the image reader's own limit.
    QByteArray bmp = encoded(QImage(2, 2, QImage::Format_RGB32), "BMP");
    // Width and height sit at offsets 18 and 22 of a BMP as little-endian 32-bit numbers. Only
    // these are overwritten; the pixel data remains that of a 2 by 2 picture.
    qToLittleEndian(qint32(9000), bmp.data() + 18);
    qToLittleEndian(qint32(9000), bmp.data() + 22);
    QTest::newRow("beyond what the decoder holds") << bmp << QSize(0, 0) << true;
}

// BMP and JPEG in 32-bit RGB; anything else, or too large, no picture.
void TstPictOps::picturesTheReaderTakes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, tooLarge);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const PictureRead read = readPicture(buffer);
    QCOMPARE(read.image.size(), size);
    // Separates the two kinds of refusal: not a picture this reader takes, or one too big to hold.
    QCOMPARE(read.tooLarge, tooLarge);
    // A null image has no valid format, so the format is checked only where a picture is expected.
    if (!size.isEmpty())
        QCOMPARE(read.image.format(), QImage::Format_RGB32);
    // decodePicture() gives the same result from the bytes, answering a refusal with a null
    // picture where loadPicture() throws.
    QCOMPARE(decodePicture(bytes).size(), size);
}

void TstPictOps::jpegToldByItsMarkers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("jpeg");
    QTemporaryDir dir;
    // A camera's header: 8200 x 6150 claimed, far more than a decode could
    // hold under the image reader's limit; the markers alone tell.
    const QString camera = dir.filePath(QStringLiteral("camera.jpg"));
    QVERIFY(testpictures::jpegClaiming(camera, 8200, 6150));
    const QByteArray whole = encoded(testpictures::gradient(40, 30), "JPEG");
    QTest::newRow("camera's photo") << fileBytes(camera) << true;
    QTest::newRow("photo") << whole << true;
    // FF DA opens the scan data. Keeping 20 bytes from there leaves the headers whole and nearly
    // all of the image missing, which still counts as JPEG.
    QTest::newRow("photo cut after its header") << whole.left(whole.indexOf("\xFF\xDA") + 20) << true;
    // The right opening bytes are not enough. The two after the marker are a segment length, here
    // 0x7878 = 30,840, which runs far past the 2000 bytes that follow.
    QTest::newRow("JPEG start, then nothing")
        << QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(2000, 'x') << false;
    QTest::newRow("BMP") << encoded(indexed(3, 3), "BMP") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TstPictOps::jpegToldByItsMarkers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, jpeg);
    QCOMPARE(isJpeg(bytes), jpeg);
}

// QImage and its readers work without a GUI application, so this runs with no display.
QTEST_GUILESS_MAIN(TstPictOps)
#include "tst_pictops.moc"
