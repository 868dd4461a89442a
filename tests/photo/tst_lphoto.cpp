// The photo chooser: file list, preview, turns, the result table, device
// buttons through fake windows, the hand-over file.
#include "photo/TFLPhoto.h"
#include "photo/TFPictEditor.h"
#include "photo/pictops.h"
#include "pictures.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "tests/support/commandtable.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace photo;
using testpictures::indexed;

namespace
{

// Drives TFLPhoto through its list, buttons and keys and checks what it leaves behind: the
// preview, Res, Photo(), the messages and the hand-over file. Env gives each test its own folders,
// INI file and messages, and makes device windows whose run returns a preset result at once, so
// nothing waits for a device. Where a test acts in the picture editor, it replaces the chooser's
// runEditor with a function that works on the editor directly. Env has to be made before the
// chooser and outlive it, because the window makers keep a pointer to it.
class FakeWindow : public IPhotoWindow
{
public:
    FakeWindow(int res, QImage picture) : m_res(res), m_picture(std::move(picture)) {}
    int run() override { return m_res; }
    QImage picture() const override { return m_picture; }

private:
    int m_res;
    QImage m_picture;
};

// The program's folder and the picture folder are kept apart, so the hand-over BMP does not turn
// up in the file list. Members are built in the order declared, and ini takes its path from exe,
// so exe has to stay above it.
struct Env {
    QTemporaryDir exe;
    QTemporaryDir pictures;
    IniFile ini{exe.filePath(QStringLiteral("Velcora.INI"))};
    ScriptedMessages messages;
    QStringList opened; // device windows made, by name
    // Read when a device window is made, not when its maker is, so a test may replace it in
    // between.
    QImage devicePicture = indexed(6, 8);

