#pragma once
// Where the update archive lies, as the settings row OperFactors records it.
// DoUpdate "1" fetches it over HTTP from an address; anything else copies it
// from a path (a network folder).

#include <QString>

namespace db
{
class Database;
}

namespace updater
{

struct Build;

enum class Mode { Http, Folder };

// "1" is HTTP (exactly; DoUpdate is one character), anything else the folder.
Mode modeOf(const QString& doUpdate);

// The address an HTTP location is fetched from: one that begins "http://" or
// "https://" in any letter case stands as it is, any other gets "http://" in
// front. Blanks around it are dropped.
QString httpAddress(const QString& location);

struct Location {
    Mode mode = Mode::Folder;
    // What the window shows: the address for HTTP, the path unchanged for
    // the folder; empty when the row or the column is empty.
    QString text;
};

// The location from the first row of OperFactors (the build's QVers);
// throws db::Error.
Location readLocation(db::Database& database, const Build& build);

} // namespace updater
