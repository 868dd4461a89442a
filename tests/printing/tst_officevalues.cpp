// The spreadsheet layer's plain rules, with no office behind them:
// addresses, date serials, units, the formula separator, typed dates and
// the office's lock files.

#include "printing/officelock.h"
#include "printing/officevalues.h"
#include "printing/spreadsheet.h"

#include <QtTest>

using namespace printing;
using namespace printing::office;

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot without that ending, which then runs once per row. QFETCH finds a column by name,
// so the variable's name and type must match the addColumn line.
class TestOfficeValues : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data();
    void addresses();
    void badAddresses_data();
    void badAddresses();
    void columnLetters_data();
    void columnLetters();
    // Has no table and so runs once.
    void serialDates();

    void columnWidths_data();
    void columnWidths();
    void points_data();
    void points();
    void formulaSeparators_data();
    void formulaSeparators();
    void writtenValues_data();
    void writtenValues();
    void generalFormat_data();
    void generalFormat();
    void datesAsShown_data();
    void datesAsShown();

    void lockEntries_data();
    void lockEntries();
    void hosts_data();
    void hosts();
    void profileOwners_data();
    void profileOwners();
};

// Expected numbers count rows and columns from 1. In A6:F10 the letters A and F give left 1 and
// right 6, the digits give top 6 and bottom 10. The last column is the form address() must give
// back.
void TestOfficeValues::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("normal");

    QTest::newRow("cell") << "B3" << 3 << 2 << 3 << 2 << "B3";
    QTest::newRow("range") << "A6:F10" << 6 << 1 << 10 << 6 << "A6:F10";
    QTest::newRow("lower case, absolute") << "$a$6:$f$10" << 6 << 1 << 10 << 6 << "A6:F10";
    // The corners come in the wrong order, and parse() has to sort them so that top is not below
    // bottom and left is not right of right.
    QTest::newRow("reversed") << "F10:A6" << 6 << 1 << 10 << 6 << "A6:F10";
    // With no row given the range spans the full height, 1 to MaxRows, and address() must turn
    // that back into the short form instead of writing out the rows.
    QTest::newRow("one column") << "C:C" << 1 << 3 << MaxRows << 3 << "C:C";
    QTest::newRow("columns") << "W:Y" << 1 << 23 << MaxRows << 25 << "W:Y";
    QTest::newRow("rows") << "3:5" << 3 << 1 << 5 << MaxColumns << "3:5";
    // AF is 1 * 26 + 6 = 32.
    QTest::newRow("two letters") << "A6:AF100" << 6 << 1 << 100 << 32 << "A6:AF100";
}

void TestOfficeValues::addresses()
{
    QFETCH(QString, address);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, bottom);
    QFETCH(int, right);
    QFETCH(QString, normal);
    const CellRange r = CellRange::parse(address);
    QCOMPARE(r.top, top);
    QCOMPARE(r.left, left);
    QCOMPARE(r.bottom, bottom);
    QCOMPARE(r.right, right);
    QCOMPARE(r.address(), normal);
}

void TestOfficeValues::badAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << "";
    // A column alone needs the colon form: C:C parses in the table above, a bare letter does not.
    QTest::newRow("no row") << "A";
    QTest::newRow("row 0") << "A0";
    // One corner has a row and the other has none, so this is neither a cell range nor a column
    // range.
    QTest::newRow("half open") << "A3:A";
    QTest::newRow("three parts") << "A1:B2:C3";
    // XFE would be column 16385, one past XFD, the last column in the letters table below.
    QTest::newRow("too far right") << "XFE1";
    // The first character looks like a Latin A but is another letter. Retyping it in Latin would
    // make the address valid and the row fail.
    QTest::newRow("Cyrillic letter") << QStringLiteral("А1");
    QTest::newRow("sheet reference") << "Лист1!A1";
}

void TestOfficeValues::badAddresses()
{
    QFETCH(QString, address);
    QVERIFY_THROWS_EXCEPTION(SpreadsheetError, CellRange::parse(address));
}

// The letters are digits from 1 to 26 with no zero, so the rows sit on both sides of each carry:
// 26 is Z and 27 is AA, 702 is 26 * 26 + 26 = ZZ and 703 is AAA. XFD is 24 * 676 + 6 * 26 + 4 =
// 16384.
void TestOfficeValues::columnLetters_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("letters");
    QTest::newRow("1") << 1 << "A";
    QTest::newRow("26") << 26 << "Z";
    QTest::newRow("27") << 27 << "AA";
    QTest::newRow("52") << 52 << "AZ";
    QTest::newRow("53") << 53 << "BA";
    QTest::newRow("702") << 702 << "ZZ";
    QTest::newRow("703") << 703 << "AAA";
    QTest::newRow("16384") << 16384 << "XFD";
}

