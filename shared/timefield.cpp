/*
 * Reads typed text as a time of day and keeps an edit box in step with that reading. Every query
 * of TimeField goes through timefield::read(), so the box and code that passes plain text agree on
 * what is empty, valid or refused. On leaving the box, left() rewrites a valid time in full form.
 */
#include "shared/timefield.h"

#include <QDateTime>

#include <algorithm>

namespace timefield
{

namespace
{

// One or two digits; -1 otherwise.
int number(const QString& part)
{
    if (part.isEmpty() || part.size() > 2)
        return -1;
    // isDigit() also accepts digits of other scripts, which lie above '9' and are refused here.
    for (const QChar c : part)
        if (!c.isDigit() || c.unicode() > '9')
            return -1;
    return part.toInt();
}

} // namespace

Reading read(const QString& text)
{
    // The mask's blanks and the operator's spaces are no digits.
    QString t = text;
    // "9_:5_" becomes "9:5" and reads as 09:05. "12:" keeps its digits but has no minutes, so it
    // is refused, not empty.
    t.remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    Reading r;
    if (t.isEmpty() || t == QLatin1String(":")) {
        r.empty = true;
        return r;
    }
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon < 0 || t.indexOf(QLatin1Char(':'), colon + 1) >= 0)
        return r;
    const int h = number(t.left(colon));
    const int m = number(t.mid(colon + 1));
    if (h < 0 || h > 23 || m < 0 || m > 59)
        return r;
    r.time = QTime(h, m);
    return r;
}

QString shown(const QTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("hh:mm")) : QString();
}

QDateTime at(const QDate& date, const QString& text)
{
    return at(date, read(text).time);
}

QDateTime at(const QDate& date, const QTime& time)
{
    // UTC has no clock changes, so no time of day is skipped or shifted on any date.
    return time.isValid() && date.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

} // namespace timefield

TimeField::TimeField(QWidget* parent) : QLineEdit(parent)
{
    // "0" in the mask is an optional digit, so a half-filled box still emits editingFinished and
    // reaches left().
    setInputMask(QStringLiteral("00:00;_"));
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000:000")) + 16);
    connect(this, &QLineEdit::editingFinished, this, &TimeField::left);
}

QTime TimeField::time() const
{
    return timefield::read(text()).time;
}

void TimeField::setTime(const QTime& time)
{
    setText(timefield::shown(time));
}

bool TimeField::isEmpty() const
{
    return timefield::read(text()).empty;
}

bool TimeField::acceptable() const
{
    return timefield::read(text()).acceptable();
}

QSize TimeField::minimumSizeHint() const
{
    QSize size = QLineEdit::minimumSizeHint();
    size.setWidth(std::max(size.width(), fontMetrics().horizontalAdvance(QStringLiteral("000:000")) + 12));
    return size;
}

void TimeField::left()
{
    const QTime t = time();
    // Text that is no time stays as typed for the operator to correct. setText() does not emit
    // editingFinished, so this does not call itself.
    if (t.isValid() && text() != timefield::shown(t))
        setTime(t);
}
