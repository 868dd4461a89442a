/*
 * Runs a video input beside the picture editor and turns the last frame received into an editor
 * picture. Control goes from device to format to start: OnSelectDevice fills the format list,
 * cbxOnSelect or CapParamClick sets m_format, and both end in BtnStartClick, whose callback stores
 * each frame in m_frame and shows it in PanelV. BtnFileClick passes that frame through JPEG to
 * takePicture. m_device, m_started and m_running decide in updateCommands which commands are
 * offered. A running source holds callbacks into the window, so it has to be stopped before the
 * window goes.
 */
#include "photo/acquisition/TFEditDShow.h"

#include "photo/PictureView.h"
#include "photo/acquisition/TFVideoSignal.h"
#include "photo/acquisition/VideoPreview.h"
#include "photo/acquisition/videosource.h"
#include "photo/pictops.h"
#include "shared/actionbutton.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace photo
{

namespace
{

const QString section = QStringLiteral("DSPack");
const QString keyItem = QStringLiteral("Item");
const QString keyFilter = QStringLiteral("Filter");
// Quality of a still frame.
constexpr int StillQuality = 75;
constexpr int ToolbarHeight = 46;

} // namespace

EditorWindowKind editDShowKind(std::function<QSize()> area)
{
    EditorWindowKind k = pictEditorKind();
    k.caption = QStringLiteral("Видео-захват");
    // The same section name as in editPictKind, so the two windows share what is kept there about
    // the automatic frame.
    k.autoFrameSection = QStringLiteral("TFEditPict");
    k.frameCaption = QStringLiteral("Автоматически рисовать рамку 3x4");
    // layoutClient takes this y as the top of the splitter: the toolbar fills 0 to 46 and Panel2
    // gets the remaining 92 − 46 = 46 pixels.
    k.pictureOffset = QPoint(8, 92);
    k.displayArea = std::move(area);
    k.undoKeepsReduction = false;
    return k;
}

QImage StretchImage(const QImage& picture)
{
    const QImage src = toBitmap(picture);
    QImage out(src.width(), src.height() * 2, QImage::Format_RGB32);
    out.fill(transparentColor(src));
    for (int y = 0; y < src.height(); ++y) {
        const auto* line = src.constScanLine(y);
        std::memcpy(out.scanLine(2 * y), line, size_t(src.width()) * 4);
        std::memcpy(out.scanLine(2 * y + 1), line, size_t(src.width()) * 4);
    }
    return out;
}

// The height is tested first so that an empty picture never divides by zero. 720×288 gives 2.5 −
// 1.333 = 1.167 and is stretched; 1920×1080 gives 1.778 − 1.333 = 0.444 and stays as it is.
bool needsStretch(const QImage& picture)
{
    return picture.height() > 0 && double(picture.width()) / picture.height() - 4.0 / 3.0 >= 1;
}

QString TFEditDShow::stillErrorText(const QString& reason)
{
    return QStringLiteral("Ошибка при загрузке стоп-кадра:") + QLatin1Char('\n') + reason;
}

TFEditDShow::TFEditDShow(const AcquisitionContext& ctx, QWidget* parent)
    : AcquisitionWindow(editDShowKind([this] { return displayArea(); }), ctx, parent)
{
    setObjectName(QStringLiteral("FEditDShow"));
    // No Open, Save or turns here (updateCommands hides them); crop is
    // SBGrabFrame and N3, without Enter.
    fileMenu()->menuAction()->setVisible(false);
    SBGrabFrame = SBCaptSave;
    SBGrabFrame->setObjectName(QStringLiteral("SBGrabFrame"));
    // The qualified name is needed: this class has its own N5, which hides the inherited one and
    // gets its value only afterwards.
    N3 = PictEditWindow::N5;
    N3->setObjectName(QStringLiteral("N3"));
    N3->setShortcuts({});
    N5 = NOK; // SBOK's command, in the menu here
    N5->setObjectName(QStringLiteral("N5"));
    editMenu()->insertAction(NBack, N5);
    // " Правка ": the frame, crop, apply, undo.
    editMenu()->removeAction(NFrame);
    editMenu()->insertAction(N3, NFrame);
    editMenu()->removeAction(NBack);
    editMenu()->addAction(NBack);

    SBSaveBmp = new QToolButton(toolbar());
    SBSaveBmp->setObjectName(QStringLiteral("SBSaveBmp"));
    SBSaveBmp->setText(QStringLiteral("Сохранить снимок"));
    SBSaveBmp->setToolTip(QStringLiteral("Сохранить снимок в файл"));
    SBSaveBmp->setAutoRaise(true);
    SBSaveBmp->setFocusPolicy(Qt::NoFocus);
    takeAction(SBSaveBmp, addNamedCommand(this, "NSaveBmp", QStringLiteral("Сохранить снимок в файл"), {},
                                          [this] { SBSaveBmpClick(); }));
    toolbarLayout()->insertWidget(0, SBSaveBmp);

    // Menus: " Устройства ", " Настройка " before " Правка ".
    miDevices = new QMenu(QStringLiteral(" Устройства "), MainMenu);
    MenuSetup = new QMenu(QStringLiteral(" Настройка "), MainMenu);
    MainMenu->insertMenu(editMenu()->menuAction(), miDevices);
    MainMenu->insertMenu(editMenu()->menuAction(), MenuSetup);
    CapParam = addMenuCommand(this, MenuSetup, "CapParam", QStringLiteral("Захват"), {},
                              [this] { CapParamClick(); });
    VideoParam = addMenuCommand(this, MenuSetup, "VideoParam", QStringLiteral("Сигнал"), {},
                                [this] { VideoParamClick(); });

    Panel2 = new QWidget(client());
    Panel2->setObjectName(QStringLiteral("Panel2"));
    cbxFormats = new QComboBox(Panel2);
    cbxFormats->setObjectName(QStringLiteral("cbxFormats"));
    cbxFormats->setMinimumContentsLength(24);
    // The width comes from the 24 characters set above and not from the longest entry, so the row
    // keeps its size when another device brings other format names.
    cbxFormats->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    BtnStart = new QPushButton(QStringLiteral("Старт"), Panel2);
    BtnStop = new QPushButton(QStringLiteral("Пауза"), Panel2);
    BtnFile = new QPushButton(QStringLiteral("Стоп-кадр"), Panel2);
    BtnStart->setObjectName(QStringLiteral("BtnStart"));
    BtnStop->setObjectName(QStringLiteral("BtnStop"));
    BtnFile->setObjectName(QStringLiteral("BtnFile"));
    NStart = addCommand(this, QStringLiteral("Старт"), {}, [this] { BtnStartClick(); });
    NStop = addCommand(this, QStringLiteral("Пауза"), {}, [this] { BtnStopClick(); });
    NFile = addCommand(this, QStringLiteral("Стоп-кадр"), {}, [this] { BtnFileClick(); });
    for (const auto& [b, a] :
         {std::pair{BtnStart, NStart}, std::pair{BtnStop, NStop}, std::pair{BtnFile, NFile}}) {
        followAction(b, a);
        b->setAutoDefault(false);
    }
    auto* row = new QHBoxLayout(Panel2);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(cbxFormats);
    row->addWidget(BtnStart);
    row->addWidget(BtnStop);
    row->addWidget(BtnFile);
    row->addStretch(1);

    RxSplitter1 = new QSplitter(Qt::Horizontal, client());
    RxSplitter1->setObjectName(QStringLiteral("RxSplitter1"));
    // An empty pane that only holds the place of the picture. IFoto isn't added to the splitter;
    // it is raised further down so that this pane can't cover it.
    RxSplitter1->addWidget(new QWidget(RxSplitter1));
    PanelV = new VideoPreview(RxSplitter1);
    RxSplitter1->addWidget(PanelV);
    RxSplitter1->setStretchFactor(0, 1);
    RxSplitter1->setSizes({400, 400});
    IFoto->raise();

    // The input devices, counted from 0; the one of [DSPack] Item opens.
    const int stored = ctx.ini.readInteger(section, keyItem, 0);
    // A negative Item counts as 0. An Item past the end, say 3 with two devices, matches no entry:
    // DefI stays null and the first show opens nothing.
    const int index = stored < 0 ? 0 : stored;
    const QStringList names = ctx.video.devices();
    for (int i = 0; i < names.size(); ++i) {
        QAction* item = miDevices->addAction(names.at(i));
        item->setData(i);
        deviceItems << item;
        if (i == index)
            DefI = item;
        connect(item, &QAction::triggered, this, [this, i] { OnSelectDevice(i); });
    }

    // activated comes only from a choice by the user, not from setCurrentIndex. So OnSelectDevice
    // has to call cbxOnSelect itself, and CapParamClick can set the index without a second start.
    connect(cbxFormats, &QComboBox::activated, this, [this] { cbxOnSelect(); });
    connect(RxSplitter1, &QSplitter::splitterMoved, this, [this] {
        core().PressImage();
        refresh();
    });

    // current may be −1 while no format is chosen, but the dialog needs a valid row, hence the
    // lower bound 0. Cancel gives −1, which CapParamClick takes as "keep the format".
    chooseFormat = [this](const QStringList& formats, int current) {
        bool ok = false;
        const QString f =
            QInputDialog::getItem(this, QStringLiteral("Захват"), QStringLiteral("Формат захвата:"), formats,
                                  std::max(0, current), false, &ok);
        return ok ? int(formats.indexOf(f)) : -1;
    };
    execVideoSignal = [](TFVideoSignal& d) { d.exec(); };
    chooseBmpFile = [this] {
        QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить снимок"), QString(),
                                                    QStringLiteral("*.bmp"));
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".bmp");
        return name;
    };
    updateCommands();
}

