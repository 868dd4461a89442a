// The still camera and scanner window: device selection kept at program
// level, pictures from a fake camera and scanner in memory, the messages of
// each state, the settings window from the device; and the same window on
// SANE's test backend.
#include "acqenv.h"
#include "editorcommands.h"
#include "menutext.h"
#include "photo/acquisition/TFEditPict.h"
#include "photo/acquisition/TFWiaParam.h"
#include "photo/acquisition/sanesource.h"
#include "pictures.h"
#include "saneconfig.h"
#include "tests/support/commandtable.h"

#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace photo;
using testpictures::indexed;

namespace
{

// A device result is a pair of scan data and failure text; the empty text here means that the scan
// succeeds.
FakeStillSource::Device::Result shot(const QImage& picture)
{
    return {FakeStillSource::frames(picture), {}};
}

} // namespace

// Each test builds its own AcqEnv, fills the device list, opens a window on the context and calls
// ConnectToCamera(), since the constructor does not connect by itself. The selected device lives
// in the environment's state, not in the window, so tests of remembered selection open a second
// window on the same AcqEnv. The sane tests pass a SaneStillSource to context(), which then
// replaces the fake still source while the rest of the environment stays.
class TstEditPict : public QObject
{
    Q_OBJECT
private slots:
    void layoutAndKind();
    void cameraPicturesInMemory();
    void undecodableCameraPicture();
    void scannerWritesSettingsEveryScan();
    void messagesByState_data();
    void messagesByState();
    void cancelledSelectionKeepsDevice();
    void settingsWindowFromTheScanner();
    void cancelledOrFailedScanKeepsPicture();
    void saneOneDeviceWithoutPicker();
    void saneTwoDevicesOfferThePicker();
    void saneScanOfTheSettings();
    void commandTable_data();
    void commandTable();
    void menus();
};

// The Photo setting and TypeDevice number the kinds differently: setting 2 (scanner) becomes 1,
// setting 1 (camera) becomes 2, and 0 (any device) stays 0. Nothing is connected here, so both
// commands that take a picture must be disabled.
void TstEditPict::layoutAndKind()
{
    AcqEnv e;
    TFEditPict w(e.context(2));
    QCOMPARE(w.windowTitle(), QStringLiteral(" Мини-редактор изображений"));
    QCOMPARE(w.TypeDevice, 1);
    QCOMPARE(w.SBFoto->text(), QStringLiteral("Получить изображение"));
    QVERIFY(!w.SBFoto->isEnabled());
    QVERIFY(!w.NFoto->isEnabled());
    QCOMPARE(w.MenuWia->title(), QStringLiteral("Wia-устройство"));
    QCOMPARE(w.NDisconn->text(), QStringLiteral("Отключиться отустройства"));
    QCOMPARE(w.core().kind().pictureOffset, QPoint(0, 46));
    QCOMPARE(w.core().kind().autoFrameSection, QStringLiteral("TFEditPict"));
    QCOMPARE(TFEditPict(e.context(1)).TypeDevice, 2);
    QCOMPARE(TFEditPict(e.context(0)).TypeDevice, 0);
}

void TstEditPict::cameraPicturesInMemory()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("s"))
                        << FakeStillSource::camera(QStringLiteral("c"));
    // Results are handed out in the order queued. The two pictures differ in size, so the test can
    // tell the button's picture from the menu command's.
    e.stills.device(QStringLiteral("c")).results << shot(indexed(6, 4)) << shot(indexed(3, 5));
    TFEditPict w(e.context(1));
    w.ConnectToCamera();
    // Only the camera is of the kind asked for: taken without the picker.
    QVERIFY(e.picked.isEmpty());
    QCOMPARE(e.state.wiaDevice->name, QStringLiteral("c"));
    QVERIFY(w.SBFoto->isEnabled());
    QVERIFY(!w.NNastr->isVisible());
    w.SBFoto->click();
    QCOMPARE(w.core().picture(), indexed(6, 4));
    w.NFoto->trigger();
    QCOMPARE(w.core().picture(), indexed(3, 5));
    // Two pictures have been taken by now, yet there is nothing to undo: taking a picture records
    // no undo step.
    QVERIFY(!w.SBBack->isEnabled());
    QVERIFY(e.messages.shown.isEmpty());
    // Taking works in memory alone; the program folder must still be empty of files before Apply.
    QVERIFY(e.files().isEmpty());
    // Apply writes the hand-over file and nothing else.
    w.SBOK->click();
    QCOMPARE(w.Res(), 1);
    QCOMPARE(w.picture(), indexed(3, 5));
    QCOMPARE(e.files(), QStringList{QStringLiteral("LPhoto.bmp")});
}

