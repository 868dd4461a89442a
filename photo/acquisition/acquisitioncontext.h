#pragma once
// What the acquisition windows are given: the device sources, the message
// boxes, the settings file and program folder, the photo device mode and
// the program-level state they share. The state lives as long as the program
// and outlasts the windows: the device a window selected is the device of
// the next window unless a later selection succeeds.

#include "photo/acquisition/scansettings.h"
#include "photo/acquisition/stillsource.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class IMessages;
class IniFile;
class QDialog;
class QWidget;

namespace photo
{

class IVideoSource;

struct AcquisitionState {
    // TFEditPict: the device selected and the scanner's recorded defaults.
    std::optional<StillDeviceInfo> wiaDevice;
    ScanDefaults wiaDefaults;
    // TFEditVideo: the video input selected (its name), released when a
    // connected window ends.
    std::optional<QString> videoDevice;
    // TFEditTwain: the source scanned from last.
    QString twainDevice;
};

// The device picker: the index chosen among the captions, −1 when cancelled.
using DevicePicker = std::function<int(QWidget* owner, const QStringList& captions)>;
// Makes a small dialog wide enough to show its whole caption.
void widenForCaption(QWidget& dialog);
// The picker dialog "Выбор устройства".
int runDevicePicker(QWidget* owner, const QStringList& captions);
// One device is taken without the picker, several are offered; −1 when there
// is none or the picker is cancelled.
int selectDevice(QWidget* owner, const QStringList& captions, const DevicePicker& pick);

struct AcquisitionContext {
    IStillSource& stills;
    IVideoSource& video;
    IMessages& messages;
    IniFile& ini;
    AcquisitionState& state;
    QString exeDir;
    int photoDevice = 0; // [Params] Photo: 0 none, 1 camera, 2 scanner, 3 video camera
    bool isWinAdmin = false;
    // The modal run of a window; empty: shown maximised and executed.
    std::function<void(QDialog&)> runWindow;
    // Empty: runDevicePicker.
    DevicePicker pickDevice;
};

} // namespace photo
