/*
 * Shows a start and an end date in one row, with time boxes or without, and turns them into UTC
 * moments. The public constructors delegate to the private one, whose flag decides whether the
 * time boxes are made; without them their pointers stay null. from() and to() share one helper, so
 * the defaults given at construction serve for an empty box and an absent one alike.
 */
#include "shared/periodgroup.h"

#include "shared/datefield.h"
#include "shared/timefield.h"

#include <QHBoxLayout>
#include <QLabel>

#include <tuple>

namespace
{

QDateTime moment(const DateField* date, const TimeField* time, const QTime& fallback)
{
    // An absent box counts as empty and takes the fallback; a box read as an invalid time does
    // not, and gives a null moment instead.
    const timefield::Reading r = time ? timefield::read(time->text()) : timefield::Reading{.empty = true};
    const QTime t = r.empty ? fallback : r.time;
    return date->date().isValid() && t.isValid() ? QDateTime(date->date(), t, Qt::UTC) : QDateTime();
}

} // namespace

PeriodGroup::PeriodGroup(const QTime& fromDefault, const QTime& toDefault, QWidget* parent)
    : PeriodGroup(fromDefault, toDefault, true, parent)
{
}

PeriodGroup::PeriodGroup(QWidget* parent) : PeriodGroup(QTime(0, 0), QTime(23, 59), false, parent) {}

PeriodGroup::PeriodGroup(const QTime& fromDefault, const QTime& toDefault, bool times, QWidget* parent)
    : QWidget(parent), m_fromDefault(fromDefault), m_toDefault(toDefault)
{
    fromDate = new DateField(this);
    toDate = new DateField(this);
    if (times) {
        fromTime = new TimeField(this);
        toTime = new TimeField(this);
        fromTime->setTime(fromDefault);
        toTime->setTime(toDefault);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (const auto& [label, date, time] : {std::tuple{QStringLiteral("с"), fromDate, fromTime},
                                            std::tuple{QStringLiteral("по"), toDate, toTime}}) {
        row->addWidget(new QLabel(label, this));
        row->addWidget(date);
        if (time)
            row->addWidget(time);
    }
    row->addStretch();
}

void PeriodGroup::reset(const QDate& from, const QDate& to)
{
    fromDate->setDate(from);
    toDate->setDate(to);
    // The two boxes are made together, so one test serves for both.
    if (fromTime) {
        fromTime->setTime(m_fromDefault);
        toTime->setTime(m_toDefault);
    }
}

void PeriodGroup::defaultBadTimes()
{
    if (fromTime && !fromTime->time().isValid())
        fromTime->setTime(m_fromDefault);
    if (toTime && !toTime->time().isValid())
        toTime->setTime(m_toDefault);
}

QDateTime PeriodGroup::from() const
{
    return moment(fromDate, fromTime, m_fromDefault);
}

QDateTime PeriodGroup::to() const
{
    return moment(toDate, toTime, m_toDefault);
}

TimeField* PeriodGroup::badTime() const
{
    for (TimeField* box : {fromTime, toTime})
        if (box && !box->acceptable())
            return box;
    return nullptr;
}

void PeriodGroup::coupleDates()
{
    // Leaving a start of 10 May with an end of 3 May moves the end to 10 May. An end that is
    // filled in but is no valid date is left as typed.
    connect(fromDate, &QLineEdit::editingFinished, this, [this] {
        const QDate from = fromDate->date();
        const QDate to = toDate->date();
        if (from.isValid() && (toDate->isEmpty() || (to.isValid() && from > to)))
            toDate->setDate(from);
    });
    // The mirror case: the field just left wins, so an end before the start pulls the start back.
    connect(toDate, &QLineEdit::editingFinished, this, [this] {
        const QDate from = fromDate->date();
        const QDate to = toDate->date();
        if (to.isValid() && (fromDate->isEmpty() || (from.isValid() && to < from)))
            fromDate->setDate(to);
    });
}
