#pragma once
// The photo chooser and the picture editor each read a small photo
// (300 x 400) from a folder of their own, as an operator picks one; then a
// stored photo of 1000 x 1000 must still decode wherever it is shown.

#include "photo/TFLPhoto.h"
#include "photo/TPictEditCore.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>

namespace testpictures
{

// A flat photo of w x h as JPEG bytes.
inline QByteArray photoJpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(70, 120, 170));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The chooser previews small.jpg and the editor opens it; true when both
// read it at its size without a message.
inline bool readSmallPhotoInChooserAndEditor()
{
    QTemporaryDir exe;
    IniFile ini(exe.filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    const QString path = exe.filePath(QStringLiteral("small.jpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(photoJpeg(300, 400)) <= 0)
        return false;
    file.close();
    photo::TFLPhoto chooser(ini, messages, exe.path());
    chooser.setFolder(exe.path());
    const auto items = chooser.FileListBox1->findItems(QStringLiteral("small.jpg"), Qt::MatchExactly);
    if (items.size() != 1)
        return false;
    chooser.FileListBox1->setCurrentItem(items.first());
    chooser.FileListBox1Change();
    photo::TPictEditCore editor(photo::pictEditorKind(), ini, messages, exe.path());
    return editor.open(path) && editor.picture().size() == QSize(300, 400) && messages.shown.isEmpty();
}

} // namespace testpictures
