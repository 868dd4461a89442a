/*
 * Finds the settings file and turns its sections into plain structures and back. readConnection()
 * and writeConnection() mirror each other: the password is decoded on reading and encoded on
 * writing, so a Connection in memory holds it in plain form.
 */
#include "shared/settings.h"

#include "shared/codec.h"

#include <QDir>
#include <QFileInfo>

namespace settings
{

QString filePath(const QString& folder)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(fileName());
    if (QFileInfo::exists(exact))
        return exact;
    // Name filters compare without regard to case.
    const QStringList found =
        dir.entryList({fileName()}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Hidden and system files are listed too, and sorting by name makes the choice repeatable when
    // several spellings exist. With no match the exact name is returned, so a new file gets that
    // spelling.
    return found.isEmpty() ? exact : dir.filePath(found.first());
}

Connection readConnection(const IniFile& ini, const QString& section, const QString& defaultDatabase)
{
    Connection c;
    c.database = ini.readString(section, QStringLiteral("Database"), defaultDatabase);
    c.user = ini.readString(section, QStringLiteral("UserName"), defaultUser());
    c.password = XorDecodeText(ini.readString(section, QStringLiteral("Password")));
    return c;
}

void writeConnection(IniFile& ini, const Connection& c, const QString& section)
{
    ini.writeStrings(section, {{QStringLiteral("Database"), c.database},
                               {QStringLiteral("UserName"), c.user},
                               {QStringLiteral("Password"), XorEncodeText(c.password)}});
}

// Absent keys give the same values as a default-constructed Params, including 4 for the dismissed
// card type, so the two sets of defaults must change together.
Params readParams(const IniFile& ini)
{
    Params p;
    const QString s = sectionParams();
    p.manualCardEntry = ini.readBool(s, keyManualEntry(), false);
    p.testMode = ini.readBool(s, keyTest(), false);
    p.photo = ini.readInteger(s, keyPhoto(), 0);
    p.service = ini.readString(s, keyService());
    p.dismissedCardType = ini.readInteger(s, keyDismissed(), 4);
    return p;
}

} // namespace settings
