#pragma once
// "Мини-редактор изображений" of a scanner (Service "TWAIN"): the editor with
// a source picked among the SANE devices at creation and "Получить
// изображение", which asks the device's settings, scans and shows the
// picture without touching undo.

#include "photo/acquisition/acquisitionwindow.h"

#include <functional>
#include <memory>

class QMenu;

namespace photo
{

class TFScanSource;

EditorWindowKind editTwainKind();

class TFEditTwain : public AcquisitionWindow
{
    Q_OBJECT
public:
    explicit TFEditTwain(const AcquisitionContext& ctx, QWidget* parent = nullptr);

    QToolButton* SBScan;
    QMenu* MenuTwain;
    QAction* NConnect;
    QAction* NScan;

    void ConnectToScaner();
    void SBScanClick();

    // The device's settings before a scan; false cancels. Replaced in tests.
    std::function<bool(TFScanSource&)> execScanSource;

    static QString connectFailureText(const QString& reason);

private:
    // The commands' state from the connection.
    void updateCommands() override;

    std::unique_ptr<IStillDevice> m_device;
    bool m_connected = false; // a source is chosen
};

} // namespace photo