void TstEditPict::undecodableCameraPicture()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::camera(QStringLiteral("c"));
    // Three shots in order: a good picture, bytes that are not a JPEG, and no data at all. The
    // second must give one error and the third none, and both must leave the 4 × 4 picture of the
    // first in place.
    e.stills.device(QStringLiteral("c")).results
        << shot(indexed(4, 4)) << FakeStillSource::Device::Result{FakeStillSource::jpeg("not a jpeg"), {}}
        << FakeStillSource::Device::Result{ScanData{}, {}};
    TFEditPict w(e.context(1));
    w.ConnectToCamera();
    w.SBFoto->click();
    w.SBFoto->click();
    QCOMPARE(e.messages.shown.size(), 1);
    QCOMPARE(e.messages.shown.first().kind, IMessages::Kind::Error);
    QVERIFY(e.messages.last().startsWith(QStringLiteral("Ошибка при загрузке файла фотографии:\n")));
    QCOMPARE(w.core().picture(), indexed(4, 4));
    // A camera that gives nothing: no message, the picture stays.
    w.SBFoto->click();
    QCOMPARE(e.messages.shown.size(), 1);
    QCOMPARE(w.core().picture(), indexed(4, 4));
}

// Intent 2 selects grey. ExtX and ExtY are counted in pixels, while the device takes its area in
// millimetres, so the window converts them through the resolution recorded at connection.
void TstEditPict::scannerWritesSettingsEveryScan()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("s"));
    // This reference points into the device list, so the list must not grow while it is in use.
    FakeStillSource::Device& s = e.stills.device(QStringLiteral("s"));
    s.results << shot(indexed(5, 5)) << FakeStillSource::Device::Result{ScanData{}, {}};
    e.ini.writeStrings(QStringLiteral("Params"), {{QStringLiteral("Intent"), QStringLiteral("2")},
                                                  {QStringLiteral("ExtX"), QStringLiteral("600")}});
    TFEditPict w(e.context(2));
    w.ConnectToCamera();
    QVERIFY(w.NNastr->isVisible());
    // Recorded at connection: 300 dpi, 25.4 × 50.8 mm.
    QCOMPARE(e.state.wiaDefaults.resX, 300);
    // The extents are the device's area turned into pixels at 300 dpi: 25.4 mm is one inch, thus
    // 300, and 50.8 mm is two, thus 600.
    QCOMPARE(e.state.wiaDefaults.extX, 300);
    QCOMPARE(e.state.wiaDefaults.extY, 600);
    w.SBFoto->click();
    QCOMPARE(w.core().picture(), indexed(5, 5));
    // The mode always, the resolution never (0), the width from the origin.
    QCOMPARE(s.written.first(), QStringLiteral("mode=Gray"));
    QVERIFY(!s.written.join(' ').contains(QStringLiteral("resolution")));
    QCOMPARE(s.values.value(QStringLiteral("tl-x")).toDouble(), 0.0);
    // 600 pixels at 300 dpi are two inches, so br-x is 50.8 mm, twice the device's own 25.4. ExtY
    // is not set, so br-y keeps the device's 50.8.
    QCOMPARE(int(s.values.value(QStringLiteral("br-x")).toDouble() * 300 / 25.4), 600);
    QCOMPARE(s.values.value(QStringLiteral("br-y")).toDouble(), 50.8);
    // Marks where the first scan's writes end, so that the entry at this index is the first one of
    // the second scan.
    const int writes = s.written.size();
    // An empty scan: "Снимок не найден!", the picture stays.
    w.SBFoto->click();
    QCOMPARE(e.messages.texts(), QStringList{TFEditPict::notFoundText()});
    QCOMPARE(e.messages.shown.first().kind, IMessages::Kind::Error);
    QCOMPARE(w.core().picture(), indexed(5, 5));
    // The mode is written again although nothing changed since the first scan. value() gives an
    // empty string past the end, so a scan that wrote nothing fails the comparison instead of
    // reading out of range.
    QCOMPARE(s.written.value(writes), QStringLiteral("mode=Gray"));
    QVERIFY(e.files().isEmpty());
}