    // The BMP keeps its pixels exactly and can be compared with indexed; the JPEGs are lossy and
    // are compared by size or by decoding them again. The upper-case extension and the PNG try the
    // list's filter.
    Env()
    {
        QVERIFY(indexed(5, 4).save(pictures.filePath(QStringLiteral("a.bmp")), "BMP"));
        QVERIFY(testpictures::gradient(16, 12).save(pictures.filePath(QStringLiteral("b.jpg")), "JPEG", 90));
        QVERIFY(testpictures::gradient(12, 16).save(pictures.filePath(QStringLiteral("c.JPG")), "JPEG", 90));
        QVERIFY(indexed(3, 3).save(pictures.filePath(QStringLiteral("d.png")), "PNG"));
        QFile broken(pictures.filePath(QStringLiteral("broken.jpg")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Starts with a JPEG's first bytes but holds no picture. The space after the last escape
        // matters: without it the b, a hexadecimal digit, would be taken into the escape.
        broken.write("\xFF\xD8\xFF broken");
    }
    PhotoWindowMaker maker(const QString& name, int res)
    {
        return [this, name, res](QWidget* owner) -> std::unique_ptr<IPhotoWindow> {
            Q_ASSERT(owner);
            opened << name;
            return std::make_unique<FakeWindow>(res, devicePicture);
        };
    }
    // The makers are bound by position, so this order has to match the members of
    // AcquisitionWindows. A result of 1 stands for a picture taken.
    AcquisitionWindows devices(int res = 1)
    {
        return {maker(QStringLiteral("twain"), res), maker(QStringLiteral("wiaStill"), res),
                maker(QStringLiteral("wiaVideo"), res), maker(QStringLiteral("dshow"), res)};
    }
    QString handOver() const { return exe.filePath(QStringLiteral("LPhoto.bmp")); }
};

// Making the item current sets off the preview, which is ready on return; an item that is already
// current sends no change signal. A failed check returns only from this helper, not from the
// calling test.
void pick(TFLPhoto& w, const QString& name)
{
    const auto items = w.FileListBox1->findItems(name, Qt::MatchExactly);
    QVERIFY(items.size() == 1);
    w.FileListBox1->setCurrentItem(items.first());
}

} // namespace

class TstLPhoto : public QObject
{
    Q_OBJECT
private slots:
    void fileListPreviewAndTurns();
    void brokenFileLeavesNothingChosen();
    void cameraPhotoOpens();
    void serviceButtons_data();
    void serviceButtons();
    void wiaWindowByPhotoDevice_data();
    void wiaWindowByPhotoDevice();
    void resTable_data();
    void resTable();
    void okOnJpegWritesItsBmp();
    void okWriteFailureKeepsChooserOpen();
    void editorGetsThePreview();
    void placementKept();
    void commandTable_data();
    void commandTable();
};

void TstLPhoto::fileListPreviewAndTurns()
{
    Env e;
    TFLPhoto w(e.ini, e.messages, e.exe.path());
    QCOMPARE(w.windowTitle(), QStringLiteral(" Выбор фотографии"));
    w.setFolder(e.pictures.path());
    QStringList names;
    for (int i = 0; i < w.FileListBox1->count(); ++i)
        names << w.FileListBox1->item(i)->text();
    // The list goes by extension, whatever its case, and not by content, hence broken.jpg is in
    // and d.png is out.
    QCOMPARE(names, (QStringList{"a.bmp", "b.jpg", "broken.jpg", "c.JPG"}));
    QVERIFY(w.preview().isNull());

    pick(w, QStringLiteral("a.bmp"));
    QCOMPARE(w.preview(), indexed(5, 4));
    QVERIFY(!w.Image1->pixmap().isNull());
    pick(w, QStringLiteral("c.JPG"));
    QCOMPARE(w.preview().size(), QSize(12, 16));

    pick(w, QStringLiteral("a.bmp"));
    w.SBLeft->click();
    QCOMPARE(w.preview(), RebuildRotatedBitmap(indexed(5, 4), 90));
    w.SBRight->click();
    // Turning back restores each pixel: 5 x 4 becomes 4 x 5 and then 5 x 4 again, with no loss.
    QCOMPARE(w.preview(), indexed(5, 4));
    w.SB_180->click();
    QCOMPARE(w.preview(), RebuildRotatedBitmap(indexed(5, 4), 180));
    w.SBClear->click();
    QVERIFY(w.preview().isNull());
    w.SBLeft->click(); // nothing to turn
    QVERIFY(w.preview().isNull());
    QVERIFY(e.messages.shown.isEmpty());
}

void TstLPhoto::brokenFileLeavesNothingChosen()
{
    Env e;
    TFLPhoto w(e.ini, e.messages, e.exe.path());
    w.setFolder(e.pictures.path());
    // A good pick comes first, so the failed one has an earlier preview to remove.
    pick(w, QStringLiteral("a.bmp"));
    pick(w, QStringLiteral("broken.jpg"));
    QCOMPARE(e.messages.shown.size(), 1);
    QCOMPARE(e.messages.shown.first().kind, IMessages::Kind::Error);
    QCOMPARE(e.messages.last(),
             QStringLiteral("Не удалось открыть файл ") +
                 QDir::toNativeSeparators(e.pictures.filePath(QStringLiteral("broken.jpg"))) +
                 QStringLiteral(" !"));
    // A failed pick leaves nothing chosen: "OK" hands over no photo.
    QVERIFY(w.preview().isNull());
    w.BBOK->click();
    QCOMPARE(w.Res, 0);
    QVERIFY(w.Photo().isNull());
    QVERIFY(!QFile::exists(e.handOver()));
}

void TstLPhoto::cameraPhotoOpens()
{
    Env e;
    QVERIFY(testpictures::cameraJpeg(e.pictures.filePath(QStringLiteral("camera.jpg")), 8200, 6150));
    TFLPhoto w(e.ini, e.messages, e.exe.path());
    w.setFolder(e.pictures.path());
    pick(w, QStringLiteral("camera.jpg"));
    QCOMPARE(e.messages.texts(), QStringList{});
    // Both sides shrink by the same factor, 8200 / 4096 = 6150 / 3072, about 2.002, which keeps
    // the 4:3 shape. Plain halving would give 4100 x 3075.
    QCOMPARE(w.preview().size(), QSize(4096, 3072));
}

void TstLPhoto::serviceButtons_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("shown");
    QTest::newRow("absent") << QString() << QString();
    QTest::newRow("TWAIN") << "TWAIN"
                           << "BBTwain";
    QTest::newRow("WIA") << "WIA"
                         << "BBWia";
    QTest::newRow("DShow") << "DShow"
                           << "BBds";
    // Service names are matched in exact case; these near misses show no device button.
    QTest::newRow("wia lower case") << "wia" << QString();
    QTest::newRow("Twain") << "Twain" << QString();
    QTest::newRow("DSHOW") << "DSHOW" << QString();
}

void TstLPhoto::serviceButtons()
{
    QFETCH(QString, service);
    QFETCH(QString, shown);
    Env e;
    if (!service.isNull())
        e.ini.writeString(QStringLiteral("Params"), QStringLiteral("Service"), service);
    // Each service is tried with and without windows, because the service decides which button
    // shows and the maker whether it is enabled.
    for (bool withWindows : {false, true}) {
        TFLPhoto w(e.ini, e.messages, e.exe.path(), withWindows ? e.devices() : AcquisitionWindows{});
        QCOMPARE(w.Serv, service.isNull() ? QString() : service);
        for (QPushButton* b : {w.BBTwain, w.BBWia, w.BBds}) {
            QCOMPARE(!b->isHidden(), b->objectName() == shown);
            // Until a device window exists its button stays disabled; a
            // hidden one is disabled with its command.
            QCOMPARE(b->isEnabled(), withWindows && !b->isHidden());
        }
        QVERIFY(!w.BBEditPict->isHidden());
    }
    TFLPhoto w(e.ini, e.messages, e.exe.path());
    QCOMPARE(w.BBTwain->text(), QStringLiteral("Twain-устройство"));
    QCOMPARE(w.BBWia->text(), QStringLiteral("WIA-устройство"));
    QCOMPARE(w.BBds->text(), QStringLiteral("Видео-захват"));
}

void TstLPhoto::wiaWindowByPhotoDevice_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("window");
    QTest::newRow("camera") << 1 << "wiaStill";
    QTest::newRow("scanner") << 2 << "wiaStill";
    QTest::newRow("video") << 3 << "wiaVideo";
}