// The callbacks given to video.start capture this, and the source belongs to the context, not to
// the window; a source left running would call into a destroyed object.
TFEditDShow::~TFEditDShow()
{
    if (m_running)
        ctx().video.stop();
}

QSize TFEditDShow::displayArea() const
{
    return areaBeside(PanelV, RxSplitter1);
}

void TFEditDShow::layoutClient()
{
    AcquisitionWindow::layoutClient();
    const int w = client()->width();
    toolbar()->setGeometry(0, 0, w, ToolbarHeight);
    Panel2->setGeometry(0, ToolbarHeight, w, core().kind().pictureOffset.y() - ToolbarHeight);
    placeBelow(RxSplitter1, core().kind().pictureOffset.y());
}

// Opens the stored device on the first show only. After done has stopped the video, a second show
// leaves it stopped until the user starts it again.
void TFEditDShow::showEvent(QShowEvent* event)
{
    AcquisitionWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (DefI)
        OnSelectDevice(DefI->data().toInt());
}

void TFEditDShow::writeSetting(const QString& key, int value)
{
    try {
        ctx().ini.writeInteger(section, key, value);
    } catch (const IniWriteError& e) {
        messages().error(QString::fromStdString(e.what()));
    }
}

void TFEditDShow::updateCommands()
{
    AcquisitionWindow::updateCommands();
    for (QAction* a : {N1, N4, NLeft, N_180, NRight})
        a->setVisible(false);
    const bool device = m_device >= 0;
    CapParam->setEnabled(device);
    VideoParam->setEnabled(device && m_running);
    NStart->setEnabled(device && m_started && !m_running);
    NStop->setEnabled(device && m_running);
    NFile->setEnabled(device && m_running);
    cbxFormats->setEnabled(device && !m_running);
}

