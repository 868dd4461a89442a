#pragma once
// Putting an unpacked update into the program folder so that a failure, or a
// process killed half-way, never leaves a mix of old and new files.
//
// The archive is unpacked into the staging folder inside the program folder.
// Then each file moves into place, the file it replaces first moving into the
// kept folder; every step is written to the journal, and synced, before it is
// taken, and the workstation's program moves last. A failure undoes every
// step from the journal: new files and folders removed, kept files put back.
// A journal found at start belongs to a run that was killed and is undone the
// same way, unless it records the end. When all is in place, the kept files,
// the staging folder and the journal are removed.

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace updater
{

// The work files in the program folder.
QString stagingName();
QString keptName();
QString journalName();
// The lock file: one updater at a time works in a program folder.
QString lockName();
// All four: no archive entry may take their names.
QStringList workNames();

// The program folder's lock, taken for as long as `lock` lives.
struct FolderLock {
    enum State {
        Taken,
        Held,        // another updater (of either build) holds it
        NotWritable, // the folder cannot be written; `reason` says why
    };
    State state = Taken;
    QString reason;
    int error = 0; // the system's error behind NotWritable
    std::unique_ptr<QLockFile> lock;
};

// Takes the lock of `folder`. The folder is first tried with a file of its
// own, so that a folder nobody may write is never taken for one another
// updater holds.
FolderLock lockFolder(const QString& folder);

struct InstallHooks {
    // Renames a file, folder or link, replacing nothing; false with errno set
    // when it fails. The system's rename unless replaced.
    std::function<bool(const QString& from, const QString& to)> rename;
    // After the n-th of `total` files has moved into place.
    std::function<void(int n, int total)> placed;
};

// Undoes the run a journal in `folder` records, or, without a journal,
// removes what an earlier run left. Throws Failure (Unpack) when a step
// cannot be undone; the journal then stays for the next start.
void recover(const QString& folder);

// After recover(): a new, empty staging folder in `folder`, its path.
// Throws Failure (Unpack).
QString prepareStaging(const QString& folder);

// Removes the staging folder of a run that stopped before installStaged().
void dropStaging(const QString& folder);

// Moves everything staged into `folder`, `last` (a path below the folder;
// may be empty) at the end. On a failure every step is undone and Failure
// (Unpack) is thrown with the reason.
void installStaged(const QString& folder, const QString& last, const InstallHooks& hooks = {});

} // namespace updater
