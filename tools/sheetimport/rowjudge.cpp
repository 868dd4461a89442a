/*
 * Sorts the rows of an import sheet into data, headings and foreign rows, and decides whether the
 * sheet is refused. judge first looks at the row above the data, then runs judgeRow over the rows
 * in order until one is foreign; heading rows are only collected. It changes nothing and returns a
 * Judgement for the caller to act on. Column numbers of 0 or less mean a column that is not set
 * and are passed over.
 */
#include "tools/sheetimport/rowjudge.h"

#include <algorithm>

namespace sheetimport
{

namespace
{

bool hasLetter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// A number, date or card code where a name goes: a typed number or date,
// or a text of digits (hexadecimal ones included) and number signs only.
bool isNumber(const QVariant& cell)
{
    // Typed cells are settled by type, before any text is made of them, so a date counts as a
    // number however it would be written out.
    switch (cell.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return true;
    default:
        break;
    }
    const QString text = cellText(cell);
    // At least one digit is needed: "A1F3" and "12-45" are numbers, while "Abba", made wholly of
    // hexadecimal letters, and a lone "-" are not. The letters are Latin, so a Cyrillic one ends
    // the test with false.
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!(c.isSpace() || QStringLiteral(".,+-").contains(c) ||
                   (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
                   (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return digit;
}

QString columnOf(const NamedColumn& c)
{
    return QStringLiteral("в столбце %1 (\"%2\")").arg(c.column).arg(c.label);
}

bool anyHeading(const SheetRow& row, const RowShape& shape)
{
    // One heading cell is enough here.
    return std::any_of(shape.columns.begin(), shape.columns.end(),
                       [&row](int c) { return c > 0 && headingOf(row.text(c)) != Heading::None; });
}

} // namespace

RowKind judgeRow(const SheetRow& row, const RowShape& shape, QString* why)
{
    // Comes first so that a formula error in a name column neither refuses the sheet nor hides the
    // row from the import's own report.
    if (row.hasError())
        return RowKind::Data;
    const int surname = shape.surname.column;
    // Headings are told before the name checks, since a heading row that reached them could refuse
    // the whole sheet.
    if (isHeadingRow(row, shape.columns) || (surname > 0 && headingOf(row.text(surname)) == Heading::Surname))
        return RowKind::Heading;
    const auto foreign = [why](const QString& reason) {
        if (why)
            *why = reason;
        return RowKind::Foreign;
    };
    if (surname > 0) {
        const QString text = row.text(surname).trimmed();
        // An empty required surname enters the checks, is no number, has no letter and so makes
        // the row foreign. An empty optional one skips them.
        if (!text.isEmpty() || shape.surnameRequired) {
            if (isNumber(row.value(surname)))
                return foreign(columnOf(shape.surname) + QStringLiteral(" число \"%1\"").arg(text));
            if (!hasLetter(text))
                return foreign(columnOf(shape.surname) +
                               QStringLiteral(" нет ни одной буквы: \"%1\"").arg(text));
        }
    }
    // Looser than the surname: an empty cell passes, and so does a filled one without letters,
    // such as "-".
    for (const NamedColumn& n : shape.names) {
        if (n.column <= 0)
            continue;
        const QString text = row.text(n.column).trimmed();
        if (!text.isEmpty() && isNumber(row.value(n.column)))
            return foreign(columnOf(n) + QStringLiteral(" число \"%1\"").arg(text));
    }
    return RowKind::Data;
}

bool isDataRow(const SheetRow& row, const RowShape& shape)
{
    // judgeRow calls a row with a formula error Data, so the error has to be excluded separately.
    // A shape without a keyed function asks for no key.
    return !row.hasError() && judgeRow(row, shape) == RowKind::Data && (!shape.keyed || shape.keyed(row));
}

bool isRowAboveData(const SheetRow& row, const RowShape& shape)
{
    // The single-heading test is added because a false match refuses the whole sheet: a row with
    // even one heading cell is taken for part of the table's head.
    return isDataRow(row, shape) && !anyHeading(row, shape);
}

Judgement judge(const SheetRow& header, const QList<SheetRow>& rows, int firstRow, const RowShape& shape)
{
    Judgement out;
    // With firstRow 3 only a header whose row is 2 is looked at; one that was not read for that
    // place is ignored.
    if (firstRow > 1 && header.row == firstRow - 1 && isRowAboveData(header, shape)) {
        out.refusal = firstRowTooLowText(header.row, firstRow);
        return out;
    }
    for (const SheetRow& r : rows) {
        QString why;
        switch (judgeRow(r, shape, &why)) {
        case RowKind::Heading:
            out.heading.insert(r.row);
            break;
        case RowKind::Foreign:
            out.refusal = foreignRowText(r.row, why);
            // A refused sheet carries no list of rows to skip, even when headings were met before
            // the foreign row.
            out.heading.clear();
            return out;
        case RowKind::Data:
            break;
        }
    }
    return out;
}

QString headingRowText(int row)
{
    return QStringLiteral("В строке №%1 заголовок таблицы, а не данные. Строка пропущена.").arg(row);
}

QString foreignRowText(int row, const QString& why)
{
    // The reason goes in last because it quotes cell text, and a "%1" in it would otherwise be
    // replaced by the row number.
    return QStringLiteral("Строка №%1 не является строкой данных: %2. Проверьте файл, нумерацию столбцов и "
                          "строку, с которой начинаются данные.\nПеренос не выполнен!")
        .arg(row)
        .arg(why);
}

QString firstRowTooLowText(int row, int firstRow)
{
    return QStringLiteral("Строка №%1 над строкой №%2, с которой начинаются данные, сама является строкой "
                          "данных и не была бы перенесена: строка, с которой начинаются данные, указана "
                          "неверно.\nПеренос не выполнен!")
        .arg(row)
        .arg(firstRow);
}

} // namespace sheetimport
