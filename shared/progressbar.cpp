#include "shared/progressbar.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>

namespace progressbar
{

namespace
{

const QString Percent = QStringLiteral("%p%");

} // namespace

Progress bind(QProgressBar* bar, QLabel* label, Paint paint)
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
    p.label = [b, l, painted](const QString& text) {
        if (l) {
            l->setText(text);
        } else if (b) {
            // The text stands in the bar until the count starts.
            b->setRange(0, 1);
            b->setValue(0);
            b->setFormat(text);
        }
        painted();
    };
    p.start = [b, l, painted](qint64 maximum) {
        if (!b)
            return;
        if (!l)
            b->setFormat(Percent);
        b->setRange(0, maximum < 0 ? 0 : static_cast<int>(std::max<qint64>(maximum, 1)));
        b->setValue(0);
        painted();
    };
    p.step = [b, painted] {
        if (!b)
            return;
        b->setValue(b->value() + 1);
        painted();
    };
    return p;
}

void reset(QProgressBar* bar, QLabel* label)
{
    if (label)
        label->clear();
    bar->setFormat(Percent);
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
