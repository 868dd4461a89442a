/*
 * Shows a progress bar and adapts it to the callback-based Progress that long work reports to.
 * Both progress() overloads drive an existing window, which must outlive the returned object,
 * whereas shownWhileRunning makes a window at start and deletes it at end. All paths lead to
 * start, which resets and shows the bar, and stepIt, which moves it by one.
 */
#include "shared/TFProgress.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <memory>

TFProgress::TFProgress(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FProgress"));
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setMinimum(0);
    PBar->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PBar);
    setMinimumWidth(400);
}

void TFProgress::start(const QString& caption, int maximum)
{
    setWindowTitle(caption);
    PBar->setMaximum(maximum);
    PBar->setValue(0);
    show();
    // Lets the window appear before the caller's work occupies the thread.
    QApplication::processEvents();
}

// Without repaintNow the bar's value still moves, but no events are processed here. With it,
// pending events are handled except user input, so clicks wait until later.
void TFProgress::stepIt(bool repaintNow)
{
    PBar->setValue(PBar->value() + 1);
    if (repaintNow) {
        repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

Progress TFProgress::progress()
{
    Progress p;
    p.caption = [this](const QString& caption) { setWindowTitle(caption); };
    // Passes the current title back in, so a caption set earlier stays in place.
    p.start = [this](qint64 maximum) { start(windowTitle(), int(maximum)); };
    p.step = [this] { stepIt(); };
    return p;
}

Progress TFProgress::progress(const QString& caption, bool repaintNow)
{
    Progress p;
    p.start = [this, caption](qint64 maximum) { start(caption, int(maximum)); };
    p.step = [this, repaintNow] { stepIt(repaintNow); };
    return p;
}

Progress TFProgress::shownWhileRunning(QWidget* parent, int repaintEvery)
{
    // State shared by the four callbacks, alive as long as any of them is. The QPointer turns null
    // if the parent deletes the window first, which step checks for.
    struct Shown {
        QString caption;
        QPointer<TFProgress> window; // owned by parent
        int steps = 0;
    };
    const auto shown = std::make_shared<Shown>();
    Progress p;
    p.caption = [shown](const QString& text) { shown->caption = text; };
    // A second start replaces the window of the first. The parent is held as a plain pointer and
    // must still exist at this point.
    p.start = [shown, parent](qint64 maximum) {
        delete shown->window;
        shown->window = new TFProgress(parent);
        shown->window->start(shown->caption, int(maximum));
        shown->steps = 0;
    };
    p.step = [shown, repaintEvery] {
        // With repaintEvery 3, steps 3, 6 and 9 repaint. It is a divisor and must not be 0.
        if (shown->window)
            shown->window->stepIt(++shown->steps % repaintEvery == 0);
    };
    p.end = [shown] { delete shown->window; };
    return p;
}
