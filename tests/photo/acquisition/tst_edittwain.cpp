// The scanner window of Service "TWAIN": the source picked at creation (a
// cancel keeps scanning on), the device's settings before a scan, the
// picture without touching undo, the resources message, failures; it leaves
// the program folder's files alone.
#include "acqenv.h"
#include "editorcommands.h"
#include "menutext.h"
#include "photo/acquisition/TFEditTwain.h"
#include "photo/acquisition/TFScanSource.h"
#include "pictures.h"
#include "tests/support/commandtable.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

using namespace photo;
using testpictures::indexed;

namespace
{

// The empty second member is the failure text, so this result counts as a successful scan.
FakeStillSource::Device::Result shot(const QImage& picture)
{
    return {FakeStillSource::frames(picture), {}};
}

// Scans without asking: the settings dialog confirmed as it stands.
void confirmSettings(TFEditTwain& w)
{
    w.execScanSource = [](TFScanSource&) { return true; };
    w.scanProgress = [](int) { return true; };
}

} // namespace

// Unlike the still window, this one selects and connects its source in the constructor, so the
// device list, picker answers and failures have to be set in AcqEnv before the window is created.
// A scan then goes through two callbacks: execScanSource stands for the settings dialog and
// scanProgress for the progress display. Tests that scan must set them first, mostly through
// confirmSettings().
class TstEditTwain : public QObject
{
    Q_OBJECT
private slots:
    void pickerAndItsCancel();
    void connectFailures_data();
    void connectFailures();
    void scanKeepsUndo();
    void settingsDialogOfTheDevice();
    void tooLargePicture();
    void failingScanKeepsPicture();
    void leavesFilesAlone();
    void commandTable_data();
    void commandTable();
    void menus();
};

// The picker offers all three sources, the camera included, as this window does not filter by
// kind. The state is shared by three windows in turn: cancel gives a, answer 1 gives b, and the
// next cancel keeps b.
void TstEditTwain::pickerAndItsCancel()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("a"))
                        << FakeStillSource::scanner(QStringLiteral("b"))
                        << FakeStillSource::camera(QStringLiteral("c"));
    e.stills.device(QStringLiteral("b")).results << shot(indexed(3, 2));
    // The two sources give pictures of different shape, 3 × 2 and 2 × 3, so the final comparison
    // shows which one was scanned.
    e.stills.device(QStringLiteral("a")).results << shot(indexed(2, 3));
    // Cancelled with nothing scanned before: the first source.
    {
        TFEditTwain w(e.context());
        QCOMPARE(w.windowTitle(), QStringLiteral("Мини-редактор изображений"));
        QCOMPARE(w.MenuTwain->title(), QStringLiteral(" Twain-устройство "));
        QCOMPARE(e.picked.size(), 1);
        QCOMPARE(e.picked.first().size(), 3);
        QVERIFY(w.SBScan->isEnabled());
        QVERIFY(w.NScan->isEnabled());
        QCOMPARE(e.state.twainDevice, QStringLiteral("a"));
    }
    e.pickAnswers = {1};
    {
        TFEditTwain w(e.context());
        // The selection is recorded as soon as the window is created; no scan has taken place yet.
        QCOMPARE(e.state.twainDevice, QStringLiteral("b"));
    }
    // Cancelled later: the source scanned from last.
    TFEditTwain w(e.context());
    QCOMPARE(e.picked.size(), 3);
    QCOMPARE(e.state.twainDevice, QStringLiteral("b"));
    confirmSettings(w);
    w.SBScan->click();
    QCOMPARE(w.core().picture(), indexed(3, 2));
    QVERIFY(e.messages.shown.isEmpty());
}

// An empty failure means that listing the devices succeeds but finds none; the window then
// supplies its own reason text.
void TstEditTwain::connectFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("library fails") << "Out of memory"
                                   << "Out of memory";
    QTest::newRow("no device") << ""
                               << "Устройства не найдены.";
}

