#pragma once
// A window that carries the editor kernel: menu " Файл ", " Правка ",
// " Выход ", the tool bar along the top of the client area, the picture
// control IFoto at the kernel's picture offset inside the client area (below
// the menu) and the reduction labels. The stand-alone editor and the
// acquisition windows are this window plus their own commands, which they
// add through the protected helpers.

#include "photo/TPictEditCore.h"

#include <QDialog>

#include <functional>

class IMessages;
class IniFile;
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;

namespace photo
{

class PictureView;

class PictEditWindow : public QDialog
{
    Q_OBJECT
public:
    PictEditWindow(EditorWindowKind kind, IniFile& ini, IMessages& messages, const QString& exeDir,
                   QWidget* parent = nullptr);

    TPictEditCore& core() { return m_core; }
    const TPictEditCore& core() const { return m_core; }
    int Res() const { return m_core.Res; }
    // The client area: the window coordinates of the kernel.
    QWidget* client() const { return m_client; }

    QMenuBar* MainMenu;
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
    // "Применить": SBOK's command, outside the menus.
    QAction* NOK;
    PictureView* IFoto;
    QLabel* Label1;
    QLabel* Label2;

    void SBOpenClick();
    virtual void SBSaveClick();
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
    // A picture brought in by a device command: undo is left as it was.
    void takePicture(const QImage& picture);
    // A menu of the window's device, placed before " Выход ".
    QMenu* addMenu(const QString& title);
    // A text button of the tool bar, placed after the editor's buttons.
    QToolButton* addToolButton(const QString& name, const QString& text, const QString& hint);
    // A text button of the tool bar that runs a menu item's action.
    QToolButton* addToolButton(const QString& name, QAction* action);
    QWidget* toolbar() const { return m_toolbar; }
    QHBoxLayout* toolbarLayout() const { return m_bar; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* editMenu() const { return m_editMenu; }
    // Places the tool bar, the labels and whatever a window adds; called on
    // every resize.
    virtual void layoutClient();
    // Sets the commands' enabled and visible state from the window's state;
    // called by refresh and after every change of that state. A window with
    // commands of its own extends it, calling this first.
    virtual void updateCommands();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* toolButton(const QString& name, const QString& text, const QString& hint);

    TPictEditCore m_core;
    QWidget* m_client;
    QWidget* m_toolbar;
    QHBoxLayout* m_bar;
    QMenu* m_fileMenu;
    QMenu* m_editMenu;
    int m_deviceButtons = 0;
};

} // namespace photo