void TestOfficeValues::columnLetters()
{
    QFETCH(int, column);
    QFETCH(QString, letters);
    // The namespace is spelled out because inside the class the plain name means this test slot.
    QCOMPARE(printing::columnLetters(column), letters);
    // The way back goes through parse(), which takes no bare letters, hence the row number 1.
    QCOMPARE(CellRange::parse(letters + u'1').left, column);
}

void TestOfficeValues::serialDates()
{
    // Day 0 is 30 December 1899, and whole days are counted from there.
    QCOMPARE(toSerial(QDate(1899, 12, 30)), 0.0);
    QCOMPARE(toSerial(QDate(2024, 3, 15)), 45366.0);
    // The time is the fraction of a day: 18 / 24 = 0.75.
    QCOMPARE(toSerial(QDateTime(QDate(2024, 3, 15), QTime(18, 0))), 45366.75);
    const QDateTime moment(QDate(2023, 12, 31), QTime(23, 59, 59));
    // 86399 / 86400 has no exact binary form, so fromSerial() must round to get the same second
    // back. Cutting the fraction off could give an earlier moment.
    QCOMPARE(fromSerial(toSerial(moment)), moment);
}

void TestOfficeValues::columnWidths_data()
{
    QTest::addColumn<double>("characters");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("back");
    QTest::newRow("hidden") << 0.0 << 0 << 0.0;
    // A negative width is treated like a hidden column, so the way back gives 0 and not -3.
    QTest::newRow("negative") << -3.0 << 0 << 0.0;
    QTest::newRow("one character") << 1.0 << 318 << 1.0;
    // The width is a whole number, yet the characters must come back to two decimals from it: 8.43
    // becomes 1693 and then 8.43 again.
    QTest::newRow("standard 8.43") << 8.43 << 1693 << 8.43;
    QTest::newRow("report column 25") << 25.0 << 4763 << 25.0;
}

void TestOfficeValues::columnWidths()
{
    QFETCH(double, characters);
    QFETCH(int, width);
    QFETCH(double, back);
    QCOMPARE(widthFromCharacters(characters), width);
    // Starts from the table's width, not from the result above, so each direction is checked on
    // its own.
    QCOMPARE(charactersFromWidth(width), back);
}

void TestOfficeValues::points_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("hundredthMm");
    QTest::addColumn<double>("back"); // to two decimals
    QTest::newRow("zero") << 0.0 << 0 << 0.0;
    QTest::newRow("one inch") << 72.0 << 2540 << 72.0;
    // An inch is 72 points or 2540 hundredths of a millimetre. 12.75 * 2540 / 72 = 449.8 rounds to
    // 450, and 450 * 72 / 2540 = 12.756 comes back as 12.76, so a round trip may shift the value
    // slightly.
    QTest::newRow("row 12.75") << 12.75 << 450 << 12.76;
    QTest::newRow("margin 56.7") << 56.7 << 2000 << 56.69;
}

void TestOfficeValues::points()
{
    QFETCH(double, points);
    QFETCH(int, hundredthMm);
    QFETCH(double, back);
    QCOMPARE(fromPoints(points), hundredthMm);
    // QCOMPARE allows doubles only a tiny relative difference, so toPoints() itself has to round
    // to two decimals.
    QCOMPARE(toPoints(hundredthMm), back);
}

// Reports write the comma between arguments, the office takes the semicolon. Each row is read in
// both directions.
void TestOfficeValues::formulaSeparators_data()
{
    QTest::addColumn<QString>("reports");
    QTest::addColumn<QString>("office");
    QTest::newRow("sum") << "=SUM(C6:C10)"
                         << "=SUM(C6:C10)";
    QTest::newRow("arguments") << "=ROUND(A1/3,2)"
                               << "=ROUND(A1/3;2)";
    QTest::newRow("nested") << "=IF(A1>0,ROUND(A1,1),0)"
                            << "=IF(A1>0;ROUND(A1;1);0)";
    // The quoted text holds both a comma and a semicolon. Neither may change in either direction,
    // so a plain replace over the whole formula would fail here.
    QTest::newRow("text kept") << "=IF(E3>10,\"больше, чем 10; да\",\"нет\")"
                               << "=IF(E3>10;\"больше, чем 10; да\";\"нет\")";
}

void TestOfficeValues::formulaSeparators()
{
    QFETCH(QString, reports);
    QFETCH(QString, office);
    QCOMPARE(apiFormula(reports), office);
    QCOMPARE(excelFormula(office), reports);
}