void TstLPhoto::wiaWindowByPhotoDevice()
{
    QFETCH(int, device);
    QFETCH(QString, window);
    Env e;
    // Without this service the WIA button is hidden and disabled, and a click on a disabled button
    // does nothing.
    e.ini.writeString(QStringLiteral("Params"), QStringLiteral("Service"), QStringLiteral("WIA"));
    e.ini.writeInteger(QStringLiteral("Params"), QStringLiteral("Photo"), device);
    TFLPhoto w(e.ini, e.messages, e.exe.path(), e.devices());
    QCOMPARE(w.PhotoDevice, device);
    w.BBWia->click();
    QCOMPARE(e.opened, QStringList{window});
    QCOMPARE(w.Res, 1);
    QCOMPARE(w.preview(), e.devicePicture);
}

// Res is 0 when nothing is handed over, 1 for a picture and 2 for a cleared one. A listed file
// counts only with OK, while a device picture or an applied edit counts at once and survives the
// close box; Cancel drops a device picture again.
void TstLPhoto::resTable_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("res");
    QTest::newRow("cancel") << "cancel" << 0;
    QTest::newRow("esc after a file") << "pick esc" << 0;
    QTest::newRow("ok untouched") << "ok" << 0;
    QTest::newRow("ok with nothing selected") << "pick none ok" << 0;
    QTest::newRow("cleared") << "pick clear ok" << 2;
    QTest::newRow("cleared empty") << "clear ok" << 2;
    QTest::newRow("cleared, then a file") << "clear pick ok" << 1;
    QTest::newRow("file") << "pick ok" << 1;
    QTest::newRow("file, close box") << "pick close" << 0;
    QTest::newRow("twain, close box") << "twain close" << 1;
    QTest::newRow("twain, cancel") << "twain cancel" << 0;
    QTest::newRow("twain, ok") << "twain ok" << 1;
    // The window still answers 1 but brings an empty picture, which does not count.
    QTest::newRow("twain refused, ok") << "twain0 ok" << 0;
    QTest::newRow("wia, close box") << "wia close" << 1;
    QTest::newRow("video capture, close box") << "ds close" << 1;
    QTest::newRow("editor applied, close box") << "pick apply edit close" << 1;
    QTest::newRow("editor left, close box") << "pick edit close" << 0;
    // OK on a picture over the limit opens the editor; leaving it unapplied takes back even the 1
    // from the device.
    QTest::newRow("too large, editor left") << "twain big ok" << 0;
    QTest::newRow("too large, editor applied") << "big apply ok" << 1;
    QTest::newRow("file, then a failed pick, ok") << "pick broken ok" << 0;
    QTest::newRow("twain, then a failed pick, close box") << "twain broken close" << 0;
}

