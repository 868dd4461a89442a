#pragma once
// A window that must open on a 1600 x 900 screen whatever names its boxes
// hold (an enterprise's name of 255 characters): its size as it opens, its
// size hints, and every button it shows inside it.

#include <QAbstractButton>
#include <QComboBox>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace testsupport
{

inline constexpr QSize SmallScreen(1600, 900);

// A name of `size` characters, words and all, as a book may hold it.
inline QString longName(int size = 255)
{
    QString n = QStringLiteral("Открытое акционерное общество ");
    while (n.size() < size)
        n += QStringLiteral("Научно-производственное объединение ");
    return n.left(size).trimmed().leftJustified(size, u'Щ');
}

// What of `window` (shown) does not fit SmallScreen: empty when it fits and
// every button it shows is inside it.
inline QString unfit(const QWidget* window)
{
    QStringList f;
    const auto over = [](QSize s) {
        return s.width() > SmallScreen.width() || s.height() > SmallScreen.height();
    };
    if (over(window->size()))
        f << QStringLiteral("size %1x%2").arg(window->width()).arg(window->height());
    if (over(window->sizeHint()))
        f << QStringLiteral("size hint %1x%2")
                 .arg(window->sizeHint().width())
                 .arg(window->sizeHint().height());
    if (over(window->minimumSizeHint()))
        f << QStringLiteral("minimum size %1x%2")
                 .arg(window->minimumSizeHint().width())
                 .arg(window->minimumSizeHint().height());
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->window() != window)
            continue;
        const QRect at(b->mapTo(window, QPoint(0, 0)), b->size());
        if (!window->rect().contains(at))
            f << QStringLiteral("button \"%1\" out of view")
                     .arg(b->text().isEmpty() ? b->objectName() : b->text());
    }
    return f.join(QStringLiteral("; "));
}

// Shows `window`, one of whose boxes must list `name`, and checks it with
// unfit(); hides it again.
inline void checkFitsWith(QWidget* window, const QString& name)
{
    bool listed = false;
    for (const QComboBox* c : window->findChildren<QComboBox*>())
        listed = listed || c->findText(name) >= 0;
    QVERIFY2(listed, "no box lists the long name");
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QString f = unfit(window);
    window->hide();
    QVERIFY2(f.isEmpty(), qPrintable(window->windowTitle() + QStringLiteral(": ") + f));
}

} // namespace testsupport
