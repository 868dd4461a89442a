#pragma once
// " Мини-редактор изображений" of a video camera (photo device mode 3): the
// editor beside the live picture of a video input, from which " Стоп-кадр"
// takes the frame shown. The input is selected among the video inputs when
// the window is made and kept at program level until a connected window
// ends. Save writes the picture as JPEG of quality 85 from memory.

#include "photo/acquisition/acquisitionwindow.h"

class QMenu;
class QSplitter;

namespace photo
{

class VideoPreview;

// The editor's row of the window table for TFEditVideo; area gives the
// display area at every reduction.
EditorWindowKind editVideoKind(std::function<QSize()> area);

class TFEditVideo : public AcquisitionWindow
{
    Q_OBJECT
public:
    explicit TFEditVideo(const AcquisitionContext& ctx, QWidget* parent = nullptr);
    ~TFEditVideo() override;

    QToolButton* SBStop;
    QToolButton* SBPause;
    QMenu* MenuVideo;
    QAction* NConnect;
    QAction* NDisconn;
    QAction* NFoto;
    QAction* NPause; // SBPause's command, checked while paused
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel1 = nullptr;
    VideoPreview* PanelV = nullptr;
    QSplitter* Splitter2;

    void ConnectToCamera();
    void DisconnectFromCamera();
    void SBFotoClick();
    void SBPauseClick();
    void SBSaveClick() override;

    // The JPEG above which Save advises a smaller picture.
    static constexpr qint64 SaveAdviceBytes = 1457664;
    static QString notAdminText();
    static QString noCameraText();
    static QString saveAdviceText();

    void done(int r) override;

protected:
    void layoutClient() override;

private:
    void updateCommands() override;
    QSize displayArea() const;
    void restorePlacement();
    void savePlacement();

    int m_device = -1; // connected while not −1
    bool m_paused = false;
    QImage m_frame;
};

} // namespace photo
