#pragma once
// The process's local time zone, set for a test and put back after it, and
// the stored moments the zones make awkward: a wall-clock time in the
// spring-forward hour, and a time with a fraction below the millisecond.

#include "shared/db.h"

#include <QByteArray>
#include <QDateTime>

#include <ctime>

namespace testsupport
{

class LocalZone
{
public:
    explicit LocalZone(const QByteArray& zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_was(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_was);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

    // True when a local QDateTime of these fields does not keep them: the
    // wall-clock time lies in the zone's daylight-saving gap.
    static bool inLocalGap(const QDate& date, const QTime& time)
    {
        const QDateTime local(date, time);
        return !local.isValid() || local.time() != time;
    }

private:
    bool m_had;
    QByteArray m_was;
};

// A zone and a stored moment in its spring-forward hour.
struct GapMoment {
    const char* zone;
    QDate date;
    QTime time;
};

inline const GapMoment gapMoments[] = {
    {"Europe/Berlin", QDate(2023, 3, 26), QTime(2, 30)},
    {"Europe/Moscow", QDate(2010, 3, 28), QTime(2, 30)},
};

// d at h:m:s and ticks 1/10000 s.
inline db::Timestamp exactMoment(const QDate& d, int h, int m, int s, quint32 ticks)
{
    return {d, ((static_cast<quint32>(h) * 60 + m) * 60 + s) * db::Timestamp::TicksPerSecond + ticks};
}

} // namespace testsupport
