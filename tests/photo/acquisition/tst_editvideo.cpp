// The video windows on a fake video source: the WIA video window (connect,
// still frame, pause, disconnect, Save from memory) and the capture window
// (its state table through the buttons, Item and Filter, the still frame at
// JPEG 75 and line doubling, the capture formats and signal controls); and
// the real source with no camera present.
#include "acqenv.h"
#include "editorcommands.h"
#include "menutext.h"
#include "photo/acquisition/TFEditDShow.h"
#include "photo/acquisition/TFEditVideo.h"
#include "photo/acquisition/TFVideoSignal.h"
#include "photo/acquisition/VideoPreview.h"
#include "photo/acquisition/qtvideosource.h"
#include "photo/pictops.h"
#include "pictures.h"
#include "tests/support/commandtable.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

using namespace photo;
using testpictures::gradient;
using testpictures::indexed;

namespace
{

// The last number of each control is its present value, not its default: captureFormatsAndSignal
// finds the first slider at 100, not at 128. The two formats make 0 and 1 the valid format
// indices, which the Filter tests rely on.
FakeVideoSource::Device camera(const QString& name)
{
    return {name,
            {QStringLiteral("640 × 480, YUYV, 30 к/с"), QStringLiteral("1280 × 720, MJPEG, 30 к/с")},
            {{1, QStringLiteral("Brightness"), 0, 255, 1, 128, 100},
             {2, QStringLiteral("Contrast"), 0, 64, 1, 32, 32}}};
}

// Repeats what the capture window does to a still frame, with the same encodeJpeg, so the result
// can be compared pixel for pixel. The conversion to RGB32 is needed because QImage's comparison
// also depends on the pixel format.
QImage afterJpeg75(const QImage& frame)
{
    return QImage::fromData(encodeJpeg(frame, 75), "JPEG").convertToFormat(QImage::Format_RGB32);
}

// The capture window's buttons as one string: S start, P pause, F still,
// C formats, A capture, V signal; lower case when disabled.
QString buttons(const TFEditDShow& w)
{
    // Each button keeps its place in the string, so a failed comparison shows at once which one
    // differs. For example, "spfCAv" means that a format may be chosen, while start, pause, still
    // frame and signal are off.
    QString s;
    s += w.BtnStart->isEnabled() ? 'S' : 's';
    s += w.BtnStop->isEnabled() ? 'P' : 'p';
    s += w.BtnFile->isEnabled() ? 'F' : 'f';
    s += w.cbxFormats->isEnabled() ? 'C' : 'c';
    s += w.CapParam->isEnabled() ? 'A' : 'a';
    s += w.VideoParam->isEnabled() ? 'V' : 'v';
    return s;
}

} // namespace

// Each test builds its own AcqEnv, so settings, messages, files and the remembered device start
// afresh. The environment is declared before the windows that use it and therefore outlives them.
// A slot ending in _data supplies the rows for the test of the same name, which runs once per row.
class TstEditVideo : public QObject
{
    Q_OBJECT
private slots:
    void videoNoDevice_data();
    void videoNoDevice();
    void videoStillFrameAndPause();
    void videoDisconnectAndCancelledConnect();
    void videoSaveFromMemory();
    void captureStateTable();
    void captureItemAndFilter_data();
    void captureItemAndFilter();
    void captureMenuStoresItem();
    void captureStillFrame();
    void stretchImage_data();
    void stretchImage();
    void captureFormatsAndSignal();
    void realSourceWithoutCamera();
    void videoCommandTable_data();
    void videoCommandTable();
    void captureCommandTable();
    void menus();
};

void TstEditVideo::videoNoDevice_data()
{
    QTest::addColumn<bool>("admin");
    QTest::newRow("ordinary user") << false;
    QTest::newRow("administrator") << true;
}

// The device list stays empty, and the constructor alone tries to connect, so the messages are
// there as soon as the window exists. An administrator gets one message and an ordinary user two.
void TstEditVideo::videoNoDevice()
{
    QFETCH(bool, admin);
    AcqEnv e;
    AcquisitionContext c = e.context(3);
    c.isWinAdmin = admin;
    TFEditVideo w(c);
    // The order matters: the note on rights comes before the one on the missing camera. The camera
    // text is thus last in both rows, and its kind is the one checked below.
    QStringList want{TFEditVideo::noCameraText()};
    if (!admin)
        want.prepend(TFEditVideo::notAdminText());
    QCOMPARE(e.messages.texts(), want);
    QCOMPARE(e.messages.shown.last().kind, IMessages::Kind::Warning);
    QVERIFY(!w.SBStop->isEnabled());
    QVERIFY(!w.SBPause->isEnabled());
    QVERIFY(!w.NFoto->isEnabled());
}