// Dates and times are not numbers here: isNumber() is false for them and dateKind() tells them
// apart. Where the kind is None, the serial column is only a filler.
void TestOfficeValues::writtenValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("number");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("serial");
    QTest::addColumn<QString>("text");
    // Lets the kind travel through the table as a plain int.
    const auto k = [](DateKind kind) { return static_cast<int>(kind); };
    QTest::newRow("int") << QVariant(42) << true << k(DateKind::None) << 0.0 << "42";
    QTest::newRow("double") << QVariant(2.75) << true << k(DateKind::None) << 0.0 << "2.75";
    QTest::newRow("date") << QVariant(QDate(1980, 2, 1)) << false << k(DateKind::Date) << 29252.0
                          << "1980-02-01";
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 3, 15), QTime(18, 0))) << false
                                   << k(DateKind::DateTime) << 45366.75 << "2024-03-15T18:00:00.000";
    // A time alone has no day part: 6 / 24 = 0.25.
    QTest::newRow("time") << QVariant(QTime(6, 0)) << false << k(DateKind::Time) << 0.25 << "06:00:00.000";
    QTest::newRow("text") << QVariant(QStringLiteral("Иванов")) << false << k(DateKind::None) << 0.0
                          << "Иванов";
    // The leading apostrophe marks the value as text and is dropped, and the zeros after it stay.
    QTest::newRow("apostrophe marks text")
        << QVariant(QStringLiteral("'0012")) << false << k(DateKind::None) << 0.0 << "0012";
    // Only the first apostrophe is the mark. The second and the one inside the name belong to the
    // text.
    QTest::newRow("apostrophe kept once")
        << QVariant(QStringLiteral("''Д'Артаньян")) << false << k(DateKind::None) << 0.0 << "'Д'Артаньян";
}

void TestOfficeValues::writtenValues()
{
    QFETCH(QVariant, value);
    QFETCH(bool, number);
    QFETCH(int, kind);
    QFETCH(double, serial);
    QFETCH(QString, text);
    QCOMPARE(isNumber(value), number);
    QCOMPARE(static_cast<int>(dateKind(value)), kind);
    // serialOf() is asked only about values that are dates or times.
    if (kind != static_cast<int>(DateKind::None))
        QCOMPARE(serialOf(value, dateKind(value)), serial);
    QCOMPARE(textOf(value), text);
}

// Both names of the general format count, and letter case does not matter.
void TestOfficeValues::generalFormat_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("general");
    QTest::newRow("General") << "General" << true;
    QTest::newRow("Standard") << "Standard" << true;
    QTest::newRow("upper case") << "GENERAL" << true;
    QTest::newRow("date") << "DD.MM.YYYY" << false;
    QTest::newRow("number") << "0.00" << false;
}

void TestOfficeValues::generalFormat()
{
    QFETCH(QString, code);
    QFETCH(bool, general);
    QCOMPARE(isGeneralFormat(code), general);
}

// The format type is a set of bits: 2 is a date, 4 a time, and 6 is both.
void TestOfficeValues::datesAsShown_data()
{
    QTest::addColumn<int>("formatType");
    QTest::addColumn<double>("serial");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("number") << 16 << 29252.0 << QVariant(29252.0);
    QTest::newRow("currency") << 8 << 12.5 << QVariant(12.5);
    QTest::newRow("date") << 2 << 29252.0 << QVariant(QDate(1980, 2, 1));
    // The extra bit makes the type 3, so comparing the whole number with 2 would miss this date.
    QTest::newRow("date, user-defined") << (2 | 1) << 29252.0 << QVariant(QDate(1980, 2, 1));
    // The fraction wins over the date format: 0.75 gives 18:00 instead of being dropped.
    QTest::newRow("date holding a time")
        << 2 << 45366.75 << QVariant(QDateTime(QDate(2024, 3, 15), QTime(18, 0)));
    QTest::newRow("date and time") << 6 << 45366.5 << QVariant(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    // The reverse case: the fraction is 0, but the format shows a time, so the value stays a date
    // and time.
    QTest::newRow("date and time at midnight")
        << 6 << 45366.0 << QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    QTest::newRow("time") << 4 << 0.75 << QVariant(QTime(18, 0));
    // A QTime cannot hold 36 hours, so the result is a moment counted from day 0: one day on is 31
    // December 1899, and the half day is 12:00.
    QTest::newRow("duration beyond a day")
        << 4 << 1.5 << QVariant(QDateTime(QDate(1899, 12, 31), QTime(12, 0)));
    // The sum is not exact in binary. Without rounding to the second the time could come out just
    // short of 23:59:59.
    QTest::newRow("last second of the day")
        << 2 << (45366.0 + 86399.0 / 86400.0) << QVariant(QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59)));
}

void TestOfficeValues::datesAsShown()
{
    QFETCH(int, formatType);
    QFETCH(double, serial);
    QFETCH(QVariant, value);
    const DateKind kind = dateKindOfFormatType(formatType);
    // For a number format the serial itself is the value, and dateValue() is called only with a
    // real date kind.
    QCOMPARE(kind == DateKind::None ? QVariant(serial) : dateValue(serial, kind), value);
}

