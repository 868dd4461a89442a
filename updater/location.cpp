/*
 * Reads where the update comes from, taking the first row of the build's query in a read-only
 * transaction and completing HTTP addresses.
 */
#include "updater/location.h"

#include "shared/db.h"
#include "updater/build.h"

namespace updater
{

Mode modeOf(const QString& doUpdate)
{
    return doUpdate == QLatin1String("1") ? Mode::Http : Mode::Folder;
}

QString httpAddress(const QString& location)
{
    const QString address = location.trimmed();
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return address;
    return QStringLiteral("http://") + address;
}

Location readLocation(db::Database& database, const Build& build)
{
    Location location;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, QString::fromUtf8(build.QVers));
    q.exec();
    // Without a row the defaults stand: folder mode and an empty text.
    if (q.next()) {
        // Columns are read by position, so the build's query must give the mode first and the
        // location second.
        location.mode = modeOf(q.value(0).toString());
        location.text = q.value(1).toString();
        if (location.mode == Mode::Http)
            location.text = httpAddress(location.text);
    }
    q.close();
    tr.commit();
    return location;
}

} // namespace updater
