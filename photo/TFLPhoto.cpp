/*
 * Runs the modal dialog and keeps its result, Res and m_photo, apart from the picture on show.
 * Pictures from a file, a device window or the editor enter m_preview through setPreview; the turn
 * buttons change it there and showPreview draws it. A device or the editor sets the result at
 * once, a file only when OK has written the hand-over file, and a clear waits in m_cleared until
 * OK. The constructor must create the buttons and read Serv and PhotoDevice before it fills the
 * command table, which uses them.
 */
#include "photo/TFLPhoto.h"

#include "photo/TFPictEditor.h"
#include "photo/pictops.h"
#include "shared/actionbutton.h"
#include "shared/buttonbox.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>

namespace photo
{

namespace
{

const QString placementSection = QStringLiteral("FLPhoto");

QToolButton* makeTool(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter would press it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

QString TFLPhoto::tooLargeText()
{
    return QStringLiteral("Слишком большой размер фотографии! Урежьте изображение.");
}

int TFLPhoto::choose(IniFile& ini, IMessages& messages, const QString& exeDir, AcquisitionWindows devices,
                     QWidget* parent, QImage& picture)
{
    TFLPhoto chooser(ini, messages, exeDir, std::move(devices), parent);
    chooser.exec();
    // With Res 0 or 2 the caller's picture stays as it was, so the returned value must be checked
    // first.
    if (chooser.Res == 1)
        picture = chooser.Photo();
    return chooser.Res;
}

TFLPhoto::TFLPhoto(IniFile& ini, IMessages& messages, const QString& exeDir, AcquisitionWindows devices,
                   QWidget* parent)
    : QDialog(parent), m_ini(ini), m_messages(messages), m_exeDir(exeDir), m_devices(std::move(devices))
{
    setObjectName(QStringLiteral("FLPhoto"));
    setWindowTitle(QStringLiteral(" Выбор фотографии"));
    resize(760, 520);

    Serv = m_ini.readString(settings::sectionParams(), settings::keyService());
    PhotoDevice = m_ini.readInteger(settings::sectionParams(), settings::keyPhoto(), 0);

    auto* fromFile = new QGroupBox(QStringLiteral("Из файла"), this);
    m_dirs = new QFileSystemModel(this);
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_dirs->setRootPath(QDir::rootPath());
    DirectoryListBox1 = new QTreeView(fromFile);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(m_dirs);
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();
    FileListBox1 = new QListWidget(fromFile);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    auto* fileLayout = new QVBoxLayout(fromFile);
    fileLayout->addWidget(DirectoryListBox1, 3);
    fileLayout->addWidget(FileListBox1, 2);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setMinimumSize(240, 320);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(Image1);

    SBLeft = makeTool(this, QStringLiteral("SBLeft"), QStringLiteral("↺ 90°"),
                      QStringLiteral("Повернуть на 90° против часовой стрелки"));
    SB_180 =
        makeTool(this, QStringLiteral("SB_180"), QStringLiteral("180°"), QStringLiteral("Повернуть на 180°"));
    SBRight = makeTool(this, QStringLiteral("SBRight"), QStringLiteral("↻ 90°"),
                       QStringLiteral("Повернуть на 90° по часовой стрелке"));
    SBClear = makeTool(this, QStringLiteral("SBClear"), QStringLiteral("Очистить"),
                       QStringLiteral("Очистить изображение"));
    auto* tools = new QHBoxLayout;
    tools->addWidget(SBLeft);
    tools->addWidget(SB_180);
    tools->addWidget(SBRight);
    tools->addStretch(1);
    tools->addWidget(SBClear);

    BBTwain = makeButton(this, QStringLiteral("BBTwain"), QStringLiteral("Twain-устройство"));
    BBWia = makeButton(this, QStringLiteral("BBWia"), QStringLiteral("WIA-устройство"));
    BBds = makeButton(this, QStringLiteral("BBds"), QStringLiteral("Видео-захват"));
    BBEditPict = makeButton(this, QStringLiteral("BBEditPict"), QStringLiteral("Редактор изображений"));
    BBOK = makeButton(this, QStringLiteral("BBOK"), QStringLiteral("OK"));
    BBCancel = makeButton(this, QStringLiteral("BBCancel"), QStringLiteral("Отменить"));
    auto* buttons = new NoDefaultButtonBox(this);
    for (QPushButton* b : {BBTwain, BBWia, BBds, BBEditPict})
        buttons->addButton(b, QDialogButtonBox::ActionRole);
    buttons->addButton(BBOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(BBCancel, QDialogButtonBox::RejectRole);

    auto* right = new QVBoxLayout;
    right->addWidget(Panel1, 1);
    right->addLayout(tools);
    auto* top = new QHBoxLayout;
    top->addWidget(fromFile, 1);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    // The device buttons: shown by the exact value of Service; each enabled
    // once its window exists.
    const struct {
        QPushButton* button;
        void (TFLPhoto::*run)();
        bool shown;
        bool enabled;
    } commands[] = {
        {BBTwain, &TFLPhoto::BBTwainClick, Serv == QLatin1String("TWAIN"), bool(m_devices.twain)},
        {BBWia, &TFLPhoto::BBWiaClick, Serv == QLatin1String("WIA"),
         bool(PhotoDevice == 3 ? m_devices.wiaVideo : m_devices.wiaStill)},
        {BBds, &TFLPhoto::BBdsClick, Serv == QLatin1String("DShow"), bool(m_devices.dshow)},
        {BBEditPict, &TFLPhoto::BBEditPictClick, true, true},
        {BBOK, &TFLPhoto::BBOKClick, true, true},
    };
    for (const auto& c : commands) {
        // The loop variable is gone once the constructor ends, so the lambda copies the member
        // pointer instead of holding a reference to c.
        QAction* a = addButtonCommand(this, c.button, [this, run = c.run] { (this->*run)(); });
        a->setVisible(c.shown);
        a->setEnabled(c.enabled);
    }
    followAction(BBCancel, addCommand(this, BBCancel->text(), Qt::Key_Escape, [this] { BBCancelClick(); }));

    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid())
                    setFolder(m_dirs->filePath(index));
            });
    connect(FileListBox1, &QListWidget::currentRowChanged, this, [this] { FileListBox1Change(); });
    connect(SBLeft, &QToolButton::clicked, this, [this] { SBLeftClick(90); });
    connect(SB_180, &QToolButton::clicked, this, [this] { SBLeftClick(180); });
    connect(SBRight, &QToolButton::clicked, this, [this] { SBLeftClick(-90); });
    connect(SBClear, &QToolButton::clicked, this, &TFLPhoto::SBClearClick);

