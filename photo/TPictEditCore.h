#pragma once
// The picture editor kernel carried by every photo window: one picture shown
// reduced to fit the window, a crop frame (free or 3:4), crop, quarter and half
// turns, one step of undo, open, save and apply. It works on QImage without a
// widget; a window feeds it the window's size and mouse points in its client
// coordinates and shows what it holds.
//
// Coordinates: StartPlace, EndPlace and the mouse points are window
// coordinates; the picture control IFoto stands at kind.pictureOffset and has
// displaySize(). A window point p maps to the picture point
// (p − pictureOffset) × KPress.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class IMessages;
class IniFile;

namespace photo
{

// What differs between the windows that carry the editor.
struct EditorWindowKind {
    QString caption;
    QString autoFrameSection; // section of the key AutoFrame
    QString frameCaption;     // caption of NFrame
    QPoint pictureOffset;     // IFoto left, top
    QString tooLargeMessage;  // Apply of a picture above the hand-over limit
    // The display area read at every reduction; empty: WScr × HScr, taken
    // from the window's outer size when it is shown.
    std::function<QSize()> displayArea;
    // Undo puts back the reduction saved with the copy; false: it computes
    // the reduction again.
    bool undoKeepsReduction = true;
};

// The stand-alone editor "Редактор изображений".
EditorWindowKind pictEditorKind();

class TPictEditCore
{
public:
    TPictEditCore(EditorWindowKind kind, IniFile& ini, IMessages& messages, const QString& exeDir);

    const EditorWindowKind& kind() const { return m_kind; }
    QString handOverPath() const;

    // 0 from creation, 1 once a picture has been applied.
    int Res = 0;
    double KPress = 1;
    double KPOld = 1;
    int WScr = 0;
    int HScr = 0;
    QPoint StartPlace;
    QPoint EndPlace;
    bool Capturing = false;
    bool Captured = false;

    // The picture being edited, 32-bit RGB (null when empty).
    const QImage& picture() const { return m_picture; }
    bool hasPicture() const { return m_picture.width() > 0 && m_picture.height() > 0; }
    // Brings a picture in without touching undo (the chooser's picture, a
    // device's picture), then PressImage.
    void setPicture(const QImage& image);
    // The size of IFoto: the picture reduced by KPress.
    QSize displaySize() const { return m_display; }
    // Label1: KPress in the general number format.
    QString labelText() const { return m_label; }
    // SBBack and NBack enabled.
    bool canUndo() const { return m_canUndo; }
    // The picture accepted by Apply (valid when Res is 1).
    const QImage& accepted() const { return m_accepted; }

    // NFrame ticked; read from the settings file at creation.
    bool autoFrame() const { return m_autoFrame; }
    // NFrameClick: flips the tick and writes it at once.
    void NFrameClick();

    // FormShow: the display area from the window's outer size, then PressImage.
    void FormShow(const QSize& outerSize);
    void PressImage();

    // The crop frame; points in window coordinates.
    void mouseDown(const QPoint& p);
    void mouseMove(const QPoint& p);
    void mouseUp(const QPoint& p);
    // The frame as the window draws it (window coordinates).
    QRect frame() const;
    // The frame in picture coordinates; empty when under one pixel.
    QRect frameInPicture() const;

    // SBCaptSaveClick: cuts out the framed part; nothing without a frame or
    // with a frame under one pixel.
    void crop();
    // SBLeftClick: +90 counter-clockwise, -90 clockwise, 180.
    void rotate(int angle);
    // SBBackClick.
    void undo();
    // SBOpenClick after the dialog: false (and the message) when the file is
    // not a readable picture; the picture shown stays.
    bool open(const QString& fileName);
    // SBSaveClick after the dialog: the picture as JPEG of quality 85; false
    // (and the message) on failure.
    bool save(const QString& fileName);
    // SBOKClick: true when the picture has been accepted (Res 1, hand-over
    // file written, the window closes).
    bool apply();

private:
    void SavePrev();
    QSize area() const;
    void showKPress();

    EditorWindowKind m_kind;
    IniFile& m_ini;
    IMessages& m_messages;
    QString m_exeDir;
    QImage m_picture;
    QImage m_undo;
    QImage m_accepted;
    QSize m_display;
    QString m_label = QStringLiteral("1");
    bool m_canUndo = false;
    bool m_autoFrame = false;
};

} // namespace photo
