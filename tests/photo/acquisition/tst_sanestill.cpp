// Scanners through SANE, on its "test" backend in a private configuration:
// the devices, every pixel type against the backend's known pictures, the
// scanner settings in SANE terms, cancel and failure.
#include "photo/acquisition/sanesource.h"
#include "photo/acquisition/scandecode.h"
#include "photo/acquisition/scansettings.h"
#include "saneconfig.h"

#include <QtTest>

using namespace photo;

namespace
{

// One scan of device 0 with these option values.
QImage scan(const QList<QPair<QString, QVariant>>& values)
{
    // The source is declared before the device it opens, so it is destroyed after it.
    SaneStillSource source;
    std::unique_ptr<IStillDevice> d = source.open(QStringLiteral("test:0"));
    // The options are set in list order, strings through setText and everything else through
    // setNumber. Integers such as the depth thus reach the device as doubles.
    for (const auto& [name, value] : values)
        if (value.typeId() == QMetaType::QString)
            d->setText(name, value.toString());
        else
            d->setNumber(name, value.toDouble());
    // An empty callback means no progress reports and no cancelling. If the scan still yields no
    // data, the caller gets a null image, which fails its size check.
    const std::optional<ScanData> data = d->acquire({});
    if (!data)
        return {};
    return decodeScan(*data);
}

// The backend's grid at 127 dpi: squares of 10 mm (50 pixels), white at the
// top left; sampled at the middle of each square.
void checkGrid(const QImage& image)
{
    // 127 dpi is exactly 5 pixels per millimetre, so the 30 × 25 mm area must give 150 × 125
    // pixels.
    QCOMPARE(image.size(), QSize(150, 125));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const int x = col * 50 + 25;
            const int y = std::min(row * 50 + 25, 124);
            // Squares alternate from white at 0,0, so an odd sum of row and column means black.
            const QRgb want = (row + col) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            QVERIFY2(image.pixel(x, y) == want, qPrintable(QStringLiteral("square %1,%2").arg(col).arg(row)));
        }
}

// A resolution and area that put the edges of the squares on whole pixels. checkGrid's numbers
// depend on these values, so the two must change together.
const QList<QPair<QString, QVariant>> grid{{QStringLiteral("test-picture"), QStringLiteral("Grid")},
                                           {QStringLiteral("resolution"), 127.0},
                                           {QStringLiteral("br-x"), 30.0},
                                           {QStringLiteral("br-y"), 25.0}};

} // namespace

// Each test makes its SaneConfig before the first SaneStillSource, so that SANE finds the private
// configuration with the test devices and not the machine's own scanners.
class TstSaneStill : public QObject
{
    Q_OBJECT
private slots:
    void devicesOfTheBackend_data();
    void devicesOfTheBackend();
    void depthsAgainstTheGrid_data();
    void depthsAgainstTheGrid();
    void threePassAsOnePass_data();
    void threePassAsOnePass();
    void settingsInSaneTerms_data();
    void settingsInSaneTerms();
    void recordedDefaults();
    void cancelledTransfer();
    void failingDevice();
};

void TstSaneStill::devicesOfTheBackend_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
}

void TstSaneStill::devicesOfTheBackend()
{
    QFETCH(int, count);
    SaneConfig config(count);
    SaneStillSource source;
    const QList<StillDeviceInfo> devices = source.devices();
    QCOMPARE(devices.size(), count);
    QCOMPARE(devices.first().name, QStringLiteral("test:0"));
    QCOMPARE(devices.first().type, QStringLiteral("virtual device"));
    // A virtual device is asked for as a scanner, never as a camera.
    QCOMPARE(devicesOfKind(devices, ScannerDevice).size(), count);
    QVERIFY(devicesOfKind(devices, CameraDevice).isEmpty());
    // At most two devices are configured, so number 9 does not exist in either row, and opening it
    // must throw.
    QVERIFY_THROWS_EXCEPTION(StillError, source.open(QStringLiteral("test:9")));
}

