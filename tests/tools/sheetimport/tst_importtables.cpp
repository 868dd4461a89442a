// The import tools' pure rules: a cell as text and as a date, the card code
// of a row, the birth date, the personnel number and level of a cell, the
// door mask of the ticked doors and the number of a photo file.

#include "tools/lumbrik/cardimport.h"
#include "tools/sheetimport/photoload.h"
#include "tools/sheetimport/sheetrows.h"
#include "tools/tessarin/staffimport.h"

#include <QTest>

// Table-driven checks of functions that take plain values, so neither a database nor an office is
// started. Most slots come in pairs: the _data slot fills the rows and its partner runs once for
// each. The functions shared by both tools sit in sheetimport, while lumbrik and tessarin add
// rules of their own, which is why some inputs are tested with different fallbacks.
class TstImportTables : public QObject
{
    Q_OBJECT

private slots:
    void cellText_data();
    void cellText();
    void cellDate_data();
    void cellDate();
    void rowCode_data();
    void rowCode();
    void decimalThatIsNoNumber_data();
    void decimalThatIsNoNumber();
    void birthDate_data();
    void birthDate();
    void tabNAndLevel();
    void sMask();
    void photoNumber_data();
    void photoNumber();
    void columnWidth();
};

void TstImportTables::cellText_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QVariant() << QString();
    // Numeric cells come as doubles. A whole one must give plain digits, with no ".0" and no
    // exponent.
    QTest::newRow("whole number") << QVariant(4512.0) << QStringLiteral("4512");
    // 2^32 - 1 does not fit a signed 32-bit int, and a default six-digit float format would turn
    // it into 4.29497e+09. All ten digits must survive.
    QTest::newRow("top code") << QVariant(4294967295.0) << QStringLiteral("4294967295");
    QTest::newRow("negative") << QVariant(-7.0) << QStringLiteral("-7");
    QTest::newRow("fraction") << QVariant(12.5) << QStringLiteral("12.5");
    QTest::newRow("date") << QVariant(QDate(1980, 2, 29)) << QStringLiteral("29.02.1980");
    // Blanks are kept here; a rule that wants them gone, such as tabNOf, trims for itself.
    QTest::newRow("text untrimmed") << QVariant(QStringLiteral("  Иванов ")) << QStringLiteral("  Иванов ");
    QTest::newRow("quotes") << QVariant(QStringLiteral("ООО \"Ромашка\" 'А'"))
                            << QStringLiteral("ООО \"Ромашка\" 'А'");
}

void TstImportTables::cellText()
{
    QFETCH(QVariant, cell);
    QFETCH(QString, text);
    QCOMPARE(sheetimport::cellText(cell), text);
}

void TstImportTables::cellDate_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QDate>("date");
    // What tessarin::importDate gives for the same cell: the same date where cellDate finds one,
    // otherwise the fixed fallback.
    QTest::addColumn<QDate>("staff");
    // A default QDate is invalid, and that is how cellDate says that the cell holds no date.
    const QDate none;
    const QDate fallback(2003, 1, 1);
    QTest::newRow("date cell") << QVariant(QDate(1975, 5, 9)) << QDate(1975, 5, 9) << QDate(1975, 5, 9);
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(1975, 5, 9), QTime(10, 0)))
                                   << QDate(1975, 5, 9) << QDate(1975, 5, 9);
    QTest::newRow("text date") << QVariant(QStringLiteral("09.05.1975")) << QDate(1975, 5, 9)
                               << QDate(1975, 5, 9);
    QTest::newRow("text date blanks")
        << QVariant(QStringLiteral(" 09.05.1975 ")) << QDate(1975, 5, 9) << QDate(1975, 5, 9);
    // Only the day.month.year form is read as text here; lumbrik::birthDate takes this year-first
    // form as well.
    QTest::newRow("other form") << QVariant(QStringLiteral("1975-05-09")) << none << fallback;
    QTest::newRow("no date text") << QVariant(QStringLiteral("давно")) << none << fallback;
    QTest::newRow("impossible") << QVariant(QStringLiteral("31.02.1975")) << none << fallback;
    // Counted in days from 30.12.1899, 27523 would be 09.05.1975, yet a bare number is not taken
    // for a date.
    QTest::newRow("plain number") << QVariant(27523.0) << none << fallback;
    // Day zero of the spreadsheet calendar counts as no date, although the QDate is valid. The
    // next row shows that the limit is exactly this one day.
    QTest::newRow("zero day") << QVariant(QDate(1899, 12, 30)) << none << fallback;
    QTest::newRow("day after") << QVariant(QDate(1899, 12, 31)) << QDate(1899, 12, 31) << QDate(1899, 12, 31);
    QTest::newRow("empty") << QVariant() << none << fallback;
}

void TstImportTables::cellDate()
{
    QFETCH(QVariant, cell);
    QFETCH(QDate, date);
    QFETCH(QDate, staff);
    QCOMPARE(sheetimport::cellDate(cell), date);
    QCOMPARE(tessarin::importDate(cell), staff);
}

