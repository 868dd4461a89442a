#pragma once
// What the four acquisition windows share: the editor window, the chooser's
// IPhotoWindow, the context they were given, the device picker and one
// still acquisition with its progress window. Pictures stay in memory; only
// Apply writes the hand-over file.

#include "photo/PictEditWindow.h"
#include "photo/acquisition.h"
#include "photo/acquisition/acquisitioncontext.h"

class QSplitter;

namespace photo
{

class AcquisitionWindow : public PictEditWindow, public IPhotoWindow
{
    Q_OBJECT
public:
    AcquisitionWindow(EditorWindowKind kind, const AcquisitionContext& ctx, QWidget* parent);

    // Shows the window modally (maximised); its Res.
    int run() override;
    QImage picture() const override;

    // The progress of an acquisition; false cancels. Empty: a progress
    // window with a cancel button. Replaced in tests.
    ScanProgress scanProgress;

    // "Не удалось получить изображение! Ошибка:" and the device's reason.
    static QString acquisitionFailureText(const QString& reason);
    static QString resourcesText();

protected:
    const AcquisitionContext& ctx() const { return m_ctx; }
    IMessages& messages() const { return m_ctx.messages; }
    // One device taken without the picker, several offered; −1 when none.
    int pick(const QStringList& captions);
    // One acquisition from the device with its progress; nothing when
    // cancelled. Throws StillError.
    std::optional<ScanData> acquire(IStillDevice& device);

    // One acquisition and its picture, after before() (settings for the
    // device). Failures are told: the device's with its reason, a picture
    // too large for memory with the resources message, frames that are no
    // picture with unreadableText. A picture taken may be null: the device
    // sent no line.
    struct Acquired {
        enum Outcome { Taken, Cancelled, DeviceFailed, Unreadable } outcome;
        QImage picture;
    };
    Acquired acquirePicture(IStillDevice& device, const std::function<void()>& before,
                            const std::function<QString(const QString&)>& unreadableText);
    // The display area beside a panel behind a splitter (the video windows).
    QSize areaBeside(const QWidget* panel, const QSplitter* splitter) const;
    // Puts a splitter below top, down to the reduction labels.
    void placeBelow(QSplitter* splitter, int top);

private:
    AcquisitionContext m_ctx;
};

} // namespace photo
