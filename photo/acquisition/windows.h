#pragma once
// The program's acquisition windows: one set made by the composition root
// with the real device sources, holding the program-level state the windows
// share, and handing the chooser its makers.

#include "photo/acquisition.h"
#include "photo/acquisition/acquisitioncontext.h"

#include <functional>
#include <memory>

namespace photo
{

class Acquisition
{
public:
    // What the windows read of the login context when one is made.
    struct Session {
        IniFile* ini = nullptr; // null: the settings file of exeDir
        QString exeDir;
        int photoDevice = 0;
        bool isWinAdmin = false;
    };
    Acquisition(IStillSource& stills, IVideoSource& video, IMessages& messages,
                std::function<Session()> session);
    ~Acquisition();

    // twain → TFEditTwain, wiaStill → TFEditPict connected before it shows,
    // wiaVideo → TFEditVideo, dshow → TFEditDShow.
    AcquisitionWindows windows();

    AcquisitionState state;
    // Passed to every window (tests drive the windows through it).
    std::function<void(QDialog&)> runWindow;
    DevicePicker pickDevice;

private:
    AcquisitionContext context();

    IStillSource& m_stills;
    IVideoSource& m_video;
    IMessages& m_messages;
    std::function<Session()> m_session;
    std::unique_ptr<IniFile> m_ownIni;
};

} // namespace photo