// A kind of −1 means that no message may appear. Each letter in devices adds one device of that
// name. The same scanner text serves twice: as a warning when connecting fails, and as information
// when a picture is asked of a connected camera.
void TstEditPict::messagesByState_data()
{
    QTest::addColumn<int>("photoDevice");
    QTest::addColumn<QString>("devices"); // s scanner, c camera, x a scanner that cannot be opened
    QTest::addColumn<QString>("before");  // the device selected at program level before
    QTest::addColumn<QString>("action");  // connect, foto, settings
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const int warning = int(IMessages::Kind::Warning);
    const int info = int(IMessages::Kind::Information);
    QTest::newRow("no device") << 2 << ""
                               << ""
                               << "connect" << false << warning << TFEditPict::noDeviceText();
    QTest::newRow("scanner that cannot be opened")
        << 2 << "x"
        << ""
        << "connect" << false << warning << TFEditPict::noScannerText();
    // The device selected before is of the wrong kind for the setting. Connecting still takes it,
    // so the button is enabled, and the mismatch is reported only when a picture is asked for.
    QTest::newRow("camera command on a scanner") << 1 << "s"
                                                 << "s"
                                                 << "foto" << true << info << TFEditPict::noCameraText();
    QTest::newRow("scanner command on a camera") << 2 << "c"
                                                 << "c"
                                                 << "foto" << true << info << TFEditPict::noScannerText();
    // The scanner is on the list, but the test skips ConnectToCamera() for this action, so the
    // window has no link to it.
    QTest::newRow("settings without a connection")
        << 2 << "s"
        << ""
        << "settings" << false << warning << TFEditPict::noLinkText();
    // With Photo 0 the camera is connected and the button enabled, but a click neither takes a
    // picture nor reports anything.
    QTest::newRow("any device: taking does nothing") << 0 << "c"
                                                     << ""
                                                     << "foto" << true << -1 << QString();
}

void TstEditPict::messagesByState()
{
    QFETCH(int, photoDevice);
    QFETCH(QString, devices);
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(bool, connected);
    QFETCH(int, kind);
    QFETCH(QString, text);
    AcqEnv e;
    for (QChar c : devices) {
        if (c == QLatin1Char('c'))
            e.stills.deviceList << FakeStillSource::camera(QStringLiteral("c"));
        else
            e.stills.deviceList << FakeStillSource::scanner(QString(c));
        // Each device has a picture ready, so a window left without one in the last row did not
        // ask for it, rather than finding the device empty.
        e.stills.deviceList.last().results << shot(indexed(2, 2));
    }
    if (devices.contains(QLatin1Char('x')))
        e.stills.device(QStringLiteral("x")).openFails = true;
    // Puts the device into the program-level state as an earlier window would have left it. No
    // picker answer is scripted, so the connection can only fall back on this one.
    if (!before.isEmpty())
        e.state.wiaDevice = e.stills.device(before).info;
    TFEditPict w(e.context(photoDevice));
    bool settingsShown = false;
    // Called in place of running the settings window. A failing QVERIFY in here only leaves the
    // callback; the test is still marked as failed.
    w.execWiaParam = [&](TFWiaParam& p) {
        settingsShown = true;
        // Without a scanner the type and resolution groups show.
        QVERIFY(p.GroupType->isVisibleTo(&p));
        QVERIFY(p.GroupRes->isVisibleTo(&p));
        // The size limits come from a connected scanner, so without one the size group stays
        // hidden.
        QVERIFY(!p.GroupSize->isVisibleTo(&p));
    };
    if (action != QLatin1String("settings"))
        w.ConnectToCamera();
    if (action == QLatin1String("foto"))
        w.SBFoto->click();
    // The settings command still opens its window after the warning: the row expects both
    // settingsShown and the no-link message.
    if (action == QLatin1String("settings"))
        w.NNastr->trigger();
    QCOMPARE(w.SBFoto->isEnabled(), connected);
    QCOMPARE(settingsShown, action == QLatin1String("settings"));
    if (kind < 0) {
        QVERIFY(e.messages.shown.isEmpty());
        QVERIFY(!w.core().hasPicture());
        return;
    }
    QCOMPARE(e.messages.texts(), QStringList{text});
    QCOMPARE(int(e.messages.shown.first().kind), kind);
}

