/*
 * Editor for pictures from a still camera or a scanner. ConnectToCamera puts the picked device
 * into ctx().state, which is shared beyond this window, and photoDevice decides the rest: a
 * scanner is opened at once and its defaults are read, a camera only when the first picture is
 * taken. SBFotoClick goes to takeFromCamera or scan, and both use acquirePicture and takePicture.
 * m_connected enables taking pictures and can be true while m_device is still null.
 */
#include "photo/acquisition/TFEditPict.h"

#include "photo/acquisition/TFWiaParam.h"
#include "shared/actionbutton.h"
#include "shared/messages.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace photo
{

EditorWindowKind editPictKind()
{
    EditorWindowKind k = pictEditorKind();
    k.caption = QStringLiteral(" Мини-редактор изображений");
    k.autoFrameSection = QStringLiteral("TFEditPict");
    k.pictureOffset = QPoint(0, 46);
    return k;
}

QString TFEditPict::noDeviceText()
{
    return QStringLiteral("WIA-устройство не подключено!");
}

QString TFEditPict::noScannerText()
{
    return QStringLiteral("WIA-сканер не подключен!");
}

QString TFEditPict::noCameraText()
{
    return QStringLiteral("WIA-фотоаппарат не подключен!");
}

QString TFEditPict::notFoundText()
{
    return QStringLiteral("Снимок не найден!");
}

QString TFEditPict::loadErrorText(const QString& reason)
{
    return QStringLiteral("Ошибка при загрузке файла фотографии:") + QLatin1Char('\n') + reason;
}

QString TFEditPict::noLinkText()
{
    return QStringLiteral("Нет связи с устройством!");
}

TFEditPict::TFEditPict(const AcquisitionContext& ctx, QWidget* parent)
    : AcquisitionWindow(editPictKind(), ctx, parent)
{
    setObjectName(QStringLiteral("FEditPict"));
    // The mode and the device kind are numbered differently: mode 1 is the camera, kind 2 in
    // TypeDevice, and mode 2 the scanner, kind 1. Don't compare one with the other.
    switch (ctx.photoDevice) {
    case 1:
        TypeDevice = CameraDevice;
        break;
    case 2:
        TypeDevice = ScannerDevice;
        break;
    case 3:
        TypeDevice = VideoDevice;
        break;
    default:
        TypeDevice = AnyDevice;
    }

    MenuWia = addMenu(QStringLiteral("Wia-устройство"));
    NConnect = addMenuCommand(this, MenuWia, "NConnect", QStringLiteral("Подключиться к устройству"), {},
                              [this] { ConnectToCamera(); });
    NDisconn = addMenuCommand(this, MenuWia, "NDisconn", QStringLiteral("Отключиться отустройства"), {},
                              [this] { DisconnectFromCamera(); });
    NNastr =
        addMenuCommand(this, MenuWia, "NNastr", QStringLiteral("Настройки"), {}, [this] { NNastrClick(); });
    MenuWia->addSeparator();
    NFoto = addMenuCommand(this, MenuWia, "SBFoto", QStringLiteral("Получить изображение"), {},
                           [this] { SBFotoClick(); });
    updateCommands();
    SBFoto = addToolButton(QStringLiteral("SBFoto"), NFoto);

    execWiaParam = [](TFWiaParam& w) { w.exec(); };
}

// Closes the device but leaves ctx().state.wiaDevice, so a later window can connect to the same
// one when its list is cancelled.
TFEditPict::~TFEditPict()
{
    if (m_connected)
        DisconnectFromCamera();
}

void TFEditPict::updateCommands()
{
    AcquisitionWindow::updateCommands();
    NFoto->setEnabled(m_connected);
    NNastr->setVisible(m_scannerSettings);
}

void TFEditPict::ConnectToCamera()
{
    if (m_connected)
        return;
    AcquisitionState& state = ctx().state;
    QList<StillDeviceInfo> devices;
    try {
        devices = devicesOfKind(ctx().stills.devices(), TypeDevice);
    } catch (const StillError&) {
        // A failed selection keeps the device selected before.
    }
    QStringList captions;
    for (const StillDeviceInfo& d : devices)
        captions << d.caption();
    // A negative result leaves state.wiaDevice alone, so cancelling connects to the device
    // selected earlier. Only when none is selected does the warning appear and the window stay
    // disconnected.
    const int chosen = pick(captions);
    if (chosen >= 0)
        state.wiaDevice = devices.at(chosen);
    if (!state.wiaDevice) {
        messages().warning(noDeviceText());
        return;
    }
    // Everything of the former device goes before the new one is opened. If opening the scanner
    // fails, m_connected is still false, the defaults are empty and "Настройки" stays hidden.
    m_scannerSettings = false;
    updateCommands();
    state.wiaDefaults = {};
    m_device.reset();
    if (ctx().photoDevice == 2) {
        try {
            m_device = ctx().stills.open(state.wiaDevice->name);
        } catch (const StillError&) {
            messages().warning(noScannerText());
            return;
        }
        state.wiaDefaults = readScanDefaults(*m_device);
        m_scannerSettings = true;
    }
    // In camera mode this is reached without opening the device; takeFromCamera does that and
    // reports a failure then.
    m_connected = true;
    updateCommands();
}

void TFEditPict::DisconnectFromCamera()
{
    m_connected = false;
    updateCommands();
    m_device.reset();
}

// Modes other than 1 and 2 take nothing, even when connected.
void TFEditPict::SBFotoClick()
{
    if (ctx().photoDevice == 1)
        takeFromCamera();
    else if (ctx().photoDevice == 2)
        scan();
}

void TFEditPict::takeFromCamera()
{
    const std::optional<StillDeviceInfo>& selected = ctx().state.wiaDevice;
    if (!selected || selected->kind() != CameraDevice) {
        messages().information(noCameraText());
        return;
    }
    try {
        if (!m_device)
            m_device = ctx().stills.open(selected->name);
    } catch (const StillError& e) {
        messages().error(acquisitionFailureText(e.reason));
        return;
    }
    const Acquired got = acquirePicture(*m_device, {}, &loadErrorText);
    // m_connected stays true after a failure, so the command stays enabled and the next click
    // opens the device afresh.
    if (got.outcome == Acquired::DeviceFailed)
        m_device.reset();
    // A camera that gave nothing: no message.
    if (!got.picture.isNull())
        takePicture(got.picture);
}

void TFEditPict::scan()
{
    const std::optional<StillDeviceInfo>& selected = ctx().state.wiaDevice;
    if (!selected || selected->kind() != ScannerDevice || !m_device) {
        messages().information(noScannerText());
        return;
    }
    // The settings are read from the ini again for each scan, so a changed value counts from the
    // next one.
    const Acquired got = acquirePicture(
        *m_device, [this] { applyScanSettings(*m_device, readScanSettings(ctx().ini)); }, &loadErrorText);
    if (got.outcome != Acquired::Taken)
        return;
    if (got.picture.isNull()) {
        messages().error(notFoundText());
        core().PressImage();
        refresh();
        return;
    }
    takePicture(got.picture);
}

// options stays empty unless a scanner is selected and open. The window then still opens, after a
// warning, with a form built from the stored settings and the defaults alone.
void TFEditPict::NNastrClick()
{
    if (ctx().photoDevice != 2)
        return;
    const std::optional<StillDeviceInfo>& selected = ctx().state.wiaDevice;
    std::optional<ScannerOptions> options;
    if (selected && selected->kind() == ScannerDevice && m_device)
        options = readScannerOptions(*m_device);
    const ScanDefaults& defaults = ctx().state.wiaDefaults;
    TFWiaParam w(ctx().ini, messages(), wiaParamForm(readScanSettings(ctx().ini), defaults, options),
                 defaults, this);
    if (!options)
        messages().warning(noLinkText());
    execWiaParam(w);
}

} // namespace photo