void TstImportTables::rowCode_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("valid");
    // The 32 bits of the code held in a signed int, so codes from 2^31 up are negative here. numKd
    // shows the same bits as eight upper-case hex digits, and shown repeats the text of the cell
    // that was used, unchanged.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("numKd");
    QTest::addColumn<QString>("shown");
    // 1193046 is 0x123456, padded on the left to eight digits.
    QTest::newRow("decimal") << "1193046"
                             << "" << true << 1193046 << "00123456"
                             << "1193046";
    QTest::newRow("decimal wins") << "255"
                                  << "ABCDEF" << true << 255 << "000000FF"
                                  << "255";
    // A decimal 0 counts as no code, so the hex cell is used, and shown then carries the hex text
    // in its own letter case.
    QTest::newRow("decimal 0, hex taken") << "0"
                                          << "ab12" << true << 0xAB12 << "0000AB12"
                                          << "ab12";
    QTest::newRow("lower-case hex") << ""
                                    << "00abcdef" << true << 0xABCDEF << "00ABCDEF"
                                    << "00abcdef";
    QTest::newRow("top bit decimal") << "4294967295"
                                     << "" << true << -1 << "FFFFFFFF"
                                     << "4294967295";
    // The first value whose top bit is set: 0x80000000 read as a signed int is the smallest int.
    QTest::newRow("2^31") << "2147483648"
                          << "" << true << std::numeric_limits<int>::min() << "80000000"
                          << "2147483648";
    // A negative decimal is accepted as the signed form of the same bits: -1 and 4294967295 give
    // one and the same code.
    QTest::newRow("negative decimal") << "-1"
                                      << "" << true << -1 << "FFFFFFFF"
                                      << "-1";
    QTest::newRow("top bit hex") << ""
                                 << "FFFFFFFF" << true << -1 << "FFFFFFFF"
                                 << "FFFFFFFF";
    // Together with the next row this marks the ends of the decimal range: from -2^31 to 2^32 - 1
    // is valid, one step beyond either end is not. The refused text is still shown.
    QTest::newRow("2^32") << "4294967296"
                          << "" << false << 0 << ""
                          << "4294967296";
    QTest::newRow("below -2^31") << "-2147483649"
                                 << "" << false << 0 << ""
                                 << "-2147483649";
    QTest::newRow("9 hex digits") << ""
                                  << "123456789" << false << 0 << ""
                                  << "123456789";
    QTest::newRow("not hex") << ""
                             << "12G4" << false << 0 << ""
                             << "12G4";
    // The hex cell is not trimmed: a leading blank makes the code invalid although the digits are
    // good.
    QTest::newRow("hex with blank") << ""
                                    << " 1234" << false << 0 << ""
                                    << " 1234";
    // Zero is no code in hex either, and here no other cell is left to try.
    QTest::newRow("hex zero") << ""
                              << "00000000" << false << 0 << ""
                              << "00000000";
    QTest::newRow("nothing") << ""
                             << "" << false << 0 << ""
                             << "";
}

void TstImportTables::rowCode()
{
    QFETCH(QString, decimal);
    QFETCH(QString, hex);
    QFETCH(bool, valid);
    QFETCH(int, code);
    QFETCH(QString, numKd);
    QFETCH(QString, shown);
    const lumbrik::RowCode c = lumbrik::rowCode(5, decimal, hex);
    QCOMPARE(c.valid, valid);
    QCOMPARE(c.shown, shown);
    // For a refused row only valid and shown are checked, so the 0 and the empty numKd in the
    // table are mere fillers.
    if (valid) {
        QCOMPARE(c.code, code);
        QCOMPARE(c.numKd, numKd);
    }
}

void TstImportTables::decimalThatIsNoNumber_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::newRow("letters") << "12AB";
    QTest::newRow("fraction") << "12.5";
    QTest::newRow("formula text") << "#N/A";
}

// A decimal cell that is not a whole number ends in an exception, even though the hex cell beside
// it holds a usable 1234: there is no falling back. The text must name row 17 and the offending
// cell, so that the user can find it.
void TstImportTables::decimalThatIsNoNumber()
{
    QFETCH(QString, decimal);
    try {
        lumbrik::rowCode(17, decimal, QStringLiteral("1234"));
        // Reached only if nothing was thrown. QFAIL records the failure and returns, so the
        // handler below does not see it.
        QFAIL("no refusal");
    } catch (const lumbrik::NotANumber& e) {
        QVERIFY(e.text().contains(QStringLiteral("в строке 17")));
        QVERIFY(e.text().contains(decimal));
    }
}