void TstEditVideo::videoStillFrameAndPause()
{
    AcqEnv e;
    e.video.deviceList << camera(QStringLiteral("cam"));
    {
        // The inner block ends the window's life before the environment's, so that the checks
        // after it can see what the destructor left behind.
        TFEditVideo w(e.context(3));
        QCOMPARE(w.windowTitle(), QStringLiteral(" Мини-редактор изображений"));
        QCOMPARE(w.SBStop->text(), QStringLiteral(" Стоп-кадр"));
        QCOMPARE(w.MenuVideo->title(), QStringLiteral(" Видеокамера "));
        // With a single device the window connects without asking;
        // videoDisconnectAndCancelledConnect covers the choice between two.
        QVERIFY(e.picked.isEmpty());
        // The fake source's running holds the index of the running device, so 0 means the first
        // camera is live and -1 means none is.
        QCOMPARE(e.video.running, 0);
        QVERIFY(w.SBStop->isEnabled() && w.SBPause->isEnabled() && w.NFoto->isEnabled());
        // Connecting puts the device name into the state shared through the context; it is gone
        // again once the window has ended.
        QCOMPARE(*e.state.videoDevice, QStringLiteral("cam"));
        // No frame yet: nothing taken.
        w.SBStop->click();
        QVERIFY(!w.core().hasPicture());
        // The two test frames differ in size, 8 × 6 and 5 × 5, so a comparison cannot mistake one
        // for the other.
        e.video.showFrame(indexed(8, 6));
        QCOMPARE(w.PanelV->frame(), indexed(8, 6));
        w.SBStop->click();
        QCOMPARE(w.core().picture(), indexed(8, 6));
        // Paused: the preview keeps its frame; the still frame is that frame.
        w.SBPause->click();
        QVERIFY(w.SBPause->isChecked());
        e.video.showFrame(indexed(5, 5));
        QCOMPARE(w.PanelV->frame(), indexed(8, 6));
        // The menu command must take the same picture as the button. The source has already sent
        // the 5 × 5 frame, so this also shows that the still comes from the preview and not from
        // the source's latest frame.
        w.NFoto->trigger();
        QCOMPARE(w.core().picture(), indexed(8, 6));
        // Twice: live again, the button up.
        w.SBPause->click();
        QVERIFY(!w.SBPause->isChecked());
        // Frames sent during the pause were dropped, so a new one has to arrive before the still
        // frame can change.
        e.video.showFrame(indexed(5, 5));
        w.SBStop->click();
        QCOMPARE(w.core().picture(), indexed(5, 5));
        // This covers the click made before any frame had come as well: here that is silent, while
        // the capture window reports it.
        QVERIFY(e.messages.shown.isEmpty());
        // A device that fails later: its reason.
        e.video.fail(QStringLiteral("device lost"));
        QCOMPARE(e.messages.texts(), QStringList{AcquisitionWindow::acquisitionFailureText("device lost")});
    }
    // A connected window releases its device when it ends.
    QCOMPARE(e.video.running, -1);
    QVERIFY(!e.state.videoDevice);
    QVERIFY(e.files().isEmpty());
}

void TstEditVideo::videoDisconnectAndCancelledConnect()
{
    AcqEnv e;
    e.video.deviceList << camera(QStringLiteral("one")) << camera(QStringLiteral("two"));
    // One answer for each time the window asks: index 1 picks "two" in the constructor, and -1
    // cancels the selection that NConnect opens later.
    e.pickAnswers = {1, -1};
    AcquisitionContext c = e.context(3);
    c.isWinAdmin = true;
    TFEditVideo w(c);
    QCOMPARE(e.video.running, 1);
    // Disconnecting stops the device and switches off the still and pause commands, but keeps the
    // name in the shared state. The reconnection below depends on that name.
    w.NDisconn->trigger();
    QCOMPARE(e.video.running, -1);
    QVERIFY(!w.SBStop->isEnabled() && !w.SBPause->isEnabled() && !w.NFoto->isEnabled());
    // The device stays selected: a cancelled selection connects to it again.
    QCOMPARE(*e.state.videoDevice, QStringLiteral("two"));
    w.NConnect->trigger();
    // Two entries prove that the user was asked again. Device 1 running afterwards proves that the
    // cancelled answer fell back on the remembered "two" and not on the first in the list.
    QCOMPARE(e.picked.size(), 2);
    QCOMPARE(e.video.running, 1);
    QVERIFY(e.messages.shown.isEmpty());
}

