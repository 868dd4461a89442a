#pragma once
// "Настройки WIA - устройства": the scanner's settings in [Params]. The
// window shows the form of scansettings.h; Save writes the groups shown.

#include "photo/acquisition/scansettings.h"

#include <QDialog>

class IMessages;
class IniFile;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace photo
{

class TFWiaParam : public QDialog
{
    Q_OBJECT
public:
    TFWiaParam(IniFile& ini, IMessages& messages, const WiaParamForm& form, const ScanDefaults& defaults,
               QWidget* parent = nullptr);

    QGroupBox* GroupType;
    QGroupBox* GroupRes;
    QGroupBox* GroupSize;
    QComboBox* ComboColor;
    QSpinBox* SEResX;
    QSpinBox* SEResY;
    QSpinBox* SEExtX;
    QSpinBox* SEExtY;
    QPushButton* BBSave;
    QPushButton* BBClose;
    QPushButton* Button1;

    // The form as the fields hold it now.
    WiaParamForm form() const;

    void BBSaveClick();
    void Button1Click();

private:
    IniFile& m_ini;
    IMessages& m_messages;
    WiaParamForm m_form;
    ScanDefaults m_defaults;
};

} // namespace photo
