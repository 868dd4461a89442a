#pragma once
// Fresh ACS fixture databases for tests: each TestDb makes a new embedded
// database file in its own temporary folder.

#include "shared/db.h"

#include <QTemporaryDir>

#include <memory>

namespace testsupport
{

struct AcsOptions {
    bool perDoorTable = false; // USRDOORACCESS instead of CLIDOORACCESS
    bool levels256 = false;    // the ACS runs with 256 access levels
};

class TestDb
{
public:
    explicit TestDb(AcsOptions options = {});
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    db::ConnectParams params() const;
    std::unique_ptr<db::Database> connect() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Cuts the connection `victim` has to the database of `fixture` as a server
// shut-down or an administrator would: a second SYSDBA attachment deletes
// the victim's row of MON$ATTACHMENTS. The victim's next call fails with a
// lost connection.
void killConnection(const TestDb& fixture, db::Database& victim);

// Puts the database file into the engine's read-only mode (gfix); no
// connection may be open to it.
void setReadOnly(const QString& path);

// Opens the database in another process (isql) and reads from it; empty
// when that worked, else what the engine said.
QString openFromAnotherProcess(const QString& path);

// The descriptors process pid holds on the database file at path or on
// the engine's lock files, as their targets.
QStringList databaseDescriptors(qint64 pid, const QString& path);

// Path of a file under tests/fixtures.
QString fixturePath(const QString& name);

// Runs a fixture script: statements end with a line that holds only "@";
// lines starting with "--" are comments.
void runFixtureScript(db::Database& database, const QString& fileName);

} // namespace testsupport
