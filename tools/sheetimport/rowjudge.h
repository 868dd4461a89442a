#pragma once
// The one judge of an import sheet's rows, run over the rows before the
// import asks or writes anything:
// - a row of column headings among the data ("Табельный номер", "Фамилия",
//   …, or a surname cell reading "Фамилия") is skipped and reported;
// - a row that is no row of the import (a surname without a letter, a
//   number or card code where a name goes) refuses the sheet, naming the
//   first such row;
// - with the data set to begin below row 1, a data row right above the
//   first one (its key filled, its names sound, no heading in it) means the
//   first row was set too low: the sheet is refused, naming that row.
// A row with a formula error is left to the import's own report.

#include "tools/sheetimport/sheetrows.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace sheetimport
{

// A column the judge reads, with its label for the refusal (0: not set).
struct NamedColumn {
    int column = 0;
    QString label;
};

// What a data row of an import looks like.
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

} // namespace sheetimport
