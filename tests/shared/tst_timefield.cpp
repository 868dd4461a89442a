// The one time reader of the program: what a text reads as, what a masked
// box hands over when a digit was deleted, and the shown form after leaving;
// the period group built of date fields and time boxes, or of the dates alone,
// and its date coupling.

#include "shared/application.h"
#include "shared/datefield.h"
#include "shared/periodgroup.h"
#include "shared/timefield.h"

#include <QtTest>

// Qt Test calls the private slots in declared order, initTestCase() first. A test with a _data
// twin runs once for each row the twin adds and fetches the columns by name, so names and types
// must agree on both sides. The first tests feed text straight to timefield::read(), the next type
// into a shown TimeField, and the period ones fill the fields of a PeriodGroup and read its
// moments back.
class TstTimeField : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(QStringLiteral("Velcora")); }

    void reads_data();
    void reads();
    void typedTimeIsTaken_data();
    void typedTimeIsTaken();
    void leadingZeroDeletedInTheBox();
    void periodStartsAtDefaults();
    void periodReadsItsBoxes_data();
    void periodReadsItsBoxes();
    void periodOfDatesAlone();
    void periodCouplesItsDates_data();
    void periodCouplesItsDates();
};

// Rows expect one of three results: a time, nothing entered (empty is true), or a refusal (empty
// is false with the invalid QTime()). The last two have the same time column, so only the flag
// tells them apart.
void TstTimeField::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QTime>("time");
    QTest::newRow("9:30") << QStringLiteral("9:30") << false << QTime(9, 30);
    QTest::newRow("09:30") << QStringLiteral("09:30") << false << QTime(9, 30);
    QTest::newRow("9:5") << QStringLiteral("9:5") << false << QTime(9, 5);
    QTest::newRow("24:00") << QStringLiteral("24:00") << false << QTime();
    QTest::newRow("empty") << QString() << true << QTime();
    QTest::newRow("bare mask") << QStringLiteral(":") << true << QTime();
    QTest::newRow("mask blanks") << QStringLiteral("__:__") << true << QTime();
    QTest::newRow("blank hour digit") << QStringLiteral(" 9:30") << false << QTime(9, 30);
    // QTime(0, 0) is valid, unlike QTime(), so a midnight entry must not pass for an empty one.
    QTest::newRow("midnight") << QStringLiteral("00:00") << false << QTime(0, 0);
    QTest::newRow("last minute") << QStringLiteral("23:59") << false << QTime(23, 59);
    QTest::newRow("minute 60") << QStringLiteral("12:60") << false << QTime();
    QTest::newRow("no minutes") << QStringLiteral("12:") << false << QTime();
    QTest::newRow("no hours") << QStringLiteral(":30") << false << QTime();
    QTest::newRow("no colon") << QStringLiteral("930") << false << QTime();
    QTest::newRow("two colons") << QStringLiteral("9:30:00") << false << QTime();
    QTest::newRow("letters") << QStringLiteral("ab:cd") << false << QTime();
    QTest::newRow("three digits") << QStringLiteral("009:30") << false << QTime();
}

void TstTimeField::reads()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    QFETCH(QTime, time);
    const timefield::Reading r = timefield::read(text);
    QCOMPARE(r.empty, empty);
    QCOMPARE(r.time, time);
    // This follows from the other two columns: "24:00" gives false || false, a refusal, while ":"
    // gives true || false, acceptable without a time.
    QCOMPARE(r.acceptable(), empty || time.isValid());
    // at() gives the same invalid QDateTime() for empty and for bad text; only read() tells them
    // apart.
    QCOMPARE(timefield::at(QDate(2026, 3, 14), text),
             time.isValid() ? QDateTime(QDate(2026, 3, 14), time) : QDateTime());
}

// The keys carry no colon because the box's mask supplies it: 0930 shows as 09:30. A refused time
// stays on show as typed, and an untouched box gives just ":", since QLineEdit::text() leaves out
// the mask's blanks.
void TstTimeField::typedTimeIsTaken_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("shown");
    QTest::newRow("09:30") << QStringLiteral("0930") << QTime(9, 30) << QStringLiteral("09:30");
    QTest::newRow("24:00") << QStringLiteral("2400") << QTime() << QStringLiteral("24:00");
    QTest::newRow("nothing") << QString() << QTime() << QStringLiteral(":");
}

void TstTimeField::typedTimeIsTaken()
{
    QFETCH(QString, keys);
    QFETCH(QTime, time);
    QFETCH(QString, shown);
    TimeField field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_Home);
    QTest::keyClicks(&field, keys);
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(field.time(), time);
    QCOMPARE(field.text(), shown);
    QCOMPARE(field.acceptable(), time.isValid() || keys.isEmpty());
}

