// The chooser with the program's acquisition windows on fake devices: each
// Service shows its button enabled, a picture taken in each window reaches
// the chooser's photo, and the program folder gets no file but LPhoto.bmp.
#include "acqenv.h"
#include "photo/TFLPhoto.h"
#include "photo/acquisition/windows.h"
#include "photo/pictops.h"
#include "pictures.h"
#include "support/acquisitiondriver.h"

#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace photo;
using testpictures::gradient;

// Runs the whole way from the chooser to the hand-over file once for each row of the data table.
// The row's Service and Photo values go into the settings file and the session. The chooser is
// then built on the acquisition windows, its one visible button is clicked, and the window that
// opens is driven by a callback instead of a user. The same picture is queued on both still
// devices and handed to the video driver, so the expected result depends on the row only through
// JPEG encoding.
class TstAcquisitionChooser : public QObject
{
    Q_OBJECT
private slots:
    void eachService_data();
    void eachService();
};

// photoDevice is the Photo setting: under WIA, 1 asks for a camera, 2 for a scanner and 3 for
// video. jpeg75 marks the one row whose picture arrives through JPEG compression at quality 75.
void TstAcquisitionChooser::eachService_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("photoDevice");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("jpeg75");
    QTest::newRow("TWAIN") << "TWAIN" << 0 << "BBTwain" << false;
    QTest::newRow("WIA camera") << "WIA" << 1 << "BBWia" << false;
    QTest::newRow("WIA scanner") << "WIA" << 2 << "BBWia" << false;
    QTest::newRow("WIA video") << "WIA" << 3 << "BBWia" << false;
    QTest::newRow("DShow") << "DShow" << 0 << "BBds" << true;
}

void TstAcquisitionChooser::eachService()
{
    QFETCH(QString, service);
    QFETCH(int, photoDevice);
    QFETCH(QString, button);
    QFETCH(bool, jpeg75);
    AcqEnv e;
    const QImage picture = gradient(40, 30);
    e.stills.deviceList << FakeStillSource::scanner(QStringLiteral("s"))
                        << FakeStillSource::camera(QStringLiteral("c"));
    // Whichever still device the row leads to has one picture to give.
    for (FakeStillSource::Device& d : e.stills.deviceList)
        d.results << FakeStillSource::Device::Result{FakeStillSource::frames(picture), {}};
    e.video.deviceList << FakeVideoSource::Device{QStringLiteral("cam"), {QStringLiteral("640 × 480")}, {}};
    e.ini.writeStrings(QStringLiteral("Params"), {{QStringLiteral("Service"), service},
                                                  {QStringLiteral("Photo"), QString::number(photoDevice)}});
    e.ini.writeString(QStringLiteral("DSPack"), QStringLiteral("Filter"), QStringLiteral("0"));
    // The TWAIN window offers the two sources: the scanner is taken.
    e.pickAnswers = {0};

    Acquisition acquisition(e.stills, e.video, e.messages, [&] {
        return Acquisition::Session{&e.ini, e.exe.path() + QLatin1Char('/'), photoDevice, true};
    });
    // The temporary context dies at the end of this line, but the copied callback captures e
    // itself, so it stays valid as long as e does.
    acquisition.pickDevice = e.context().pickDevice;
    acquisition.runWindow = [&](QDialog& d) { testsupport::takeAndApply(d, e.video, picture); };

    TFLPhoto chooser(e.ini, e.messages, e.exe.path(), acquisition.windows());
    // The chooser is never shown, so isVisible() would be false for each button; isVisibleTo()
    // tells whether a button would appear together with the chooser.
    for (QPushButton* b : {chooser.BBTwain, chooser.BBWia, chooser.BBds}) {
        QCOMPARE(b->isVisibleTo(&chooser), b->objectName() == button);
        // The shown one is enabled; a hidden one is disabled with its command.
        QCOMPARE(b->isEnabled(), b->objectName() == button);
    }
    chooser.findChild<QPushButton*>(button)->click();
    QCOMPARE(chooser.Res, 1);
    // JPEG loses detail, so the expected image goes through the same encoding. The conversion to
    // RGB32 matters because QImage equality also compares the pixel format.
    const QImage want =
        jpeg75 ? QImage::fromData(encodeJpeg(picture, 75), "JPEG").convertToFormat(QImage::Format_RGB32)
               : picture;
    QCOMPARE(chooser.Photo(), want);
    chooser.BBOK->click();
    QCOMPARE(chooser.Res, 1);
    QCOMPARE(chooser.Photo(), want);
    QVERIFY2(e.messages.shown.isEmpty(), qPrintable(e.messages.texts().join('\n')));
    QCOMPARE(e.files(), QStringList{QStringLiteral("LPhoto.bmp")});
    // Reading the hand-over file back shows that the picture on disk equals the one in memory.
    QCOMPARE(loadPicture(chooser.handOverPath()), want);
}

QTEST_MAIN(TstAcquisitionChooser)
#include "tst_acquisitionchooser.moc"
