#pragma once
// Drives whichever acquisition window the photo chooser opened: takes a
// picture in it (a fake video source shows the frame first) and applies it.
// For tests that link the photo library.

#include "photo/acquisition/TFEditDShow.h"
#include "photo/acquisition/TFEditPict.h"
#include "photo/acquisition/TFEditTwain.h"
#include "photo/acquisition/TFEditVideo.h"
#include "photo/acquisition/videosource.h"

#include <QPushButton>
#include <QToolButton>

namespace testsupport
{

inline void takeAndApply(QDialog& d, photo::FakeVideoSource& video, const QImage& frame)
{
    using namespace photo;
    if (auto* w = qobject_cast<TFEditTwain*>(&d)) {
        w->execScanSource = [](TFScanSource&) { return true; };
        w->scanProgress = [](int) { return true; };
        w->SBScan->click();
    } else if (auto* w = qobject_cast<TFEditPict*>(&d)) {
        w->scanProgress = [](int) { return true; };
        w->SBFoto->click();
    } else if (auto* w = qobject_cast<TFEditVideo*>(&d)) {
        video.showFrame(frame);
        w->SBStop->click();
    } else if (auto* w = qobject_cast<TFEditDShow*>(&d)) {
        w->show();
        video.showFrame(frame);
        w->BtnFile->click();
    }
    qobject_cast<PictEditWindow*>(&d)->SBOK->click();
}

} // namespace testsupport
