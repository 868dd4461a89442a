#pragma once
// Progress of a report that walks departments and people: the current item,
// a new maximum (the count back at 0), one step; any may be empty.

#include <QString>

#include <functional>

struct ReportProgress {
    std::function<void(const QString& label)> label;
    std::function<void(int maximum)> start;
    std::function<void()> step;
};
