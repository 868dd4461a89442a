#pragma once
// One run of the update, without a window: fetch the archive into the
// program folder (over HTTP or from a network folder), test it, unpack it
// and put its files in place, telling the operator each outcome through
// IMessages. The program folder changes only when the whole archive is good,
// and then all at once (install.h).

#include "shared/progress.h"
#include "updater/build.h"
#include "updater/install.h"
#include "updater/location.h"

#include <QString>

#include <functional>

class IMessages;
class QNetworkAccessManager;

namespace updater
{

class Failure;

// The bytes a folder's file system has free for the user; -1 when it cannot
// be told.
qint64 freeSpace(const QString& folder);

class Updater
{
public:
    struct Hooks {
        // Each stage's progress, captioned with the stage ("Получение
        // файла", "Проверка архива", "Распаковка"); the window shows it.
        Progress progress;
        // The HTTP download starts.
        std::function<void()> downloading;
        // Renames and steps of the install (tests inject failures here).
        InstallHooks install;
        // The downloads' manager (its proxy settings); one of their own
        // when null.
        QNetworkAccessManager* network = nullptr;
        // The bytes free for the program folder's user (-1: unknown);
        // freeSpace() unless replaced.
        std::function<qint64(const QString& folder)> freeSpace;
    };

    Updater(Build build, const QString& exeDir, IMessages& messages);

    Hooks& hooks() { return m_hooks; }
    const Build& build() const { return m_build; }
    // The archive's place: the program folder, whatever the mode.
    QString archivePath() const;

    // The steps of "Выполнить" for the location as the operator left it:
    // fetch, "Обновление получено.", unpack. True when the new files are in
    // place.
    bool run(Mode mode, const QString& location);
    // Tests, unpacks and puts in place the fetched archive; "Разархивация
    // завершена." and the archive deleted, or the reason shown and the
    // archive kept. An archive whose files take more than the folder has
    // free is refused after its test, before anything is unpacked.
    bool unpack();

    // The operator's text for a failure with the archive at `archive`.
    static QString messageFor(const Failure& failure, const QString& archive);

private:
    Build m_build;
    QString m_exeDir;
    IMessages& m_messages;
    Hooks m_hooks;
};

} // namespace updater
