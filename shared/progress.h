#pragma once
// The progress a long run reports through: a caption, a new maximum (the
// count back at 0; -1 for a bar that only shows work), the current item, one
// step, the count set where the run stands (for a run that measures rather
// than counts, as bytes read of a file), the end. Any part may be empty; the
// calls below skip an empty one.

#include <QString>
#include <QtGlobal>

#include <functional>

struct Progress {
    std::function<void(const QString& caption)> caption;
    std::function<void(qint64 maximum)> start;
    std::function<void(const QString& label)> label;
    std::function<void()> step;
    std::function<void(qint64 done)> value;
    std::function<void()> end;

    void setCaption(const QString& text) const
    {
        if (caption)
            caption(text);
    }
    void begin(qint64 maximum) const
    {
        if (start)
            start(maximum);
    }
    void item(const QString& text) const
    {
        if (label)
            label(text);
    }
    void next() const
    {
        if (step)
            step();
    }
    void at(qint64 done) const
    {
        if (value)
            value(done);
    }
    void finish() const
    {
        if (end)
            end();
    }
};
