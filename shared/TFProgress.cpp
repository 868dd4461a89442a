#include "shared/TFProgress.h"

#include <QApplication>
#include <QProgressBar>
#include <QVBoxLayout>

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
    QApplication::processEvents();
}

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
