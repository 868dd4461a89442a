/*
 * Editor fed by a scanner source. ConnectToScaner only chooses a name, kept in
 * ctx().state.twainDevice; SBScanClick opens that source when m_device is empty, asks for its
 * settings, applies them and passes the picture to takePicture. The open device is kept between
 * scans and dropped on failure or when another source is chosen.
 */
#include "photo/acquisition/TFEditTwain.h"

#include "photo/acquisition/TFScanSource.h"
#include "shared/actionbutton.h"
#include "shared/messages.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace photo
{

EditorWindowKind editTwainKind()
{
    EditorWindowKind k = pictEditorKind();
    k.caption = QStringLiteral("Мини-редактор изображений");
    k.autoFrameSection = QStringLiteral("TFEditTwain");
    k.tooLargeMessage =
        QStringLiteral("Слишком большой размер фотографии! Уменьшите разрешение фотоаппарата или "
                       "вырежьте требуемую часть изображения.");
    return k;
}

QString TFEditTwain::connectFailureText(const QString& reason)
{
    return QStringLiteral("Не удалось подключиться к устройству! Ошибка:") + QLatin1Char('\n') + reason;
}

TFEditTwain::TFEditTwain(const AcquisitionContext& ctx, QWidget* parent)
    : AcquisitionWindow(editTwainKind(), ctx, parent)
{
    setObjectName(QStringLiteral("FEditTwain"));
    MenuTwain = addMenu(QStringLiteral(" Twain-устройство "));
    NConnect = addMenuCommand(this, MenuTwain, "NConnect", QStringLiteral("Подключиться к устройству"), {},
                              [this] { ConnectToScaner(); });
    MenuTwain->addSeparator();
    NScan = addMenuCommand(this, MenuTwain, "SBScan", QStringLiteral("Получить изображение"), {},
                           [this] { SBScanClick(); });
    updateCommands();
    SBScan = addToolButton(QStringLiteral("SBScan"), NScan);
    execScanSource = [](TFScanSource& d) { return d.exec() == QDialog::Accepted; };
    // Runs last because it may show a message or a list at once and calls updateCommands, which
    // needs NScan.
    ConnectToScaner();
}

void TFEditTwain::updateCommands()
{
    AcquisitionWindow::updateCommands();
    NScan->setEnabled(m_connected);
}

// m_connected is cleared first, so each early return leaves scanning disabled until a source is
// found.
void TFEditTwain::ConnectToScaner()
{
    m_connected = false;
    updateCommands();
    QList<StillDeviceInfo> devices;
    try {
        devices = ctx().stills.devices();
    } catch (const StillError& e) {
        messages().warning(connectFailureText(e.reason));
        return;
    }
    if (devices.isEmpty()) {
        messages().warning(connectFailureText(QStringLiteral("Устройства не найдены.")));
        return;
    }
    QStringList captions;
    for (const StillDeviceInfo& d : devices)
        captions << d.caption();
    QString& last = ctx().state.twainDevice;
    const int chosen = pick(captions);
    if (chosen >= 0) {
        last = devices.at(chosen).name;
    } else {
        // Cancelled: the source scanned from last while it is there, else the first.
        const bool present = std::any_of(devices.cbegin(), devices.cend(),
                                         [&](const StillDeviceInfo& d) { return d.name == last; });
        // With A, B and C listed and B used last, cancelling keeps B; if B is gone, A is taken.
        // Either way the name is one from the current list.
        if (!present)
            last = devices.first().name;
    }
    // The same name keeps the open device; another one closes it, so that the next scan opens the
    // new source.
    if (m_device && m_device->info().name != last)
        m_device.reset();
    m_connected = true;
    updateCommands();
}

// Cancelling the settings returns with the device still open, ready for the next scan. A
// StillError from opening it or from its settings closes it, and the next click opens it again.
void TFEditTwain::SBScanClick()
{
    try {
        if (!m_device)
            m_device = ctx().stills.open(ctx().state.twainDevice);
        TFScanSource settings(*m_device, this);
        if (!execScanSource(settings))
            return;
        settings.applyToDevice();
    } catch (const StillError& e) {
        m_device.reset();
        messages().error(acquisitionFailureText(e.reason));
        return;
    }
    const Acquired got = acquirePicture(*m_device, {}, &acquisitionFailureText);
    if (got.outcome == Acquired::DeviceFailed)
        m_device.reset();
    if (!got.picture.isNull())
        takePicture(got.picture);
}

} // namespace photo
