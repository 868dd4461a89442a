// Yselde's window on the offscreen platform: the label, the bar and the list
// follow the copy while both buttons are off, the end step's button, and a
// copy stopped by closing the window, by a termination signal or by the
// window's end, each leaving the trigger active.

#include "shared/messages.h"
#include "shared/termination.h"
#include "support/commandtable.h"
#include "support/testdb.h"
#include "tools/yselde/TFMain.h"
#include "tools/yselde/logmove.h"
#include "yselde/logmovesupport.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using namespace logmovetest;

namespace
{

// What the window showed each time the bar moved during the copy.
struct Moment {
    QString label;
    // Whether Button1 was enabled at that moment, not whether it was pressed; button2 likewise.
    bool button1;
    bool button2;
};

} // namespace

// The tests drive a real TFMain over a Pair of databases, with ScriptedMessages giving the answers
// and keeping what was shown. A copy runs on after Button1's click returns, so the tests wait for
// copyFinished with a spy made before the click. The end step behind Button2 is over when the
// click returns and is checked at once.
class TstYseldeWindow : public QObject
{
    Q_OBJECT

private slots:
    void followsTheCopy();
    void restoresTheTrigger();
    void startTellsATriggerLeftOff_data();
    void startTellsATriggerLeftOff();
    void startOffersToFinishTheCopy_data();
    void startOffersToFinishTheCopy();
    void stoppedDuringACopy_data();
    void stoppedDuringACopy();
    void destroyedDuringACopy();
    void lostConnectionEndsWithOne_data();
    void lostConnectionEndsWithOne();
    void commandTable();
};

// Copies 25000 events, which takes three windows of 10000. The last one is labelled from 20000 to
// 30000 although the events end at 25000: the labels follow the window's bounds, not the last
// event.
void TstYseldeWindow::followsTheCopy()
{
    Pair d;
    addEvents(*d.source, 1, 25000);
    ScriptedMessages messages;
    yselde::TFMain window(*d.target, *d.source, messages);
    QCOMPARE(window.windowTitle(), QStringLiteral("Перенос LOGTAB FB-FB"));
    QCOMPARE(window.Button1->text(), QStringLiteral("Выполнить"));
    QCOMPARE(window.Button2->text(), QStringLiteral("Восстановить триггер"));
    QCOMPARE(window.PBar1->minimum(), 0);
    // The same 10000 as the span of one window in the labels below.
    QCOMPARE(window.PBar1->maximum(), 10000);
    window.show();
    // Old text is put in first, so that the exact comparison after the copy also shows that a new
    // run clears the list.
    window.RE->setPlainText(QStringLiteral("прежний список"));

    QList<Moment> moments;
    // Called while the bar moves, this catches the label and buttons in the middle of the copy,
    // which the checks after the end could not see.
    connect(window.PBar1, &QProgressBar::valueChanged, &window, [&](int v) {
        // The moments of the copy; its end fills the bar.
        if (v > 0 && window.copying())
            moments.append({window.L->text(), window.Button1->isEnabled(), window.Button2->isEnabled()});
    });
    QSignalSpy finished(&window, &yselde::TFMain::copyFinished);
    window.Button1->click();
    // click() has returned and the copy is still going: the rest runs from the event loop that
    // finished.wait() turns.
    QVERIFY(window.copying());
    QVERIFY(!window.Button1->isEnabled());
    QVERIFY(!window.Button2->isEnabled());
    QVERIFY(finished.wait(120000));

    // With no moments the loop below would check nothing and pass.
    QVERIFY(!moments.isEmpty());
    QStringList labels;
    for (const Moment& m : moments) {
        QVERIFY(!m.button1 && !m.button2);
        // The bar moves many times within a window; a label is kept only when it differs from the
        // one before, which leaves one per window.
        if (labels.isEmpty() || labels.last() != m.label)
            labels << m.label;
    }
    QCOMPARE(labels, (QStringList{"Перенос событий от 0 до 10000", "Перенос событий от 10000 до 20000",
                                  "Перенос событий от 20000 до 30000"}));
    QCOMPARE(window.RE->toPlainText(),
             QStringLiteral("Выполнено: от 0 до 10000\nВыполнено: от 10000 до 20000\n"
                            "Выполнено: от 20000 до 30000"));
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QVERIFY(window.Button1->isEnabled());
    QVERIFY(window.Button2->isEnabled());
    // A finished run shows it finished.
    QCOMPARE(window.PBar1->value(), window.PBar1->maximum());
    QCOMPARE(window.PBar1->text(), QStringLiteral("100%"));
    QVERIFY(window.L->text().isEmpty());
    QCOMPARE(rows(*d.target), movable(*d.source));
    QCOMPARE(triggerInactive(*d.target), 0);
    // The generator ends at the last number copied, so that new events are numbered above it.
    QCOMPARE(generator(*d.target), 25000);
}