// The picker is asked three times: the first answer takes the second camera and the next two
// cancel. Only c2 has a picture queued, so the 3 × 3 picture at the end also shows which camera
// was used.
void TstEditPict::cancelledSelectionKeepsDevice()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::camera(QStringLiteral("c1"))
                        << FakeStillSource::camera(QStringLiteral("c2"));
    e.stills.device(QStringLiteral("c2")).results << shot(indexed(3, 3));
    e.pickAnswers = {1, -1, -1};
    {
        TFEditPict w(e.context(1));
        w.ConnectToCamera();
        QCOMPARE(e.picked.size(), 1);
        QCOMPARE(e.picked.first().size(), 2);
        QCOMPARE(e.state.wiaDevice->name, QStringLiteral("c2"));
        // Disconnecting turns the commands off but leaves the program-level selection, which the
        // cancelled picker then falls back on.
        w.NDisconn->trigger();
        QVERIFY(!w.SBFoto->isEnabled());
        QVERIFY(!w.NFoto->isEnabled());
        // Connecting again with the picker cancelled: the device of before.
        w.NConnect->trigger();
        QCOMPARE(e.picked.size(), 2);
        QVERIFY(w.SBFoto->isEnabled());
        QCOMPARE(e.state.wiaDevice->name, QStringLiteral("c2"));
        // Already connected: nothing is asked.
        w.NConnect->trigger();
        QCOMPARE(e.picked.size(), 2);
    }
    // A later window whose selection is cancelled takes the same device.
    TFEditPict later(e.context(1));
    later.ConnectToCamera();
    QCOMPARE(e.picked.size(), 3);
    later.SBFoto->click();
    QCOMPARE(later.core().picture(), indexed(3, 3));
    QVERIFY(e.messages.shown.isEmpty());
}

// Shows how the settings window is filled from both sides, the connected scanner and the settings
// file, and what saving writes back.
void TstEditPict::settingsWindowFromTheScanner()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("s"));
    e.ini.writeString(QStringLiteral("Params"), QStringLiteral("ExtY"), QStringLiteral("800"));
    TFEditPict w(e.context(2));
    w.ConnectToCamera();
    bool shown = false;
    w.execWiaParam = [&](TFWiaParam& p) {
        shown = true;
        QVERIFY(p.GroupType->isVisibleTo(&p));
        QVERIFY(p.GroupSize->isVisibleTo(&p));
        // Setting 0: the recorded resolution and the device's width; ExtY as set.
        QCOMPARE(p.SEResX->value(), 300);
        // 300 is the device's width of 25.4 mm at 300 dpi, shown because ExtX is not in the file.
        QCOMPARE(p.SEExtX->value(), 300);
        QCOMPARE(p.SEExtY->value(), 800);
        p.SEResY->setValue(600);
        p.BBSave->click();
    };
    w.NNastr->trigger();
    QVERIFY(shown);
    QCOMPARE(e.ini.readString(QStringLiteral("Params"), QStringLiteral("ResolutionY")),
             QStringLiteral("600"));
    // Saving writes the values shown, not just the changed ones: ExtX was absent before and now
    // holds the device's 300.
    QCOMPARE(e.ini.readString(QStringLiteral("Params"), QStringLiteral("ExtX")), QStringLiteral("300"));
    QVERIFY(e.messages.shown.isEmpty());
}

