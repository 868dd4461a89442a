/*
 * Runs an editor window modally, lets the user choose a device and turns one scan into a picture.
 * In acquirePicture the device is prepared, acquire fetches the data under a progress window and
 * decodeScan makes the image; device and decoding errors become a message and an outcome there.
 * acquire alone lets StillError pass to its caller.
 */
#include "photo/acquisition/acquisitionwindow.h"

#include "photo/acquisition/scandecode.h"
#include "shared/messages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace photo
{

void widenForCaption(QWidget& dialog)
{
    // The frame's buttons and margins take about this much beside the text.
    dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 160);
}

int runDevicePicker(QWidget* owner, const QStringList& captions)
{
    QDialog d(owner);
    d.setObjectName(QStringLiteral("FSelectDevice"));
    d.setWindowTitle(QStringLiteral("Выбор устройства"));
    auto* list = new QListWidget(&d);
    list->addItems(captions);
    // Preselected so that OK pressed at once returns 0 and not the −1 of an empty selection.
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Выбрать"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(QStringLiteral("Устройства:"), &d));
    layout->addWidget(list);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &d, &QDialog::accept);
    d.resize(420, 260);
    return d.exec() == QDialog::Accepted ? list->currentRow() : -1;
}

int selectDevice(QWidget* owner, const QStringList& captions, const DevicePicker& pick)
{
    if (captions.isEmpty())
        return -1;
    if (captions.size() == 1)
        return 0;
    const int i = pick ? pick(owner, captions) : runDevicePicker(owner, captions);
    // A supplied picker may return anything, so its index is checked: with three captions, 3 gives
    // −1 just as a cancel does.
    return i >= 0 && i < captions.size() ? i : -1;
}

// The context is copied, but its references still lead to the shared sources and state, which must
// outlive the window.
AcquisitionWindow::AcquisitionWindow(EditorWindowKind kind, const AcquisitionContext& ctx, QWidget* parent)
    : PictEditWindow(std::move(kind), ctx.ini, ctx.messages, ctx.exeDir, parent), m_ctx(ctx)
{
}

int AcquisitionWindow::run()
{
    if (m_ctx.runWindow) {
        m_ctx.runWindow(*this);
    } else {
        setWindowState(windowState() | Qt::WindowMaximized);
        exec();
    }
    return Res();
}

QImage AcquisitionWindow::picture() const
{
    return core().accepted();
}

QString AcquisitionWindow::acquisitionFailureText(const QString& reason)
{
    return QStringLiteral("Не удалось получить изображение! Ошибка:") + QLatin1Char('\n') + reason;
}

QString AcquisitionWindow::resourcesText()
{
    return QStringLiteral("Не хватает ресурсов для загрузки изображения!");
}

int AcquisitionWindow::pick(const QStringList& captions)
{
    return selectDevice(this, captions, m_ctx.pickDevice);
}

std::optional<ScanData> AcquisitionWindow::acquire(IStillDevice& device)
{
    if (scanProgress)
        return device.acquire(scanProgress);
    QProgressDialog progress(QStringLiteral("Получение изображения..."), QStringLiteral("Отмена"), 0, 100,
                             this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // At 100 percent the window would otherwise reset and hide itself, although the device may not
    // have returned yet.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    return device.acquire([&progress](int percent) {
        // A negative percent means the extent is unknown: a maximum of 0, equal to the minimum,
        // turns the bar into a busy indicator.
        if (percent < 0)
            progress.setMaximum(0);
        else
            progress.setValue(percent);
        // Lets repaints and a click on cancel through while device.acquire is still running, also
        // in the busy case, where setValue is not called. Returning false asks the device to stop.
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
}

AcquisitionWindow::Acquired
AcquisitionWindow::acquirePicture(IStillDevice& device, const std::function<void()>& before,
                                  const std::function<QString(const QString&)>& unreadableText)
{
    std::optional<ScanData> data;
    // The preparation shares this try block, so a setting the device refuses is reported like a
    // failed scan and no acquisition starts.
    try {
        if (before)
            before();
        data = acquire(device);
    } catch (const StillError& e) {
        messages().error(acquisitionFailureText(e.reason));
        return {Acquired::DeviceFailed, {}};
    }
    // Cancelling was the user's own choice, so no message appears.
    if (!data)
        return {Acquired::Cancelled, {}};
    // The handler for PictureTooLarge has to stay above the general one, which would otherwise
    // take any such error derived from std::exception and show the wrong text.
    try {
        return {Acquired::Taken, decodeScan(*data)};
    } catch (const PictureTooLarge&) {
        messages().error(resourcesText());
    } catch (const std::exception& e) {
        // Unlike before, unreadableText is called without a check, so callers must pass a
        // function.
        messages().error(unreadableText(QString::fromStdString(e.what())));
    }
    return {Acquired::Unreadable, {}};
}

QSize AcquisitionWindow::areaBeside(const QWidget* panel, const QSplitter* splitter) const
{
    if (!panel || !splitter)
        return {};
    // The width is what the toolbar's width leaves: 1000 less a panel of 200 and a handle of 5
    // gives 795. Without a panel or splitter the result is an invalid size.
    return QSize(toolbar()->width() - (panel->width() + splitter->handleWidth()), splitter->height());
}

void AcquisitionWindow::placeBelow(QSplitter* splitter, int top)
{
    // 32 pixels stay free at the bottom: a client height of 600 with top 40 gives 528. A client
    // too low for that gives 0, not a negative height.
    splitter->setGeometry(0, top, client()->width(), std::max(0, client()->height() - top - 32));
}

} // namespace photo
