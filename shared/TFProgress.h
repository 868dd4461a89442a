#pragma once
// A progress bar window shown during long work; the caller sets the caption
// and the bar's maximum and steps it once per unit of work.

#include "shared/progress.h"

#include <QDialog>

class QProgressBar;

class TFProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TFProgress(QWidget* parent = nullptr);
    QProgressBar* PBar;
    void start(const QString& caption, int maximum);
    void stepIt(bool repaintNow = true);
    // This window as a long run's progress: the caption set, start shows it
    // with the caption and the maximum, a step per unit.
    Progress progress();
    // The same with the caption given here; steps repaint at once unless
    // repaintNow is false.
    Progress progress(const QString& caption, bool repaintNow = true);
    // A long run's progress in a window of its own on parent, made when the
    // run starts (with the caption given before) and gone when it ends;
    // every repaintEvery-th step repaints at once.
    static Progress shownWhileRunning(QWidget* parent, int repaintEvery = 1);
};
