#pragma once
// A run of several units whose connection is cut at its first step (a
// server shut-down): the run must end at its next unit, the lost
// connection thrown once for the window to tell.

#include "support/testdb.h"

#include <functional>

namespace testsupport
{

struct CutRun {
    int steps = 0; // the step hook's calls
    int lost = 0;  // each lost connection thrown counts 1, any other database error 100
};

// Runs `run`, handing it the step hook that cuts `victim` from the database
// of `fixture` at the first step.
inline CutRun cutAtFirstStep(const TestDb& fixture, db::Database& victim,
                             const std::function<void(const std::function<void()>& step)>& run)
{
    CutRun r;
    try {
        run([&] {
            if (++r.steps == 1)
                killConnection(fixture, victim);
        });
    } catch (const db::Error& e) {
        r.lost += e.isConnectionLost() ? 1 : 100;
    }
    return r;
}

} // namespace testsupport
