/*
 * Turns the callbacks of a Progress into changes of a bar and an optional label, each painted as
 * it is made. bind() captures guarded pointers, so the callbacks may outlive the widgets. The end
 * callback goes through reset(), while finished() is called by the owner afterwards, since it has
 * to fill the bar that reset() emptied.
 */
#include "shared/progressbar.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>
#include <climits>

namespace progressbar
{

namespace
{

const QString Percent = QStringLiteral("%p%");

} // namespace

Progress bind(QProgressBar* bar, QLabel* label, Paint paint, BarText barText)
{
    const QPointer<QProgressBar> b(bar);
    const QPointer<QLabel> l(label);
    const auto painted = [b, l, paint] {
        if (paint == Paint::Window) {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return;
        }
        if (l)
            l->repaint();
        if (b)
            b->repaint();
    };
    Progress p;
    const bool beside = barText == BarText::BesideCount;
    p.label = [b, l, painted, beside](const QString& text) {
        if (l) {
            l->setText(text);
        } else if (b && beside) {
            b->setFormat(text + QLatin1Char(' ') + Percent);
        } else if (b) {
            // The text stands in the bar until the count starts.
            b->setRange(0, 1);
            b->setValue(0);
            b->setFormat(text);
        }
        painted();
    };
    p.start = [b, l, painted, beside](qint64 maximum) {
        if (!b)
            return;
        if (!l && !beside)
            b->setFormat(Percent);
        // A range of 0 to 0 makes Qt show a busy bar, which is kept for a negative maximum; a
        // maximum of 0 becomes 1. Larger ones are cut to what an int holds.
        b->setRange(0, maximum < 0 ? 0 : static_cast<int>(std::clamp<qint64>(maximum, 1, INT_MAX)));
        b->setValue(0);
        painted();
    };
    p.step = [b, painted] {
        if (!b)
            return;
        b->setValue(b->value() + 1);
        painted();
    };
    p.value = [b, painted](qint64 done) {
        if (!b)
            return;
        b->setValue(static_cast<int>(done));
        painted();
    };
    p.end = [b, l, painted] {
        if (!b)
            return;
        // reset() tests the label but not the bar, so the bar is tested before this call.
        reset(b, l);
        painted();
    };
    return p;
}

void reset(QProgressBar* bar, QLabel* label)
{
    if (label)
        label->clear();
    bar->setFormat(Percent);
    // A busy bar has the maximum 0; raising it to 1 stops the busy display.
    bar->setRange(0, std::max(bar->maximum(), 1));
    bar->setValue(0);
}

void finished(QProgressBar* bar, QLabel* label)
{
    if (label)
        label->clear();
    bar->setFormat(Percent);
    bar->setRange(0, std::max(bar->maximum(), 1));
    bar->setValue(bar->maximum());
}

} // namespace progressbar