void TstEditVideo::videoSaveFromMemory()
{
    AcqEnv e;
    e.video.deviceList << camera(QStringLiteral("cam"));
    TFEditVideo w(e.context(3));
    // Noise: its JPEG is larger than the advised size.
    QImage noise(1800, 1800, QImage::Format_RGB32);
    // A fixed seed gives the same noise, and so the same JPEG size, on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        // An RGB32 pixel is one 32-bit word, so a line can be filled as quint32. The top byte is
        // set to 0xff and only the lower 24 bits are random.
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffff);
    }
    w.core().setPicture(noise);
    const QString target = e.exe.filePath(QStringLiteral("saved.jpg"));
    int asked = 0;
    // Takes the place of the file dialog, which would block the test, and counts how often a name
    // is asked for.
    w.chooseSaveFile = [&] {
        ++asked;
        return target;
    };
    w.SBSave->click();
    QCOMPARE(e.messages.texts(), QStringList{TFEditVideo::saveAdviceText()});
    QCOMPARE(asked, 1);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // Guards the test itself: if the noise compressed below the limit, the advice expected above
    // would have no reason to appear.
    QVERIFY(bytes.size() > TFEditVideo::SaveAdviceBytes);
    // The advice does not alter what is saved: the file holds the plain encodeJpeg result at its
    // default quality.
    QCOMPARE(bytes, encodeJpeg(noise));
    // The picture shown is the JPEG now.
    QCOMPARE(w.core().picture(), QImage::fromData(bytes, "JPEG").convertToFormat(QImage::Format_RGB32));
    QCOMPARE(e.files(), QStringList{QStringLiteral("saved.jpg")});

    // A small picture: no advice.
    e.messages.clear();
    // The messages were cleared first, so the advice from the noise picture cannot be taken for a
    // new one. The same chooser answers again, and the second save goes to the same path.
    w.core().setPicture(gradient(30, 20));
    w.SBSave->click();
    QVERIFY(e.messages.shown.isEmpty());
}

// Walks one window through its states in order: built, shown with a device but no format, running,
// paused, running again, closed. Each step starts from the state the previous one left, so the
// steps cannot be reordered.
void TstEditVideo::captureStateTable()
{
    AcqEnv e;
    e.video.deviceList << camera(QStringLiteral("cam"));
    TFEditDShow w(e.context());
    QCOMPARE(w.windowTitle(), QStringLiteral("Видео-захват"));
    QCOMPARE(w.miDevices->title(), QStringLiteral(" Устройства "));
    QCOMPARE(w.deviceItems.size(), 1);
    // The constructor already marks the default device in the menu, but does not select it yet:
    // all the buttons are still off.
    QCOMPARE(w.DefI, w.deviceItems.first());
    QCOMPARE(buttons(w), QStringLiteral("spfcav"));
    w.show();
    // The device is selected when the window is shown, so the checks that follow must wait for
    // that.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Device chosen, no format: the window waits.
    QCOMPARE(w.device(), 0);
    QCOMPARE(w.cbxFormats->count(), 2);
    QCOMPARE(w.cbxFormats->currentIndex(), -1);
    QCOMPARE(buttons(w), QStringLiteral("spfCAv"));
    QCOMPARE(e.video.running, -1);
    // A format: running.
    w.cbxFormats->setCurrentIndex(1);
    // QComboBox emits activated only when a user makes the choice, not on setCurrentIndex. The
    // test therefore emits it by hand; without this the window would never start the device.
    emit w.cbxFormats->activated(1);
    QCOMPARE(e.video.running, 0);
    QCOMPARE(e.video.runningFormat, 1);
    // The chosen format is stored as its index, under the Filter key that captureItemAndFilter
    // sets up beforehand to start a device at once.
    QCOMPARE(e.ini.readInteger(QStringLiteral("DSPack"), QStringLiteral("Filter"), -1), 1);
    QCOMPARE(buttons(w), QStringLiteral("sPFcAV"));
    // Pause: stopped, the format may change.
    w.BtnStop->click();
    QCOMPARE(e.video.running, -1);
    QCOMPARE(buttons(w), QStringLiteral("SpfCAv"));
    // Start takes no new choice: the device resumes with format 1, the one still selected in the
    // list.
    w.BtnStart->click();
    QCOMPARE(e.video.running, 0);
    QCOMPARE(e.video.runningFormat, 1);
    QCOMPARE(buttons(w), QStringLiteral("sPFcAV"));
    // Closing stops the device.
    w.SBExit->click();
    // The window object is still alive here, so it is the exit button that stops the device and
    // not the destructor.
    QCOMPARE(e.video.running, -1);
    QVERIFY(e.messages.shown.isEmpty());
}

