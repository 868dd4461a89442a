#pragma once
// Moments of the wall clock, without a zone.
// The ACS stores local wall-clock timestamps with no zone. The program holds
// them as QDateTime in Qt::UTC, used as "no zone": a time in a
// daylight-saving gap (02:30 on a spring-forward day) stays valid, nothing is
// shifted, and two moments compare and subtract by their fields. Every
// QDateTime that meets a stored one (the clock's now, a typed period, a
// bound) is made here, so a local-time QDateTime never meets a stored one.

#include <QDateTime>

inline QDateTime wallTime(const QDate& date, const QTime& time = QTime(0, 0))
{
    return QDateTime(date, time, Qt::UTC);
}

// The same fields without a zone (a local-time QDateTime, a parsed one).
inline QDateTime wallTime(const QDateTime& moment)
{
    return moment.isValid() ? wallTime(moment.date(), moment.time()) : QDateTime();
}

// The local wall clock now.
inline QDateTime wallNow()
{
    return wallTime(QDateTime::currentDateTime());
}

// Text in format (date, or date and time parted by one ' ' or 'T') read
// without a zone: a time in a daylight-saving gap reads too. Invalid when
// the text does not read.
inline QDateTime wallTimeFromString(const QString& text, const QString& format)
{
    qsizetype cut = format.indexOf(QLatin1Char(' '));
    if (cut < 0)
        cut = format.indexOf(QLatin1Char('T'));
    if (cut < 0) {
        const QDate d = QDate::fromString(text, format);
        return d.isValid() ? wallTime(d) : QDateTime();
    }
    const qsizetype at = text.indexOf(format.at(cut));
    if (at < 0)
        return {};
    const QDate d = QDate::fromString(text.left(at), format.left(cut));
    const QTime t = QTime::fromString(text.mid(at + 1), format.mid(cut + 1));
    return d.isValid() && t.isValid() ? wallTime(d, t) : QDateTime();
}
