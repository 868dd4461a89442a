/*
 * Helpers for the visitor records: small conversions of values, a general row reader, the storing
 * of a photo, and the lists of departments, outside organisations and enterprises. readLines() and
 * storePhoto() open and commit their own transaction, while the three list readers run inside the
 * caller's and leave its end to the caller.
 */
#include "visitors/whom.h"

#include "core/cardchange/cardchange.h"
#include "core/data/TMainDM.h"
#include "core/data/scopedsql.h"
#include "shared/personname.h"
#include "shared/termination.h"

namespace whom
{

QString text(const char* sql)
{
    return QString::fromUtf8(sql);
}

// A null that still has a type and an invalid value both come out as a plain empty QVariant.
QVariant orNull(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? QVariant() : v;
}

int plantOf(const QVariant& plant)
{
    return plant.isNull() || !plant.isValid() ? 0 : plant.toInt();
}

QString fio(const QString& f, const QString& s, const QString& m)
{
    return personname::full(f, s, m);
}

bool isField(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The row object is bound to the query and shows its current record, so line has to copy out what
// it needs before the next step.
QList<QVariantList> readLines(db::Database& database, const QString& sql, const QVariantList& params,
                              const std::function<QVariantList(const Row& r)>& line)
{
    QList<QVariantList> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, sql);
    q.exec(params);
    const Row r{q};
    while (q.next()) {
        // Asked before every row, so a stop request is noticed in the middle of a long result.
        stopIfRequested();
        out << line(r);
    }
    q.close();
    tr.commit();
    return out;
}

// Returns an empty text on success; a database error becomes failure followed by its reason, which
// lets the caller report it without undoing a record saved earlier.
QString storePhoto(db::Database& database, TDMBuro::PhotoTab tab, int n, const QByteArray& jpeg,
                   const QString& failure)
{
    try {
        db::Transaction tr(database);
        TDMBuro::storePhoto(tr, tab, n, jpeg);
        tr.commit();
    } catch (const db::Error& e) {
        // A lost connection is passed on as an exception, since it concerns more than this photo.
        if (e.isConnectionLost())
            throw;
        // A photo row another workstation writes: told as the card's busy text.
        return failure + (e.isLockConflict() ? CardChange::busyText() : e.text());
    }
    return {};
}

QList<Choice> departments(db::Transaction& tr, const ScopedStatement& statement, bool fullNames)
{
    QList<Choice> out;
    db::Query q(tr, statement.sql());
    q.exec(statement.params());
    const Row r{q};
    while (q.next()) {
        const QString full = r.str("FULL_NAME");
        // An empty FULL_NAME falls back to NAME, so no department shows blank for want of a full
        // name. The statement must supply both columns, as FULL_NAME is read even when fullNames
        // is false.
        out << Choice{r("CODE"), fullNames && !full.isEmpty() ? full : r.str("NAME"), r("PLANT_ID")};
    }
    return out;
}

QList<Choice> alienOrgs(db::Transaction& tr)
{
    QList<Choice> out;
    db::Query q(tr, text(mdmsql::QAlienOrg));
    q.exec();
    const Row r{q};
    while (q.next())
        out << Choice{r("ORG_ID"), r.str("NAME"), {}};
    return out;
}

QList<Choice> plants(db::Transaction& tr, const ScopedStatement& statement)
{
    QList<Choice> out;
    db::Query q(tr, statement.sql());
    q.exec(statement.params());
    const Row r{q};
    while (q.next())
        out << Choice{r("PLANT_ID"), r.str("NAME"), r("PLANT_ID")};
    return out;
}

} // namespace whom
