/*
 * Moves staged files into a program folder by renames, with a journal on disk from which a failed
 * or killed run is rolled back. The calls go in the order recover(), prepareStaging(), the
 * caller's unpacking, installStaged(); when a step fails, the last one turns to undo(), the same
 * routine recover() uses at start. They share no memory: the journal, the staging folder and the
 * kept folder are their whole state, so a new process can finish the undo of a dead one.
 * lockFolder() stands apart and gives the caller the lock to hold meanwhile.
 */
#include "updater/install.h"

#include "updater/failure.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace updater
{

QString stagingName()
{
    return QStringLiteral(".update-new");
}

QString keptName()
{
    return QStringLiteral(".update-old");
}

QString journalName()
{
    return QStringLiteral(".update-journal");
}

QString lockName()
{
    return QStringLiteral(".update-lock");
}

QStringList workNames()
{
    return {stagingName(), keptName(), journalName(), lockName()};
}

FolderLock lockFolder(const QString& folder)
{
    FolderLock out;
    // A file of our own tells whether the folder takes new files at all.
    QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".update-probe-XXXXXX")));
    // mkstemp writes the name it chose into `probe`, so the unlink below removes exactly the file
    // made here.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        out.state = FolderLock::NotWritable;
        out.error = errno;
        out.reason = systemReason(out.error);
        return out;
    }
    ::close(fd);
    ::unlink(probe.constData());

    out.lock = std::make_unique<QLockFile>(QDir(folder).filePath(lockName()));
    // Held for as long as the updater runs, however long that is; the lock
    // of an updater that is gone is taken over (its process is checked).
    out.lock->setStaleLockTime(0);
    // tryLock reports only a kind of error, so errno is cleared first: a value found afterwards is
    // taken as the system's reason, and EACCES stands in when none was left.
    errno = 0;
    if (!out.lock->tryLock(0)) {
        // Both are read before reset(), which destroys the lock object and may itself change
        // errno.
        const QLockFile::LockError error = out.lock->error();
        const int saved = errno;
        out.lock.reset();
        if (error == QLockFile::LockFailedError) {
            out.state = FolderLock::Held;
        } else {
            out.state = FolderLock::NotWritable;
            out.error = saved != 0 ? saved : EACCES;
            out.reason = systemReason(out.error);
        }
    }
    return out;
}

namespace
{

const QString verbDir = QStringLiteral("dir");
const QString verbKeep = QStringLiteral("keep");
const QString verbPlace = QStringLiteral("place");
const QString verbDone = QStringLiteral("done");

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemError()
{
    return systemReason(errno);
}

// There, as a file, folder or link (a link's target need not exist).
bool present(const QString& path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0;
}

// lstat does not follow links, so a link to a folder is no real folder here: it is moved as a
// single entry, like a file.
bool isRealFolder(const QString& path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Maps one relative path to its three places: "bin/a" is bin/a under the root as target,
// .update-new/bin/a while staged and .update-old/bin/a once kept.
struct Folders {
    explicit Folders(const QString& folder)
        : root(folder), staging(QDir(folder).filePath(stagingName())),
          kept(QDir(folder).filePath(keptName())), journal(QDir(folder).filePath(journalName()))
    {
    }
    QString target(const QString& p) const { return QDir(root).filePath(p); }
    QString staged(const QString& p) const { return QDir(staging).filePath(p); }
    QString keptFile(const QString& p) const { return QDir(kept).filePath(p); }
    QString root, staging, kept, journal;
};

struct Step {
    QString verb;
    QString path;
};

// The journal: one step a line, "verb path" with the path percent-encoded;
// each line is on disk before its step is taken.
class Journal
{
public:
    explicit Journal(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Failure(Failure::Unpack, path + QStringLiteral(": ") + m_file.errorString());
    }
    void add(const QString& verb, const QString& path = {})
    {
        // The blank is written even without a path, because readJournal() drops lines that have
        // none: the end is recorded as "done ". Encoding also hides blanks and line breaks in
        // names, so "bin/my app" under keep becomes "keep bin%2Fmy%20app".
        const QByteArray line = verb.toLatin1() + ' ' + QUrl::toPercentEncoding(path) + '\n';
        // flush() only hands the line to the system; fsync() waits until it is on the disk.
        if (m_file.write(line) != line.size() || !m_file.flush() || ::fsync(m_file.handle()) != 0)
            throw Failure(Failure::Unpack, m_file.fileName() + QStringLiteral(": ") + m_file.errorString());
    }

private:
    QFile m_file;
};

QList<Step> readJournal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(Failure::Unpack, path + QStringLiteral(": ") + file.errorString());
    QList<Step> steps;
    // The newline that ends the last line yields an empty piece here, which the test for a blank
    // drops too.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        // A line cut short by the kill: its step was never taken.
        if (blank < 0)
            continue;
        steps.append({QString::fromLatin1(line.left(blank)), QUrl::fromPercentEncoding(line.mid(blank + 1))});
    }
    return steps;
}