// The column "device" is what the window selects, and "running" is the device index the source
// runs, not a format. Item and Filter are strings, so that values which are no numbers can be
// tried too.
void TstEditVideo::captureItemAndFilter_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("running");
    QTest::newRow("second of two, waits") << "1"
                                          << "-1" << 1 << -1;
    QTest::newRow("first, Filter 0 starts") << "0"
                                            << "0" << 0 << 0;
    // The camera has formats 0 and 1, so 7 matches nothing. The device stays selected and the
    // window waits for the user to choose a format.
    QTest::newRow("Filter beyond the list waits") << "0"
                                                  << "7" << 0 << -1;
    // An Item past the end is not replaced by the first device, unlike the negative one in the
    // last row. With no device, the valid Filter 0 starts nothing.
    QTest::newRow("Item beyond the list: no device") << "5"
                                                     << "0" << -1 << -1;
    // Text that is no number counts as a missing setting: Item becomes device 0, and Filter
    // becomes no format, so nothing runs.
    QTest::newRow("no numbers: defaults") << "first"
                                          << "any" << 0 << -1;
    // Filter 1 is a valid format, so the camera runs. The expected 0 is the device's index.
    QTest::newRow("negative Item: the first") << "-3"
                                              << "1" << 0 << 0;
}

void TstEditVideo::captureItemAndFilter()
{
    QFETCH(QString, item);
    QFETCH(QString, filter);
    QFETCH(int, device);
    QFETCH(int, running);
    AcqEnv e;
    e.video.deviceList << camera(QStringLiteral("one")) << camera(QStringLiteral("two"));
    // The settings must be in place before the window is built and shown, because it takes its
    // device and format from them.
    e.ini.writeStrings(QStringLiteral("DSPack"),
                       {{QStringLiteral("Item"), item}, {QStringLiteral("Filter"), filter}});
    TFEditDShow w(e.context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.device(), device);
    QCOMPARE(e.video.running, running);
    QCOMPARE(w.running(), running >= 0);
    if (device < 0)
        QCOMPARE(buttons(w), QStringLiteral("spfcav"));
}

void TstEditVideo::captureMenuStoresItem()
{
    AcqEnv e;
    e.video.deviceList << camera(QStringLiteral("one")) << camera(QStringLiteral("two"));
    // Only two devices exist, so Item 9 leaves the window without a default. The menu choice below
    // then has to do all the work.
    e.ini.writeString(QStringLiteral("DSPack"), QStringLiteral("Item"), QStringLiteral("9"));
    TFEditDShow w(e.context());
    QVERIFY(!w.DefI);
    // Choosing from the menu works before the window is ever shown. It overwrites the useless Item
    // 9, and since no Filter is stored, the window then waits for a format.
    w.deviceItems.at(1)->trigger();
    QCOMPARE(w.device(), 1);
    QCOMPARE(e.ini.readInteger(QStringLiteral("DSPack"), QStringLiteral("Item"), -1), 1);
    QCOMPARE(buttons(w), QStringLiteral("spfCAv"));
}