// The end step alone: 70 rows in the target and the trigger off. The button must switch the
// trigger on and bring the generator up to 70, the highest number present, or new events would
// collide with those rows.
void TstYseldeWindow::restoresTheTrigger()
{
    Pair d;
    addEvents(*d.target, 1, 70);
    setTrigger(*d.target, false);
    ScriptedMessages messages;
    yselde::TFMain window(*d.target, *d.source, messages);
    window.Button2->click();
    QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    QCOMPARE(triggerInactive(*d.target), 0);
    QCOMPARE(generator(*d.target), 70);

    // It used to swallow every failure.
    d.target->execute(QStringLiteral("drop trigger TR_LOGTAB_N"));
    messages.clear();
    // The trigger is gone, so the end step has nothing to switch on and must say so: one error
    // naming the trigger, and no "Выполнено." beside it.
    window.Button2->click();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].kind, IMessages::Kind::Error);
    QVERIFY(messages.last().contains(QStringLiteral("TR_LOGTAB_N")));
    QVERIFY(!window.connectionLost()); // a failure, not a lost connection
}

// At start a trigger left off is told, and the end step offered.
void TstYseldeWindow::startTellsATriggerLeftOff_data()
{
    QTest::addColumn<bool>("off");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("shown");
    // As triggerInactive() returns it: 1 while the trigger is off, 0 when it is on.
    QTest::addColumn<int>("inactiveAfter");
    QTest::newRow("off, restored") << true << true
                                   << QStringList{yselde::triggerOffText(), QStringLiteral("Выполнено.")}
                                   << 0;
    QTest::newRow("off, left") << true << false << QStringList{yselde::triggerOffText()} << 1;
    // The answer would be yes, but with the trigger on no question may appear at all.
    QTest::newRow("on") << false << true << QStringList{} << 0;
}

// The test adds no events to the source, so there is no copy to finish and the plain question of
// triggerOffText() is expected, not that of unfinishedText().
void TstYseldeWindow::startTellsATriggerLeftOff()
{
    QFETCH(bool, off);
    QFETCH(bool, yes);
    QFETCH(QStringList, shown);
    QFETCH(int, inactiveAfter);
    Pair d;
    addEvents(*d.target, 1, 70);
    setTrigger(*d.target, !off);
    ScriptedMessages messages;
    messages.defaultAnswer = yes ? IMessages::Answer::Yes : IMessages::Answer::No;
    yselde::TFMain window(*d.target, *d.source, messages);
    window.checkTriggerAtStart();
    QCOMPARE(messages.texts(), shown);
    QCOMPARE(triggerInactive(*d.target), inactiveAfter);
    if (off && yes)
        QCOMPARE(generator(*d.target), 70);
}

// At start a trigger left off with the copy unfinished: finishing it is
// offered first, then the end step alone.
void TstYseldeWindow::startOffersToFinishTheCopy_data()
{
    // Given to the questions in this order, one each.
    QTest::addColumn<QList<IMessages::Answer>>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("inactiveAfter");
    QTest::addColumn<qint64>("generatorAfter");
    using A = IMessages::Answer;
    // The last number in the target, then the last one in the source.
    const QString unfinished = yselde::unfinishedText(10000, 12000);
    // One yes is enough: the copy goes on to 12000 and runs the end step itself, so "Выполнено."
    // appears once.
    QTest::newRow("finished") << QList<A>{A::Yes} << QStringList{unfinished, QStringLiteral("Выполнено.")}
                              << 0 << qint64(12000);
    // The rows stop at 10000, yet the generator goes to 12000. Numbers 10001 to 12000 stay free
    // for the events still to be copied, and the ACS numbers above them.
    QTest::newRow("restored") << QList<A>{A::No, A::Yes}
                              << QStringList{unfinished, yselde::restoreOnlyText(),
                                             QStringLiteral("Выполнено.")}
                              << 0 << qint64(12000);
    // Both questions declined: the trigger stays off and the generator stays at 0, where
    // copyOver() left it.
    QTest::newRow("left") << QList<A>{A::No, A::No} << QStringList{unfinished, yselde::restoreOnlyText()} << 1
                          << qint64(0);
}

void TstYseldeWindow::startOffersToFinishTheCopy()
{
    QFETCH(QList<IMessages::Answer>, answers);
    QFETCH(QStringList, shown);
    QFETCH(int, inactiveAfter);
    QFETCH(qint64, generatorAfter);
    Pair d;
    addEvents(*d.source, 1, 12000);
    // Sets up what an interrupted run leaves: rows up to 10000 and the trigger off.
    copyOver(*d.source, *d.target, 10000);
    ScriptedMessages messages;
    messages.answers = answers;
    yselde::TFMain window(*d.target, *d.source, messages);
    QSignalSpy finished(&window, &yselde::TFMain::copyFinished);
    window.checkTriggerAtStart();
    // Only a yes to the first question starts a copy. In the other cases copyFinished is never
    // emitted and the wait would run out.
    if (window.copying())
        QVERIFY(finished.wait(120000));
    QCOMPARE(messages.texts(), shown);
    QCOMPARE(triggerInactive(*d.target), inactiveAfter);
    QCOMPARE(generator(*d.target), generatorAfter);
    QCOMPARE(rows(*d.target), rows(*d.source, QStringLiteral("where N <= ?"),
                                   {answers.first() == IMessages::Answer::Yes ? 12000 : 10000}));
}

