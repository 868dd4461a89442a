/*
 * Words an errno value for the operator: codes with the same meaning to him share one Russian
 * text, and any other value is given as its number with the C library's own text.
 */
#include "updater/failure.h"

#include <cerrno>
#include <cstring>

namespace updater
{

QString systemReason(int error)
{
    // Zero gets no special case and would read as an error numbered 0, so fileReason tests for it
    // before calling.
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("на диске нет места");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет доступа");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENOENT:
        return QStringLiteral("файл или папка не найдены");
    case EISDIR:
        return QStringLiteral("это папка");
    case ENOTDIR:
        return QStringLiteral("в пути файл на месте папки");
    case EEXIST:
        return QStringLiteral("файл уже существует");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    default:
        return QStringLiteral("ошибка %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace updater