void TstEditVideo::captureStillFrame()
{
    AcqEnv e;
    e.video.deviceList << camera(QStringLiteral("cam"));
    // With Filter set, the device runs as soon as the window is shown, which is what enables the
    // still frame button.
    e.ini.writeString(QStringLiteral("DSPack"), QStringLiteral("Filter"), QStringLiteral("0"));
    TFEditDShow w(e.context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.running());
    // No frame shown yet: the message.
    w.BtnFile->click();
    QCOMPARE(e.messages.texts(),
             QStringList{TFEditDShow::stillErrorText(QStringLiteral("Кадр не получен."))});
    e.messages.clear();
    // The two frames have opposite shapes, 64 × 48 and 48 × 64, so taking the wrong one would fail
    // on size alone.
    const QImage first = gradient(64, 48);
    const QImage last = gradient(48, 64);
    e.video.showFrame(first);
    e.video.showFrame(last);
    w.BtnFile->click();
    // The frame last shown, through JPEG of quality 75, in memory.
    QCOMPARE(w.core().picture(), afterJpeg75(last));
    // Equality with the expected JPEG would prove little if the compression changed nothing. The
    // picture must differ from the raw frame, and the next check limits by how much.
    QVERIFY(w.core().picture() != toBitmap(last));
    QVERIFY(testpictures::maxChannelDiff(w.core().picture(), last) < 24);
    QVERIFY(e.messages.shown.isEmpty());
    QVERIFY(e.files().isEmpty());
    // Apply: the hand-over file only.
    w.SBOK->click();
    // Until Apply, nothing had been written to disk; only now does LPhoto.bmp appear, together
    // with the result 1.
    QCOMPARE(w.Res(), 1);
    QCOMPARE(e.files(), QStringList{QStringLiteral("LPhoto.bmp")});
}

void TstEditVideo::stretchImage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("doubled");
    QTest::newRow("720 x 240") << QSize(720, 240) << true;
    QTest::newRow("640 x 480") << QSize(640, 480) << false;
    // The limit itself counts as wide: 700 / 300 is exactly 7:3 and is doubled, while 699 / 300
    // falls just below it and is not.
    QTest::newRow("7:3") << QSize(700, 300) << true;
    QTest::newRow("just under 7:3") << QSize(699, 300) << false;
}