void TstSaneStill::depthsAgainstTheGrid_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("depth");
    // Two modes with three depths each give six rows, named like "Gray 1" or "Color 16".
    for (const char* mode : {"Gray", "Color"})
        for (int depth : {1, 8, 16})
            QTest::addRow("%s %d", mode, depth) << QString::fromLatin1(mode) << depth;
}

void TstSaneStill::depthsAgainstTheGrid()
{
    QFETCH(QString, mode);
    QFETCH(int, depth);
    SaneConfig config(1);
    QList<QPair<QString, QVariant>> values{{QStringLiteral("mode"), mode}, {QStringLiteral("depth"), depth}};
    const QImage image = scan(values + grid);
    // The comparison that follows shows only that two scans agree; this check ties them to the
    // known pattern.
    checkGrid(image);
    // Every depth gives the same picture.
    QCOMPARE(image,
             scan(QList<QPair<QString, QVariant>>{{QStringLiteral("mode"), QStringLiteral("Gray")}} + grid));
}

void TstSaneStill::threePassAsOnePass_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("depth");
    for (const char* picture : {"Grid", "Color pattern"})
        for (int depth : {8, 16})
            QTest::addRow("%s %d", picture, depth) << QString::fromLatin1(picture) << depth;
}

// A scan sent as three separate colour passes must decode to the same picture as one sent in a
// single pass.
void TstSaneStill::threePassAsOnePass()
{
    QFETCH(QString, picture);
    QFETCH(int, depth);
    SaneConfig config(1);
    const QList<QPair<QString, QVariant>> common{{QStringLiteral("mode"), QStringLiteral("Color")},
                                                 {QStringLiteral("depth"), depth},
                                                 {QStringLiteral("test-picture"), picture},
                                                 {QStringLiteral("resolution"), 50.0}};
    const QImage one = scan(common);
    // A switch is set as a number too: 1.0 turns three-pass on.
    const QImage three = scan(common + QList<QPair<QString, QVariant>>{{QStringLiteral("three-pass"), 1.0}});
    // The default area of 80 × 100 mm at 50 dpi comes to 157.48 × 196.85 pixels, cut down to whole
    // ones.
    QCOMPARE(one.size(), QSize(157, 196));
    QCOMPARE(three, one);
    // The grid is black and white, so swapped colour channels would go unnoticed there. The colour
    // pattern can reveal them, provided it really has unequal channels, which the middle line is
    // searched for.
    if (picture == QLatin1String("Color pattern")) {
        // The pattern has colours: red, green and blue are not all alike.
        bool coloured = false;
        for (int x = 0; x < one.width() && !coloured; ++x) {
            const QRgb p = one.pixel(x, one.height() / 2);
            coloured = qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
        }
        QVERIFY(coloured);
    }
}

void TstSaneStill::settingsInSaneTerms_data()
{
    QTest::addColumn<int>("intent");
    QTest::addColumn<int>("resX");
    QTest::addColumn<int>("extX");
    QTest::addColumn<int>("extY");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<double>("resolution");
    QTest::addColumn<QSize>("size");
    // Resolution 0 keeps the device's 50 dpi and its 80 × 100 mm.
    QTest::newRow("colour, device's own") << 1 << 0 << 0 << 0 << "Color" << 50.0 << QSize(157, 196);
    // The same 80 × 100 mm at 100 dpi is 314.96 × 393.70 pixels, cut to 314 × 393.
    QTest::newRow("grey, 100 dpi") << 2 << 100 << 0 << 0 << "Gray" << 100.0 << QSize(314, 393);
    // The extents are pixels at the chosen resolution, not millimetres: 120 pixels at 100 dpi
    // cover about 30.5 mm.
    QTest::newRow("area at 100 dpi") << 1 << 100 << 120 << 150 << "Color" << 100.0 << QSize(120, 150);
    QTest::newRow("area at 300 dpi") << 2 << 300 << 513 << 707 << "Gray" << 300.0 << QSize(513, 707);
    QTest::newRow("area at the device's") << 1 << 0 << 33 << 77 << "Color" << 50.0 << QSize(33, 77);
}

