#pragma once
// The shared settings file: CP1251 on disk, section and key names compared
// without regard to case (Cyrillic too), unknown sections and keys kept.
// Like the private-profile functions, every read looks at the file and every
// write goes to disk at once. A write replaces the file whole (temporary file
// and rename); a file that is there but cannot be read gives the defaults to
// reads and is never written over.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <stdexcept>

class IniWriteError : public std::runtime_error
{
public:
    explicit IniWriteError(const QString& path, const QString& reason = {});
    QString path;
};

class IniFile
{
public:
    explicit IniFile(const QString& path);
    QString path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Writes throw IniWriteError when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    // Several keys of one section in one write: all of them or none.
    void writeStrings(const QString& section, const QList<QPair<QString, QString>>& values);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

private:
    QString m_path;
};
