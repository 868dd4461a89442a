#pragma once
// The employee card editor as the employee list opens it for a person.

#include "employees/cardeditor/TFUserCard.h"
#include "shared/db.h"

#include <QVariantMap>

namespace listcard
{

// The list's row of person uid, as the list hands it to the editor (empty
// when there is none).
inline QVariantMap listRow(db::Database& database, int uid)
{
    QVariantMap row;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select * from ListUsers where USER_ID=?"));
    q.exec({uid});
    if (q.next())
        for (int i = 0; i < q.columnCount(); ++i)
            row.insert(q.columnName(i), q.value(i));
    q.close();
    tr.commit();
    return row;
}

inline void load(TFUserCard& card, db::Database& database, int uid)
{
    const QVariantMap row = listRow(database, uid);
    card.NewCard = false;
    card.UID = uid;
    card.CliN =
        db::scalar(database, QStringLiteral("select CLI_N from PERSONNEL where USER_ID=?"), {uid}).toInt();
    card.CliTp =
        db::scalar(database, QStringLiteral("select CLI_KIND from PERSONNEL where USER_ID=?"), {uid}).toInt();
    card.fillFromRow(row, true);
    card.ManualCreate();
}

} // namespace listcard
