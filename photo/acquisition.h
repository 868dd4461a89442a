#pragma once
// The acquisition windows (TWAIN, WIA still and video, video capture) as the
// chooser sees them: each is made on demand with the chooser as owner, run
// modally and read. A window that is not there yet leaves its button
// disabled.

#include <QImage>

#include <functional>
#include <memory>

class QWidget;

namespace photo
{

class IPhotoWindow
{
public:
    virtual ~IPhotoWindow() = default;
    // Shows the window modally; returns its Res (1: a picture was accepted
    // and written to the hand-over file).
    virtual int run() = 0;
    // The accepted picture (valid after run() gave 1).
    virtual QImage picture() const = 0;
};

using PhotoWindowMaker = std::function<std::unique_ptr<IPhotoWindow>(QWidget* owner)>;

struct AcquisitionWindows {
    PhotoWindowMaker twain;    // TFEditTwain
    PhotoWindowMaker wiaStill; // TFEditPict, connected to the camera or scanner
    PhotoWindowMaker wiaVideo; // TFEditVideo (PhotoDevice 3)
    PhotoWindowMaker dshow;    // TFEditDShow
};

} // namespace photo