// A failed connection in the constructor gives one warning and leaves a usable window with
// scanning disabled, from which NConnect can try again.
void TstEditTwain::connectFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    AcqEnv e;
    e.stills.listFailure = failure;
    TFEditTwain w(e.context());
    QVERIFY(!w.SBScan->isEnabled());
    QVERIFY(!w.NScan->isEnabled());
    QCOMPARE(e.messages.texts(),
             QStringList{QStringLiteral("Не удалось подключиться к устройству! Ошибка:\n") + reason});
    QCOMPARE(e.messages.shown.first().kind, IMessages::Kind::Warning);
    // Connecting again once a device is there.
    e.stills.listFailure.clear();
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("a"));
    w.NConnect->trigger();
    // No answer is scripted, so the picker was cancelled and the only source taken.
    QVERIFY(w.SBScan->isEnabled());
}

// A scan replaces the picture without recording an undo step. The turn of the 4 × 6 picture is the
// only step there is, so one undo after the scan goes straight back to 4 × 6 and the scanned 9 × 4
// picture is gone.
void TstEditTwain::scanKeepsUndo()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("a"));
    e.stills.device(QStringLiteral("a")).results << shot(indexed(9, 4));
    TFEditTwain w(e.context());
    confirmSettings(w);
    w.core().setPicture(indexed(4, 6));
    w.SBLeft->click();
    QVERIFY(w.SBBack->isEnabled());
    w.SBScan->click();
    QCOMPARE(w.core().picture(), indexed(9, 4));
    // Undo after the scan restores the picture before the turn.
    QVERIFY(w.SBBack->isEnabled());
    w.SBBack->click();
    QCOMPARE(w.core().picture(), indexed(4, 6));
}

void TstEditTwain::settingsDialogOfTheDevice()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("a"));
    // Valid only while the device list does not change; it is used below to see what the window
    // wrote to the device.
    FakeStillSource::Device& d = e.stills.device(QStringLiteral("a"));
    d.results << shot(indexed(5, 5));
    TFEditTwain w(e.context());
    w.scanProgress = [](int) { return true; };
    // Cancelled: no image, nothing asked of the device.
    w.execScanSource = [](TFScanSource&) { return false; };
    w.SBScan->click();
    QVERIFY(!w.core().hasPicture());
    QCOMPARE(d.acquisitions, 0);
    QString mode;
    int width = 0;
    QList<double> shown;
    // The values are copied out and compared later: QCOMPARE contains a plain return, which does
    // not compile in a callback that returns bool.
    w.execScanSource = [&](TFScanSource& s) {
        mode = s.ComboMode->currentText();
        width = s.minimumWidth();
        shown = {s.SEResolution->value(), s.SEWidth->value(), s.SEHeight->value()};
        // Entries are found by their data, the device's own word for the mode, because the text
        // shown is translated.
        s.ComboMode->setCurrentIndex(s.ComboMode->findData(QStringLiteral("Color")));
        s.SEResolution->setValue(150);
        s.SEWidth->setValue(40);
        return true;
    };
    w.SBScan->click();
    QCOMPARE(mode, QStringLiteral("Оттенки серого"));
    // The dialog must be wider than its title text, or the title would be cut off.
    QVERIFY(width >
            QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Параметры сканирования")));
    QCOMPARE(shown, (QList<double>{300, 25.4, 50.8}));
    QCOMPARE(d.values.value(QStringLiteral("mode")).toString(), QStringLiteral("Color"));
    QCOMPARE(d.values.value(QStringLiteral("resolution")).toDouble(), 150.0);
    QCOMPARE(d.values.value(QStringLiteral("tl-x")).toDouble(), 0.0);
    // The width set in the dialog is measured from the origin: with tl-x at 0, a width of 40 mm
    // puts the right edge at 40.
    QCOMPARE(d.values.value(QStringLiteral("br-x")).toDouble(), 40.0);
    QCOMPARE(w.core().picture(), indexed(5, 5));
}

// The frame only declares its size and carries no pixels: 40000 pixels of 3 bytes make 120000
// bytes a line, and 40000 lines make 4.8 billion bytes. The window has to refuse it with the
// resources message and keep the old picture.
void TstEditTwain::tooLargePicture()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("a"));
    ScanFrame huge;
    huge.format = ScanFrame::Format::Rgb;
    huge.pixelsPerLine = 40000;
    huge.bytesPerLine = 120000;
    huge.lines = 40000;
    e.stills.device(QStringLiteral("a")).results << FakeStillSource::Device::Result{ScanData{huge}, {}};
    TFEditTwain w(e.context());
    confirmSettings(w);
    w.core().setPicture(indexed(3, 3));
    w.SBScan->click();
    QCOMPARE(e.messages.texts(), QStringList{AcquisitionWindow::resourcesText()});
    QCOMPARE(e.messages.shown.first().kind, IMessages::Kind::Error);
    QCOMPARE(w.core().picture(), indexed(3, 3));
}

