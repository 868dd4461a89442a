// The one date field of the program: what a text reads as, what typing
// leaves, the calendar and the refusal of a text that is no date.

#include "shared/actionbutton.h"
#include "shared/application.h"
#include "shared/datefield.h"
#include "shared/messages.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHelpEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace
{
// A fixed day handed to the fields through their today hook, so that the expected month, year and
// selection don't depend on the clock.
const QDate Today(2026, 3, 14);
}

// The tests share no field: each builds its own and drives it by setText, by key presses or
// through the calendar. The first ones fix which texts are empty, a date or neither. The later
// ones rely on that distinction, since checkDates refuses only the third kind. The last test puts
// a field into a window whose commands compete with it for F4.
class TstDateField : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(QStringLiteral("Velcora")); }

    void reads_data();
    void reads();
    void typedDateIsTaken_data();
    void typedDateIsTaken();
    void onlyDigitsAndPointsAreTyped();
    void calendarOpensAtTodayOrTheDateShown();
    void pickedDateIsShown();
    void notADateIsToldBeforeAnythingRuns();
    void hintNamesWhatF4Does();
};

// There are three outcomes: empty, a valid date, and neither. The last is written as false with an
// invalid date, and it alone is not acceptable.
void TstDateField::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QDate>("date");
    QTest::newRow("empty") << QString() << true << QDate();
    QTest::newRow("blanks") << QStringLiteral("  ") << true << QDate();
    QTest::newRow("dd.mm.yyyy") << QStringLiteral("31.03.2027") << false << QDate(2027, 3, 31);
    QTest::newRow("ddmmyyyy") << QStringLiteral("31032027") << false << QDate(2027, 3, 31);
    QTest::newRow("leap day") << QStringLiteral("29022028") << false << QDate(2028, 2, 29);
    QTest::newRow("no such day") << QStringLiteral("31.02.2027") << false << QDate();
    // Read as day 01, month 13, year 2027: the digits are split by position, and the month is out
    // of range.
    QTest::newRow("no such month") << QStringLiteral("01132027") << false << QDate();
    QTest::newRow("letters") << QStringLiteral("abc") << false << QDate();
    QTest::newRow("digit short") << QStringLiteral("3103202") << false << QDate();
    // Without its points this is 31032027, a good date. The row makes sure that points in the
    // wrong places are not simply dropped.
    QTest::newRow("points misplaced") << QStringLiteral("3.103.2027") << false << QDate();
}

void TstDateField::reads()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    QFETCH(QDate, date);
    const datefield::Reading r = datefield::read(text);
    QCOMPARE(r.empty, empty);
    QCOMPARE(r.date, date);
    QCOMPARE(r.acceptable(), empty || date.isValid());

    // The field must agree with the free function on every text. setText can also put in texts
    // that typing would not allow, such as "abc".
    DateField field;
    field.setText(text);
    QCOMPARE(field.date(), date);
    QCOMPARE(field.isEmpty(), empty);
    QCOMPARE(field.acceptable(), empty || date.isValid());
}

void TstDateField::typedDateIsTaken_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("with points") << QStringLiteral("31.03.2027");
    QTest::newRow("digits only") << QStringLiteral("31032027");
}

void TstDateField::typedDateIsTaken()
{
    QFETCH(QString, keys);
    DateField field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QTest::keyClicks(&field, keys);
    // The date is available as soon as the last key is typed, before the field is left.
    QCOMPARE(field.date(), QDate(2027, 3, 31));
    // Return rewrites the text in its full form: the row typed as 31032027 must show 31.03.2027
    // afterwards, and the row typed with points stays as it is.
    QTest::keyClick(&field, Qt::Key_Return); // leaving the field as Enter does
    QCOMPARE(field.text(), QStringLiteral("31.03.2027"));
    field.clear();
    QVERIFY(field.isEmpty());
    QVERIFY(!field.date().isValid());
}

void TstDateField::onlyDigitsAndPointsAreTyped()
{
    DateField field;
    // The letters and the comma are dropped one by one while the keys around them are kept: 3, 1,
    // 03 and 2027 remain.
    QTest::keyClicks(&field, QStringLiteral("3a1,03x2027"));
    QCOMPARE(field.text(), QStringLiteral("31032027"));
    // Eight characters are there already and three more would make eleven. The field stops at ten,
    // the length of dd.mm.yyyy.
    QTest::keyClicks(&field, QStringLiteral("999"));
    QCOMPARE(field.text().size(), 10);
}

void TstDateField::calendarOpensAtTodayOrTheDateShown()
{
    DateField field;
    field.today = [] { return Today; };
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QTest::keyClick(&field, Qt::Key_F4);
    // Fetched only after F4, since a field whose calendar was never opened returns null here, as
    // hintNamesWhatF4Does checks.
    QCalendarWidget* calendar = field.calendar();
    QVERIFY(calendar && calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), Today);
    QCOMPARE(calendar->yearShown(), 2026);
    QCOMPARE(calendar->monthShown(), 3);
    // Russian months and weeks from Monday.
    QCOMPARE(calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))->text(),
             QStringLiteral("март"));
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
    calendar->hide();

    field.setDate(QDate(2027, 12, 31));
    // The calendar opened before is used again, so the pointer from above stays good. It must move
    // to the date in the field and not stay at the day selected earlier.
    field.showCalendar();
    QCOMPARE(calendar->selectedDate(), QDate(2027, 12, 31));
    QCOMPARE(calendar->monthShown(), 12);
    calendar->hide();
}

