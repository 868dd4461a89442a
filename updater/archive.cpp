#include "updater/archive.h"

#include "updater/failure.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <locale.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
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
            throw Failure(Failure::Unpack, folder + QStringLiteral(": ") + systemReason(errno));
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

// libarchive's own words for what it cannot read (a solid RAR4 archive,
// encryption, a method or filter it lacks), as against damage.
bool saysUnsupported(const QString& text)
{
    return text.contains(QLatin1String("unsupported"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("not supported"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("support unavailable"), Qt::CaseInsensitive);
}

// The system's error behind a libarchive failure, when there is one: the
// library marks a bad format with EILSEQ and its own misuse with EINVAL
// (its private ARCHIVE_ERRNO_FILE_FORMAT and ARCHIVE_ERRNO_PROGRAMMER),
// anything else of its own with -1.
int systemErrorOf(archive* a)
{
    const int e = archive_errno(a);
    return e > 0 && e != EILSEQ && e != EINVAL ? e : 0;
}

// A failure of libarchive reading the archive (of the entry `name`, when
// given): Unsupported where it says so, Damaged otherwise; the reason in
// Russian, the library's text beside it.
Failure readFailure(archive* a, const QString& name = {})
{
    const QString text = errorOf(a);
    if (saysUnsupported(text))
        return Failure(Failure::Unsupported,
                       name.isEmpty() ? QStringLiteral("архив такого вида эта программа не читает")
                                      : name + QStringLiteral(": метод сжатия не поддерживается"),
                       text);
    if (const int e = systemErrorOf(a))
        return Failure(Failure::Damaged, QStringLiteral("архив не читается: ") + systemReason(e), text);
    return Failure(Failure::Damaged,
                   name.isEmpty() ? QStringLiteral("повреждено оглавление архива")
                                  : name + QStringLiteral(": файл в архиве поврежден или обрывается"),
                   text);
}

// True when the file starts as a RAR, zip or 7z archive: one that still
// cannot be opened lacks its end (a zip's directory sits there).
bool startsAsArchive(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(6);
    return head.startsWith("PK\x03\x04") || head.startsWith("Rar!\x1A\x07") ||
           head.startsWith(QByteArray("7z\xBC\xAF\x27\x1C", 6));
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
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), blockSize) != ARCHIVE_OK) {
        const int e = systemErrorOf(a.get());
        QString reason =
            QStringLiteral("файл не является архивом RAR, zip или 7z, или его начало повреждено");
        if (e)
            reason = systemReason(e);
        else if (startsAsArchive(path))
            reason = QStringLiteral("архив обрывается: файл получен не полностью");
        throw Failure(Failure::CannotOpen, reason, errorOf(a.get()));
    }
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

// What kind of entry an archive holds, or a folder holds after unpacking.
enum class EntryType { File, Folder, Link, Other };

// The rules every entry of an archive passes, whoever reads it: a name that
// stays inside, is none of `reserved` and passes through no link; a link
// whose target stays inside without walking through another link; no device,
// pipe or socket. Throws Failure (UnsafeEntry) with the entry's name.
class EntryCheck
{
public:
    explicit EntryCheck(const QStringList& reserved) : m_reserved(reserved) {}

    void add(const QString& name, EntryType type, const QString& linkTarget = {},
             const QString& hardlink = {})
    {
        const QString p = entryPath(name);
        if (p.isEmpty() || m_reserved.contains(p.section(QLatin1Char('/'), 0, 0)))
            throw Failure(Failure::UnsafeEntry, name);
        if (!hardlink.isEmpty() && entryPath(hardlink).isEmpty())
            throw Failure(Failure::UnsafeEntry, name);
        switch (type) {
        case EntryType::File:
        case EntryType::Folder:
            break;
        case EntryType::Link:
            if (!linkStaysInside(p, linkTarget))
                throw Failure(Failure::UnsafeEntry, name);
            m_links.append({name, p, linkTarget});
            break;
        case EntryType::Other:
            throw Failure(Failure::UnsafeEntry, name);
        }
        m_entries.append({name, p});
    }

    // After the last entry: nothing lies below a link, no link walks
    // through one.
    void finish() const
    {
        QSet<QString> linkPaths;
        for (const Link& l : m_links)
            linkPaths.insert(l.path);
        for (const auto& [name, p] : m_entries) {
            const QStringList parts = p.split(QLatin1Char('/'));
            for (qsizetype i = 1; i < parts.size(); ++i)
                if (linkPaths.contains(parts.mid(0, i).join(QLatin1Char('/'))))
                    throw Failure(Failure::UnsafeEntry, name);
        }
        for (const Link& l : m_links)
            if (!resolveLink(l.path, l.target, linkPaths))
                throw Failure(Failure::UnsafeEntry, l.name);
    }

private:
    struct Link {
        QString name;
        QString path;
        QString target;
    };
    QStringList m_reserved;
    QList<QPair<QString, QString>> m_entries; // name, path
    QList<Link> m_links;
};

