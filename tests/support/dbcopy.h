#pragma once
// A copy of a made fixture database in a temporary folder of its own: the
// test copies the file to path(), then connects to it.

#include "shared/db.h"

#include <QTemporaryDir>

#include <memory>

namespace testsupport
{

struct DbCopy {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("acs.fdb")); }
    QString folder() const { return dir.path(); }
    db::ConnectParams params() const
    {
        db::ConnectParams p;
        p.database = path();
        return p;
    }
    std::unique_ptr<db::Database> connect() const
    {
        auto d = std::make_unique<db::Database>();
        d->connect(params());
        return d;
    }
};

} // namespace testsupport
