/*
 * Builds a titled dialog holding one centred reload icon and gets it painted before the caller's
 * long work starts.
 */
#include "shared/TFWait.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

TFWait::TFWait(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FWait"));
    setWindowTitle(QStringLiteral("ЖДИТЕ !"));
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    setMinimumWidth(320);
}

void TFWait::showWith(const QString& caption)
{
    setWindowTitle(caption);
    show();
    // show() only schedules the painting, and a caller that then blocks the event loop would leave
    // the window blank.
    repaint();
    QApplication::processEvents();
}
