#pragma once
// The current date and time, passed in so that tests can fix it. Both give
// the wall clock without a zone, as stored timestamps read
// (shared/walltime.h).

#include "shared/walltime.h"

#include <QDateTime>

class IClock
{
public:
    virtual ~IClock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public IClock
{
public:
    QDateTime now() const override { return wallNow(); }
};

class FixedClock : public IClock
{
public:
    explicit FixedClock(const QDateTime& at = {}) : at(at) {}
    QDateTime at;
    QDateTime now() const override { return wallTime(at); }
};
