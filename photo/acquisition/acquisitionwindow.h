#pragma once
// What the four acquisition windows share: the editor window, the chooser's
// IPhotoWindow, the context they were given, the device picker and one
// still acquisition with its progress window. Pictures stay in memory; only
// Apply writes the hand-over file.

#include "photo/PictEditWindow.h"
#include "photo/acquisition.h"
#include "photo/acquisition/acquisitioncontext.h"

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

protected:
    const AcquisitionContext& ctx() const { return m_ctx; }
    IMessages& messages() const { return m_ctx.messages; }
    // One device taken without the picker, several offered; −1 when none.
    int pick(const QStringList& captions);
    // One acquisition from the device with its progress; nothing when
    // cancelled. Throws StillError.
    std::optional<ScanData> acquire(IStillDevice& device);

private:
    AcquisitionContext m_ctx;
};

} // namespace photo