// Covers three ways to fail: an error during a scan, a second such error after a good scan, and a
// device that no longer opens. None of them may touch the picture shown.
void TstEditTwain::failingScanKeepsPicture()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("a"));
    FakeStillSource::Device& d = e.stills.device(QStringLiteral("a"));
    d.results << FakeStillSource::Device::Result{{}, QStringLiteral("Error during device I/O")}
              << shot(indexed(2, 2));
    TFEditTwain w(e.context());
    confirmSettings(w);
    w.core().setPicture(indexed(3, 3));
    w.SBScan->click();
    QCOMPARE(e.messages.texts(), QStringList{QStringLiteral(
                                     "Не удалось получить изображение! Ошибка:\nError during device I/O")});
    QCOMPARE(w.core().picture(), indexed(3, 3));
    // The device is opened again for the next scan.
    w.SBScan->click();
    QCOMPARE(w.core().picture(), indexed(2, 2));
    // One opening came from the constructor, the other from the scan after the failure.
    QCOMPARE(e.stills.opened, 2);
    // A device that cannot be opened any more.
    d.results << FakeStillSource::Device::Result{{}, QStringLiteral("Device busy")};
    w.SBScan->click();
    // From here on the failure comes from opening the device, not from scanning, yet the user gets
    // the same text.
    d.openFails = true;
    w.SBScan->click();
    // Skips the first message, already checked above, and expects the two later ones to be equal.
    QCOMPARE(e.messages.texts().mid(1),
             QStringList(2, QStringLiteral("Не удалось получить изображение! Ошибка:\nDevice busy")));
    QCOMPARE(w.core().picture(), indexed(2, 2));
}

void TstEditTwain::leavesFilesAlone()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("a"));
    e.stills.device(QStringLiteral("a")).results << shot(indexed(6, 8));
    // Files with these names may belong to someone else who shares the program folder, so they are
    // put there beforehand and must still be listed afterwards.
    for (const char* name : {"tmp.jpg", "tmp.bmp"}) {
        QFile f(e.exe.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("another workstation's");
    }
    {
        TFEditTwain w(e.context());
        confirmSettings(w);
        w.SBScan->click();
        w.SBOK->click();
        QCOMPARE(w.Res(), 1);
        QCOMPARE(w.picture(), indexed(6, 8));
    }
    // QDir sorts names without regard to case by default, which puts LPhoto.bmp first.
    QCOMPARE(e.files(), (QStringList{"LPhoto.bmp", "tmp.bmp", "tmp.jpg"}));
}

void TstEditTwain::commandTable_data()
{
    QTest::addColumn<bool>("withScanner");
    QTest::newRow("no device") << false;
    QTest::newRow("connected") << true;
}

// The constructor's warning has to be cleared before the command check, which is given the same
// message list.
void TstEditTwain::commandTable()
{
    QFETCH(bool, withScanner);
    AcqEnv e;
    if (withScanner)
        e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("a"));
    TFEditTwain w(e.context());
    // Without a device the window has said so already.
    QCOMPARE(e.messages.shown.isEmpty(), withScanner);
    e.messages.clear();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.NScan->isEnabled(), withScanner);
    testsupport::checkCommands(
        &w,
        testsupport::pictureEditorCommands("Выравнивать рамку автоматически",
                                           {
                                               {"NConnect", {}, "Подключиться к устройству"},
                                               {"SBScan", {}, "Получить изображение", "SBScan"},
                                           }),
        &e.messages);
    QCOMPARE(w.SBScan->text(), QStringLiteral("Получить изображение"));
    QVERIFY(w.isVisible());
}

// A source is present, so the constructor connects without a warning. The device menu has no
// command to disconnect and none for settings, as the settings come up with each scan.
void TstEditTwain::menus()
{
    AcqEnv e;
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("a"));
    TFEditTwain w(e.context());
    QCOMPARE(menuText(w.MainMenu),
             editorMenus(QStringLiteral("Выравнивать рамку автоматически"),
                         {" Twain-устройство : Подключиться к устройству | - | Получить изображение"}));
}

QTEST_MAIN(TstEditTwain)
#include "tst_edittwain.moc"
