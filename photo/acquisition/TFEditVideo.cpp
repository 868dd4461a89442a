/*
 * Shows a live camera beside the editor and takes the current frame as a picture. The constructor
 * ends by connecting; from then on the callback given to video.start writes frames to m_frame and
 * PanelV unless m_paused is set, and SBFotoClick passes m_frame to takePicture. m_device ≥ 0 means
 * that this window has started the video, and the commands and the destructor go by it. The chosen
 * camera's name is kept in ctx().state; the panel sizes are read from the ini in the constructor
 * and written in done.
 */
#include "photo/acquisition/TFEditVideo.h"

#include "photo/PictureView.h"
#include "photo/acquisition/VideoPreview.h"
#include "photo/acquisition/videosource.h"
#include "photo/pictops.h"
#include "shared/actionbutton.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace photo
{

namespace
{

const QString placementSection = QStringLiteral("FEditVideo");
const QString keyPanelWidth = QStringLiteral("Panel1.Width");
const QString keyPreviewHeight = QStringLiteral("PanelV.Height");

} // namespace

EditorWindowKind editVideoKind(std::function<QSize()> area)
{
    EditorWindowKind k = pictEditorKind();
    k.caption = QStringLiteral(" Мини-редактор изображений");
    k.autoFrameSection = QStringLiteral("TFEditVideo");
    k.frameCaption = QStringLiteral("Автоматически рисовать рамку 3x4");
    k.pictureOffset = QPoint(0, 33);
    k.tooLargeMessage = QStringLiteral(
        "Слишком большой размер изображения! Уменьшите разрешение или вырежьте требуемую часть.");
    k.displayArea = std::move(area);
    return k;
}

QString TFEditVideo::notAdminText()
{
    return QStringLiteral(
        "Программа запущена под обычным пользователем. Возможно, вам нужны права администратора "
        "для подключения к WIA-устройству.");
}

QString TFEditVideo::noCameraText()
{
    return QStringLiteral("WIA-камера не подключена!");
}

QString TFEditVideo::saveAdviceText()
{
    return QStringLiteral(
        "Слишком большой размер фотографии! Рекомендуется уменьшить разрешение фотоаппарата или "
        "вырезать требуемую часть изображения.");
}

TFEditVideo::TFEditVideo(const AcquisitionContext& ctx, QWidget* parent)
    : AcquisitionWindow(editVideoKind([this] { return displayArea(); }), ctx, parent)
{
    setObjectName(QStringLiteral("FEditVideo"));
    SBStop =
        addToolButton(QStringLiteral("SBStop"), QStringLiteral(" Стоп-кадр"), QStringLiteral("Стоп-кадр"));
    SBPause = addToolButton(QStringLiteral("SBPause"), QStringLiteral("Пауза"), QStringLiteral("Пауза"));
    MenuVideo = addMenu(QStringLiteral(" Видеокамера "));
    NConnect = addMenuCommand(this, MenuVideo, "NConnect", QStringLiteral("Подключиться к устройству"), {},
                              [this] { ConnectToCamera(); });
    NDisconn = addMenuCommand(this, MenuVideo, "NDisconn", QStringLiteral("Отключиться от устройства"), {},
                              [this] { DisconnectFromCamera(); });
    MenuVideo->addSeparator();
    NFoto = addMenuCommand(this, MenuVideo, "SBStop", QStringLiteral("Получить стоп-кадр"), {},
                           [this] { SBFotoClick(); });
    NPause = addNamedCommand(this, "SBPause", QStringLiteral("Пауза"), {}, [this] { SBPauseClick(); });
    NPause->setCheckable(true);
    updateCommands();
    // SBStop stands for NFoto with its own caption and hint.
    takeAction(SBStop, NFoto);
    takeAction(SBPause, NPause);

    // The picture on the left, the video panel on the right behind the splitter.
    Splitter1 = new QSplitter(Qt::Horizontal, client());
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Both splitters get an empty pane: the left one of Splitter1 lies under the picture, which is
    // raised over it, and the lower one of Splitter2 takes the height the preview doesn't use.
    Splitter1->addWidget(new QWidget(Splitter1));
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Splitter2 = new QSplitter(Qt::Vertical, Panel1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    PanelV = new VideoPreview(Splitter2);
    Splitter2->addWidget(PanelV);
    Splitter2->addWidget(new QWidget(Splitter2));
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Splitter2);
    Splitter1->addWidget(Panel1);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({480, 320});
    Splitter2->setSizes({240, 200});
    IFoto->raise();
    // Comes after setSizes, because it takes the sum of the current sizes and only shifts the
    // split.
    restorePlacement();

    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        core().PressImage();
        refresh();
    });

    ConnectToCamera();
}

// Besides stopping the video this forgets the camera's name, which the menu's disconnect keeps. A
// window opened later then has no earlier camera to fall back on.
TFEditVideo::~TFEditVideo()
{
    if (m_device >= 0) {
        DisconnectFromCamera();
        ctx().state.videoDevice.reset();
    }
}

