/*
 * Answers two questions before the script runs: whether the database path is acceptable, and
 * whether a card's doors are kept as rows.
 */
#include "firstrun/firstrun.h"

#include "shared/db.h"

namespace firstrun
{

bool databasePathAllowed(const QString& databasePath)
{
    const QString path = databasePath.trimmed();
    if (path.isEmpty())
        return false;
    // A local file opened by the embedded engine.
    if (!path.contains(QLatin1Char(':')) || path.startsWith(QLatin1Char('/')))
        return true;
    const QString server = path.left(path.indexOf(QLatin1Char(':')));
    if (!server.isEmpty() && server.at(0).isDigit())
        return true;
    return server.left(9).toUpper() == QLatin1String("LOCALHOST");
}

bool detectPerDoorRows(db::Database& database)
{
    QString version;
    if (database.relationExists(QStringLiteral("VERSIONTAB"))) {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        db::Query q(tr, QStringLiteral("select SOFTVER from VERSIONTAB where upper(SOFTNAME) = 'TAVREN'"));
        q.exec();
        if (q.next())
            version = q.value(0).toString();
    }
    // A missing table or row leaves the version empty, and the column check below then decides.
    if (version.left(4) == QLatin1String("1.18"))
        return true;
    return database.fieldExists(QStringLiteral("USRDOORACCESS"), QStringLiteral("CLI_N"));
}

} // namespace firstrun