void TstTimeField::leadingZeroDeletedInTheBox()
{
    TimeField field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    field.setTime(QTime(9, 30));
    QCOMPARE(field.text(), QStringLiteral("09:30"));
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_Home);
    // In a masked box Delete blanks the position and does not pull the later digits left, so 09:30
    // loses only its leading zero and still means 9:30.
    QTest::keyClick(&field, Qt::Key_Delete);
    // Guards the next check: had Delete changed nothing, time() would give 9:30 anyway and prove
    // nothing.
    QVERIFY(field.text() != QStringLiteral("09:30"));
    QCOMPARE(field.time(), QTime(9, 30));
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(field.text(), QStringLiteral("09:30"));

    // A plain masked box of the same form is read alike.
    QLineEdit box;
    box.setInputMask(QStringLiteral("90:00;_"));
    box.setText(QStringLiteral("09:30"));
    box.setCursorPosition(0);
    box.del();
    QCOMPARE(timefield::read(box.text()).time, QTime(9, 30));
}

void TstTimeField::periodStartsAtDefaults()
{
    // The arguments are the default times of the two ends, and the boxes show them at once. The
    // dates have no default, so from() stays invalid until a date is there.
    PeriodGroup p(QTime(0, 0), QTime(23, 59));
    QCOMPARE(p.fromTime->text(), QStringLiteral("00:00"));
    QCOMPARE(p.toTime->text(), QStringLiteral("23:59"));
    QVERIFY(p.fromDate->isEmpty());
    QVERIFY(!p.from().isValid());

    // One box gets a bad time and the other a good one: reset() overwrites both, where
    // defaultBadTimes() below keeps the good one.
    p.fromTime->setText(QStringLiteral("25:00"));
    p.toTime->setText(QStringLiteral("9:30"));
    p.reset(QDate(2026, 3, 13), QDate(2026, 3, 14));
    QCOMPARE(p.fromDate->text(), QStringLiteral("13.03.2026"));
    QCOMPARE(p.toDate->text(), QStringLiteral("14.03.2026"));
    QCOMPARE(p.fromTime->text(), QStringLiteral("00:00"));
    QCOMPARE(p.toTime->text(), QStringLiteral("23:59"));

    // Bad or empty boxes show their defaults again; a time stays.
    p.fromTime->setText(QStringLiteral("9:30"));
    p.toTime->setText(QStringLiteral("24:00"));
    p.defaultBadTimes();
    QCOMPARE(p.fromTime->text(), QStringLiteral("9:30"));
    QCOMPARE(p.toTime->text(), QStringLiteral("23:59"));
    p.fromTime->clear();
    p.defaultBadTimes();
    QCOMPARE(p.fromTime->text(), QStringLiteral("00:00"));
}

// The start date is no column: d1 repeats the date periodReadsItsBoxes() sets itself, so both must
// change together. The moments are in UTC, and QDateTime compares instants, not just the digits
// shown.
void TstTimeField::periodReadsItsBoxes_data()
{
    QTest::addColumn<QString>("fromTime");
    QTest::addColumn<QString>("toTime");
    QTest::addColumn<QString>("toDate");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<int>("bad"); // 0 none, 1 the start box, 2 the end box
    const QDate d1(2026, 3, 13);
    const QDate d2(2026, 3, 14);
    QTest::newRow("9:30 and 18:05") << "9:30"
                                    << "18:05"
                                    << "14.03.2026" << QDateTime(d1, QTime(9, 30), Qt::UTC)
                                    << QDateTime(d2, QTime(18, 5), Qt::UTC) << 0;
    // Both "" and ":" read as empty, so the ends take 8:00 and 20:00, the defaults the test gives
    // its group.
    QTest::newRow("empty boxes take the defaults")
        << ""
        << ":"
        << "14.03.2026" << QDateTime(d1, QTime(8, 0), Qt::UTC) << QDateTime(d2, QTime(20, 0), Qt::UTC) << 0;
    QTest::newRow("start 24:00") << "24:00"
                                 << "9:5"
                                 << "14.03.2026" << QDateTime() << QDateTime(d2, QTime(9, 5), Qt::UTC) << 1;
    QTest::newRow("end 12:") << "07:00"
                             << "12:"
                             << "14.03.2026" << QDateTime(d1, QTime(7, 0), Qt::UTC) << QDateTime() << 2;
    QTest::newRow("both bad: the start first") << "99:99"
                                               << "1:"
                                               << "14.03.2026" << QDateTime() << QDateTime() << 1;
    // Without an end date to() is invalid, yet bad stays 0: badTime() judges the time boxes, not
    // the dates.
    QTest::newRow("no end date") << "9:30"
                                 << "10:00"
                                 << "" << QDateTime(d1, QTime(9, 30), Qt::UTC) << QDateTime() << 0;
    QTest::newRow("end date no date")
        << "9:30"
        << "10:00"
        << "31.02.2026" << QDateTime(d1, QTime(9, 30), Qt::UTC) << QDateTime() << 0;
}