void TstEditVideo::stretchImage()
{
    QFETCH(QSize, size);
    QFETCH(bool, doubled);
    const QImage frame = indexed(size.width(), size.height());
    QCOMPARE(needsStretch(frame), doubled);
    // StretchImage doubles whatever it is given, even the rows needsStretch turns down. The
    // decision is the caller's, as the window part below shows.
    const QImage s = StretchImage(frame);
    QCOMPARE(s.size(), QSize(size.width(), size.height() * 2));
    for (int y : {0, size.height() / 2, size.height() - 1})
        for (int x : {0, size.width() - 1}) {
            QCOMPARE(s.pixel(x, 2 * y), frame.pixel(x, y));
            QCOMPARE(s.pixel(x, 2 * y + 1), frame.pixel(x, y));
        }

    // Through the window: a wide still frame comes doubled.
    AcqEnv e;
    e.video.deviceList << camera(QStringLiteral("cam"));
    e.ini.writeString(QStringLiteral("DSPack"), QStringLiteral("Filter"), QStringLiteral("0"));
    TFEditDShow w(e.context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // One colour is enough here, because only the size is compared: 720 × 240 must arrive as 720 ×
    // 480, and 640 × 480 unchanged.
    const QImage solid = [&] {
        QImage i(size, QImage::Format_RGB32);
        i.fill(qRgb(40, 120, 200));
        return i;
    }();
    e.video.showFrame(solid);
    w.BtnFile->click();
    QCOMPARE(w.core().picture().size(), doubled ? QSize(size.width(), size.height() * 2) : size);
}

void TstEditVideo::captureFormatsAndSignal()
{
    AcqEnv e;
    e.video.deviceList << camera(QStringLiteral("cam"));
    TFEditDShow w(e.context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // "Захват": the device's formats; the one chosen runs.
    QStringList offered;
    // Replaces the format dialog: it records what was offered and answers with index 1. The window
    // must then start the device and bring its own format list into step.
    w.chooseFormat = [&](const QStringList& formats, int) {
        offered = formats;
        return 1;
    };
    w.CapParam->trigger();
    QCOMPARE(offered, e.video.deviceList.first().formats);
    QCOMPARE(e.video.runningFormat, 1);
    QCOMPARE(w.cbxFormats->currentIndex(), 1);
    // The signal command is available only while the device runs, so the format has to be chosen
    // before the next part.
    QVERIFY(w.VideoParam->isEnabled());
    // "Сигнал": the controls, live.
    bool shown = false;
    // Replaces running the dialog, which arrives with its sliders already built from the device's
    // controls. A failed QCOMPARE in here leaves only the lambda, and the shown flag proves that
    // it was called at all.
    w.execVideoSignal = [&](TFVideoSignal& d) {
        shown = true;
        QCOMPARE(d.sliders.size(), 2);
        QCOMPARE(d.sliders.first()->value(), 100);
        d.sliders.first()->setValue(180);
    };
    w.VideoParam->trigger();
    QVERIFY(shown);
    // Nothing accepted the dialog: moving the slider was enough to change the control from 100 to
    // 180 at the source.
    QCOMPARE(e.video.deviceList.first().controls.first().value, 180);
    QVERIFY(e.messages.shown.isEmpty());
}

void TstEditVideo::realSourceWithoutCamera()
{
    QtVideoSource source;
    const QStringList devices = source.devices();
    // The expectations below hold only with no camera attached, so the test is skipped on a
    // machine that has one.
    if (!devices.isEmpty())
        QSKIP("this machine has a camera");
    QVERIFY(source.formats(0).isEmpty());
    QVERIFY(source.controls(0).isEmpty());
    // With no device 0, the lists above come back empty, but starting must throw, so that a window
    // can tell the user the reason.
    QVERIFY_THROWS_EXCEPTION(VideoError, source.start(
                                             0, -1, [](const QImage&) {}, [](const QString&) {}));
    AcqEnv e;
    // Borrows everything from the test environment except the video source, which is the real one.
    // Messages and settings therefore still end up where the test can read them.
    AcquisitionContext real{e.stills, source, e.messages, e.ini, e.state, e.exe.path()};
    TFEditDShow w(real);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.deviceItems.isEmpty());
    QCOMPARE(w.device(), -1);
    TFEditVideo v(real);
    QVERIFY(!v.SBStop->isEnabled());
    // Only the last message is compared, since a note on administrator rights may come before it.
    QCOMPARE(e.messages.last(), TFEditVideo::noCameraText());
}

void TstEditVideo::videoCommandTable_data()
{
    QTest::addColumn<bool>("withCamera");
    QTest::newRow("no camera") << false;
    QTest::newRow("connected") << true;
}

void TstEditVideo::videoCommandTable()
{
    QFETCH(bool, withCamera);
    AcqEnv e;
    if (withCamera)
        e.video.deviceList << camera(QStringLiteral("cam"));
    AcquisitionContext c = e.context(3);
    // Keeps the administrator note out, so that without a camera only the missing camera is
    // reported.
    c.isWinAdmin = true;
    TFEditVideo w(c);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The menu commands must follow the connection just as the buttons do; both rows check this
    // before the table is compared.
    QCOMPARE(w.NFoto->isEnabled(), withCamera);
    QCOMPARE(w.NPause->isEnabled(), withCamera);
    // Without a camera the window has said so already.
    e.messages.clear();
    // The commands shared by the picture editors come from pictureEditorCommands; only the four
    // that belong to this window are listed here.
    testsupport::checkCommands(
        &w,
        testsupport::pictureEditorCommands("Автоматически рисовать рамку 3x4",
                                           {
                                               {"NConnect", {}, "Подключиться к устройству"},
                                               {"NDisconn", {}, "Отключиться от устройства"},
                                               {"SBStop", {}, "Получить стоп-кадр", "SBStop"},
                                               {"SBPause", {}, "Пауза", "SBPause"},
                                           }),
        &e.messages);
    // The caption on the button has a leading space and the tooltip has none, while the menu
    // command for the same action uses a longer text. All three are fixed separately.
    QCOMPARE(w.SBStop->text(), QStringLiteral(" Стоп-кадр"));
    QCOMPARE(w.SBStop->toolTip(), QStringLiteral("Стоп-кадр"));
    QCOMPARE(w.NFoto->text(), QStringLiteral("Получить стоп-кадр"));
}

void TstEditVideo::captureCommandTable()
{
    AcqEnv e;
    e.video.deviceList << camera(QStringLiteral("cam"));
    TFEditDShow w(e.context());
    w.show();
    // Waits for the window to be active, not merely exposed, because the key press at the end must
    // meet working shortcuts.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Kept as a lambda because the same table must hold in all three states: waiting, running and
    // paused.
    const auto checkAll = [&w, &e] {
        testsupport::checkCommands(&w,
                                   {
                                       {"BtnStart", {}, "Старт", "BtnStart"},
                                       {"BtnStop", {}, "Пауза", "BtnStop"},
                                       {"BtnFile", {}, "Стоп-кадр", "BtnFile"},
                                       {"CapParam", {}, "Захват"},
                                       {"VideoParam", {}, "Сигнал"},
                                       {"NSaveBmp", {}, "Сохранить снимок в файл", "SBSaveBmp"},
                                       {"N5", {}, "Применить", "SBOK"},
                                       {"SBBack", {}, "Отменить изменения", "SBBack"},
                                       {"SBExit", {}, " Выход ", "SBExit"},
                                       // Crop without Enter here.
                                       {"N3", {}, "Вырезать выделенную часть изображения", "SBGrabFrame"},
                                       {"NFrame", {}, "Автоматически рисовать рамку 3x4"},
                                       // No Open, Save or turns: hidden with their buttons.
                                       {"SBOpen", {}, "Открыть файл", "SBOpen"},
                                       {"SBSave", {}, "Сохранить в файл", "SBSave"},
                                       {"SBLeft", {}, "Повернуть на 90° против часовой стрелки", "SBLeft"},
                                       {"SB_180", {}, "Повернуть на 180°", "SB_180"},
                                       {"SBRight", {}, "Повернуть на 90° по часовой стрелке", "SBRight"},
                                   },
                                   &e.messages);
    };
    // Device chosen, no format.
    checkAll();
    QVERIFY(!w.NStart->isEnabled() && !w.NStop->isEnabled() && !w.NFile->isEnabled());
    // isHidden tells whether the button itself was hidden, so the result does not depend on the
    // state of its parents.
    for (const char* hidden : {"SBOpen", "SBSave", "SBLeft", "SB_180", "SBRight"})
        QVERIFY2(w.findChild<QToolButton*>(QString::fromLatin1(hidden))->isHidden(), hidden);
    // The same action under two names, compared as pointers: changing one changes the other.
    QCOMPARE(w.N5, w.NOK);
    // Running.
    w.cbxFormats->setCurrentIndex(1);
    emit w.cbxFormats->activated(1);
    QCOMPARE(e.video.running, 0);
    QVERIFY(!w.NStart->isEnabled() && w.NStop->isEnabled() && w.NFile->isEnabled());
    checkAll();
    // Paused.
    w.BtnStop->click();
    QVERIFY(w.NStart->isEnabled() && !w.NStop->isEnabled() && !w.NFile->isEnabled());
    checkAll();
    // Enter crops nothing here.
    int crops = 0;
    // Counts the triggers of the crop command itself, so a shortcut that reached it would be
    // noticed even with nothing selected to crop.
    connect(w.N3, &QAction::triggered, &w, [&crops] { ++crops; });
    QTest::keyClick(&w, Qt::Key_Return);
    QCOMPARE(crops, 0);
}

void TstEditVideo::menus()
{
    AcqEnv e;
    e.video.deviceList << camera(QStringLiteral("one")) << camera(QStringLiteral("two"));
    TFEditVideo video(e.context(3));
    // menuText puts each menu into one string: the title, a colon, then the entries parted by
    // bars, with a dash for a separator. Spaces inside the titles count.
    QCOMPARE(menuText(video.MainMenu), editorMenus(QStringLiteral("Автоматически рисовать рамку 3x4"),
                                                   {" Видеокамера : Подключиться к устройству | Отключиться "
                                                    "от устройства | - | Получить стоп-кадр"}));
    TFEditDShow capture(e.context());
    // No " Файл " here; " Правка " without the turns.
    QCOMPARE(menuText(capture.MainMenu),
             (QStringList{" Устройства : one | two", " Настройка : Захват | Сигнал",
                          " Правка : Применить | Автоматически рисовать рамку 3x4 | "
                          "Вырезать выделенную часть изображения | - | Отменить изменения",
                          " Выход "}));
}

// The tests open real widgets, so they need the full QApplication that this macro creates here.
// The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstEditVideo)
#include "tst_editvideo.moc"
