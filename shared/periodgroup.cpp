#include "shared/periodgroup.h"

#include "shared/datefield.h"
#include "shared/timefield.h"

#include <QHBoxLayout>
#include <QLabel>

namespace
{

QDateTime moment(const DateField* date, const TimeField* time, const QTime& fallback)
{
    const timefield::Reading r = timefield::read(time->text());
    const QTime t = r.empty ? fallback : r.time;
    return date->date().isValid() && t.isValid() ? QDateTime(date->date(), t, Qt::UTC) : QDateTime();
}

} // namespace

PeriodGroup::PeriodGroup(const QTime& fromDefault, const QTime& toDefault, QWidget* parent)
    : QWidget(parent), m_fromDefault(fromDefault), m_toDefault(toDefault)
{
    fromDate = new DateField(this);
    fromTime = new TimeField(this);
    toDate = new DateField(this);
    toTime = new TimeField(this);
    fromTime->setTime(fromDefault);
    toTime->setTime(toDefault);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("с"), this));
    row->addWidget(fromDate);
    row->addWidget(fromTime);
    row->addWidget(new QLabel(QStringLiteral("по"), this));
    row->addWidget(toDate);
    row->addWidget(toTime);
    row->addStretch();
}

void PeriodGroup::reset(const QDate& from, const QDate& to)
{
    fromDate->setDate(from);
    toDate->setDate(to);
    fromTime->setTime(m_fromDefault);
    toTime->setTime(m_toDefault);
}

void PeriodGroup::defaultBadTimes()
{
    if (!fromTime->time().isValid())
        fromTime->setTime(m_fromDefault);
    if (!toTime->time().isValid())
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
        if (!box->acceptable())
            return box;
    return nullptr;
}