void removeWorkFolders(const Folders& f)
{
    // Leftovers that cannot go now are removed by the next run.
    QDir(f.staging).removeRecursively();
    QDir(f.kept).removeRecursively();
}

// The end of a run: journal first, so that no journal outlives the files it
// speaks of.
void clearRun(const Folders& f)
{
    ::unlink(native(f.journal).constData());
    removeWorkFolders(f);
}

void undo(const Folders& f)
{
    const QList<Step> steps = readJournal(f.journal);
    // A recorded end means every file is in place, so nothing is taken back and only the cleaning
    // is finished.
    for (const Step& s : steps)
        if (s.verb == verbDone) {
            clearRun(f);
            return;
        }
    QSet<QString> replaced;
    for (const Step& s : steps)
        if (s.verb == verbKeep)
            replaced.insert(s.path);
    QStringList errors;
    // Backwards, so that each step finds what the later ones left undone. For "dir a, keep b,
    // place b, place a/c" this removes a/c, removes the new b, moves the old b back, and then
    // finds a empty for rmdir.
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        const QString target = f.target(it->path);
        if (it->verb == verbPlace) {
            // Placed when it left staging; a replaced file is taken out only
            // while its kept original is there to go back.
            const bool placed = !present(f.staged(it->path)) && present(target);
            // Matters when an undo is repeated: once the old file is back, the staged copy is gone
            // and the target is there, which looks like a placed file, but the missing kept copy
            // shows that it is the original.
            if (placed && (!replaced.contains(it->path) || present(f.keptFile(it->path))) &&
                ::unlink(native(target).constData()) != 0)
                errors << target + QStringLiteral(": ") + systemError();
        } else if (it->verb == verbKeep) {
            const QString kept = f.keptFile(it->path);
            if (present(kept) && ::rename(native(kept).constData(), native(target).constData()) != 0)
                errors << kept + QStringLiteral(" → ") + target + QStringLiteral(": ") + systemError();
        } else if (it->verb == verbDir) {
            // A folder the run made; one that holds something else stays.
            ::rmdir(native(target).constData());
        }
    }
    // One failed step does not stop the others. With errors the journal and the kept files stay,
    // since the next attempt needs both.
    if (!errors.isEmpty())
        throw Failure(Failure::Unpack, errors.join(QLatin1Char('\n')));
    clearRun(f);
}

// A file that replaces a program keeps it runnable: archives made on
// Windows carry no execute permission.
void keepExecutable(const QString& kept, const QString& placed)
{
    const QFileInfo old(kept), now(placed);
    // Permissions are read and set through a link on its target, so links are passed over.
    if (old.isSymLink() || now.isSymLink() || !old.isFile() || !now.isFile())
        return;
    const QFile::Permissions exec = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // Only a file with no execute bit at all is changed, and only by adding: old 0750 and new 0644
    // give 0754. The result is not checked, so a refusal here does not undo the install.
    if ((now.permissions() & exec) == 0 && (old.permissions() & exec) != 0)
        QFile::setPermissions(placed, now.permissions() | (old.permissions() & exec));
}

} // namespace

