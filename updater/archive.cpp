#include "updater/archive.h"

#include "updater/failure.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace updater
{

namespace
{

constexpr size_t blockSize = 1 << 16;

// libarchive converts names through the thread's locale; Qt names files in
// UTF-8 whatever the locale is, so libarchive does the same while it works.
class Utf8Names
{
public:
    Utf8Names() : m_utf8(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr)))
    {
        if (m_utf8)
            m_previous = uselocale(m_utf8);
    }
    ~Utf8Names()
    {
        if (m_utf8) {
            uselocale(m_previous);
            freelocale(m_utf8);
        }
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t m_utf8;
    locale_t m_previous = LC_GLOBAL_LOCALE;
};

// The working directory moved into a folder for as long as the object
// lives: libarchive's secure extraction takes relative names only.
class InFolder
{
public:
    explicit InFolder(const QString& folder) : m_previous(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_previous < 0 || ::chdir(QFile::encodeName(folder).constData()) != 0)
            throw Failure(Failure::Unpack,
                          folder + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno)));
    }
    ~InFolder()
    {
        // Nothing better to do should the old folder be gone.
        [[maybe_unused]] const int back = ::fchdir(m_previous);
        ::close(m_previous);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    int m_previous;
};

struct ReadFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteFree {
    void operator()(archive* a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<archive, ReadFree>;

QString errorOf(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("ошибка %1").arg(archive_errno(a));
}

// RAR (both generations), zip and 7z, told by content; nothing else, not
// even the "empty archive" of an empty file.
Reader openArchive(const QString& path)
{
    Reader a(archive_read_new());
    archive_read_support_format_zip_seekable(a.get());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    archive_read_support_format_7zip(a.get());
    // Zip names without the UTF-8 flag come from Russian Windows: CP866.
    archive_read_set_format_option(a.get(), "zip", "hdrcharset", "CP866");
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), blockSize) != ARCHIVE_OK)
        throw Failure(Failure::CannotOpen, errorOf(a.get()));
    return a;
}

// A name libarchive keeps: its UTF-8 form, else the bytes as they are.
QString textOf(const char* utf8, const char* raw)
{
    if (utf8)
        return QString::fromUtf8(utf8);
    return raw ? QString::fromLocal8Bit(raw) : QString();
}

QString nameOf(archive_entry* e)
{
    return textOf(archive_entry_pathname_utf8(e), archive_entry_pathname(e));
}

QStringList partsOf(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool isDrive(const QString& part)
{
    return part.size() >= 2 && part.at(1) == QLatin1Char(':') && part.at(0).isLetter();
}

bool isAbsolute(const QString& name)
{
    return name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'));
}

// The target of a link at `link`, resolved by its text to a path from the
// folder; empty when it leaves the folder or walks through one of `links`.
std::optional<QStringList> resolveLink(const QString& link, const QString& target, const QSet<QString>& links)
{
    if (target.isEmpty() || isAbsolute(target))
        return std::nullopt;
    QStringList at = partsOf(link);
    at.removeLast();
    const QStringList parts = partsOf(target);
    if (!parts.isEmpty() && isDrive(parts.first()))
        return std::nullopt;
    for (const QString& p : parts) {
        if (!at.isEmpty() && links.contains(at.join(QLatin1Char('/'))))
            return std::nullopt;
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (at.isEmpty())
                return std::nullopt;
            at.removeLast();
        } else {
            at.append(p);
        }
    }
    return at;
}

} // namespace

QString entryPath(const QString& name)
{
    if (isAbsolute(name))
        return QString();
    QStringList out;
    const QStringList parts = partsOf(name);
    for (const QString& p : parts) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String(".."))
            return QString();
        out.append(p);
    }
    if (out.isEmpty() || isDrive(out.first()))
        return QString();
    return out.join(QLatin1Char('/'));
}

bool linkStaysInside(const QString& link, const QString& target)
{
    return resolveLink(link, target, {}).has_value();
}

