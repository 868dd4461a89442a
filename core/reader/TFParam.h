#pragma once
// The reader settings window "Настройки считывателя": the serial port, the
// reader type, the card windows' polling interval and hold time and the
// HID flag, kept in [Считыватель] of Velcora.INI (core/cardpolling.h).
// The settings take effect in card windows opened afterwards.

#include <QDialog>
#include <QStringList>

#include <functional>

class IMessages;
class IniFile;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class TMainDM;
struct TOperatorSession;

// The names of the computer's serial ports.
QStringList systemSerialPorts();

class TFParam : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 105;

    // Fills the fields from the settings file; the port list comes from
    // ports. With no port listed and isWinAdmin false, tells the operator
    // that an administrator may see more.
    TFParam(IniFile& ini, IMessages& messages, bool isWinAdmin, QWidget* parent = nullptr,
            const std::function<QStringList()>& ports = systemSerialPorts);

    QComboBox* ComboPort;
    QComboBox* ComboTip;
    QSpinBox* CETime;
    QSpinBox* CEHold;
    QCheckBox* ChHID;
    QPushButton* BBSave;
    QPushButton* BBClose;

    // F1: opens the help page of a context.
    std::function<void(int context)> showHelp;

    // Writes the settings ("Порт" and "Тип" only when one is chosen) and
    // closes with OK; a file that cannot be written is told and the window
    // stays.
    void BBSaveClick();

private:
    IniFile& m_ini;
    IMessages& m_messages;
};

// The menu item NPar: shows TFParam modally over parent; true when saved.
bool openReaderSettings(TMainDM& dm, TOperatorSession& session, IMessages& messages, QWidget* parent);
