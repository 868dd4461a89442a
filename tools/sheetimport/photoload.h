#pragma once
// The photo load of both import tools: every "*.jpg" file of a folder (any
// letter case, by name) is the photo of the card (Lumbrik) or the employee
// (Tessarin) whose personnel number the file is named by. The number is the
// name before the first ".jpg", else before the first ".JPG"; another mix
// of cases gives no number, and such a file is reported, never looked up.
// Several rows with the number: the lowest key takes the photo.
//
// Each file is its own transaction: a card's PHOTOS_BIG and PHOTOS, or the
// employee's PERSONNEL_PHOTOS, become the file's bytes unchanged. Only
// regular files are listed and read (no device, pipe or socket), and a file
// is read whole only when its size fits a photo and it starts as a JPEG;
// its markers tell a JPEG, the picture itself is never decoded. A file
// whose content is not a JPEG (whatever its name says) or that is too
// large, a number not found and a failed write are reported and the load
// goes on; what other files stored stays. A row another workstation holds
// is told as a busy card; a lost connection ends the load.

#include "tools/sheetimport/sheetrows.h"

#include <QString>
#include <QStringList>

class IMessages;

namespace db
{
class Database;
}

namespace sheetimport
{

enum class PhotoTarget {
    Card,   // CLITAB.NUMBER_ -> PHOTOS_BIG and PHOTOS
    Person, // PERSONNEL.TABN -> PERSONNEL_PHOTOS
};

namespace sql
{
// pnum
inline const char* const QFindCardByNumber = "select N from CLITAB where NUMBER_ = ? order by N";
// pnum
inline const char* const QFindPersonByTabN = "select USER_ID from PERSONNEL where TABN = ? order by USER_ID";
} // namespace sql

// The largest photo file read, in bytes.
constexpr qint64 MaxPhotoBytes = 16 * 1024 * 1024;

// The personnel number of a photo file name; empty when there is none.
QString photoNumber(const QString& fileName);
// The photo files of a folder by name: regular files only (a link to one
// counts).
QStringList photoFiles(const QString& folder);

// Messages of the load.
QString noFolderText();
QString loadDoneText();
QString notFoundText(const QString& number);
QString noNumberText(const QString& fileName);
QString tooLargeText(const QString& path);
QString notImageText(const QString& path);
QString writeErrorText(const QString& error);

// Stores one file; an empty text when it was stored, else the report line.
// A lost connection passes on as db::Error.
QString loadPhotoFile(db::Database& database, PhotoTarget target, const QString& path);

// The load of a folder: "Путь не указан!" for an empty folder, else every
// file, then "Загрузка закончена."; the report lines are returned. A lost
// connection ends the load at the file where it is met and passes on as
// db::Error, for the caller to report once (shared/errorreport.h).
QStringList loadPhotos(db::Database& database, PhotoTarget target, const QString& folder, IMessages& messages,
                       const Progress& progress = {});

} // namespace sheetimport
