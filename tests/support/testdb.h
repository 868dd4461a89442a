#pragma once
// Fresh ACS fixture databases for tests: each TestDb makes a new embedded
// database file in its own temporary folder.

#include "shared/db.h"

#include <QTemporaryDir>

#include <memory>

namespace testsupport {

struct AcsOptions {
    bool perDoorTable = false; // USRDOORACCESS instead of CLIDOORACCESS
    bool levels256 = false;    // the ACS runs with 256 access levels
};

class TestDb {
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

// Path of a file under tests/fixtures.
QString fixturePath(const QString& name);

// The first value of a statement's first row, read in a transaction of
// its own (null when there is no row).
QVariant scalar(db::Database& database, const QString& sql, const QVariantList& params = {});

// Runs a fixture script: statements end with a line that holds only "@";
// lines starting with "--" are comments.
void runFixtureScript(db::Database& database, const QString& fileName);

} // namespace testsupport
