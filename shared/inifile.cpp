/*
 * Reads and changes a CP1251 settings file through SimpleIni. An IniFile holds only the path: each
 * call parses the file anew, so nothing is cached between calls. Reads ignore a failed load and
 * fall back to the caller's default, while changes go through loadForWrite(), which throws
 * instead, then alter the parsed copy and rewrite the whole file with save(). Section and key
 * names are encoded by enc() on the way in and compared without regard to case, Cyrillic included.
 */
#include "shared/inifile.h"

#include "shared/db.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

namespace
{

// Lower-case map of the CP1251 code page, built from Unicode case rules.
const std::array<unsigned char, 256>& lowerTable()
{
    // Built once, on first use. Byte 0xC0 (А) decodes to U+0410, whose lower case U+0430 encodes
    // as 0xE0, so entry 0xC0 holds 0xE0.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const QString ch = db::fromCp1251(QByteArray(1, static_cast<char>(i)));
            const QString lower = ch.toLower();
            // Only a lower-case form that is a single character of the code page is taken;
            // otherwise the byte maps to itself, so each of the 256 entries is set.
            const bool fits = lower.size() == 1 && db::cp1251Holds(lower.at(0).unicode());
            const QByteArray low = fits ? db::toCp1251(lower) : QByteArray();
            t[i] = (ch.size() == 1 && low.size() == 1) ? static_cast<unsigned char>(low[0])
                                                       : static_cast<unsigned char>(i);
        }
        return t;
    }();
    return table;
}

unsigned char foldCp1251(unsigned char c)
{
    return lowerTable()[c];
}

// Strict ordering for SimpleIni's maps: "Left" and "LEFT" are neither less than the other and so
// share one entry. A name that ends first sorts first, as its closing zero is below the other's
// next byte.
struct Cp1251NoCase {
    bool operator()(const char* l, const char* r) const
    {
        const auto* a = reinterpret_cast<const unsigned char*>(l);
        const auto* b = reinterpret_cast<const unsigned char*>(r);
        for (;; ++a, ++b) {
            const unsigned char x = foldCp1251(*a), y = foldCp1251(*b);
            if (x != y)
                return x < y;
            if (!x)
                return false;
        }
    }
};

using Ini = CSimpleIniTempl<char, Cp1251NoCase, SI_ConvertA<char>>;

// Loads the file; a missing file is an empty one. False when the file
// exists but could not be read whole or parsed: what it holds is unknown.
bool load(Ini& ini, const QString& path)
{
    // Keeps "key=value" without blanks around the sign when the file is written back.
    ini.SetSpaces(false);
    if (!QFileInfo::exists(path))
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    // SimpleIni reports errors as negative codes; zero and above are success.
    return ini.LoadData(data.constData(), static_cast<size_t>(data.size())) >= 0;
}

// Loads the file before a change; a file that is there but unreadable is
// never overwritten.
void loadForWrite(Ini& ini, const QString& path)
{
    if (!load(ini, path))
        throw IniWriteError(path, QStringLiteral("файл не читается"));
}

// Writes the whole file to a temporary file beside it and renames it over
// the old one, so a failure at any point leaves the old file whole.
void save(Ini& ini, const QString& path)
{
    std::string text;
    // The false leaves out the UTF-8 signature, which has no place before CP1251 bytes.
    if (ini.Save(text, false) < 0)
        throw IniWriteError(path);
    QSaveFile f(path);
    // Unbuffered: a short write shows here, not in a flush whose failure the
    // commit would not see.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw IniWriteError(path, f.errorString());
    const auto size = static_cast<qint64>(text.size());
    if (f.write(text.data(), size) != size) {
        // The reason is taken before cancelWriting(), which could replace it.
        const QString reason = f.errorString();
        f.cancelWriting();
        throw IniWriteError(path, reason);
    }
    // The data must be on the disk before commit() renames the file; otherwise a power cut could
    // leave the new name on an incomplete file.
    if (::fsync(f.handle()) != 0) {
        // errno is read at once, since later calls may overwrite it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        f.cancelWriting();
        throw IniWriteError(path, reason);
    }
    if (!f.commit())
        throw IniWriteError(path, f.errorString());
}

