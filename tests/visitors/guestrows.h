/*
 * Runs a select on a test database and hands the result back as rows, a single cell, a number or
 * printable text. The last three all go through the first, which opens and commits a read-only
 * transaction per call, so a check sees what is committed by then and not the open work of another
 * transaction.
 */
#pragma once
// Reading rows back in the guest tests, each read in its own transaction.

#include "shared/db.h"

#include <QStringList>

namespace guesttest
{

inline QList<QVariantList> rows(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    QList<QVariantList> r = db::selectAll(tr, sql, params);
    tr.commit();
    return r;
}

inline QVariant value(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    // QList::value gives a default element past the end, so an empty result becomes an invalid
    // QVariant, which count turns into 0.
    return rows(d, sql, params).value(0).value(0);
}

inline int count(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return value(d, sql, params).toInt();
}

// Rows as text, NULL shown as <null>.
inline QStringList dump(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    QStringList out;
    for (const QVariantList& row : rows(d, sql, params)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>")
                      : v.typeId() == QMetaType::QDateTime
                          ? v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                          : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace guesttest
