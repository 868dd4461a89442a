/*
 * Converts values between the application's form and a spreadsheet's: lengths in hundredths of a
 * millimetre, formula separators, and dates as serial numbers. On the way out, dateKind classifies
 * a value and its result selects the conversion in serialOf and the pattern in dateFormatCode; on
 * the way back, dateKindOfFormatType supplies the kind that dateValue needs. The functions here
 * keep no state between calls.
 */
#include "printing/officevalues.h"

#include "printing/spreadsheet.h"

#include <QDateTime>

#include <cmath>

namespace printing::office
{

int widthFromCharacters(double characters)
{
    if (characters <= 0)
        return 0;
    // Seven pixels per character plus five of padding, at 96 pixels per inch: 10 characters give
    // 75 px, hence 1984.
    const double px = std::floor(characters * 7.0 + 5.0 + 0.5);
    return static_cast<int>(std::lround(px * 2540.0 / 96.0));
}

double charactersFromWidth(int width)
{
    const double px = width * 96.0 / 2540.0;
    // A width no larger than the padding leaves no room for characters, and subtracting would go
    // negative.
    if (px <= 5.0)
        return 0;
    return std::round((px - 5.0) / 7.0 * 100.0) / 100.0;
}

int fromPoints(double points)
{
    return static_cast<int>(std::lround(points * 2540.0 / 72.0));
}

double toPoints(int hundredthMm)
{
    return std::round(hundredthMm * 72.0 / 2540.0 * 100.0) / 100.0;
}

namespace
{

QString swapSeparator(const QString& formula, QChar from, QChar to)
{
    QString out;
    out.reserve(formula.size());
    bool quoted = false;
    for (QChar c : formula) {
        // A doubled quote inside a string literal toggles twice, so the text after it still counts
        // as quoted. With ; to , the formula IF(A1;"a;b";2) becomes IF(A1,"a;b",2).
        if (c == u'"')
            quoted = !quoted;
        out.append(!quoted && c == from ? to : c);
    }
    return out;
}

} // namespace

QString apiFormula(const QString& formula)
{
    return swapSeparator(formula, u',', u';');
}

QString excelFormula(const QString& formula)
{
    return swapSeparator(formula, u';', u',');
}

DateKind dateKind(const QVariant& value)
{
    // Goes by the stored type alone, so a string that looks like a date yields None.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return DateKind::Date;
    case QMetaType::QDateTime:
        return DateKind::DateTime;
    case QMetaType::QTime:
        return DateKind::Time;
    default:
        return DateKind::None;
    }
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    // Booleans count as numbers, while strings of digits do not.
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

double serialOf(const QVariant& value, DateKind kind)
{
    switch (kind) {
    case DateKind::Date:
        return toSerial(value.toDate());
    case DateKind::DateTime:
        return toSerial(value.toDateTime());
    case DateKind::Time:
        // A time is a fraction of a day: 06:00 gives 0.25.
        return value.toTime().msecsSinceStartOfDay() / 86400000.0;
    case DateKind::None:
        break;
    }
    return 0;
}

QString textOf(const QVariant& value)
{
    QString s = value.toString();
    // Drops a single leading apostrophe; any second one stays in the text.
    if (s.startsWith(u'\''))
        s.remove(0, 1);
    return s;
}

QString dateFormatCode(DateKind kind)
{
    switch (kind) {
    case DateKind::Date:
        return QStringLiteral("DD.MM.YYYY");
    case DateKind::DateTime:
        return QStringLiteral("DD.MM.YYYY HH:MM");
    case DateKind::Time:
        return QStringLiteral("HH:MM");
    case DateKind::None:
        break;
    }
    return {};
}

bool isGeneralFormat(const QString& code)
{
    const QString upper = code.toUpper();
    return upper == u"GENERAL" || upper == u"STANDARD";
}

DateKind dateKindOfFormatType(int type)
{
    constexpr int date = 2;
    constexpr int time = 4;
    // The type is a bit mask, so both bits must be tested before either alone; 6 means DateTime.
    if ((type & date) && (type & time))
        return DateKind::DateTime;
    if (type & date)
        return DateKind::Date;
    if (type & time)
        return DateKind::Time;
    return DateKind::None;
}

QVariant dateValue(double serial, DateKind kind)
{
    const QDateTime moment = fromSerial(serial);
    switch (kind) {
    case DateKind::Date:
        // A date format may hide a time of day, so the date alone is returned only at midnight and
        // nothing is lost otherwise.
        if (moment.time() == QTime(0, 0))
            return moment.date();
        return moment;
    case DateKind::DateTime:
        return moment;
    case DateKind::Time:
        // Outside 0 to below 1 the serial also carries whole days, which a bare time would drop;
        // 1.5 therefore stays a full date and time.
        if (serial >= 0 && serial < 1)
            return moment.time();
        return moment;
    case DateKind::None:
        break;
    }
    return serial;
}

} // namespace printing::office