QSize TFEditVideo::displayArea() const
{
    return areaBeside(Panel1, Splitter1);
}

void TFEditVideo::layoutClient()
{
    AcquisitionWindow::layoutClient();
    placeBelow(Splitter1, core().kind().pictureOffset.y());
}

void TFEditVideo::updateCommands()
{
    AcquisitionWindow::updateCommands();
    const bool connected = m_device >= 0;
    NFoto->setEnabled(connected);
    NPause->setEnabled(connected);
    // A checkable action flips its own mark when clicked; this brings it back in line with
    // m_paused, which stays unchanged without a device.
    NPause->setChecked(m_paused);
}

void TFEditVideo::ConnectToCamera()
{
    if (m_device >= 0)
        return;
    std::optional<QString>& selected = ctx().state.videoDevice;
    const QStringList devices = ctx().video.devices();
    const int chosen = pick(devices);
    if (chosen >= 0)
        selected = devices.at(chosen);
    else if (!ctx().isWinAdmin)
        messages().information(notAdminText());
    // The camera is remembered by name and its position looked up anew: "B" in {A, B} gives 1, and
    // −1 with a warning once B is gone. After a cancelled list the name chosen before is used.
    const int device = selected ? int(devices.indexOf(*selected)) : -1;
    if (device < 0) {
        messages().warning(noCameraText());
        return;
    }
    try {
        ctx().video.start(
            device, -1,
            [this](const QImage& frame) {
                // Pausing drops frames here and leaves the source running. PanelV and m_frame both
                // keep the last frame, so a still taken during the pause is the one on screen.
                if (m_paused)
                    return;
                m_frame = frame;
                PanelV->setFrame(frame);
            },
            [this](const QString& reason) { messages().error(acquisitionFailureText(reason)); });
    } catch (const VideoError& e) {
        messages().error(acquisitionFailureText(e.reason));
        return;
    }
    // Set only after start has returned without an exception; a failed start leaves the window
    // disconnected and its commands disabled.
    m_device = device;
    m_paused = false;
    updateCommands();
}

void TFEditVideo::DisconnectFromCamera()
{
    ctx().video.stop();
    m_device = -1;
    m_paused = false;
    updateCommands();
}

void TFEditVideo::SBFotoClick()
{
    // No frame yet: nothing to take.
    if (m_device < 0 || m_frame.isNull())
        return;
    takePicture(m_frame);
}

void TFEditVideo::SBPauseClick()
{
    if (m_device >= 0)
        m_paused = !m_paused;
    updateCommands();
}

// The picture is encoded once: the same bytes are decoded for the editor and written to the file.
// takePicture runs before the file name is asked for, so a cancelled dialog still leaves the JPEG
// version in the editor.
void TFEditVideo::SBSaveClick()
{
    if (!core().hasPicture())
        return;
    QByteArray jpeg;
    try {
        jpeg = encodeJpeg(core().picture());
        // From here on the picture shown is the JPEG.
        if (const QImage shown = decodePicture(jpeg); !shown.isNull())
            takePicture(shown);
    } catch (const std::exception& e) {
        messages().error(QString::fromStdString(e.what()));
        return;
    }
    // Advice only: the save goes on whatever the size.
    if (jpeg.size() > SaveAdviceBytes)
        messages().information(saveAdviceText());
    const QString name = chooseSaveFile();
    if (name.isEmpty())
        return;
    try {
        writeFileWhole(name, jpeg);
    } catch (const std::exception& e) {
        messages().error(QString::fromStdString(e.what()));
    }
}

void TFEditVideo::restorePlacement()
{
    const int width = ctx().ini.readInteger(placementSection, keyPanelWidth, 0);
    const int height = ctx().ini.readInteger(placementSection, keyPreviewHeight, 0);
    // With sizes 480 and 320 and a stored width of 300, the sum 800 is split into 500 and 300. A
    // stored width above the sum leaves 1 for the other pane, since 0 would collapse it. A missing
    // value reads as 0 and keeps the sizes as they are.
    if (width > 0)
        Splitter1->setSizes(
            {std::max(1, Splitter1->sizes().value(0) + Splitter1->sizes().value(1) - width), width});
    if (height > 0)
        Splitter2->setSizes(
            {height, std::max(1, Splitter2->sizes().value(0) + Splitter2->sizes().value(1) - height)});
}

void TFEditVideo::savePlacement()
{
    try {
        ctx().ini.writeStrings(placementSection, {{keyPanelWidth, QString::number(Panel1->width())},
                                                  {keyPreviewHeight, QString::number(PanelV->height())}});
    } catch (const IniWriteError&) {
        // The panel sizes are a convenience; a read-only settings file must not stop the window.
    }
}

// Saves before the base call, while the panels still have the sizes the user left.
void TFEditVideo::done(int r)
{
    savePlacement();
    AcquisitionWindow::done(r);
}

} // namespace photo
