#pragma once
// "Редактор изображений": the editor kernel alone in a window. The picture
// control IFoto stands at the kernel's picture offset inside the client area
// (below the menu), the toolbar along the top of it.

#include "photo/TPictEditCore.h"

#include <QDialog>

#include <functional>

class IMessages;
class IniFile;
class QAction;
class QLabel;
class QToolButton;

namespace photo
{

class PictureView;

class TFPictEditor : public QDialog
{
    Q_OBJECT
public:
    TFPictEditor(IniFile& ini, IMessages& messages, const QString& exeDir, QWidget* parent = nullptr);

    TPictEditCore& core() { return m_core; }
    int Res() const { return m_core.Res; }
    // The client area: the window coordinates of the kernel.
    QWidget* client() const { return m_client; }

    QToolButton* SBOpen;
    QToolButton* SBSave;
    QToolButton* SBOK;
    QToolButton* SBBack;
    QToolButton* SBCaptSave;
    QToolButton* SBLeft;
    QToolButton* SB_180;
    QToolButton* SBRight;
    QToolButton* SBExit;
    QAction* N1;
    QAction* N4;
    QAction* NBack;
    QAction* N5;
    QAction* NLeft;
    QAction* N_180;
    QAction* NRight;
    QAction* NFrame;
    QAction* N6;
    PictureView* IFoto;
    QLabel* Label1;
    QLabel* Label2;

    void SBOpenClick();
    void SBSaveClick();
    void SBOKClick();
    void SBBackClick();
    void SBCaptSaveClick();
    void SBLeftClick(int angle);
    void SBExitClick();
    void NFrameClick();

    // The open and save dialogs; empty text when cancelled. Replaced in tests.
    std::function<QString()> chooseOpenFile;
    std::function<QString()> chooseSaveFile;

    // Shows what the kernel holds.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* toolButton(const QString& name, const QString& text, const QString& hint);
    void placeLabels();

    TPictEditCore m_core;
    QWidget* m_client;
    QWidget* m_toolbar;
};

} // namespace photo