// An entry is a list of fields parted by commas and closed by a semicolon. The user is the second
// field, the host the third and the profile the fifth. The first may be empty.
void TestOfficeValues::lockEntries_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("profile");
    QTest::newRow("as the office writes it")
        << QByteArray(",root,vm,14.12.2026 12:16,file:///tmp/velcora-office-AbCdEf;") << true << "root"
        << "vm"
        << "file:///tmp/velcora-office-AbCdEf";
    // The escaped comma is part of the first field. Splitting there would move every later field
    // by one and give a piece of the name as the user.
    QTest::newRow("named user, escapes")
        << QByteArray(
               "Иванов\\, И.И.,ivanov,WS12,01.02.2024 08:00,file:///home/ivanov/.config/libreoffice/4;")
        << true << "ivanov"
        << "WS12"
        << "file:///home/ivanov/.config/libreoffice/4";
    // The escaped semicolon does not end the entry, and the backslash is gone from the profile
    // that is read.
    QTest::newRow("escaped separator in the profile")
        << QByteArray(",op,ws,01.02.2024 08:00,file:///tmp/a\\;b;") << true << "op"
        << "ws"
        << "file:///tmp/a;b";
    QTest::newRow("empty") << QByteArray() << false << ""
                           << ""
                           << "";
    QTest::newRow("cut short") << QByteArray(",root,vm,14.12.2026") << false << ""
                               << ""
                               << "";
    // All separators are there, but an entry with an empty host is refused as a whole.
    QTest::newRow("no host") << QByteArray(",root,,14.12.2026 12:16,file:///tmp/p;") << false << ""
                             << ""
                             << "";
}

void TestOfficeValues::lockEntries()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, reads);
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(QString, profile);
    const std::optional<LockEntry> entry = parseLock(text);
    QCOMPARE(entry.has_value(), reads);
    // Rows that expect no entry end here, since an empty optional must not be dereferenced.
    if (!entry)
        return;
    QCOMPARE(entry->user, user);
    QCOMPARE(entry->host, host);
    QCOMPARE(entry->profileUrl, profile);
}

void TestOfficeValues::hosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("same");
    QTest::newRow("same") << "ws12"
                          << "ws12" << true;
    QTest::newRow("letter case") << "WS12"
                                 << "ws12" << true;
    QTest::newRow("full name") << "ws12.office.local"
                               << "ws12" << true;
    QTest::newRow("other machine") << "ws13"
                                   << "ws12" << false;
    // An empty host names no machine, so it must not pass for the local one.
    QTest::newRow("empty") << ""
                           << "ws12" << false;
}

void TestOfficeValues::hosts()
{
    QFETCH(QString, host);
    QFETCH(QString, local);
    QFETCH(bool, same);
    QCOMPARE(sameHost(host, local), same);
}

// The answer is "may own": false needs profiles that plainly differ, and whatever cannot be
// compared counts as true.
void TestOfficeValues::profileOwners_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("owner");
    const QString ours = QStringLiteral("file:///tmp/velcora-office-AbCdEf");
    const QString home = QStringLiteral("file:///home/ivanov/.config/libreoffice/4");
    const QString bin = QStringLiteral("/usr/lib/libreoffice/program/soffice.bin");
    QTest::newRow("its profile") << QStringList{bin, QStringLiteral("--headless"),
                                                QStringLiteral("-env:UserInstallation=") + ours}
                                 << ours << true;
    QTest::newRow("its profile, two dashes")
        << QStringList{bin, QStringLiteral("--env:UserInstallation=") + ours} << ours << true;
    QTest::newRow("another profile")
        << QStringList{bin, QStringLiteral("-env:UserInstallation=file:///tmp/velcora-office-XyZ")} << ours
        << false;
    // Without the argument the office runs on its default profile, which cannot be the one in the
    // temporary folder.
    QTest::newRow("default profile, lock of ours")
        << QStringList{bin, QStringLiteral("--calc")} << ours << false;
    // Here the lock names a profile in the default place, so an office started without the
    // argument may hold it.
    QTest::newRow("default profile, lock of a default profile")
        << QStringList{bin, QStringLiteral("--calc")} << home << true;
    // The variable is not resolved here, so the text differs from the lock's profile without
    // proving another owner.
    QTest::newRow("profile not told plainly")
        << QStringList{bin, QStringLiteral("-env:UserInstallation=$SYSUSERCONFIG/lo")} << ours << true;
    // The same doubt from the other side: the variable stands in the lock's own profile.
    QTest::newRow("lock profile not told plainly") << QStringList{bin} << "$ORIGIN/../user" << true;
}

void TestOfficeValues::profileOwners()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, profile);
    QFETCH(bool, owner);
    QCOMPARE(mayOwnProfile(arguments, profile), owner);
}

// Runs without a GUI application, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOfficeValues)
#include "tst_officevalues.moc"
