/*
 * Carries one update from fetching the archive to placing its files, and turns each Failure into a
 * message for the operator and a false result. run() fetches and then hands over to unpack(),
 * which can also be called alone for an archive already in place. unpack() settles an earlier run,
 * tests the archive, compares sizes, stages and installs; each stage relies on the one before.
 * Both work on the path from archivePath() and on the hooks, which must be set before either is
 * called.
 */
#include "updater/updater.h"

#include "shared/messages.h"
#include "updater/archive.h"
#include "updater/failure.h"
#include "updater/fetch.h"

#include <QDir>
#include <QFile>

#include <sys/statvfs.h>

namespace updater
{

namespace
{

// A size for the operator: kilobytes below a megabyte, else megabytes to a
// tenth; rounded up (what is needed) or down (what is free), so that the
// two never read alike when one falls short.
QString sizeText(qint64 bytes, bool up)
{
    // With a unit of 104857 bytes, 1100000 bytes come to 11 tenths rounded up and 10 rounded down,
    // shown as 1.1 when needed and 1.0 when free.
    const auto rounded = [up](qint64 n, qint64 unit) { return up ? (n + unit - 1) / unit : n / unit; };
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 КБ").arg(rounded(bytes, 1024));
    const qint64 tenths = rounded(bytes, 1024 * 1024 / 10);
    return QStringLiteral("%1.%2 МБ").arg(tenths / 10).arg(tenths % 10);
}

} // namespace

qint64 freeSpace(const QString& folder)
{
    struct statvfs st {
    };
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return -1;
    // f_bavail counts the blocks open to ordinary users, without those reserved for root, in units
    // of f_frsize: 1000 blocks of 4096 give 4096000 bytes.
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

Updater::Updater(Build build, const QString& exeDir, IMessages& messages)
    : m_build(std::move(build)), m_exeDir(exeDir), m_messages(messages)
{
}

QString Updater::archivePath() const
{
    return QDir(m_exeDir).filePath(m_build.archiveName);
}

QString Updater::messageFor(const Failure& failure, const QString& archive)
{
    const QString path = QDir::toNativeSeparators(archive);
    // The reason on its own line, then what the library said, as a detail.
    QString detail = failure.detail.isEmpty() ? QString() : QLatin1Char('\n') + failure.detail;
    if (!failure.library.isEmpty())
        detail += QStringLiteral("\nПодробности: ") + failure.library;
    switch (failure.kind) {
    case Failure::Fetch:
        return QStringLiteral("Не удалось обновить файл!") + detail;
    case Failure::CannotOpen:
        return QStringLiteral("Ошибка при открытии архива ") + path + detail;
    case Failure::Unsupported:
        return QStringLiteral("Формат архива ") + path + QStringLiteral(" не поддерживается!") + detail;
    case Failure::Damaged:
        return QStringLiteral("Архив ") + path + QStringLiteral(" поврежден!") + detail;
    // Here the detail is the offending path itself, so it ends the sentence instead of taking its
    // own line.
    case Failure::UnsafeEntry:
        return QStringLiteral("Архив ") + path + QStringLiteral(" содержит недопустимый путь: ") +
               failure.detail;
    case Failure::NoSpace:
        return QStringLiteral("Недостаточно места на диске для распаковки архива ") + path +
               QLatin1Char('!') + detail;
    case Failure::Unpack:
        break;
    }
    return QStringLiteral("Ошибка при распаковке архива ") + path + QLatin1Char(':') + detail;
}

bool Updater::run(Mode mode, const QString& location)
{
    const QString archive = archivePath();
    const Progress& progress = m_hooks.progress;
    progress.setCaption(QStringLiteral("Получение файла"));
    try {
        if (mode == Mode::Http) {
            if (m_hooks.downloading)
                m_hooks.downloading();
            // The operator may have edited the text, so the prefix is completed again; an address
            // that already has one passes through unchanged but for outer blanks.
            getInetFile(httpAddress(location), archive, progress, m_hooks.network);
        } else if (!getNetFile(location, archive, progress)) {
            m_messages.error(QStringLiteral("Файл обновления по указанному пути не найден!"));
            m_messages.error(QStringLiteral("Не удалось обновить файл!"));
            return false;
        }
    } catch (const Failure& e) {
        m_messages.error(messageFor(e, archive));
        return false;
    }
    m_messages.information(QStringLiteral("Обновление получено."));
    return unpack();
}

bool Updater::unpack()
{
    const QString archive = archivePath();
    try {
        // Comes first because it may put old files back, and because the leftovers it removes
        // would otherwise count against the free space measured below.
        recover(m_exeDir);
        const Progress& progress = m_hooks.progress;
        progress.setCaption(QStringLiteral("Проверка архива"));
        const Tested tested = testArchive(archive, workNames(), progress);
        // Refused before anything is unpacked or replaced: the new files
        // are staged whole beside the old ones.
        const qint64 free = m_hooks.freeSpace ? m_hooks.freeSpace(m_exeDir) : freeSpace(m_exeDir);
        // An unknown size of -1 skips the check, and a need exactly equal to the free space
        // passes.
        if (free >= 0 && tested.unpackedSize > free)
            throw Failure(Failure::NoSpace,
                          QStringLiteral("Нужно %1, свободно %2.")
                              .arg(sizeText(tested.unpackedSize, true), sizeText(free, false)));
        const QString staging = prepareStaging(m_exeDir);
        try {
            progress.setCaption(QStringLiteral("Распаковка"));
            unpackArchive(archive, staging, tested.unpacker, progress);
        } catch (const Failure&) {
            // Only a failed unpacking is cleaned up here, and the rethrow leaves the message to
            // the outer handler. installStaged() stays outside this block since it undoes its own
            // steps, and dropStaging() would delete kept files that a failed undo still needs.
            dropStaging(m_exeDir);
            throw;
        }
        installStaged(m_exeDir, m_build.workstationProgram, m_hooks.install);
    } catch (const Failure& e) {
        m_messages.error(messageFor(e, archive));
        return false;
    }
    m_messages.information(QStringLiteral("Разархивация завершена."));
    // The update is in place; an archive that cannot go is replaced by the
    // next fetch.
    QFile::remove(archive);
    return true;
}

} // namespace updater