void TstImportTables::birthDate_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QDate>("date");
    // The fallback differs from the 01.01.2003 of tessarin::importDate, so the two must not be
    // merged without care.
    const QDate fallback(2000, 1, 1);
    QTest::newRow("date cell") << QVariant(QDate(1970, 3, 8)) << QDate(1970, 3, 8);
    QTest::newRow("short form") << QVariant(QStringLiteral("08.03.1970")) << QDate(1970, 3, 8);
    QTest::newRow("year first") << QVariant(QStringLiteral("1970-03-08")) << QDate(1970, 3, 8);
    QTest::newRow("year first slashes") << QVariant(QStringLiteral("1970/03/08")) << QDate(1970, 3, 8);
    // The form is right but February has no 30th, so the fallback is taken and the date is not
    // shifted into March.
    QTest::newRow("year first impossible") << QVariant(QStringLiteral("1970-02-30")) << fallback;
    QTest::newRow("text") << QVariant(QStringLiteral("не помню")) << fallback;
    QTest::newRow("empty") << QVariant() << fallback;
}

void TstImportTables::birthDate()
{
    QFETCH(QVariant, cell);
    QFETCH(QDate, date);
    QCOMPARE(lumbrik::birthDate(cell), date);
}

void TstImportTables::tabNAndLevel()
{
    QCOMPARE(lumbrik::tabNOf(QStringLiteral(" 0 ")), QString());
    QCOMPARE(lumbrik::tabNOf(QStringLiteral("-")), QString());
    QCOMPARE(lumbrik::tabNOf(QStringLiteral("_")), QString());
    // The comparison is made on the trimmed text and not on a number: "0" gives an empty number,
    // "00" is a number and keeps both digits.
    QCOMPARE(lumbrik::tabNOf(QStringLiteral(" 00 ")), QStringLiteral("00"));
    QCOMPARE(lumbrik::levelOf(QStringLiteral(" 5 ")), 5);
    // Text that is no number and an empty cell both give level 1.
    QCOMPARE(lumbrik::levelOf(QStringLiteral("пять")), 1);
    QCOMPARE(lumbrik::levelOf(QString()), 1);
}

void TstImportTables::sMask()
{
    // Doors 3, 4, 6 and 12: the bit of a door is its number minus 3.
    const QList<Door> doors{{3, QStringLiteral("A")},
                            {4, QStringLiteral("B")},
                            {6, QStringLiteral("C")},
                            {12, QStringLiteral("D")}};
    // The ticks belong to the doors by position in the list. Door 3 gives bit 0 and door 6 bit 3,
    // so byte 0 is 0x01 | 0x08; door 12 gives bit 9, which is bit 1 of byte 1, hence 0x02. Door 4
    // is not ticked, so 0x02 is missing from byte 0.
    QByteArray mask = lumbrik::sMask(doors, {true, false, true, true});
    QCOMPARE(mask.size(), 64);
    QCOMPARE(quint8(mask[0]), quint8(0x01 | 0x08));
    QCOMPARE(quint8(mask[1]), quint8(0x02));
    QVERIFY(mask.mid(2) == QByteArray(62, '\0'));
    // With no door ticked the mask keeps its full 64 bytes, all zero, and does not come back
    // empty.
    mask = lumbrik::sMask(doors, {false, false, false, false});
    QVERIFY(mask == QByteArray(64, '\0'));
}

void TstImportTables::photoNumber_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("number");
    QTest::newRow("T.jpg") << "1234.jpg"
                           << "1234";
    QTest::newRow("T.JPG") << "1234.JPG"
                           << "1234";
    // Only the all-lower and all-upper endings are known. Mixed case gives an empty number, which
    // the photo load reports as a file without one.
    QTest::newRow("T.Jpg") << "1234.Jpg"
                           << "";
    // A doubled ending is removed completely, so a file named 56.jpg.jpg still finds number 56.
    QTest::newRow("a.jpg.jpg") << "a.jpg.jpg"
                               << "a";
    // After the lower-case ending is gone, an upper-case one before it stays part of the number.
    QTest::newRow("JPG then jpg") << "b.JPG.jpg"
                                  << "b.JPG";
    QTest::newRow(".jpg") << ".jpg"
                          << "";
    QTest::newRow("Cyrillic") << "Т-17.jpg"
                              << "Т-17";
}

void TstImportTables::photoNumber()
{
    QFETCH(QString, file);
    QFETCH(QString, number);
    QCOMPARE(sheetimport::photoNumber(file), number);
}

// The width follows the highest column number in use: 13 with the staff defaults, 15 once a field
// points to column 15. The card columns start with none set, hence 0, and one field at 16 is
// enough to make it 16.
void TstImportTables::columnWidth()
{
    tessarin::Columns staff;
    QCOMPARE(staff.width(), 13);
    staff.KodDep = 15;
    QCOMPARE(staff.width(), 15);
    lumbrik::Columns cards;
    QCOMPARE(cards.width(), 0);
    cards.Level = 16;
    QCOMPARE(cards.width(), 16);
}

QTEST_GUILESS_MAIN(TstImportTables)
#include "tst_importtables.moc"