void testArchive(const QString& path, const QStringList& reserved, const Progress& progress)
{
    Utf8Names names;
    Reader a = openArchive(path);
    const qint64 total = QFileInfo(path).size();
    struct Link {
        QString name;
        QString path;
        QString target;
    };
    QList<QPair<QString, QString>> entries; // name, path
    QList<Link> links;
    archive_entry* e = nullptr;
    std::vector<char> buffer(blockSize);
    for (;;) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK)
            throw Failure(Failure::Damaged, errorOf(a.get()));
        const QString name = nameOf(e);
        const QString p = entryPath(name);
        if (p.isEmpty() || reserved.contains(p.section(QLatin1Char('/'), 0, 0)))
            throw Failure(Failure::UnsafeEntry, name);
        const QString hardlink = textOf(archive_entry_hardlink_utf8(e), archive_entry_hardlink(e));
        if (!hardlink.isEmpty() && entryPath(hardlink).isEmpty())
            throw Failure(Failure::UnsafeEntry, name);
        switch (archive_entry_filetype(e)) {
        case AE_IFREG:
        case AE_IFDIR:
            break;
        case AE_IFLNK: {
            const QString target = textOf(archive_entry_symlink_utf8(e), archive_entry_symlink(e));
            if (!linkStaysInside(p, target))
                throw Failure(Failure::UnsafeEntry, name);
            links.append({name, p, target});
            break;
        }
        default: // devices, pipes, sockets
            throw Failure(Failure::UnsafeEntry, name);
        }
        entries.append({name, p});
        // Read to the end: the checksum is tested there.
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
            if (n == 0)
                break;
            if (n < 0)
                throw Failure(Failure::Damaged, name + QStringLiteral(": ") + errorOf(a.get()));
            if (progress)
                progress(archive_filter_bytes(a.get(), -1), total);
        }
    }
    // Nothing is unpacked through a link, nor does a link walk through one.
    QSet<QString> linkPaths;
    for (const Link& l : links)
        linkPaths.insert(l.path);
    for (const auto& [name, p] : entries) {
        const QStringList parts = p.split(QLatin1Char('/'));
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (linkPaths.contains(parts.mid(0, i).join(QLatin1Char('/'))))
                throw Failure(Failure::UnsafeEntry, name);
    }
    for (const Link& l : links)
        if (!resolveLink(l.path, l.target, linkPaths))
            throw Failure(Failure::UnsafeEntry, l.name);
    if (progress)
        progress(total, total);
}

void unpackArchive(const QString& path, const QString& target, const Progress& progress)
{
    Utf8Names names;
    Reader a = openArchive(path);
    const qint64 total = QFileInfo(path).size();
    std::unique_ptr<archive, WriteFree> disk(archive_write_disk_new());
    archive_write_disk_set_options(disk.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                   ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
    const InFolder in(target);
    auto fail = [](const QString& name, archive* from) {
        throw Failure(Failure::Unpack, name + QStringLiteral(": ") + errorOf(from));
    };
    archive_entry* e = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            break;
        const QString name = nameOf(e);
        if (r != ARCHIVE_OK)
            fail(name, a.get());
        const QString p = entryPath(name);
        if (p.isEmpty())
            throw Failure(Failure::Unpack, name);
        archive_entry_update_pathname_utf8(e, p.toUtf8().constData());
        const QString hardlink = textOf(archive_entry_hardlink_utf8(e), archive_entry_hardlink(e));
        if (!hardlink.isEmpty())
            archive_entry_update_hardlink_utf8(e, entryPath(hardlink).toUtf8().constData());
        if (archive_write_header(disk.get(), e) != ARCHIVE_OK)
            fail(name, disk.get());
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int rd = archive_read_data_block(a.get(), &block, &size, &offset);
            if (rd == ARCHIVE_EOF)
                break;
            if (rd != ARCHIVE_OK)
                fail(name, a.get());
            if (archive_write_data_block(disk.get(), block, size, offset) != ARCHIVE_OK)
                fail(name, disk.get());
            if (progress)
                progress(archive_filter_bytes(a.get(), -1), total);
        }
        if (archive_write_finish_entry(disk.get()) != ARCHIVE_OK)
            fail(name, disk.get());
    }
    if (archive_write_close(disk.get()) != ARCHIVE_OK)
        throw Failure(Failure::Unpack, errorOf(disk.get()));
    if (progress)
        progress(total, total);
}

} // namespace updater