// Called after a start attempt or a stop. m_started becomes true even for running = false, so a
// failed first start still enables BtnStart for another try.
void TFEditDShow::setRunning(bool running)
{
    m_running = running;
    m_started = true;
    updateCommands();
}

// Stops the old device before m_device changes and clears the last frame, so that no still of the
// old input can be taken for the new one.
void TFEditDShow::OnSelectDevice(int position)
{
    if (m_running)
        ctx().video.stop();
    m_running = false;
    writeSetting(keyItem, position);
    m_device = position;
    m_format = -1;
    m_started = false;
    m_frame = QImage();
    PanelV->setFrame({});
    cbxFormats->clear();
    cbxFormats->addItems(ctx().video.formats(position));
    cbxFormats->setCurrentIndex(-1);
    updateCommands();
    // Filter is one position for whatever device is chosen, not one per device. With Filter 1 and
    // three formats the second starts at once; with 5 nothing starts and the user has to choose.
    const int filter = ctx().ini.readInteger(section, keyFilter, -1);
    if (filter >= 0 && filter < cbxFormats->count()) {
        cbxFormats->setCurrentIndex(filter);
        cbxOnSelect();
    }
}

void TFEditDShow::cbxOnSelect()
{
    if (m_running)
        ctx().video.stop();
    m_running = false;
    updateCommands();
    if (m_device < 0)
        return;
    writeSetting(keyFilter, cbxFormats->currentIndex());
    m_format = cbxFormats->currentIndex();
    BtnStartClick();
}