void TstSaneStill::settingsInSaneTerms()
{
    QFETCH(int, intent);
    QFETCH(int, resX);
    QFETCH(int, extX);
    QFETCH(int, extY);
    QFETCH(QString, mode);
    QFETCH(double, resolution);
    QFETCH(QSize, size);
    SaneConfig config(1);
    SaneStillSource source;
    std::unique_ptr<IStillDevice> d = source.open(QStringLiteral("test:0"));
    ScanSettings s;
    s.Intent = intent;
    s.ResolutionX = resX;
    s.ExtX = extX;
    s.ExtY = extY;
    applyScanSettings(*d, s);
    // Mode and resolution are read back from the device, so this checks what it accepted and not
    // just what was sent.
    QCOMPARE(d->text(QStringLiteral("mode")), mode);
    QCOMPARE(d->number(QStringLiteral("resolution")), resolution);
    const QImage image = decodeScan(*d->acquire({}));
    // The device takes its area in millimetres, so going from pixels to millimetres and back may
    // cost one pixel through rounding.
    QVERIFY2(std::abs(image.width() - size.width()) <= 1, qPrintable(QString::number(image.width())));
    QVERIFY2(std::abs(image.height() - size.height()) <= 1, qPrintable(QString::number(image.height())));
}

void TstSaneStill::recordedDefaults()
{
    SaneConfig config(1);
    SaneStillSource source;
    std::unique_ptr<IStillDevice> d = source.open(QStringLiteral("test:0"));
    // Read before anything is set, so these are the device's own values: 50 dpi and the full area
    // of 157 × 196 pixels.
    const ScanDefaults def = readScanDefaults(*d);
    QCOMPARE(def.resX, 50);
    QCOMPARE(def.resY, 50);
    QCOMPARE(def.extX, 157);
    QCOMPARE(def.extY, 196);
    const ScannerOptions o = readScannerOptions(*d);
    QVERIFY(o.intent && o.resolution && o.extX && o.extY);
    QCOMPARE(o.curExtX, 157);
}

void TstSaneStill::cancelledTransfer()
{
    SaneConfig config(1);
    SaneStillSource source;
    std::unique_ptr<IStillDevice> d = source.open(QStringLiteral("test:0"));
    int calls = 0;
    // The callback returns true to go on and false to cancel. Its first call gives 1 < 2 and
    // continues, the second gives 2 < 2 and stops, and an empty result reports the cancel. The
    // count of 2 shows that it is not called again afterwards.
    QVERIFY(!d->acquire([&](int) { return ++calls < 2; }));
    QCOMPARE(calls, 2);
    // The device scans again after a cancel; the backend's own cancel too.
    QVERIFY(d->acquire({}));
    // A cancel reported by the backend must look the same to the caller as the user's own: an
    // empty result, not an exception.
    d->setText(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_CANCELLED"));
    QVERIFY(!d->acquire({}));
}

void TstSaneStill::failingDevice()
{
    SaneConfig config(1);
    SaneStillSource source;
    std::unique_ptr<IStillDevice> d = source.open(QStringLiteral("test:0"));
    d->setText(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_IO_ERROR"));
    // Written out as try and catch because the reason in the exception is checked too, not only
    // its type.
    try {
        d->acquire({});
        QFAIL("no failure");
    } catch (const StillError& e) {
        QCOMPARE(e.reason, QStringLiteral("Error during device I/O"));
    }
    // A failed transfer must not spoil the open device: with the simulated error turned off, the
    // same object scans again.
    d->setText(QStringLiteral("read-return-value"), QStringLiteral("Default"));
    QVERIFY(d->acquire({}));
}

// No window is opened here, and QImage works without a GUI application, so the test can run
// without a display.
QTEST_GUILESS_MAIN(TstSaneStill)
#include "tst_sanestill.moc"
