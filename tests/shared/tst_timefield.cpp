// The one time reader of the program: what a text reads as, what a masked
// box hands over when a digit was deleted, and the shown form after leaving.

#include "shared/application.h"
#include "shared/timefield.h"

#include <QtTest>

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
};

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
    QCOMPARE(r.acceptable(), empty || time.isValid());
    QCOMPARE(timefield::at(QDate(2026, 3, 14), text),
             time.isValid() ? QDateTime(QDate(2026, 3, 14), time) : QDateTime());
}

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
    QTest::keyClick(&field, Qt::Key_Delete);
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

QTEST_MAIN(TstTimeField)
#include "tst_timefield.moc"