void TFEditDShow::BtnStartClick()
{
    if (m_device < 0)
        return;
    try {
        ctx().video.start(
            m_device, m_format,
            [this](const QImage& frame) {
                m_frame = frame;
                PanelV->setFrame(frame);
            },
            [this](const QString& reason) { messages().error(acquisitionFailureText(reason)); });
    } catch (const VideoError& e) {
        messages().error(acquisitionFailureText(e.reason));
        setRunning(false);
        return;
    }
    setRunning(true);
}

void TFEditDShow::BtnStopClick()
{
    ctx().video.stop();
    setRunning(false);
}

// The source stops before the formats are asked for and starts again in either case: after a
// cancel, with the format it had before.
void TFEditDShow::CapParamClick()
{
    if (m_device < 0)
        return;
    if (m_running)
        ctx().video.stop();
    m_running = false;
    updateCommands();
    const int chosen = chooseFormat(ctx().video.formats(m_device), m_format);
    if (chosen >= 0) {
        m_format = chosen;
        cbxFormats->setCurrentIndex(chosen);
    }
    BtnStartClick();
}

void TFEditDShow::VideoParamClick()
{
    if (m_device < 0)
        return;
    TFVideoSignal d(ctx().video, m_device, messages(), this);
    execVideoSignal(d);
}

// The still goes through JPEG and back at its original size and is doubled only afterwards, so
// both lines of a pair stay identical. A missing or unreadable frame is thrown as an exception, so
// it reaches the user by the same path as an encoding error.
void TFEditDShow::BtnFileClick()
{
    try {
        if (m_frame.isNull())
            throw std::runtime_error(QStringLiteral("Кадр не получен.").toStdString());
        QImage still = decodePicture(encodeJpeg(m_frame, StillQuality));
        if (still.isNull())
            throw std::runtime_error(QStringLiteral("Кадр не читается.").toStdString());
        if (needsStretch(still))
            still = StretchImage(still);
        takePicture(still);
    } catch (const std::exception& e) {
        messages().error(stillErrorText(QString::fromStdString(e.what())));
    }
}

void TFEditDShow::SBSaveBmpClick()
{
    if (!core().hasPicture())
        return;
    const QString name = chooseBmpFile();
    if (name.isEmpty())
        return;
    try {
        writeFileWhole(name, encodeBmp(core().picture()));
    } catch (const std::exception& e) {
        messages().error(QString::fromStdString(e.what()));
    }
}

// m_running is cleared after the stop so that the destructor doesn't stop the source a second
// time.
void TFEditDShow::done(int r)
{
    if (m_running)
        ctx().video.stop();
    m_running = false;
    updateCommands();
    AcquisitionWindow::done(r);
}

} // namespace photo
