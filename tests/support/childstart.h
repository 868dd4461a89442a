// The start every signalled test child shares: it quits on a termination
// signal and connects to the database its argument `at` names.
#pragma once

#include "shared/db.h"
#include "shared/termination.h"

#include <QCoreApplication>
#include <QStringList>

namespace testsupport
{

// False when fewer than `least` arguments came: the child then ends with 2.
inline bool startChild(QCoreApplication& app, db::Database& database, int least, int at)
{
    quitOnTerminationSignals(app);
    const QStringList args = app.arguments();
    if (args.size() < least)
        return false;
    db::ConnectParams params;
    params.database = args.at(at);
    database.connect(params);
    return true;
}

} // namespace testsupport
