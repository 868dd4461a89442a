#pragma once
// A progress bar in a window, with a label beside it or without, as a long
// run's progress (shared/progress.h): an item's text goes into the label, or
// into the bar itself when there is none; a start sets the count back to 0
// of maximum (at least 1; below 0 a bar that only shows work); a step moves
// it by one, a value sets it; the end puts the bar at rest (reset()), and
// the window shows a run that finished with finished() after it. Every
// change is painted at once, as the run holds the event loop.

#include "shared/progress.h"

class QLabel;
class QProgressBar;

namespace progressbar
{

// How a change is painted: the bar and the label only, or with the events
// pending (the operator's input excepted) so that the whole window stays
// drawn through a long run.
enum class Paint { Bar, Window };

// Where an item's text stands in a bar without a label: alone, until the
// count starts; or before the count, which it keeps, until the next item
// ("Чтение файла 40%").
enum class BarText { Alone, BesideCount };

Progress bind(QProgressBar* bar, QLabel* label = nullptr, Paint paint = Paint::Bar,
              BarText barText = BarText::Alone);

// At rest: the label empty, the bar at 0 showing its percentage.
void reset(QProgressBar* bar, QLabel* label = nullptr);
// After a run that finished: the label empty, the bar full ("100%"), so the
// operator sees that it finished; a run that failed or stopped is reset().
void finished(QProgressBar* bar, QLabel* label = nullptr);

} // namespace progressbar
