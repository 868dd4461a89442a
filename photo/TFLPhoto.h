#pragma once
// " Выбор фотографии": the modal photo chooser of the card windows. The
// operator picks a picture from a folder, turns or clears it, edits it in the
// picture editor or takes one from a device, and confirms.
//
// Res after the modal run: 0 nothing changes, 1 a new photo (in Photo() and in
// the hand-over file LPhoto.bmp of the program folder, 24 bits a pixel, at
// most 5,242,880 bytes), 2 the operator cleared the photo. Callers take the
// picture from Photo(): the hand-over file is shared by every workstation run
// from the same folder.

#include "photo/acquisition.h"

#include <QDialog>
#include <QImage>

#include <functional>

class IMessages;
class IniFile;
class QFileSystemModel;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeView;

namespace photo
{

class TFPictEditor;

class TFLPhoto : public QDialog
{
    Q_OBJECT
public:
    TFLPhoto(IniFile& ini, IMessages& messages, const QString& exeDir, AcquisitionWindows devices = {},
             QWidget* parent = nullptr);

    // Runs the chooser modally; a new photo goes to picture. Returns Res.
    static int choose(IniFile& ini, IMessages& messages, const QString& exeDir, AcquisitionWindows devices,
                      QWidget* parent, QImage& picture);

    int Res = 0;
    // [Params] Service, read at creation.
    QString Serv;
    // [Params] Photo: 0 none, 1 camera, 2 scanner, 3 video camera.
    int PhotoDevice = 0;

    // The accepted picture (valid when Res is 1).
    const QImage& Photo() const { return m_photo; }
    // The picture in the preview (null when empty).
    const QImage& preview() const { return m_preview; }
    QString handOverPath() const;

    QTreeView* DirectoryListBox1;
    QListWidget* FileListBox1;
    QFrame* Panel1;
    QLabel* Image1;
    QToolButton* SBLeft;
    QToolButton* SB_180;
    QToolButton* SBRight;
    QToolButton* SBClear;
    QPushButton* BBTwain;
    QPushButton* BBWia;
    QPushButton* BBds;
    QPushButton* BBEditPict;
    QPushButton* BBOK;
    QPushButton* BBCancel;

    // Shows the folder in the tree and its pictures in the file list.
    void setFolder(const QString& path);
    QString folder() const { return m_folder; }

    void FileListBox1Change();
    void SBLeftClick(int angle);
    void SBClearClick();
    void BBOKClick();
    void BBCancelClick();
    void BBTwainClick();
    void BBWiaClick();
    void BBdsClick();
    void BBEditPictClick();

    // Runs the picture editor modally; returns when it closes. Replaced in tests.
    std::function<void(TFPictEditor&)> runEditor;

    static QString tooLargeText();

    void done(int r) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setPreview(const QImage& image);
    void showPreview();
    void runDevice(const PhotoWindowMaker& maker);
    void restorePlacement();
    void savePlacement();

    IniFile& m_ini;
    IMessages& m_messages;
    QString m_exeDir;
    AcquisitionWindows m_devices;
    QFileSystemModel* m_dirs;
    QString m_folder;
    QImage m_preview;
    QImage m_photo;
    bool m_cleared = false;
};

} // namespace photo
