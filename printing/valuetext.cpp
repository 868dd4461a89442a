/*
 * Picks the text form by the stored type, so a string that looks like a number is left as it
 * stands.
 */
#include "printing/valuetext.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace printing
{

QString valueText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // 4512.0 gives "4512". The 1e15 bound keeps the cast within qint64; larger, fractional and
        // non-finite values take the 15-digit form, where 0.1 + 0.2 reads "0.3".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    default:
        return value.toString();
    }
}

} // namespace printing