// Plays the words of a row in order against one chooser, then checks the outcome once the window
// has closed. The size of big comes from 1024 x 3 = 3072 bytes a row, times 1707 rows = 5,243,904,
// plus 54 bytes of BMP headers.
void TstLPhoto::resTable()
{
    QFETCH(QString, steps);
    QFETCH(int, res);
    Env e;
    // A picture whose BMP of 24 bits is 5,243,958 bytes.
    QImage big(1024, 1707, QImage::Format_RGB32);
    big.fill(qRgb(1, 2, 3));
    if (steps.contains(QLatin1String("big")))
        QVERIFY(big.save(e.pictures.filePath(QStringLiteral("big.bmp")), "BMP"));
    TFLPhoto w(e.ini, e.messages, e.exe.path(), e.devices());
    w.setFolder(e.pictures.path());
    // The step "apply" only sets this flag; it takes effect when a later step opens the editor, so
    // "apply" has to come before "edit" or "ok".
    bool applyInEditor = false;
    int editorRuns = 0;
    w.runEditor = [&](TFPictEditor& editor) {
        ++editorRuns;
        if (!applyInEditor)
            return;
        TPictEditCore& c = editor.core();
        // The mouse works in the editor's coordinates, where the picture starts at this offset.
        // Dragging from (1, 1) to (4, 4) selects 3 x 3 pixels, as the end point is not included.
        const QPoint off = c.kind().pictureOffset;
        c.mouseDown(off + QPoint(1, 1));
        c.mouseMove(off + QPoint(4, 4));
        c.mouseUp(off + QPoint(4, 4));
        c.crop();
        editor.SBOKClick();
    };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Env sets no Service here, so the device buttons are hidden and disabled; the device steps
    // therefore call the click handlers directly.
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("pick"))
            pick(w, QStringLiteral("a.bmp"));
        else if (step == QLatin1String("big"))
            pick(w, QStringLiteral("big.bmp"));
        else if (step == QLatin1String("broken"))
            pick(w, QStringLiteral("broken.jpg"));
        else if (step == QLatin1String("none"))
            w.FileListBox1->setCurrentRow(-1);
        else if (step == QLatin1String("clear"))
            w.SBClear->click();
        else if (step == QLatin1String("ok"))
            w.BBOK->click();
        else if (step == QLatin1String("cancel"))
            w.BBCancel->click();
        else if (step == QLatin1String("esc"))
            QTest::keyClick(&w, Qt::Key_Escape);
        else if (step == QLatin1String("close"))
            w.close();
        else if (step == QLatin1String("twain"))
            w.BBTwainClick();
        else if (step == QLatin1String("twain0")) {
            e.devicePicture = QImage();
            w.BBTwainClick();
        } else if (step == QLatin1String("wia"))
            w.BBWiaClick();
        else if (step == QLatin1String("ds"))
            w.BBdsClick();
        else if (step == QLatin1String("apply"))
            applyInEditor = true;
        else if (step == QLatin1String("edit"))
            w.BBEditPict->click();
        else
            QFAIL(qPrintable(step));
    }
    QVERIFY(!w.isVisible());
    QCOMPARE(w.Res, res);
    if (res == 1)
        QVERIFY(!w.Photo().isNull());
    if (steps.contains(QLatin1String("big"))) {
        QCOMPARE(editorRuns, 1);
        QCOMPARE(e.messages.texts().first(), TFLPhoto::tooLargeText());
        // No oversized hand-over file is ever left.
        QVERIFY(!QFile::exists(e.handOver()) || QFileInfo(e.handOver()).size() <= MaxHandOverBytes);
    }
    if (steps == QLatin1String("big apply ok")) {
        QCOMPARE(w.Photo(), big.copy(1, 1, 3, 3));
        QImage onDisk(e.handOver(), "BMP");
        QCOMPARE(onDisk.convertToFormat(QImage::Format_RGB32), w.Photo());
    }
}