void TstTimeField::periodReadsItsBoxes()
{
    QFETCH(QString, fromTime);
    QFETCH(QString, toTime);
    QFETCH(QString, toDate);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(int, bad);
    PeriodGroup p(QTime(8, 0), QTime(20, 0));
    QCOMPARE(p.fromDefault(), QTime(8, 0));
    QCOMPARE(p.toDefault(), QTime(20, 0));
    p.fromDate->setDate(QDate(2026, 3, 13));
    p.toDate->setText(toDate);
    p.fromTime->setText(fromTime);
    p.toTime->setText(toTime);
    QCOMPARE(p.from(), from);
    QCOMPARE(p.to(), to);
    // Pointers are compared, so the result must be the group's own box, or null when neither is
    // bad.
    QCOMPARE(p.badTime(), bad == 1 ? p.fromTime : bad == 2 ? p.toTime : nullptr);
}

// Without default times the group has no time boxes, and its pointers to them are null. reset()
// and defaultBadTimes() must still run, and the period spans 0:00 to 23:59 of the end date.
void TstTimeField::periodOfDatesAlone()
{
    PeriodGroup p;
    QVERIFY(!p.fromTime);
    QVERIFY(!p.toTime);
    p.reset(QDate(2026, 3, 13), QDate(2026, 3, 14));
    p.defaultBadTimes();
    QCOMPARE(p.fromDate->text(), QStringLiteral("13.03.2026"));
    QCOMPARE(p.from(), QDateTime(QDate(2026, 3, 13), QTime(0, 0), Qt::UTC));
    QCOMPARE(p.to(), QDateTime(QDate(2026, 3, 14), QTime(23, 59), Qt::UTC));
    QCOMPARE(p.badTime(), nullptr);
    p.reset({}, {});
    QVERIFY(p.fromDate->isEmpty() && p.toDate->isEmpty());
}

// The field just left wins: its date is copied into the other when that is empty or the order
// would be wrong. Leaving the end at 01.03 with the start at 06.03 moves the start back to 01.03.
void TstTimeField::periodCouplesItsDates_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("leftFrom"); // the start left, else the end
    QTest::addColumn<QString>("fromAfter");
    QTest::addColumn<QString>("toAfter");
    QTest::newRow("start into an empty end") << "05.03.2026"
                                             << "" << true << "05.03.2026"
                                             << "05.03.2026";
    QTest::newRow("start past the end") << "06.03.2026"
                                        << "05.03.2026" << true << "06.03.2026"
                                        << "06.03.2026";
    QTest::newRow("start before the end stays") << "04.03.2026"
                                                << "05.03.2026" << true << "04.03.2026"
                                                << "05.03.2026";
    QTest::newRow("end into an empty start") << ""
                                             << "05.03.2026" << false << "05.03.2026"
                                             << "05.03.2026";
    QTest::newRow("end before the start") << "06.03.2026"
                                          << "01.03.2026" << false << "01.03.2026"
                                          << "01.03.2026";
    // 31.02.2026 is neither empty nor a date that can be compared, so the coupling does not
    // overwrite it.
    QTest::newRow("a wrong date stays to be told") << "05.03.2026"
                                                   << "31.02.2026" << true << "05.03.2026"
                                                   << "31.02.2026";
    QTest::newRow("an empty start carries nothing") << ""
                                                    << "05.03.2026" << true << ""
                                                    << "05.03.2026";
}

void TstTimeField::periodCouplesItsDates()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, leftFrom);
    PeriodGroup p(QTime(0, 0), QTime(23, 59));
    // Must come before the signal below, since the coupling acts on editingFinished. setText()
    // does not emit that signal, so both fields can be filled first without one changing the
    // other.
    p.coupleDates();
    p.fromDate->setText(from);
    p.toDate->setText(to);
    // Stands in for leaving the field; the parentheses choose whose signal is sent.
    emit(leftFrom ? p.fromDate : p.toDate)->editingFinished();
    QTEST(p.fromDate->text(), "fromAfter");
    QTEST(p.toDate->text(), "toAfter");
}

// Supplies main() and makes the application object that widgets need before any slot runs.
QTEST_MAIN(TstTimeField)
#include "tst_timefield.moc"