void TstDateField::pickedDateIsShown()
{
    DateField field;
    field.today = [] { return Today; };
    field.showCalendar();
    // Emitting the signal stands for a click on a day, without having to find its cell on the
    // screen. The pick must both fill the field and close the calendar.
    emit field.calendar()->clicked(QDate(2026, 3, 20));
    QCOMPARE(field.text(), QStringLiteral("20.03.2026"));
    QVERIFY(!field.calendar()->isVisible());
}

void TstDateField::notADateIsToldBeforeAnythingRuns()
{
    DateField first;
    DateField second;
    DateField third;
    first.setText(QStringLiteral("01.02.2026"));
    second.setText(QStringLiteral("31.02.2027"));
    third.setText(QStringLiteral("abc"));
    ScriptedMessages messages;
    // The fields are checked in the order given and the first bad one ends the check. The third is
    // bad as well, yet only the second is told, with its text quoted as it was entered.
    QVERIFY(!checkDates(messages, {&first, &second, &third}));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Некорректная дата \"31.02.2027\"")});
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);

    messages.clear();
    // An empty field is acceptable, so clearing the second moves the message on to the third.
    second.clear();
    QVERIFY(!checkDates(messages, {&first, &second, &third}));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Некорректная дата \"abc\"")});

    messages.clear();
    // Eight digits without points count as a date even though the field was never left and its
    // text not rewritten.
    third.setText(QStringLiteral("14032026"));
    QVERIFY(checkDates(messages, {&first, &second, &third}));
    QVERIFY(messages.shown.isEmpty());
}

// Where a command of the window takes F4, F4 runs it and the calendar
// button's hint says so and names Alt+Down; a disabled or hidden command
// leaves F4 to the calendar, and the hint follows when it is shown.
void TstDateField::hintNamesWhatF4Does()
{
    QDialog window;
    auto* field = new DateField(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    field->today = [] { return Today; };
    int runs = 0;
    QAction* photo =
        addCommand(&window, QStringLiteral("Назначить фото - F4"), Qt::Key_F4, [&runs] { ++runs; });
    window.show();
    // Shortcuts work only in the active window, so it isn't enough that the window is visible.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    // The hint quotes the text of the command whole, its own "- F4" included.
    const QString taken = QStringLiteral("Календарь (Alt+Вниз); F4: Назначить фото - F4");
    QCOMPARE(field->calendarHint(), taken);
    // The command must run exactly once, and the calendar must not even be created. Alt+Down below
    // still opens it.
    QTest::keyClick(field, Qt::Key_F4);
    QCOMPARE(runs, 1);
    QVERIFY(!field->calendar());
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(field->calendar() && field->calendar()->isVisible());
    field->calendar()->hide();

    QToolButton* button = field->findChild<QToolButton*>();
    QVERIFY(button);
    // Sends the button the event a resting pointer would cause and reads the tooltip afterwards.
    // Without the event the text could still be the one from before the command changed.
    const auto hintShown = [button] {
        QHelpEvent e(QEvent::ToolTip, QPoint(1, 1), button->mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(button, &e);
        return button->toolTip();
    };
    QCOMPARE(hintShown(), taken);
    photo->setEnabled(false);
    QCOMPARE(hintShown(), QStringLiteral("Календарь (F4)"));
    // Enabled again before it is hidden, so that hiding alone has to release F4.
    photo->setEnabled(true);
    photo->setVisible(false);
    QCOMPARE(hintShown(), QStringLiteral("Календарь (F4)"));
    photo->setVisible(true);
    QCOMPARE(hintShown(), taken);

    // A command of a part of the window (a tab's) takes F4 only inside it.
    photo->setEnabled(false);
    // With the window's command disabled, only the tab's command could claim F4 in the checks that
    // follow.
    auto* tab = new QWidget(&window);
    window.layout()->addWidget(tab);
    QAction* toGoods = addCommand(tab, QStringLiteral("Перейти в ТМЦ - F4"), Qt::Key_F4, [&runs] { ++runs; });
    // Limits the shortcut to the tab and its children. The field outside the tab keeps F4 for its
    // calendar, while one created inside the tab has to name the command.
    toGoods->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QCOMPARE(hintShown(), QStringLiteral("Календарь (F4)"));
    auto* inTab = new DateField(tab);
    QCOMPARE(inTab->calendarHint(), QStringLiteral("Календарь (Alt+Вниз); F4: Перейти в ТМЦ - F4"));
}

QTEST_MAIN(TstDateField)
#include "tst_datefield.moc"
