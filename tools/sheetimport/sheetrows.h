#pragma once
// The rows of an import sheet: the first worksheet read in blocks of rows
// from the first data row, columns A up to the widest column set, until the
// row whose end column is empty. Cells are values as the office stores
// them (dates typed, formulas by their result); a cell whose formula gives
// an error reads as empty and is marked. The rows below the end row are
// counted when any of them holds something, so the operator learns that
// they were not taken.
//
// Texts: untrimmed unless the caller trims, numbers without a fraction as
// whole numbers ("4294967295"), dates as dd.MM.yyyy. Dates: a date cell, or
// a text dd.MM.yyyy in any locale; anything else, or a date not after the
// spreadsheet's zero day (30.12.1899), is no date.

#include "core/data/rowjudge.h"
#include "shared/fieldtext.h"
#include "shared/progress.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace printing
{
class Sheet;
class Spreadsheet;
} // namespace printing

namespace sheetimport
{

// The progress of a run (end: the bar back at 0).
using Progress = ::Progress;

// A row of the sheet, and the headings it may hold: core/data/rowjudge.h.
using rowjudge::Heading;
using rowjudge::headingOf;
using rowjudge::isHeadingRow;
using rowjudge::SheetRow;

enum class EndRule {
    Empty, // the end cell's text is empty
    Blank, // the end cell's text is empty once trimmed
};

struct SheetData {
    SheetRow header; // the row above the first, read whole (readFile); none for row 1
    QList<SheetRow> rows;
    int endRow = 0;    // the empty row that ended the list
    int rowsBelow = 0; // rows below it that hold anything in the columns read
};

// Rows read a block at a time, within the sheet's used area.
constexpr int BlockRows = 1000;

// Reads rows first.. of columns 1..width until the endColumn cell is empty
// by the rule (a cell with an error does not end the list). The progress,
// when given, on this thread: each phase as its item (readingText(), then
// checkingBelowText() while the rows below the end are counted), begun with
// the rows of the used area from first on, at the rows read.
SheetData readSheet(printing::Sheet& sheet, int first, int width, int endColumn, EndRule rule,
                    const Progress& progress = {});

// The same, each block's rows handed to step on this thread (it may ask the
// operator) while a thread of its own has the office read the next block;
// the rows are not kept in the data. On the reading thread, check, when
// given, sees each block before step gets it, and atEnd, when given, runs
// once the end is found, while the last step may still run. Both sides are
// done when it returns or throws.
using BlockStep = std::function<void(QList<SheetRow>&& rows)>;
using BlockCheck = std::function<void(const QList<SheetRow>& rows)>;
SheetData readSheet(printing::Sheet& sheet, int first, int width, int endColumn, EndRule rule,
                    const BlockStep& step, const BlockCheck& check = {},
                    const std::function<void()>& atEnd = {});

// The first sheet of a workbook file read as readSheet reads it, with step
// and check when given, after requireWorkbookFile; the workbook is opened
// to read and closed again, after a failure too. Stepped, the reading
// thread closes it. Not stepped, the progress tells the opening
// (openingText(), begun with -1) and then the read as readSheet tells it.
// The row above the first, when there is one, is read as the header;
// stepped, atHeader, when given, sees it on this thread before the first
// block is read (it may throw: nothing more is read).
using HeaderCheck = std::function<void(const SheetRow& header)>;
SheetData readFile(printing::Spreadsheet& excel, const QString& path, int first, int width, int endColumn,
                   EndRule rule, const BlockStep& step = {}, const BlockCheck& check = {},
                   const Progress& progress = {}, const HeaderCheck& atHeader = {});

// A cell value as text, untrimmed (printing::valueText).
QString cellText(const QVariant& value);
// A cell value as a date; invalid when it is none.
QDate cellDate(const QVariant& value);
// A text as a date dd.MM.yyyy; invalid when it is none.
QDate textDate(const QString& text);

// A stored text as the database compares it: trailing blanks do not count.
QString storedText(const QVariant& value);

// The characters of a text the import refuses, each once: those the
// database cannot hold and control characters (line breaks allowed in a
// multi-line field, an address), by the editors' text rule; empty when it
// fits.
QString unfitCharacters(const QString& text, fieldtext::Lines lines = fieldtext::Lines::Single);

// The import file checked before the office opens it: a workbook file
// (.xls: an OLE2 compound file; .xlsx or .ods: a zip; a flat XML workbook)
// of more than its signature. Throws printing::SpreadsheetError with
// notWorkbookText() otherwise; the office then refuses what it can read only
// as text.
void requireWorkbookFile(const QString& path);
// "Файл PATH не является книгой Excel!"
QString notWorkbookText(const QString& path);

// What a read is doing, for the progress.
QString openingText();
QString readingText();
QString checkingBelowText(int endRow, int lastRow);

// Row reports shared by both tools.
QString errorCellText(int row);
QString unfitText(int row, const QString& characters);
// The line the end message gains when rows below the end row were left;
// empty when none were.
QString stoppedText(const SheetData& data);

} // namespace sheetimport
