/*
 * Reads and edits the CARD_RETURN rows and supplies the event and door lists that go with them.
 * Each operation starts and ends its own transaction, so callers hold none open between calls.
 * post() looks for a clash and writes within one transaction.
 */
#include "cards/cardhold.h"

#include "shared/db.h"
#include "shared/messages.h"

namespace cardhold
{

namespace
{

// Expects the number in the first column and the text in the second; rows keep the order of the
// query.
QList<Entry> entries(db::Database& database, const char* sqlText)
{
    QList<Entry> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(sqlText)))
        out.append({r[0].toInt(), r[1].toString()});
    tr.commit();
    return out;
}

} // namespace

QList<Collector> read(db::Database& database)
{
    QList<Collector> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(sql::QWork)))
        out.append({r[0].toInt(), r[1].toInt()});
    tr.commit();
    return out;
}

QList<Entry> events(db::Database& database)
{
    return entries(database, sql::QEvent);
}

QList<Entry> doors(db::Database& database)
{
    return entries(database, sql::QDoor);
}

QString takenText()
{
    return QStringLiteral("В списке уже есть устройство, привязанное к этому подобъекту");
}

// Editing row 5 and keeping 5 skips the look-up, which would find the row itself; changing 5 to 7
// is refused if a row 7 exists.
bool post(db::Database& database, IMessages& messages, std::optional<int> oldSnsn, const Collector& row)
{
    db::Transaction tr(database);
    tr.start();
    // The row itself keeps its sub-object.
    if (!(oldSnsn && *oldSnsn == row.snsn) &&
        !db::scalar(tr, QString::fromUtf8(sql::QCh), {row.snsn}).isNull()) {
        // Ended before the message, so the transaction does not stay open while the operator reads
        // it.
        tr.rollback();
        messages.information(takenText());
        return false;
    }
    // The update finds its row by the old number, because SNSN itself may be changing.
    if (oldSnsn)
        db::Query(tr, QString::fromUtf8(sql::QWorkUpd)).exec({row.snsn, row.evN, *oldSnsn});
    else
        db::Query(tr, QString::fromUtf8(sql::QWorkIns)).exec({row.snsn, row.evN});
    tr.commit();
    return true;
}

bool remove(db::Database& database, IMessages& messages, int snsn)
{
    // Asked before the transaction starts, so No touches nothing in the database.
    if (!messages.question(QStringLiteral("Удалить запись?")))
        return false;
    db::Transaction tr(database);
    tr.start();
    db::Query(tr, QString::fromUtf8(sql::QWorkDel)).exec({snsn});
    tr.commit();
    return true;
}

} // namespace cardhold
