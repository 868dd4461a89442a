#include "photo/acquisition/TFEditTwain.h"

#include "photo/acquisition/TFScanSource.h"
#include "photo/acquisition/scandecode.h"
#include "shared/messages.h"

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

QString TFEditTwain::resourcesText()
{
    return QStringLiteral("Не хватает ресурсов для загрузки изображения!");
}

TFEditTwain::TFEditTwain(const AcquisitionContext& ctx, QWidget* parent)
    : AcquisitionWindow(editTwainKind(), ctx, parent)
{
    setObjectName(QStringLiteral("FEditTwain"));
    MenuTwain = addMenu(QStringLiteral(" Twain-устройство "));
    NConnect = MenuTwain->addAction(QStringLiteral("Подключиться к устройству"));
    MenuTwain->addSeparator();
    NScan = MenuTwain->addAction(QStringLiteral("Получить изображение"));
    NScan->setEnabled(false);
    SBScan = addToolButton(QStringLiteral("SBScan"), NScan);
    connect(NConnect, &QAction::triggered, this, &TFEditTwain::ConnectToScaner);
    connect(NScan, &QAction::triggered, this, &TFEditTwain::SBScanClick);
    execScanSource = [](TFScanSource& d) { return d.exec() == QDialog::Accepted; };
    ConnectToScaner();
}

void TFEditTwain::ConnectToScaner()
{
    NScan->setEnabled(false);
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
        if (!present)
            last = devices.first().name;
    }
    if (m_device && m_device->info().name != last)
        m_device.reset();
    NScan->setEnabled(true);
}

void TFEditTwain::SBScanClick()
{
    std::optional<ScanData> data;
    try {
        if (!m_device)
            m_device = ctx().stills.open(ctx().state.twainDevice);
        TFScanSource settings(*m_device, this);
        if (!execScanSource(settings))
            return;
        settings.applyToDevice();
        data = acquire(*m_device);
    } catch (const StillError& e) {
        m_device.reset();
        messages().error(acquisitionFailureText(e.reason));
        return;
    }
    if (!data)
        return;
    QImage picture;
    try {
        picture = decodeScan(*data);
    } catch (const PictureTooLarge&) {
        messages().error(resourcesText());
        return;
    } catch (const std::exception& e) {
        messages().error(acquisitionFailureText(QString::fromStdString(e.what())));
        return;
    }
    if (!picture.isNull())
        takePicture(picture);
}

} // namespace photo
