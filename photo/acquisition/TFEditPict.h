#pragma once
// " Мини-редактор изображений" of a still camera or a scanner: the editor
// with the commands of the device chosen by the photo device mode (1 camera,
// 2 scanner, 0 any device, for which taking a picture does nothing). The
// device is selected among the SANE devices of its kind and kept at program
// level; the scanner's settings are those of [Params] (scansettings.h).

#include "photo/acquisition/acquisitionwindow.h"

#include <functional>
#include <memory>

class QMenu;

namespace photo
{

class TFWiaParam;

// The editor's row of the window table for TFEditPict.
EditorWindowKind editPictKind();

class TFEditPict : public AcquisitionWindow
{
    Q_OBJECT
public:
    explicit TFEditPict(const AcquisitionContext& ctx, QWidget* parent = nullptr);
    ~TFEditPict() override;

    // The device kind asked for: 2 for a camera, 1 for a scanner, 0 any.
    int TypeDevice = 0;

    QToolButton* SBFoto;
    QMenu* MenuWia;
    QAction* NConnect;
    QAction* NDisconn;
    QAction* NNastr;
    QAction* NFoto;

    void ConnectToCamera();
    void DisconnectFromCamera();
    void SBFotoClick();
    void NNastrClick();

    // The settings window's modal run. Replaced in tests.
    std::function<void(TFWiaParam&)> execWiaParam;

    static QString noDeviceText();
    static QString noScannerText();
    static QString noCameraText();
    static QString notFoundText();
    static QString loadErrorText(const QString& reason);
    static QString noLinkText();

private:
    void takeFromCamera();
    void scan();
    // The commands' state from the connection.
    void updateCommands() override;

    std::unique_ptr<IStillDevice> m_device;
    bool m_connected = false;
    bool m_scannerSettings = true; // "Настройки" offered
};

} // namespace photo