    runEditor = [](TFPictEditor& editor) { editor.exec(); };

    restorePlacement();
    setFolder(QDir::homePath());
}

QString TFLPhoto::handOverPath() const
{
    return QDir(m_exeDir).filePath(handOverFileName());
}

// Called by the constructor and by a move in the tree. The path is cleaned before the comparison,
// so "a/b/" after "a/b" counts as the same folder and does nothing.
void TFLPhoto::setFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (clean == m_folder)
        return;
    m_folder = clean;
    const QModelIndex index = m_dirs->index(clean);
    if (index.isValid() && DirectoryListBox1->currentIndex() != index) {
        // The tree is moved to follow the folder; with signals on, that move would call setFolder
        // again from the currentChanged handler.
        const QSignalBlocker block(DirectoryListBox1->selectionModel());
        DirectoryListBox1->setCurrentIndex(index);
        DirectoryListBox1->scrollTo(index);
    }
    // QDir name filters ignore letter case.
    const QStringList files =
        QDir(clean).entryList({QStringLiteral("*.bmp"), QStringLiteral("*.jpg")},
                              QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    // Emptying the list moves the current row to -1. Unblocked, this would run FileListBox1Change
    // and wipe the preview; blocked, a picture already chosen or taken survives a change of
    // folder.
    const QSignalBlocker block(FileListBox1);
    FileListBox1->clear();
    FileListBox1->addItems(files);
    FileListBox1->setCurrentRow(-1);
}

void TFLPhoto::FileListBox1Change()
{
    QListWidgetItem* item = FileListBox1->currentItem();
    if (!item) {
        m_preview = QImage();
        showPreview();
        return;
    }
    const QString path = QDir(m_folder).filePath(item->text());
    try {
        setPreview(loadPicture(path));
    } catch (const std::exception& e) {
        // A failed pick leaves nothing chosen: no earlier picture goes on as the new photo.
        m_preview = QImage();
        m_photo = QImage();
        m_cleared = false;
        Res = 0;
        showPreview();
        m_messages.error(QString::fromStdString(e.what()));
    }
}

// m_cleared is dropped because a picture that follows a clear replaces the photo: clear, pick a
// file, OK gives Res 1, not 2. m_photo and Res are left to the caller.
void TFLPhoto::setPreview(const QImage& image)
{
    m_preview = toBitmap(image);
    m_cleared = false;
    showPreview();
}

void TFLPhoto::showPreview()
{
    if (m_preview.isNull()) {
        Image1->clear();
        return;
    }
    // Only the pixmap is scaled, and only down; m_preview keeps its full size for turning and
    // saving. An 800 × 600 picture in a room of 240 × 320 is shown as 240 × 180.
    QPixmap pixmap = QPixmap::fromImage(m_preview);
    const QSize room = Image1->contentsRect().size();
    if (room.isValid() && (pixmap.width() > room.width() || pixmap.height() > room.height()))
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(pixmap);
}

// Each resize scales again from m_preview, so enlarging the window brings detail back instead of
// stretching the small pixmap.
void TFLPhoto::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    showPreview();
}

