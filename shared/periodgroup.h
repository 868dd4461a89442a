#pragma once
// The period group of the windows: "с" date and time "по" date and time, the
// date fields and time boxes of shared/, the times starting at the defaults
// the window gives (e.g. 00:00 and 23:59); or the dates alone. What a bad
// date or time means is the window's to say.

#include <QDateTime>
#include <QWidget>

class DateField;
class TimeField;

class PeriodGroup : public QWidget
{
    Q_OBJECT
public:
    PeriodGroup(const QTime& fromDefault, const QTime& toDefault, QWidget* parent = nullptr);
    // The dates alone: no time boxes (fromTime and toTime are null); the
    // moments take 00:00 and 23:59.
    explicit PeriodGroup(QWidget* parent = nullptr);

    DateField* fromDate;
    TimeField* fromTime = nullptr;
    DateField* toDate;
    TimeField* toTime = nullptr;

    QTime fromDefault() const { return m_fromDefault; }
    QTime toDefault() const { return m_toDefault; }

    // Shows the dates and the default times.
    void reset(const QDate& from, const QDate& to);
    // A time box that holds no time (or is empty) shows its default again.
    void defaultBadTimes();

    // The date with its time; an empty box gives the default time. Null
    // without a date or when the box holds no time.
    QDateTime from() const;
    QDateTime to() const;

    // The first time box that holds no time (an empty one is acceptable);
    // null when both are acceptable.
    TimeField* badTime() const;

    // Leaving one date field carries its date into the other when that one
    // is empty or the two would cross.
    void coupleDates();

private:
    PeriodGroup(const QTime& fromDefault, const QTime& toDefault, bool times, QWidget* parent);

    QTime m_fromDefault;
    QTime m_toDefault;
};