void TstEditPict::cancelledOrFailedScanKeepsPicture()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("s"));
    // The cancelled scan uses up the first result, so the second scan meets the failure.
    e.stills.device(QStringLiteral("s")).results
        << shot(indexed(4, 3)) << FakeStillSource::Device::Result{{}, QStringLiteral("Device busy")};
    TFEditPict w(e.context(2));
    w.ConnectToCamera();
    w.core().setPicture(indexed(7, 7));
    // A progress callback that returns false cancels the scan. Unlike a failure, this is the
    // user's own choice and gives no message.
    w.scanProgress = [](int) { return false; };
    w.SBFoto->click();
    QCOMPARE(w.core().picture(), indexed(7, 7));
    QVERIFY(e.messages.shown.isEmpty());
    w.scanProgress = {};
    w.scanProgress = [](int) { return true; };
    w.SBFoto->click();
    QCOMPARE(e.messages.texts(),
             QStringList{AcquisitionWindow::acquisitionFailureText(QStringLiteral("Device busy"))});
    QCOMPARE(w.core().picture(), indexed(7, 7));
}

void TstEditPict::saneOneDeviceWithoutPicker()
{
    // The configuration must be written before the SaneStillSource is created, because creating it
    // starts SANE, which reads the files then.
    SaneConfig config(1, {QStringLiteral("test-picture \"Solid white\"")});
    SaneStillSource sane;
    AcqEnv e;
    TFEditPict w(e.context(2, &sane));
    w.scanProgress = [](int) { return true; };
    w.ConnectToCamera();
    QVERIFY(e.picked.isEmpty());
    QCOMPARE(e.state.wiaDevice->name, QStringLiteral("test:0"));
    QCOMPARE(e.state.wiaDefaults.resX, 50);
    w.SBFoto->click();
    // At 50 dpi this is an area of about 80 × 100 mm: 157 × 25.4 / 50 is 79.8 and 196 × 25.4 / 50
    // is 99.6.
    QCOMPARE(w.core().picture().size(), QSize(157, 196));
    QCOMPARE(w.core().picture().pixel(10, 10), qRgb(255, 255, 255));
    QVERIFY(e.messages.shown.isEmpty());
    QVERIFY(e.files().isEmpty());
}

// The same selection rules as with the fake source, now on names that SANE itself gives. Answer 1
// takes the second device, test:1. Both windows use one SaneStillSource, and the second gets
// test:1 from the state after its picker is cancelled.
void TstEditPict::saneTwoDevicesOfferThePicker()
{
    SaneConfig config(2);
    SaneStillSource sane;
    AcqEnv e;
    e.pickAnswers = {1, -1};
    {
        TFEditPict w(e.context(2, &sane));
        w.ConnectToCamera();
        QCOMPARE(e.picked.size(), 1);
        QCOMPARE(e.picked.first().size(), 2);
        QCOMPARE(e.state.wiaDevice->name, QStringLiteral("test:1"));
    }
    // A later window: the picker cancelled, the device of before connected.
    TFEditPict later(e.context(2, &sane));
    later.ConnectToCamera();
    QCOMPARE(e.picked.size(), 2);
    QCOMPARE(e.state.wiaDevice->name, QStringLiteral("test:1"));
    QVERIFY(later.SBFoto->isEnabled());
    QVERIFY(e.messages.shown.isEmpty());
}