void TFLPhoto::SBLeftClick(int angle)
{
    if (m_preview.width() <= 0 || m_preview.height() <= 0)
        return;
    m_preview = RebuildRotatedBitmap(m_preview, angle);
    showPreview();
}

void TFLPhoto::SBClearClick()
{
    m_preview = QImage();
    m_cleared = true;
    showPreview();
}

// An empty preview closes with 2 or 0, a picture that fits is written and closes with 1, and one
// that is too large goes to the editor first. An exception shows its message and keeps the dialog
// open.
void TFLPhoto::BBOKClick()
{
    if (m_preview.width() <= 0 || m_preview.height() <= 0) {
        // Only a cleared preview removes the photo; an untouched one changes nothing.
        Res = m_cleared ? 2 : 0;
        accept();
        return;
    }
    try {
        const QByteArray bmp = encodeBmp(m_preview);
        // The size is that of the encoded file. At 24 bits a pixel, 1600 × 1200 takes 5,760,000
        // bytes for the pixels alone, above the limit of 5,242,880; 1280 × 1024 takes 3,932,160
        // and fits.
        if (!handOverFits(bmp.size())) {
            m_messages.information(tooLargeText());
            // Res goes to 0 before the editor opens, so an earlier device result cannot stand. If
            // the editor accepts, BBEditPictClick raises it to 1; if not, the chooser still
            // closes.
            Res = 0;
            BBEditPictClick();
            accept();
            return;
        }
        writeFileWhole(handOverPath(), bmp);
    } catch (const std::exception& e) {
        m_messages.error(QString::fromStdString(e.what()));
        return;
    }
    // Set only after the write has succeeded, so Res 1 from here means that the hand-over file was
    // written from the same picture.
    m_photo = m_preview;
    Res = 1;
    accept();
}

void TFLPhoto::BBCancelClick()
{
    // Takes back a 1 that a device or the editor may have set. m_photo may keep that picture, but
    // it counts only while Res is 1.
    Res = 0;
    reject();
}

// Shared by the three device buttons. A missing maker, a null window, a result other than 1 or an
// empty picture leaves preview, photo and Res alone.
void TFLPhoto::runDevice(const PhotoWindowMaker& maker)
{
    if (!maker)
        return;
    std::unique_ptr<IPhotoWindow> window = maker(this);
    if (!window || window->run() != 1)
        return;
    const QImage picture = toBitmap(window->picture());
    if (picture.isNull())
        return;
    setPreview(picture);
    // No OK is needed for Res 1: by the contract of IPhotoWindow, the window has already written
    // the hand-over file.
    m_photo = m_preview;
    Res = 1;
}

void TFLPhoto::BBTwainClick()
{
    runDevice(m_devices.twain);
}

void TFLPhoto::BBWiaClick()
{
    // The same test on PhotoDevice decides in the constructor whether this button is enabled;
    // change both together.
    runDevice(PhotoDevice == 3 ? m_devices.wiaVideo : m_devices.wiaStill);
}

void TFLPhoto::BBdsClick()
{
    runDevice(m_devices.dshow);
}

// The editor starts with the current preview, or empty without one. An accepted picture becomes
// preview, photo and result at once; otherwise nothing here changes.
void TFLPhoto::BBEditPictClick()
{
    TFPictEditor editor(m_ini, m_messages, m_exeDir, this);
    if (m_preview.width() > 0 && m_preview.height() > 0)
        editor.core().setPicture(m_preview);
    runEditor(editor);
    if (editor.Res() != 1)
        return;
    setPreview(editor.core().accepted());
    m_photo = m_preview;
    Res = 1;
}

void TFLPhoto::restorePlacement()
{
    // Width stands for the whole group: without it the size given in the constructor stays.
    // Another missing key falls back to the current value.
    if (!m_ini.valueExists(placementSection, QStringLiteral("Width")))
        return;
    const QRect r(m_ini.readInteger(placementSection, QStringLiteral("Left"), x()),
                  m_ini.readInteger(placementSection, QStringLiteral("Top"), y()),
                  m_ini.readInteger(placementSection, QStringLiteral("Width"), width()),
                  m_ini.readInteger(placementSection, QStringLiteral("Height"), height()));
    if (r.width() > 0 && r.height() > 0) {
        resize(r.size());
        move(r.topLeft());
    }
}

void TFLPhoto::savePlacement()
{
    try {
        m_ini.writeInteger(placementSection, QStringLiteral("Left"), x());
        m_ini.writeInteger(placementSection, QStringLiteral("Top"), y());
        m_ini.writeInteger(placementSection, QStringLiteral("Width"), width());
        m_ini.writeInteger(placementSection, QStringLiteral("Height"), height());
    } catch (const IniWriteError&) {
        // The placement is a convenience; a read-only settings file must not stop the chooser.
    }
}

// accept() and reject() both end here, so the placement is saved for OK and Cancel alike, before
// the dialog is hidden.
void TFLPhoto::done(int r)
{
    savePlacement();
    QDialog::done(r);
}

} // namespace photo