void recover(const QString& folder)
{
    const Folders f(folder);
    // installStaged() opens the journal before its first step and clearRun() deletes it first, so
    // work folders without a journal hold nothing that must go back.
    if (present(f.journal))
        undo(f);
    else
        removeWorkFolders(f);
}

QString prepareStaging(const QString& folder)
{
    const Folders f(folder);
    if (present(f.staging) && !QDir(f.staging).removeRecursively())
        throw Failure(Failure::Unpack, f.staging + QStringLiteral(": не удалось удалить"));
    // mkdir refuses a name that exists, so the unpacking never starts in a folder with older
    // content.
    if (::mkdir(native(f.staging).constData(), 0755) != 0)
        throw Failure(Failure::Unpack, f.staging + QStringLiteral(": ") + systemError());
    return f.staging;
}

void dropStaging(const QString& folder)
{
    // This deletes the kept folder as well, so it must not be called while a journal still needs
    // the files in it.
    removeWorkFolders(Folders(folder));
}

void installStaged(const QString& folder, const QString& last, const InstallHooks& hooks)
{
    const Folders f(folder);
    auto rename = hooks.rename ? hooks.rename : [](const QString& from, const QString& to) {
        return ::rename(native(from).constData(), native(to).constData()) == 0;
    };

    QStringList dirs, files;
    const QDir staging(f.staging);
    QDirIterator it(f.staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        (isRealFolder(path) ? dirs : files).append(staging.relativeFilePath(path));
    }
    std::sort(dirs.begin(), dirs.end()); // a folder before what is in it
    std::sort(files.begin(), files.end());
    // An empty `last`, or one that was not staged, is not found, and the order stays as sorted.
    if (files.removeOne(last))
        files.append(last);

    try {
        Journal journal(f.journal);
        for (const QString& d : dirs) {
            const QString target = f.target(d);
            // Folders already there are not journalled, so an undo leaves them alone. A file or
            // link of that name makes mkdir fail, which undoes the run.
            if (isRealFolder(target))
                continue;
            journal.add(verbDir, d);
            if (::mkdir(native(target).constData(), 0755) != 0)
                throw Failure(Failure::Unpack, target + QStringLiteral(": ") + systemError());
        }
        int n = 0;
        for (const QString& p : files) {
            const QString target = f.target(p);
            const bool replaces = present(target);
            if (replaces) {
                if (isRealFolder(target))
                    throw Failure(Failure::Unpack, target + QStringLiteral(": на месте файла папка"));
                // Written before the rename: if the run dies between the two, undo() finds no kept
                // copy and leaves the target as it is.
                journal.add(verbKeep, p);
                const QString kept = f.keptFile(p);
                if (!QDir().mkpath(QFileInfo(kept).path()))
                    throw Failure(Failure::Unpack,
                                  QFileInfo(kept).path() + QStringLiteral(": не удалось создать"));
                if (!rename(target, kept))
                    throw Failure(Failure::Unpack, target + QStringLiteral(" → ") + kept +
                                                       QStringLiteral(": ") + systemError());
            }
            journal.add(verbPlace, p);
            if (!rename(f.staged(p), target))
                throw Failure(Failure::Unpack, f.staged(p) + QStringLiteral(" → ") + target +
                                                   QStringLiteral(": ") + systemError());
            // Has to come before clearRun(), which deletes the kept file whose permissions are
            // read.
            if (replaces)
                keepExecutable(f.keptFile(p), target);
            if (hooks.placed)
                hooks.placed(++n, int(files.size()));
        }
        // The turning point: a run killed before this line is on disk is undone at the next start,
        // one killed after it is only cleaned up. It stays inside the try so that a failed write
        // undoes the run as well.
        journal.add(verbDone);
    } catch (const Failure& e) {
        QString reason = e.detail;
        try {
            // There is no journal when opening it was itself the failure; then no file has moved.
            if (present(f.journal))
                undo(f);
            else
                removeWorkFolders(f);
        } catch (const Failure& u) {
            // The first reason stays in front, and what the undo could not do follows on a new
            // line.
            reason += QLatin1Char('\n') + u.detail;
        }
        throw Failure(Failure::Unpack, reason);
    }
    clearRun(f);
}

} // namespace updater
