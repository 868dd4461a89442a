// A progress bar bound as a run's progress: where an item's text goes, the
// count a start sets, the steps, and the bar at rest afterwards.

#include "shared/progressbar.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

Q_DECLARE_METATYPE(progressbar::Paint)

class TstProgressBar : public QObject
{
    Q_OBJECT

private slots:
    void run_data()
    {
        QTest::addColumn<bool>("withLabel");
        QTest::addColumn<progressbar::Paint>("paint");
        QTest::newRow("label, bar painted") << true << progressbar::Paint::Bar;
        QTest::newRow("label, window painted") << true << progressbar::Paint::Window;
        QTest::newRow("bar alone") << false << progressbar::Paint::Bar;
        QTest::newRow("bar alone, window painted") << false << progressbar::Paint::Window;
    }

    void run()
    {
        QFETCH(bool, withLabel);
        QFETCH(progressbar::Paint, paint);
        QWidget window;
        auto* bar = new QProgressBar(&window);
        QLabel* label = withLabel ? new QLabel(&window) : nullptr;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const Progress p = progressbar::bind(bar, label, paint);
        // The text of the work in hand: in the label, else in the bar.
        p.item(QStringLiteral("Чтение проходов ..."));
        if (label) {
            QCOMPARE(label->text(), QStringLiteral("Чтение проходов ..."));
            QCOMPARE(bar->format(), QStringLiteral("%p%"));
        } else {
            QCOMPARE(bar->format(), QStringLiteral("Чтение проходов ..."));
            QCOMPARE(bar->text(), QStringLiteral("Чтение проходов ..."));
        }
        p.begin(3);
        QCOMPARE(bar->format(), QStringLiteral("%p%"));
        QCOMPARE(bar->maximum(), 3);
        QCOMPARE(bar->value(), 0);
        p.next();
        p.next();
        QCOMPARE(bar->value(), 2);
        p.at(3);
        QCOMPARE(bar->value(), 3);
        // Nothing to count yet: a bar that only shows work; no work: full
        // at the first step, never a bar that runs on.
        p.begin(-1);
        QCOMPARE(bar->maximum(), 0);
        p.begin(0);
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(bar->value(), 0);
        // The run's end leaves the bar and the label at rest.
        p.item(QStringLiteral("Запись ..."));
        p.begin(2);
        p.next();
        p.finish();
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->format(), QStringLiteral("%p%"));
        if (label)
            QVERIFY(label->text().isEmpty());

        progressbar::reset(bar, label);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->format(), QStringLiteral("%p%"));
        QVERIFY(bar->maximum() >= 1);
        if (label)
            QVERIFY(label->text().isEmpty());
    }

    // The text before the count: an item keeps the count where it stands
    // and a start keeps the text; the bar at rest has the bare count.
    void textBesideCount()
    {
        QWidget window;
        auto* bar = new QProgressBar(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const Progress p =
            progressbar::bind(bar, nullptr, progressbar::Paint::Window, progressbar::BarText::BesideCount);
        p.begin(-1);
        p.item(QStringLiteral("Открытие файла ..."));
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(bar->format(), QStringLiteral("Открытие файла ... %p%"));
        p.begin(4);
        QCOMPARE(bar->format(), QStringLiteral("Открытие файла ... %p%"));
        p.item(QStringLiteral("Чтение файла ..."));
        p.at(2);
        QCOMPARE(bar->maximum(), 4);
        QCOMPARE(bar->value(), 2);
        QCOMPARE(bar->text(), QStringLiteral("Чтение файла ... 50%"));
        p.next();
        QCOMPARE(bar->value(), 3);

        // The run's end: the bar at rest; a finished run is then shown full.
        p.finish();
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->text(), QStringLiteral("0%"));
        progressbar::finished(bar);
        QCOMPARE(bar->text(), QStringLiteral("100%"));
    }

    // A run that outlives its window's bar steps nothing.
    void barGone()
    {
        auto* bar = new QProgressBar;
        const Progress p = progressbar::bind(bar);
        delete bar;
        p.begin(2);
        p.next();
        p.item(QStringLiteral("x"));
    }
};

QTEST_MAIN(TstProgressBar)
#include "tst_progressbar.moc"
