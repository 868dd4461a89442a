#pragma once
// The rows of a sheet of people, as the imports and the group load read
// them, and the one judge of those rows, run over them before anything is
// asked or written:
// - a row of column headings among the data ("Табельный номер", "Фамилия",
//   …, or a surname cell reading "Фамилия") is skipped and reported;
// - a row that is no row of the sheet (a surname without a letter, a
//   number or card code where a name goes) refuses the sheet, naming the
//   first such row;
// - with the data set to begin below row 1, a data row right above the
//   first one (its key filled, its names sound, no heading in it) means the
//   first row was set too low: the sheet is refused, naming that row.
// A row with a formula error is left to the reader's own report.

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

namespace rowjudge
{

// One row of a sheet: its cells as the office stores them (dates typed,
// formulas by their result; an error reads as empty and is marked).
struct SheetRow {
    int row = 0;
    QVariantList cells;     // column 1 first
    QSet<int> errorColumns; // columns whose formula gives an error

    // The cell of column (1-based); null for 0 or a column not read.
    QVariant value(int column) const;
    // Its text, untrimmed (printing::valueText); empty for 0.
    QString text(int column) const;
    bool hasError() const { return !errorColumns.isEmpty(); }
};

// What a column heading names, known by its first words in either letter
// case ("Таб. №", "Фамилия", "Наименование подразделения", "Код (dec)"); a
// text with a digit is a value, no heading.
enum class Heading {
    None, // a text that is no known heading (or a value)
    TabN,
    Surname,
    Name,
    Patronymic,
    Department,
    Job,
    DepartmentCode,
    JobCode,
    Birth,
    WorkPhone,
    HomePhone,
    Passport,
    IssuedBy,
    IssueDay,
    Address,
    CardCode,
    Level,
};
Heading headingOf(const QString& text);
// True when the row's cells of these columns hold three known headings or
// more, over half of those filled: a header row, not data.
bool isHeadingRow(const SheetRow& row, const QList<int>& columns);

// A column the judge reads, with its label for the refusal (0: not set).
struct NamedColumn {
    int column = 0;
    QString label;
};

// What a data row of a sheet looks like.
struct RowShape {
    QList<int> columns;                             // every column set: a row of headings is told by them
    NamedColumn surname;                            // a letter in it, no number
    bool surnameRequired = true;                    // false: an empty surname is allowed
    QList<NamedColumn> names;                       // first name, patronymic: no number when filled
    std::function<bool(const SheetRow& row)> keyed; // the row's key is there (a personnel number, a code)
};

enum class RowKind {
    Data,    // a row to import (its own checks may still skip it)
    Heading, // a row of column headings
    Foreign, // no row of this import
};

// The kind of one row; why, when given, gets the reason of a foreign row.
RowKind judgeRow(const SheetRow& row, const RowShape& shape, QString* why = nullptr);
// A row that would be imported as it stands: a data row with its key.
bool isDataRow(const SheetRow& row, const RowShape& shape);
// The row above the first data row is itself a data row, and no heading of
// the shape's columns stands in it.
bool isRowAboveData(const SheetRow& row, const RowShape& shape);

struct Judgement {
    QString refusal;   // not empty: the sheet is refused with it, nothing asked
    QSet<int> heading; // the heading rows among the data, skipped
};

// The rows from firstRow on, and header, the row above them (not looked at
// for firstRow 1).
Judgement judge(const SheetRow& header, const QList<SheetRow>& rows, int firstRow, const RowShape& shape);

// Texts.
QString headingRowText(int row);
QString foreignRowText(int row, const QString& why);
QString firstRowTooLowText(int row, int firstRow);

} // namespace rowjudge