void TstLPhoto::okOnJpegWritesItsBmp()
{
    Env e;
    TFLPhoto w(e.ini, e.messages, e.exe.path());
    w.setFolder(e.pictures.path());
    pick(w, QStringLiteral("b.jpg"));
    w.BBOK->click();
    QCOMPARE(w.Res, 1);
    QFile f(e.handOver());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    // Byte 28 of a BMP is the low byte of its bit count: 14 bytes of file header, then 14 bytes
    // into the info header.
    QCOMPARE(int(quint8(bytes.at(28))), 24);
    QImage back;
    QVERIFY(back.loadFromData(bytes, "BMP"));
    // The expected pixels come from decoding the same file, since a lossy JPEG need not match the
    // gradient it was made from.
    const QImage jpeg = loadPicture(e.pictures.filePath(QStringLiteral("b.jpg")));
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), jpeg);
    QCOMPARE(w.Photo(), jpeg);
}

void TstLPhoto::okWriteFailureKeepsChooserOpen()
{
    Env e;
    // A folder at the hand-over path makes opening the file for writing fail, without a change to
    // any permissions.
    QVERIFY(QDir(e.exe.path()).mkdir(QStringLiteral("LPhoto.bmp")));
    TFLPhoto w(e.ini, e.messages, e.exe.path());
    w.setFolder(e.pictures.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    pick(w, QStringLiteral("a.bmp"));
    w.BBOK->click();
    QCOMPARE(w.Res, 0);
    QVERIFY(w.isVisible());
    QCOMPARE(e.messages.shown.size(), 1);
    QVERIFY(e.messages.last().startsWith(QStringLiteral("Не удалось записать файл ")));
}

void TstLPhoto::editorGetsThePreview()
{
    Env e;
    TFLPhoto w(e.ini, e.messages, e.exe.path());
    w.setFolder(e.pictures.path());
    // Starts as a picture that is not null, so a null one afterwards proves that the editor was
    // run with an empty picture.
    QImage seen(1, 1, QImage::Format_RGB32);
    w.runEditor = [&](TFPictEditor& editor) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Редактор изображений"));
        seen = editor.core().picture();
    };
    w.BBEditPict->click();
    QVERIFY(seen.isNull());
    pick(w, QStringLiteral("a.bmp"));
    w.BBEditPict->click();
    QCOMPARE(seen, indexed(5, 4));
    QCOMPARE(w.Res, 0);
}

void TstLPhoto::placementKept()
{
    Env e;
    {
        TFLPhoto w(e.ini, e.messages, e.exe.path());
        w.resize(700, 480);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.BBCancel->click();
    }
    // The default of 0 stands for a missing key, so 700 has to come from the first chooser, which
    // kept its size although it was cancelled.
    QCOMPARE(e.ini.readInteger(QStringLiteral("FLPhoto"), QStringLiteral("Width"), 0), 700);
    TFLPhoto again(e.ini, e.messages, e.exe.path());
    QCOMPARE(again.size(), QSize(700, 480));
}

void TstLPhoto::commandTable_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("withWindows");
    QTest::newRow("TWAIN with its window") << "TWAIN" << true;
    QTest::newRow("WIA without a window") << "WIA" << false;
    QTest::newRow("DShow with its window") << "DShow" << true;
}

void TstLPhoto::commandTable()
{
    QFETCH(QString, service);
    QFETCH(bool, withWindows);
    Env e;
    e.ini.writeString(QStringLiteral("Params"), QStringLiteral("Service"), service);
    TFLPhoto w(e.ini, e.messages, e.exe.path(), withWindows ? e.devices() : AcquisitionWindows{});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    testsupport::checkCommands(&w,
                               {
                                   {"BBTwain", {}, "Twain-устройство", "BBTwain"},
                                   {"BBWia", {}, "WIA-устройство", "BBWia"},
                                   {"BBds", {}, "Видео-захват", "BBds"},
                                   {"BBEditPict", {}, "Редактор изображений", "BBEditPict"},
                                   {"BBOK", {}, "OK", "BBOK"},
                                   {"BBCancel", Qt::Key_Escape, "Отменить", "BBCancel"},
                               },
                               &e.messages);
    // A failed check inside checkCommands returns only from there, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed())
        return;
    // Esc cancels once.
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(w.Res, 0);
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(!w.isVisible());
}

// Supplies main with the application object that widgets need. The moc file follows because a
// Q_OBJECT class defined in a .cpp needs its generated code in the same unit.
QTEST_MAIN(TstLPhoto)
#include "tst_lphoto.moc"
