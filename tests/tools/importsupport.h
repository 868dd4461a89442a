#pragma once
// Helpers of the import tools' tests.

#include "shared/db.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

namespace importtest
{

// Every row of the tables as "TABLE:v1|v2|...", sorted: two footprints are
// equal when the tables hold the same rows.
inline QStringList footprint(db::Database& d, const QStringList& tables)
{
    QStringList rows;
    db::Transaction tr(d, db::Transaction::ReadOnly);
    for (const QString& t : tables)
        for (const QVariantList& r : db::selectAll(tr, QStringLiteral("select * from ") + t)) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << v.toString();
            rows << t + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    rows.sort();
    return rows;
}

// Fixed noise of size bytes: no workbook.
inline QByteArray noise(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(59);
    for (char& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    return bytes;
}

// The first half of a file: a workbook's signature, the rest cut off.
inline QByteArray firstHalf(const QString& path)
{
    QFile whole(path);
    return whole.open(QIODevice::ReadOnly) ? whole.read(whole.size() / 2) : QByteArray();
}

} // namespace importtest
