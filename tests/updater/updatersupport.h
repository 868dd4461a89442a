#pragma once
// What the updater's tests share: archives made with libarchive, a folder's
// whole content to compare before and after, a folder the program cannot
// write, a disk that is full.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <csignal>
#include <linux/capability.h>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace updatertest
{

struct Entry {
    enum Type { File, Folder, Link };
    QString name;
    QByteArray data; // a file's bytes; a link's target
    Type type = File;
    int perm = 0644;
};

inline Entry file(const QString& name, const QByteArray& data, int perm = 0644)
{
    return {name, data, Entry::File, perm};
}
inline Entry linkEntry(const QString& name, const QString& target)
{
    return {name, target.toUtf8(), Entry::Link, 0777};
}

// Writes an archive in `format` ("zip" or "7zip") holding `entries`;
// `options` as libarchive takes them ("zip:compression=store").
inline void makeArchive(const QString& path, const QList<Entry>& entries, const char* format = "zip",
                        const char* options = nullptr)
{
    archive* a = archive_write_new();
    archive_write_set_format_by_name(a, format);
    if (options)
        archive_write_set_options(a, options);
    if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.toUtf8().constData());
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (e.type) {
        case Entry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, e.data.size());
            break;
        case Entry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case Entry::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink_utf8(entry, e.data.constData());
            break;
        }
        archive_entry_set_perm(entry, mode_t(e.perm));
        if (archive_write_header(a, entry) != ARCHIVE_OK)
            throw std::runtime_error(archive_error_string(a));
        if (e.type == Entry::File && !e.data.isEmpty())
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    if (archive_write_close(a) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
    archive_write_free(a);
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Bytes that do not compress.
inline QByteArray noise(int size, quint32 seed = 7)
{
    QByteArray b(size, Qt::Uninitialized);
    for (char& c : b) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    return b;
}

// Every file, folder and link below `folder`: its path, then its bytes, its
// link target or "<folder>", and whether it may run.
inline QMap<QString, QString> snapshot(const QString& folder)
{
    QMap<QString, QString> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString what;
        if (info.isSymLink())
            what = QStringLiteral("-> ") + info.symLinkTarget();
        else if (info.isDir())
            what = QStringLiteral("<folder>");
        else
            what = QString::fromLatin1(readAll(path).toBase64()) +
                   (info.permissions() & QFile::ExeOwner ? QStringLiteral(" +x") : QString());
        out.insert(root.relativeFilePath(path), what);
    }
    return out;
}

// While it lives, the folder cannot be written, by root as well: the
// permission bits go and the thread loses the rights that pass over them.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(folder)
    {
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
        ::chmod(QFile::encodeName(m_folder).constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString m_folder;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

// While it lives, the folder is a read-only view of itself (a bind mount
// remounted read-only) in a mount namespace of this process's own: every
// write in it fails with EROFS, as on a disk mounted read-only. Needs the
// right to mount (root); mounted() tells whether it was made.
class ReadOnlyMount
{
public:
    explicit ReadOnlyMount(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        if (::mount(m_folder.constData(), m_folder.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        m_mounted =
            ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        if (!m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    ~ReadOnlyMount()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// While it lives, no file of the process grows past `bytes`: writes fail as
// on a full disk.
class FullDisk
{
public:
    explicit FullDisk(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

} // namespace updatertest
