#pragma once
// "Видео-захват": the editor beside a video input run in a capture format.
// The input and the format position are kept in [DSPack] Item and Filter;
// " Стоп-кадр" takes the frame last shown as JPEG of quality 75, in memory,
// and doubles its lines when it is at least 7/3 times as wide as high.
//
// States: no device; device chosen without a format (CapParam, cbxFormats);
// running (BtnStop, BtnFile, VideoParam); stopped (BtnStart, cbxFormats).

#include "photo/acquisition/acquisitionwindow.h"

class QComboBox;
class QMenu;
class QPushButton;
class QSplitter;

namespace photo
{

class TFVideoSignal;
class VideoPreview;

EditorWindowKind editDShowKind(std::function<QSize()> area);

// StretchImage: every line twice, the picture twice as high.
QImage StretchImage(const QImage& picture);
// A still frame at least 7/3 times as wide as high (width / height − 4/3 ≥ 1).
bool needsStretch(const QImage& picture);

class TFEditDShow : public AcquisitionWindow
{
    Q_OBJECT
public:
    explicit TFEditDShow(const AcquisitionContext& ctx, QWidget* parent = nullptr);
    ~TFEditDShow() override;

    QMenu* miDevices;
    QList<QAction*> deviceItems; // data() is the position
    QAction* DefI = nullptr;
    QMenu* MenuSetup;
    QAction* CapParam;
    QAction* VideoParam;
    QToolButton* SBSaveBmp;
    QToolButton* SBGrabFrame; // the editor's crop
    QAction* N3;              // the editor's crop item
    QAction* N5;              // "Применить"
    QWidget* Panel2 = nullptr;
    QComboBox* cbxFormats;
    QPushButton* BtnStart;
    QPushButton* BtnStop;
    QPushButton* BtnFile;
    // The commands BtnStart, BtnStop and BtnFile stand for.
    QAction* NStart;
    QAction* NStop;
    QAction* NFile;
    QSplitter* RxSplitter1 = nullptr;
    QWidget* PanelVHolder = nullptr;
    VideoPreview* PanelV = nullptr;

    void OnSelectDevice(int position);
    void cbxOnSelect();
    void BtnStartClick();
    void BtnStopClick();
    void CapParamClick();
    void VideoParamClick();
    void BtnFileClick();
    void SBSaveBmpClick();

    // The device chosen (−1: none) and whether it runs.
    int device() const { return m_device; }
    bool running() const { return m_running; }

    // The capture format chosen in "Захват" (−1: cancelled); the signal
    // controls' modal run; the BMP file name (empty: cancelled). Replaced in
    // tests.
    std::function<int(const QStringList& formats, int current)> chooseFormat;
    std::function<void(TFVideoSignal&)> execVideoSignal;
    std::function<QString()> chooseBmpFile;

    static QString stillErrorText(const QString& reason);

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    void layoutClient() override;

private:
    void updateCommands() override;
    QSize displayArea() const;
    void writeSetting(const QString& key, int value);
    void setRunning(bool running);

    int m_device = -1;
    int m_format = -1;
    bool m_running = false;
    // Started since the device was chosen: Start is offered while stopped.
    bool m_started = false;
    bool m_shown = false;
    QImage m_frame;
};

} // namespace photo