EntryType typeOf(archive_entry* e)
{
    switch (archive_entry_filetype(e)) {
    case AE_IFREG:
        return EntryType::File;
    case AE_IFDIR:
        return EntryType::Folder;
    case AE_IFLNK:
        return EntryType::Link;
    default: // devices, pipes, sockets
        return EntryType::Other;
    }
}

// The test through libarchive: every file's bytes read to the end, where the
// checksum is tested; folders and links hold no bytes to read. The bytes of
// the files, unpacked.
qint64 testWithLibrary(const QString& path, const QStringList& reserved, const Progress& progress)
{
    Utf8Names names;
    Reader a = openArchive(path);
    const qint64 total = QFileInfo(path).size();
    progress.begin(total);
    EntryCheck check(reserved);
    archive_entry* e = nullptr;
    std::vector<char> buffer(blockSize);
    qint64 unpacked = 0;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK)
            throw readFailure(a.get());
        const QString name = nameOf(e);
        const EntryType type = typeOf(e);
        check.add(name, type, textOf(archive_entry_symlink_utf8(e), archive_entry_symlink(e)),
                  textOf(archive_entry_hardlink_utf8(e), archive_entry_hardlink(e)));
        if (archive_entry_is_encrypted(e))
            throw Failure(Failure::Unsupported, name + QStringLiteral(": файл зашифрован"));
        if (type != EntryType::File)
            continue;
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
            if (n == 0)
                break;
            if (n < 0)
                throw readFailure(a.get(), name);
            unpacked += n;
            progress.at(archive_filter_bytes(a.get(), -1));
        }
    }
    check.finish();
    progress.at(total);
    return unpacked;
}

bool isRar(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(6) == QByteArray("Rar!\x1a\x07", 6);
}

// The free unpacker of the RAR formats that libarchive cannot read (solid
// RAR4): unar, with lsar to list and test. Empty when not installed.
QString unarTool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Runs an unar tool to its end; each line it prints goes to `line`. Its
// exit code, or -1 when it did not run or crashed; `output` gets what it
// printed.
int runTool(const QString& program, const QStringList& arguments, QByteArray& output,
            const std::function<void(const QByteArray&)>& line = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments, QIODevice::ReadOnly);
    if (!p.waitForStarted())
        return -1;
    QByteArray pending;
    auto take = [&] {
        pending += p.readAll();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray l = pending.left(end);
            pending.remove(0, end + 1);
            output += l + '\n';
            if (line)
                line(l);
        }
    };
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(-1);
        take();
    }
    take();
    output += pending;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The tool's words, trimmed, for a message.
QString said(const QByteArray& output)
{
    return QString::fromUtf8(output).trimmed();
}

// The test through unar: its listing passes the entry rules, then every
// entry is tested with its checksum. Progress is in entries. The bytes of
// the files, unpacked, as the listing gives them.
qint64 testWithUnar(const QString& path, const QStringList& reserved, const Progress& progress)
{
    QByteArray listing;
    if (runTool(unarTool("lsar"), {QStringLiteral("-j"), QStringLiteral("--"), path}, listing) != 0)
        throw Failure(Failure::Damaged, QStringLiteral("оглавление архива не читается программой unar"),
                      said(listing));
    const QJsonObject root = QJsonDocument::fromJson(listing).object();
    if (!root.contains(QLatin1String("lsarContents")))
        throw Failure(Failure::CannotOpen, QStringLiteral("программа unar не распознала архив"),
                      said(listing));
    const QJsonArray contents = root.value(QLatin1String("lsarContents")).toArray();
    EntryCheck check(reserved);
    qint64 unpacked = 0;
    for (const QJsonValue& v : contents) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QLatin1String("XADFileName")).toString();
        auto flag = [&o](const char* key) { return o.value(QLatin1String(key)).toInt() != 0; };
        if (flag("XADIsEncrypted"))
            throw Failure(Failure::Unsupported, name + QStringLiteral(": файл зашифрован"));
        const QString target = o.value(QLatin1String("XADLinkDestination")).toString();
        if (flag("XADIsCharacterDevice") || flag("XADIsBlockDevice") || flag("XADIsFIFO"))
            check.add(name, EntryType::Other);
        else if (flag("XADIsHardLink"))
            check.add(name, EntryType::File, {}, target);
        else if (flag("XADIsLink"))
            check.add(name, EntryType::Link, target);
        else
            check.add(name, flag("XADIsDirectory") ? EntryType::Folder : EntryType::File);
        if (!flag("XADIsDirectory"))
            unpacked += qint64(o.value(QLatin1String("XADFileSize")).toDouble());
    }
    check.finish();

    QByteArray output;
    progress.begin(contents.size());
    const int code = runTool(unarTool("lsar"), {QStringLiteral("-t"), QStringLiteral("--"), path}, output,
                             [&](const QByteArray& l) {
                                 if (l.endsWith("OK."))
                                     progress.next();
                             });
    if (code != 0)
        throw Failure(Failure::Damaged,
                      QStringLiteral("файл в архиве поврежден или обрывается (проверка программой unar)"),
                      said(output));
    return unpacked;
}