// The file holds what the ANSI code page holds, as the profile functions
// wrote it: a character outside it becomes the converter's substitute.
QByteArray enc(const QString& s)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(s);
}

} // namespace

IniWriteError::IniWriteError(const QString& p, const QString& reason)
    : std::runtime_error((reason.isEmpty()
                              ? QStringLiteral("Не удалось записать файл %1").arg(p)
                              : QStringLiteral("Не удалось записать файл %1 (%2)").arg(p, reason))
                             .toStdString()),
      path(p)
{
}

IniFile::IniFile(const QString& path) : m_path(path) {}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    Ini ini;
    load(ini, m_path);
    // The nullptr default tells a missing key from an empty one: "Key=" gives an empty string, not
    // def. The pointer belongs to ini, so the bytes are copied before ini goes out of scope.
    const char* v = ini.GetValue(enc(section).constData(), enc(key).constData(), nullptr);
    return v ? db::fromCp1251(QByteArray(v)) : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const QString s = readString(section, key).trimmed();
    bool ok = false;
    int v = 0;
    // "$1F" and "0x1F" both give 31, and "010" gives 10 because the base is fixed. Text that is no
    // number, such as "12abc", or a value too large for int gives def.
    if (s.startsWith(QLatin1Char('$')))
        v = s.mid(1).toInt(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toInt(&ok, 16);
    else
        v = s.toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any number but 0 counts as true; a word such as "true" is no number and gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString& section) const
{
    Ini ini;
    load(ini, m_path);
    return ini.GetSection(enc(section).constData()) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    Ini ini;
    load(ini, m_path);
    return ini.GetValue(enc(section).constData(), enc(key).constData(), nullptr) != nullptr;
}

QStringList IniFile::sections() const
{
    Ini ini;
    load(ini, m_path);
    Ini::TNamesDepend names;
    ini.GetAllSections(names);
    // SimpleIni collects the names in its own order; sorting by load order restores that of the
    // file.
    names.sort(Ini::Entry::LoadOrder());
    QStringList out;
    for (const auto& e : names)
        out << db::fromCp1251(QByteArray(e.pItem));
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    Ini ini;
    load(ini, m_path);
    Ini::TNamesDepend names;
    ini.GetAllKeys(enc(section).constData(), names);
    names.sort(Ini::Entry::LoadOrder());
    QStringList out;
    // The names point into ini, so they are converted while it still exists.
    for (const auto& e : names)
        out << db::fromCp1251(QByteArray(e.pItem));
    return out;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Ini ini;
    loadForWrite(ini, m_path);
    // Replaces the key's value, or adds the key and its section when they are not there.
    ini.SetValue(enc(section).constData(), enc(key).constData(), enc(value).constData());
    save(ini, m_path);
}

void IniFile::writeStrings(const QString& section, const QList<QPair<QString, QString>>& values)
{
    Ini ini;
    loadForWrite(ini, m_path);
    // All values go into one load and one save, so the file gets either all of them or, on a
    // failure, none.
    for (const auto& [key, value] : values)
        ini.SetValue(enc(section).constData(), enc(key).constData(), enc(value).constData());
    save(ini, m_path);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Ini ini;
    loadForWrite(ini, m_path);
    // Delete() returns false when nothing matched, and the file is then not rewritten.
    if (ini.Delete(enc(section).constData(), enc(key).constData()))
        save(ini, m_path);
}

void IniFile::eraseSection(const QString& section)
{
    Ini ini;
    loadForWrite(ini, m_path);
    // A null key makes Delete() remove the section with all its keys.
    if (ini.Delete(enc(section).constData(), nullptr))
        save(ini, m_path);
}
