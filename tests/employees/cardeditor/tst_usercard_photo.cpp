// The employee card's photo button reaches the program's acquisition windows
// through the main window: a picture scanned, photographed or taken from a
// video frame in each window becomes the card's photo; a stored photo shows
// after the chooser and the editor read a small one.

#include "core/coresupport.h"

#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "employees/cardeditor/TFUserCard.h"
#include "photo/TFLPhoto.h"
#include "photo/acquisition/stillsource.h"
#include "photo/acquisition/videosource.h"
#include "photo/acquisition/windows.h"
#include "photo/pictops.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "support/acquisitiondriver.h"
#include "tests/photo/smallread.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace photo;

namespace
{

// A superadmin's workstation on a fresh database, its settings file in the
// database's folder.
struct Workstation {
    explicit Workstation(int photoDevice) : dm(session, messages, launcher, clock)
    {
        session.ExeDir = t->folder() + QLatin1Char('/');
        session.Ini = &ini;
        session.IsSuperAdmin = true;
        session.OperPlantId = 1;
        session.PhotoDevice = photoDevice;
        dm.connect(t->params());
        main = std::make_unique<TFMain>(dm, firm, oper, session, messages, launcher, clock);
    }

    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))};
    IniFile ini{t->folder() + QStringLiteral("/Velcora.INI")};
    TMainDM dm;
    TDMFirm firm{dm};
    TDMOper oper{dm};
    std::unique_ptr<TFMain> main;
};

} // namespace

class TstUserCardPhoto : public QObject
{
    Q_OBJECT
private slots:
    void pictureFromEachWindow_data();
    void pictureFromEachWindow();
    void storedPhotoShownAfterASmallRead();
};

void TstUserCardPhoto::pictureFromEachWindow_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("photoDevice");
    QTest::newRow("TWAIN") << "TWAIN" << 0;
    QTest::newRow("WIA camera") << "WIA" << 1;
    QTest::newRow("WIA scanner") << "WIA" << 2;
    QTest::newRow("WIA video") << "WIA" << 3;
    QTest::newRow("DShow") << "DShow" << 0;
}

void TstUserCardPhoto::pictureFromEachWindow()
{
    QFETCH(QString, service);
    QFETCH(int, photoDevice);
    Workstation ws(photoDevice);

    ws.ini.writeStrings(QStringLiteral("Params"), {{QStringLiteral("Service"), service},
                                                   {QStringLiteral("Photo"), QString::number(photoDevice)}});
    ws.ini.writeString(QStringLiteral("DSPack"), QStringLiteral("Filter"), QStringLiteral("0"));
    QImage picture(36, 48, QImage::Format_RGB32);
    picture.fill(qRgb(30, 140, 90));
    FakeStillSource stills;
    stills.deviceList << FakeStillSource::scanner(QStringLiteral("s"))
                      << FakeStillSource::camera(QStringLiteral("c"));
    for (FakeStillSource::Device& d : stills.deviceList)
        d.results << FakeStillSource::Device::Result{FakeStillSource::frames(picture), {}};
    FakeVideoSource video;
    video.deviceList << FakeVideoSource::Device{QStringLiteral("cam"), {QStringLiteral("640 × 480")}, {}};
    Acquisition acquisition(stills, video, ws.messages, [&ws] {
        return Acquisition::Session{ws.session.Ini, ws.session.ExeDir, ws.session.PhotoDevice, true};
    });
    acquisition.pickDevice = [](QWidget*, const QStringList&) { return 0; };
    acquisition.runWindow = [&](QDialog& d) { testsupport::takeAndApply(d, video, picture); };
    ws.main->setAcquisitionWindows(acquisition.windows());

    TFUserCard card(*ws.main);
    card.execLPhoto = [](TFLPhoto& d) {
        for (QPushButton* b : {d.BBTwain, d.BBWia, d.BBds})
            if (b->isVisibleTo(&d) && b->isEnabled())
                b->click();
        d.BBOKClick();
        return d.result();
    };
    card.BBPhotoClick();
    QVERIFY2(ws.messages.shown.isEmpty(), qPrintable(ws.messages.texts().join('\n')));
    QVERIFY(card.FPhoto);
    // A flat colour comes through JPEG 75 of the still frame unchanged enough.
    const QImage got = card.picture().image.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(got.size(), picture.size());
    const QRgb p = got.pixel(18, 24);
    QVERIFY(std::abs(qRed(p) - 30) <= 2 && std::abs(qGreen(p) - 140) <= 2 && std::abs(qBlue(p) - 90) <= 2);
    // Nothing but the hand-over file beside the settings and the database.
    QStringList files =
        QDir(ws.t->folder()).entryList({QStringLiteral("*.bmp"), QStringLiteral("*.jpg")}, QDir::Files);
    QCOMPARE(files, QStringList{QStringLiteral("LPhoto.bmp")});
}

// After the chooser and the editor read a 300 x 400 photo, the card of a
// person whose stored photo is 1000 x 1000 shows it.
void TstUserCardPhoto::storedPhotoShownAfterASmallRead()
{
    QVERIFY(testpictures::readSmallPhotoInChooserAndEditor());
    Workstation ws(0);
    const QByteArray stored = testpictures::photoJpeg(1000, 1000);
    ws.dm.database().execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME) values (5, 'Орлов')"));
    ws.dm.database().execute(QStringLiteral("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (5, ?)"),
                             {stored});

    TFUserCard card(*ws.main);
    card.NewCard = false;
    card.UID = 5;
    card.ManualCreate();
    QVERIFY2(ws.messages.shown.isEmpty(), qPrintable(ws.messages.texts().join('\n')));
    QCOMPARE(card.picture().image.size(), QSize(1000, 1000));
    QCOMPARE(card.picture().jpeg, stored);
    QVERIFY(!card.FPhoto);
}

QTEST_MAIN(TstUserCardPhoto)
#include "tst_usercard_photo.moc"
