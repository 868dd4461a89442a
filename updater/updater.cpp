#include "updater/updater.h"

#include "shared/messages.h"
#include "updater/archive.h"
#include "updater/failure.h"
#include "updater/fetch.h"

#include <QDir>
#include <QFile>

namespace updater
{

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
    const QString detail = failure.detail.isEmpty() ? QString() : QLatin1Char('\n') + failure.detail;
    switch (failure.kind) {
    case Failure::Fetch:
        return QStringLiteral("Не удалось обновить файл!") + detail;
    case Failure::CannotOpen:
        return QStringLiteral("Ошибка при открытии архива ") + path + detail;
    case Failure::Unsupported:
        return QStringLiteral("Формат архива ") + path + QStringLiteral(" не поддерживается!") + detail;
    case Failure::Damaged:
        return QStringLiteral("Архив ") + path + QStringLiteral(" поврежден!") + detail;
    case Failure::UnsafeEntry:
        return QStringLiteral("Архив ") + path + QStringLiteral(" содержит недопустимый путь: ") +
               failure.detail;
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
        recover(m_exeDir);
        const Progress& progress = m_hooks.progress;
        progress.setCaption(QStringLiteral("Проверка архива"));
        const Unpacker unpacker = testArchive(archive, workNames(), progress);
        const QString staging = prepareStaging(m_exeDir);
        try {
            progress.setCaption(QStringLiteral("Распаковка"));
            unpackArchive(archive, staging, unpacker, progress);
        } catch (const Failure&) {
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