// The program's exit code is 1 when the window lost a connection.
void TstYseldeWindow::lostConnectionEndsWithOne_data()
{
    QTest::addColumn<bool>("copy");
    QTest::newRow("a copy") << true;
    QTest::newRow("the end step") << false;
}

// The target's connection is cut after the window is built, so the loss is met by the copy or by
// the end step. Both must show an error first and set connectionLost(), unlike the dropped trigger
// in restoresTheTrigger(), where the connection still works.
void TstYseldeWindow::lostConnectionEndsWithOne()
{
    QFETCH(bool, copy);
    Pair d;
    addEvents(*d.source, 1, 30);
    ScriptedMessages messages;
    yselde::TFMain window(*d.target, *d.source, messages);
    testsupport::killConnection(d.targetDb, *d.target);
    if (copy) {
        QSignalSpy finished(&window, &yselde::TFMain::copyFinished);
        window.Button1->click();
        // A copy that fails emits copyFinished too, or this wait would time out.
        QVERIFY(finished.wait(60000));
    } else {
        window.Button2->click();
    }
    QVERIFY(!messages.shown.isEmpty());
    QCOMPARE(messages.shown[0].kind, IMessages::Kind::Error);
    QVERIFY(window.connectionLost());
}

void TstYseldeWindow::stoppedDuringACopy_data()
{
    QTest::addColumn<bool>("signal");
    QTest::newRow("window closed") << false;
    // SIGTERM as its handler records it; the program's loop then ends.
    QTest::newRow("termination signal") << true;
}

void TstYseldeWindow::stoppedDuringACopy()
{
    QFETCH(bool, signal);
    Pair d;
    addEvents(*d.source, 1, 100000);
    ScriptedMessages messages;
    yselde::TFMain window(*d.target, *d.source, messages);
    window.show();
    bool stopped = false;
    // Stopped while the second window is being written.
    connect(window.RE, &QTextEdit::textChanged, &window, [&] {
        // The empty text is skipped because clearing the list at the start is a change as well;
        // the first line listed means one window is committed. The flag keeps later lines from
        // stopping the copy again.
        if (!stopped && !window.RE->toPlainText().isEmpty()) {
            stopped = true;
            if (signal)
                requestTermination();
            else
                window.close();
        }
    });
    QSignalSpy finished(&window, &yselde::TFMain::copyFinished);
    window.Button1->click();
    QVERIFY(finished.wait(120000));
    // Cleared before the checks: a failing one returns at once, and the request would stay set for
    // the tests that follow.
    clearTerminationRequest();
    QVERIFY(stopped);
    // A signal only stops the copy and leaves the window shown; closing hides it.
    QCOMPARE(window.isVisible(), signal);
    QVERIFY(messages.shown.isEmpty());
    // A stopped run does not show itself finished.
    QCOMPARE(window.PBar1->value(), 0);
    QCOMPARE(triggerInactive(*d.target), 0);
    const qint64 copied = count(*d.target, QStringLiteral("select count(*) from LOGTAB"));
    QVERIFY(copied >= 10000 && copied < 100000);
    // Only whole windows count as copied: 20000 rows would do, 20500 would mean part of a window
    // was committed.
    QCOMPARE(copied % 10000, 0);
    QCOMPARE(rows(*d.target), rows(*d.source, QStringLiteral("where N <= ?"), {copied}));
    // The copy unfinished: the ACS numbers past the old database.
    QCOMPARE(generator(*d.target), 100000);
}

// The program ending on a signal leaves its event loop and destroys the
// window while the copy runs: the window in hand is rolled back, the end step
// run.
void TstYseldeWindow::destroyedDuringACopy()
{
    Pair d;
    addEvents(*d.source, 1, 100000);
    ScriptedMessages messages;
    // Held by pointer so that the test can destroy it in the middle of the copy; the databases and
    // messages are declared before it and outlive it.
    auto window = std::make_unique<yselde::TFMain>(*d.target, *d.source, messages);
    QSignalSpy listed(window->RE, &QTextEdit::textChanged);
    window->Button1->click();
    QVERIFY(listed.wait(120000));
    // No event loop runs between this and the checks below, so the destructor itself must roll
    // back the open window and finish the end step before it returns.
    window.reset();
    QCOMPARE(triggerInactive(*d.target), 0);
    const qint64 copied = count(*d.target, QStringLiteral("select count(*) from LOGTAB"));
    QVERIFY(copied >= 10000 && copied < 100000);
    QCOMPARE(copied % 10000, 0);
    QCOMPARE(generator(*d.target), 100000);
}

void TstYseldeWindow::commandTable()
{
    Pair d;
    ScriptedMessages messages;
    yselde::TFMain window(*d.target, *d.source, messages);
    window.show();
    // show() returns before the platform has made the window active, and the commands are to be
    // checked on an active one.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    testsupport::checkCommands(&window,
                               {
                                   {"Button1", {}, "Выполнить", "Button1"},
                                   {"Button2", {}, "Восстановить триггер", "Button2"},
                               },
                               &messages);
}

QTEST_MAIN(TstYseldeWindow)
#include "tst_yseldewindow.moc"