// What unar left in `target` passes the entry rules as an archive would.
void checkUnpacked(const QString& target)
{
    EntryCheck check({});
    const QDir root(target);
    QDirIterator it(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = root.relativeFilePath(path);
        struct stat st {
        };
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            throw Failure(Failure::Unpack, name + QStringLiteral(": ") + systemReason(errno));
        if (S_ISLNK(st.st_mode)) {
            std::vector<char> buffer(size_t(st.st_size) + 1);
            const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
            check.add(name, EntryType::Link,
                      n < 0 ? QString() : QFile::decodeName(QByteArray(buffer.data(), n)));
        } else {
            check.add(name, S_ISREG(st.st_mode)   ? EntryType::File
                            : S_ISDIR(st.st_mode) ? EntryType::Folder
                                                  : EntryType::Other);
        }
    }
    check.finish();
}

void unpackWithUnar(const QString& path, const QString& target, const Progress& progress)
{
    const QString unar = unarTool("unar");
    if (unar.isEmpty())
        throw Failure(Failure::Unsupported, QStringLiteral("программа unar не установлена"));
    QByteArray output;
    progress.begin(-1);
    // Into the folder itself (no folder of the archive's name), no archive
    // inside the archive unpacked, no Mac resource forks.
    const int code =
        runTool(unar,
                {QStringLiteral("-D"), QStringLiteral("-no-recursion"), QStringLiteral("-k"),
                 QStringLiteral("skip"), QStringLiteral("-o"), target, QStringLiteral("--"), path},
                output, [&](const QByteArray& l) {
                    if (l.endsWith("OK."))
                        progress.next();
                });
    if (code != 0)
        throw Failure(Failure::Unpack, QStringLiteral("программа unar не распаковала архив"), said(output));
    try {
        checkUnpacked(target);
    } catch (const Failure& f) {
        throw Failure(Failure::Unpack, QStringLiteral("недопустимый путь: ") + f.detail);
    }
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

Tested testArchive(const QString& path, const QStringList& reserved, const Progress& progress)
{
    try {
        return {Unpacker::Library, testWithLibrary(path, reserved, progress)};
    } catch (const Failure& f) {
        if (f.kind != Failure::Unsupported || !isRar(path))
            throw;
        if (unarTool("lsar").isEmpty() || unarTool("unar").isEmpty())
            throw Failure(Failure::Unsupported,
                          f.detail + QStringLiteral("\nДля такого архива нужна программа unar (пакет unar)."),
                          f.library);
    }
    return {Unpacker::Unar, testWithUnar(path, reserved, progress)};
}

void unpackArchive(const QString& path, const QString& target, Unpacker unpacker, const Progress& progress)
{
    if (unpacker == Unpacker::Unar) {
        unpackWithUnar(path, target, progress);
        return;
    }
    Utf8Names names;
    Reader a = openArchive(path);
    const qint64 total = QFileInfo(path).size();
    progress.begin(total);
    std::unique_ptr<archive, WriteFree> disk(archive_write_disk_new());
    archive_write_disk_set_options(disk.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                   ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
    const InFolder in(target);
    // What failed, reading the archive or writing the file, in Russian; the
    // library's text beside it.
    auto fail = [](const QString& name, archive* from, bool writing) {
        const int e = systemErrorOf(from);
        const QString reason = e         ? systemReason(e)
                               : writing ? QStringLiteral("файл не записывается")
                                         : QStringLiteral("файл в архиве не читается");
        throw Failure(Failure::Unpack, name + QStringLiteral(": ") + reason, errorOf(from));
    };
    archive_entry* e = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            break;
        const QString name = nameOf(e);
        if (r != ARCHIVE_OK)
            fail(name, a.get(), false);
        const QString p = entryPath(name);
        if (p.isEmpty())
            throw Failure(Failure::Unpack, name);
        archive_entry_update_pathname_utf8(e, p.toUtf8().constData());
        const QString hardlink = textOf(archive_entry_hardlink_utf8(e), archive_entry_hardlink(e));
        if (!hardlink.isEmpty())
            archive_entry_update_hardlink_utf8(e, entryPath(hardlink).toUtf8().constData());
        if (archive_write_header(disk.get(), e) != ARCHIVE_OK)
            fail(name, disk.get(), true);
        // Only a file has bytes; a folder's are not read (RAR5 refuses it).
        if (typeOf(e) == EntryType::File) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                const int rd = archive_read_data_block(a.get(), &block, &size, &offset);
                if (rd == ARCHIVE_EOF)
                    break;
                if (rd != ARCHIVE_OK)
                    fail(name, a.get(), false);
                if (archive_write_data_block(disk.get(), block, size, offset) != ARCHIVE_OK)
                    fail(name, disk.get(), true);
                progress.at(archive_filter_bytes(a.get(), -1));
            }
        }
        if (archive_write_finish_entry(disk.get()) != ARCHIVE_OK)
            fail(name, disk.get(), true);
    }
    if (archive_write_close(disk.get()) != ARCHIVE_OK) {
        const int e = systemErrorOf(disk.get());
        throw Failure(Failure::Unpack,
                      e ? systemReason(e) : QStringLiteral("распакованные файлы не записываются"),
                      errorOf(disk.get()));
    }
    progress.at(total);
}

} // namespace updater
