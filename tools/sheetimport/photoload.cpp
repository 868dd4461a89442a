/*
 * Loads a folder of photo files into the database, one transaction a file. loadPhotos lists the
 * files once, passes each to loadPhotoFile and collects the non-empty texts that come back as the
 * report. loadPhotoFile takes the number from the file name, finds the row's key, tests the file
 * and only then writes its bytes. Ordinary failures travel as text so the loop can go on, while a
 * lost connection travels as an exception and ends it.
 */
#include "tools/sheetimport/photoload.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardrows.h"
#include "photo/pictops.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/messages.h"
#include "shared/termination.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <optional>

namespace sheetimport
{

namespace
{

// The error_code form answers false for a path that cannot be examined instead of throwing.
// Symbolic links are followed, and the UTF-16 conversion keeps names with Cyrillic letters intact.
bool isRegularFile(const QString& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path.toStdU16String()), error);
}

// Only the first row is read, so the query's ordering decides which of several matches is taken.
// The lookup shares the caller's transaction with the write that follows.
std::optional<int> findKey(db::Transaction& tr, PhotoTarget target, const QString& number)
{
    db::Query q(
        tr, QString::fromUtf8(target == PhotoTarget::Card ? sql::QFindCardByNumber : sql::QFindPersonByTabN));
    q.exec({number});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

} // namespace

// The number stays text, so "0042.jpg" gives "0042" with its zeros. The small-letter ending is
// looked for first in the whole name: "12.JPG.jpg" gives "12.JPG", not "12". A name that is just
// ".jpg" gives an empty text, the same as no number.
QString photoNumber(const QString& fileName)
{
    for (const QString& ext : {QStringLiteral(".jpg"), QStringLiteral(".JPG")}) {
        const qsizetype at = fileName.indexOf(ext);
        if (at >= 0)
            return fileName.left(at);
    }
    return {};
}

QStringList photoFiles(const QString& folder)
{
    const QDir dir(folder);
    QStringList files;
    // Name filters of QDir ignore letter case unless told otherwise, so this one pattern also
    // lists "7.JPG" and "7.Jpg".
    for (const QString& name :
         dir.entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden, QDir::Name))
        if (isRegularFile(dir.filePath(name)))
            files << name;
    return files;
}

QString noFolderText()
{
    return QStringLiteral("Путь не указан!");
}

QString loadDoneText()
{
    return QStringLiteral("Загрузка закончена.");
}

QString notFoundText(const QString& number)
{
    return QStringLiteral("Сотрудник с табельным номером ") + number + QStringLiteral(" не найден!");
}

QString noNumberText(const QString& fileName)
{
    return QStringLiteral("В имени файла ") + fileName +
           QStringLiteral(" нет табельного номера перед \".jpg\" или \".JPG\"!");
}

QString tooLargeText(const QString& path)
{
    // The arg call binds to the last literal alone, before the pieces are joined, so a "%1" inside
    // the path is left untouched. The limit shows as 16.
    return QStringLiteral("Файл ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" слишком большой для фотографии (больше %1 МБ)!")
               .arg(MaxPhotoBytes / (1024 * 1024));
}

QString notImageText(const QString& path)
{
    return QStringLiteral("Файл ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" не является изображением в формате JPEG!");
}

QString writeErrorText(const QString& error)
{
    return QStringLiteral("Ошибка при записи фотографии: ") + error;
}

QString loadPhotoFile(db::Database& database, PhotoTarget target, const QString& path)
{
    const QString number = photoNumber(QFileInfo(path).fileName());
    if (number.isEmpty())
        return noNumberText(QFileInfo(path).fileName());
    try {
        // The returns before commit() leave the transaction uncommitted, and none of them comes
        // after a write.
        db::Transaction tr(database);
        const std::optional<int> key = findKey(tr, target, number);
        if (!key)
            return notFoundText(number);
        // A regular file of a photo's size that starts as a JPEG is read
        // whole; nothing else is read beyond its first bytes.
        if (!isRegularFile(path))
            return writeErrorText(photo::cannotOpenText(path));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return writeErrorText(photo::cannotOpenText(path));
        if (file.size() > MaxPhotoBytes)
            return writeErrorText(tooLargeText(path));
        // The content tells, not the name.
        if (!file.read(3).startsWith("\xFF\xD8\xFF"))
            return notImageText(path);
        file.seek(0);
        // Asks for one byte more than allowed, because the file may have grown since its size was
        // tested: 16777217 bytes read means too large, 16777216 still fits.
        const QByteArray bytes = file.read(MaxPhotoBytes + 1);
        if (bytes.size() > MaxPhotoBytes)
            return writeErrorText(tooLargeText(path));
        // Its markers tell a JPEG; the picture itself is stored undecoded.
        if (!photo::isJpeg(bytes))
            return notImageText(path);
        // The key is a CLITAB.N for a card and a PERSONNEL.USER_ID for a person, so this choice
        // must match the one in findKey.
        if (target == PhotoTarget::Card)
            cardrows::writeCardPhotos(tr, *key, bytes);
        else
            cardrows::savePersonPhoto(tr, *key, bytes);
        // The empty text that means success is returned only after the commit has gone through.
        tr.commit();
        return {};
    } catch (const db::Error& e) {
        // The transaction's guard rolled the file back. A lost connection
        // ends the load; a row another workstation holds is told as a busy
        // card.
        passConnectionLost(e);
        return writeErrorText(e.isLockConflict() ? CardChange::busyText() : e.text());
    }
}

QStringList loadPhotos(db::Database& database, PhotoTarget target, const QString& folder, IMessages& messages,
                       const Progress& progress)
{
    if (folder.isEmpty()) {
        messages.error(noFolderText());
        return {};
    }
    const QStringList files = photoFiles(folder);
    QStringList report;
    // A folder without photos skips the start call but still gets the finish and the closing
    // message.
    if (!files.isEmpty() && progress.start)
        progress.start(static_cast<int>(files.size()));
    for (const QString& name : files) {
        const QString line = loadPhotoFile(database, target, QDir(folder).filePath(name));
        if (!line.isEmpty())
            report << line;
        // Runs after the file's own transaction has ended, so leaving the loop here cannot cut a
        // write in half.
        stepOrStop(progress.step);
    }
    progress.finish();
    messages.information(loadDoneText());
    return report;
}

} // namespace sheetimport
