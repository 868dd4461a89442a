/*
 * Builds a name from its trimmed, non-blank parts, in C++ and as a SQL expression; change both
 * together, or a list and a grid show different names.
 */
#include "shared/personname.h"

#include <QStringList>

namespace personname
{

QString full(const QString& fName, const QString& sName, const QString& mName)
{
    QStringList parts;
    for (const QString& part : {fName, sName, mName})
        if (const QString t = part.trimmed(); !t.isEmpty())
            parts << t;
    return parts.join(QLatin1Char(' '));
}

QString full(const QVariantList& row, int first)
{
    return full(row.value(first).toString(), row.value(first + 1).toString(),
                row.value(first + 2).toString());
}

QString sql(const QString& fName, const QString& sName, const QString& mName)
{
    const auto part = [](const QString& column) {
        // A part present brings its own leading blank; the outer trim removes that blank when the
        // first column is missing.
        return QStringLiteral("iif(coalesce(trim(%1), '') = '', '', ' ' || trim(%1))").arg(column);
    };
    return QStringLiteral("trim(coalesce(trim(%1), '') || %2 || %3)").arg(fName, part(sName), part(mName));
}

} // namespace personname
