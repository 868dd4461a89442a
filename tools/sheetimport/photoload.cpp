#include "tools/sheetimport/photoload.h"

#include "core/cardrows.h"
#include "photo/pictops.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/termination.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <optional>

namespace sheetimport
{

namespace
{

bool isJpeg(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return !reader.read().isNull();
}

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
    return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden | QDir::System,
                                  QDir::Name);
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
        db::Transaction tr(database);
        const std::optional<int> key = findKey(tr, target, number);
        if (!key)
            return notFoundText(number);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return writeErrorText(photo::cannotOpenText(path));
        const QByteArray bytes = file.readAll();
        if (!isJpeg(bytes))
            return writeErrorText(photo::cannotOpenText(path));
        if (target == PhotoTarget::Card)
            cardrows::writeCardPhotos(tr, *key, bytes);
        else
            cardrows::savePersonPhoto(tr, *key, bytes);
        tr.commit();
        return {};
    } catch (const db::Error& e) {
        // The transaction's guard rolled the file back.
        return writeErrorText(e.text());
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
    if (!files.isEmpty() && progress.start)
        progress.start(static_cast<int>(files.size()));
    for (const QString& name : files) {
        const QString line = loadPhotoFile(database, target, QDir(folder).filePath(name));
        if (!line.isEmpty())
            report << line;
        stepOrStop(progress.step);
    }
    if (progress.reset)
        progress.reset();
    messages.information(loadDoneText());
    return report;
}

} // namespace sheetimport