// Intent 1 scans in colour and 2 in grey. The settings are read at each scan, so a change in the
// file takes effect without opening the window again.
void TstEditPict::saneScanOfTheSettings()
{
    SaneConfig config(1, {QStringLiteral("test-picture \"Color pattern\"")});
    SaneStillSource sane;
    AcqEnv e;
    e.ini.writeStrings(QStringLiteral("Params"), {{QStringLiteral("Intent"), QStringLiteral("1")},
                                                  {QStringLiteral("ResolutionX"), QStringLiteral("150")},
                                                  {QStringLiteral("ExtX"), QStringLiteral("240")},
                                                  {QStringLiteral("ExtY"), QStringLiteral("320")}});
    TFEditPict w(e.context(2, &sane));
    w.scanProgress = [](int) { return true; };
    w.ConnectToCamera();
    w.SBFoto->click();
    const QImage colour = w.core().picture();
    // The extents travel to the device as millimetres, 240 pixels at 150 dpi being 40.64 mm, and
    // rounding on the way back may cost or add one pixel.
    QVERIFY(std::abs(colour.width() - 240) <= 1);
    QVERIFY(std::abs(colour.height() - 320) <= 1);
    // A cancelled transfer leaves the picture.
    w.scanProgress = [](int) { return false; };
    e.ini.writeString(QStringLiteral("Params"), QStringLiteral("Intent"), QStringLiteral("2"));
    // This scan already runs with the grey setting, so a picture that got through in spite of the
    // cancel would differ from the colour one.
    w.SBFoto->click();
    QCOMPARE(w.core().picture(), colour);
    // Grey: every pixel its own grey.
    w.scanProgress = [](int) { return true; };
    w.SBFoto->click();
    const QImage grey = w.core().picture();
    QVERIFY(grey != colour);
    // Samples each seventh pixel of one row, a third of the way down.
    for (int x = 0; x < grey.width(); x += 7) {
        const QRgb p = grey.pixel(x, grey.height() / 3);
        QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
    }
    QVERIFY(e.messages.shown.isEmpty());
}

// The settings command disappears only when a camera is connected. A window without a connection
// still offers it.
void TstEditPict::commandTable_data()
{
    QTest::addColumn<int>("photoDevice");
    QTest::addColumn<QString>("device"); // s scanner, c camera; empty: not connected
    QTest::addColumn<bool>("settings");  // "Настройки" offered
    QTest::newRow("not connected") << 2 << "" << true;
    QTest::newRow("camera") << 1 << "c" << false;
    QTest::newRow("scanner") << 2 << "s" << true;
}

// The device letter serves as the device's name too. An empty one skips connecting, which would
// otherwise bring up the no-device message and break the check that follows.
void TstEditPict::commandTable()
{
    QFETCH(int, photoDevice);
    QFETCH(QString, device);
    QFETCH(bool, settings);
    AcqEnv e;
    if (device == QLatin1String("c"))
        e.stills.deviceList << FakeStillSource::camera(device);
    else if (!device.isEmpty())
        e.stills.deviceList << FakeStillSource::scanner(device);
    TFEditPict w(e.context(photoDevice));
    if (!device.isEmpty())
        w.ConnectToCamera();
    QVERIFY(e.messages.shown.isEmpty());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.NFoto->isEnabled(), !device.isEmpty());
    QCOMPARE(w.NNastr->isVisible(), settings);
    testsupport::checkCommands(
        &w,
        testsupport::pictureEditorCommands("Выравнивать рамку автоматически",
                                           {
                                               {"NConnect", {}, "Подключиться к устройству"},
                                               {"NDisconn", {}, "Отключиться отустройства"},
                                               {"NNastr", {}, "Настройки"},
                                               {"SBFoto", {}, "Получить изображение", "SBFoto"},
                                           }),
        &e.messages);
    QCOMPARE(w.SBFoto->text(), QStringLiteral("Получить изображение"));
    // The command check must leave the window open.
    QVERIFY(w.isVisible());
}

// The window is not connected here: its device menu holds the full set of commands from the start,
// and a connection is not needed to build it.
void TstEditPict::menus()
{
    AcqEnv e;
    TFEditPict w(e.context(2));
    QCOMPARE(
        menuText(w.MainMenu),
        editorMenus(QStringLiteral("Выравнивать рамку автоматически"),
                    {"Wia-устройство: Подключиться к устройству | Отключиться отустройства | Настройки | - | "
                     "Получить изображение"}));
}

QTEST_MAIN(TstEditPict)
#include "tst_editpict.moc"
