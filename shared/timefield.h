#pragma once
// The time field: one reading of a typed time of day for every time box.
//
// A box shows "hh:mm" (four optional digits); the operator may leave a digit out
// ("9:30", "09:5"): the time is read from the digits on either side of the
// colon, not from fixed places. Hours 0..23, minutes 0..59; "24:00" is no
// time. Empty (no digit at all, the bare mask ":") reads as empty; what an
// empty box means is the window's to say. A text that is no time gives a null
// time and is not acceptable(): the window tells it in its own words
// ("Некорректно указано время …") before it runs anything.

#include <QLineEdit>
#include <QTime>

namespace timefield
{

// What a text reads as: empty, a time (seconds 0), or neither (refused).
struct Reading {
    bool empty = false;
    QTime time;
    bool acceptable() const { return empty || time.isValid(); }
};
Reading read(const QString& text);

// The time as a box shows it: "hh:mm"; empty for a null time.
QString shown(const QTime& time);

// date with the time read from text; null when text is no time or empty.
QDateTime at(const QDate& date, const QString& text);
// date with time, whole; null when either is null.
QDateTime at(const QDate& date, const QTime& time);

} // namespace timefield

// A time box: "hh:mm", every digit optional; leaving it shows the time read as "hh:mm"
// ("9:30" becomes "09:30"). It is never squeezed below "hh:mm" shown whole.
class TimeField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TimeField(QWidget* parent = nullptr);

    // The time shown; null when the box is empty or holds no time.
    QTime time() const;
    // Shows time as "hh:mm"; a null time empties the box.
    void setTime(const QTime& time);
    bool isEmpty() const;
    // Empty, or a time.
    bool acceptable() const;

    QSize minimumSizeHint() const override;

private:
    void left();
};
