/*
 * Builds the acquisition windows on demand. windows() hands out four makers, and each calls
 * context() only when it runs, so a window gets the session of that moment. The makers capture
 * this object, which therefore has to outlive them.
 */
#include "photo/acquisition/windows.h"

#include "photo/acquisition/TFEditDShow.h"
#include "photo/acquisition/TFEditPict.h"
#include "photo/acquisition/TFEditTwain.h"
#include "photo/acquisition/TFEditVideo.h"
#include "shared/inifile.h"
#include "shared/settings.h"

namespace photo
{

Acquisition::Acquisition(IStillSource& stills, IVideoSource& video, IMessages& messages,
                         std::function<Session()> session)
    : m_stills(stills), m_video(video), m_messages(messages), m_session(std::move(session))
{
}

Acquisition::~Acquisition() = default;

AcquisitionContext Acquisition::context()
{
    const Session s = m_session();
    IniFile* ini = s.ini;
    if (!ini) {
        const QString path = settings::filePath(s.exeDir);
        // The object is made once and kept for later windows; another exeDir gives another path
        // and replaces it. A session with its own ini leaves it alone.
        if (!m_ownIni || m_ownIni->path() != path)
            m_ownIni = std::make_unique<IniFile>(path);
        ini = m_ownIni.get();
    }
    return AcquisitionContext{m_stills, m_video,       m_messages,   *ini,      state,
                              s.exeDir, s.photoDevice, s.isWinAdmin, runWindow, pickDevice};
}

AcquisitionWindows Acquisition::windows()
{
    AcquisitionWindows w;
    w.twain = [this](QWidget* owner) -> std::unique_ptr<IPhotoWindow> {
        return std::make_unique<TFEditTwain>(context(), owner);
    };
    w.wiaStill = [this](QWidget* owner) -> std::unique_ptr<IPhotoWindow> {
        auto window = std::make_unique<TFEditPict>(context(), owner);
        // Connecting comes before the window is handed over; if it throws, the unique_ptr destroys
        // the window.
        window->ConnectToCamera();
        return window;
    };
    w.wiaVideo = [this](QWidget* owner) -> std::unique_ptr<IPhotoWindow> {
        return std::make_unique<TFEditVideo>(context(), owner);
    };
    w.dshow = [this](QWidget* owner) -> std::unique_ptr<IPhotoWindow> {
        return std::make_unique<TFEditDShow>(context(), owner);
    };
    return w;
}

} // namespace photo
