#pragma once
// Conversions between the values, units and formula notation of the
// spreadsheet interface and those of the office. Plain functions with no
// office behind them; private to the printing library.
//
// Lengths inside the office are hundredths of a millimetre; column widths in
// the interface are characters of the standard font (7 pixels each plus 5
// pixels of padding at 96 pixels per inch), heights and margins points.

#include <QString>
#include <QVariant>

namespace printing::office
{

// Column width in hundredths of a millimetre for a width in characters, and
// back (to two decimals; 0 for a hidden column).
int widthFromCharacters(double characters);
double charactersFromWidth(int width);
// Points to hundredths of a millimetre and back (to two decimals).
int fromPoints(double points);
double toPoints(int hundredthMm);

// Formulas as the reports write them (English names, commas between
// arguments) and as the office takes them (semicolons); text in double
// quotes is left alone.
QString apiFormula(const QString& formula);
QString excelFormula(const QString& formula);

// What a value written into a cell is.
enum class DateKind { None, Date, DateTime, Time };
DateKind dateKind(const QVariant& value);
bool isNumber(const QVariant& value);
// The serial number of a date value of that kind.
double serialOf(const QVariant& value, DateKind kind);
// Text as stored: a leading apostrophe only marks text.
QString textOf(const QVariant& value);

// The format a date written into a general cell gets.
QString dateFormatCode(DateKind kind);
// Whether a format code is the general format (in either spelling).
bool isGeneralFormat(const QString& code);

// The kind of date a cell shows for the type flags of its number format
// (the office's DATE 2, TIME 4, DATETIME 6); None for any other format.
DateKind dateKindOfFormatType(int type);
// A cell's number read as the date it shows: QDate for a date format (a
// QDateTime when the number holds a time of day too), QDateTime for a date
// and time, QTime for a time of day (a QDateTime beyond one day).
QVariant dateValue(double serial, DateKind kind);

} // namespace printing::office
