#pragma once
// "Параметры сканирования": the device's own settings before a scan from the
// scanner window: its mode, its resolution and the scan area from the
// origin, each shown when the device has it. OK writes them to the device.

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

namespace photo
{

class IStillDevice;

class TFScanSource : public QDialog
{
    Q_OBJECT
public:
    // Reads the device's options and values; throws StillError.
    explicit TFScanSource(IStillDevice& device, QWidget* parent = nullptr);

    QComboBox* ComboMode = nullptr;
    QDoubleSpinBox* SEResolution = nullptr;
    QDoubleSpinBox* SEWidth = nullptr;
    QDoubleSpinBox* SEHeight = nullptr;

    // Writes the fields to the device; throws StillError.
    void applyToDevice();

private:
    IStillDevice& m_device;
    QString m_resolution; // the option's name
};

} // namespace photo
