/*
 * Sorts the rows of a people sheet into data, heading and foreign rows and decides whether the
 * whole sheet is refused. judge() first tests the row above the data, then sends the rows one by
 * one through judgeRow() and stops at the first foreign one. Headings are told by headingOf() from
 * the beginning of the cell's normalised text. Nothing is kept between calls: a result rests on
 * the row and the RowShape passed in.
 */
#include "core/data/rowjudge.h"

#include "printing/valuetext.h"

#include <algorithm>

namespace rowjudge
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
    // The stored type decides first, so a typed number or date is caught whatever its text looks
    // like; other types are judged by their characters below.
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
    const QString text = printing::valueText(cell);
    // At least one digit is needed: "12AF" is a number, while "ABBA", made of A to F only, and an
    // empty cell are not.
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

// One known heading is enough here, where isHeadingRow() wants three. Columns that are not set (0)
// are passed over.
bool anyHeading(const SheetRow& row, const RowShape& shape)
{
    return std::any_of(shape.columns.begin(), shape.columns.end(),
                       [&row](int c) { return c > 0 && headingOf(row.text(c)) != Heading::None; });
}

} // namespace

QVariant SheetRow::value(int column) const
{
    // Column 1 is cells[0]. A column past the end of a short row gives a null value, so callers
    // need no length check.
    return column >= 1 && column <= cells.size() ? cells[column - 1] : QVariant();
}

QString SheetRow::text(int column) const
{
    return printing::valueText(value(column));
}

Heading headingOf(const QString& text)
{
    // Letters and digits only, lower case, words single-spaced.
    QString t;
    // Punctuation turns into spaces and ё into е, so "Таб. №" ends up as "таб" and both spellings
    // of a word match the same prefix.
    for (const QChar c : text.toLower())
        t += c.isLetterOrNumber() ? (c == QChar(u'ё') ? QChar(u'е') : c) : QLatin1Char(' ');
    t = t.simplified();
    // "Наименование подразделения" is judged as "подразделения" and gives Department. The trailing
    // space in the prefix leaves a lone "наименование" as it is.
    const QString named = QStringLiteral("наименование ");
    if (t.startsWith(named))
        t.remove(0, named.size());
    const auto starts = [&t](std::initializer_list<const char16_t*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&t](const char16_t* w) { return t.startsWith(QString::fromUtf16(w)); });
    };
    // A heading holds words, not numbers ("Фамилия1" is a value).
    if (t.isEmpty() || std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return Heading::None;
    // The longer code prefixes must be tried before the bare "код" further down, or "Код
    // подразделения" would come out as CardCode.
    if (starts({u"код подр", u"шифр подр"}))
        return Heading::DepartmentCode;
    if (starts({u"код долж", u"шифр долж", u"код проф"}))
        return Heading::JobCode;
    if (starts({u"таб"}))
        return Heading::TabN;
    if (starts({u"фамил"}))
        return Heading::Surname;
    // Compared whole, not by prefix: "имя отчество" is not taken for the first name column.
    if (t == QStringLiteral("имя"))
        return Heading::Name;
    if (starts({u"отчеств"}))
        return Heading::Patronymic;
    if (starts({u"подразд"}) || t == QStringLiteral("отдел"))
        return Heading::Department;
    if (starts({u"должн", u"професс"}))
        return Heading::Job;
    if (starts({u"дата рожд", u"рожд"}))
        return Heading::Birth;
    if (starts({u"дата выдачи"}))
        return Heading::IssueDay;
    if (starts({u"кем выдан"}))
        return Heading::IssuedBy;
    // The kind of phone is looked for anywhere in the text, home first. A plain "Телефон" names
    // neither kind and gives None.
    if (starts({u"тел", u"рабочий тел", u"домашний тел"})) {
        if (t.contains(QStringLiteral("дом")))
            return Heading::HomePhone;
        if (t.contains(QStringLiteral("раб")))
            return Heading::WorkPhone;
        return Heading::None;
    }
    if (starts({u"паспорт", u"серия"}))
        return Heading::Passport;
    if (starts({u"адрес"}))
        return Heading::Address;
    if (starts({u"код", u"карт", u"номер карт"}))
        return Heading::CardCode;
    if (starts({u"уровень"}))
        return Heading::Level;
    return Heading::None;
}

bool isHeadingRow(const SheetRow& row, const QList<int>& columns)
{
    int headings = 0;
    int filled = 0;
    for (int c : columns) {
        if (c <= 0 || row.text(c).trimmed().isEmpty())
            continue;
        ++filled;
        if (headingOf(row.text(c)) != Heading::None)
            ++headings;
    }
    // Headings must be a strict majority: 3 of 5 filled cells pass (6 > 5), 3 of 6 do not (6 > 6).
    // Empty cells and unset columns are not counted as filled.
    return headings >= 3 && 2 * headings > filled;
}

RowKind judgeRow(const SheetRow& row, const RowShape& shape, QString* why)
{
    // An error cell reads as empty, so a required surname with an error would otherwise make the
    // row foreign and refuse the sheet. isDataRow() tests hasError() itself because of this
    // answer.
    if (row.hasError())
        return RowKind::Data;
    const int surname = shape.surname.column;
    // A heading in the surname cell is enough by itself. This must come before the name checks,
    // since "Фамилия" has letters and would pass them as a surname.
    if (isHeadingRow(row, shape.columns) || (surname > 0 && headingOf(row.text(surname)) == Heading::Surname))
        return RowKind::Heading;
    const auto foreign = [why](const QString& reason) {
        if (why)
            *why = reason;
        return RowKind::Foreign;
    };
    if (surname > 0) {
        const QString text = row.text(surname).trimmed();
        // A required surname left empty goes in too: it is no number, but it has no letter, so the
        // row is foreign. An optional one is checked only when filled.
        if (!text.isEmpty() || shape.surnameRequired) {
            // The number test comes first because a code such as "12AB" has letters and would pass
            // hasLetter().
            if (isNumber(row.value(surname)))
                return foreign(columnOf(shape.surname) + QStringLiteral(" число \"%1\"").arg(text));
            if (!hasLetter(text))
                return foreign(columnOf(shape.surname) +
                               QStringLiteral(" нет ни одной буквы: \"%1\"").arg(text));
        }
    }
    // Looser than the surname: only a number is refused here, so an empty cell or a lone "-"
    // passes.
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
    // An empty keyed counts as a key present; calling an empty std::function would throw.
    return !row.hasError() && judgeRow(row, shape) == RowKind::Data && (!shape.keyed || shape.keyed(row));
}

bool isRowAboveData(const SheetRow& row, const RowShape& shape)
{
    // judgeRow() has already ruled out full heading rows; anyHeading() also drops a row with just
    // one or two headings among the shape's columns.
    return isDataRow(row, shape) && !anyHeading(row, shape);
}

Judgement judge(const SheetRow& header, const QList<SheetRow>& rows, int firstRow, const RowShape& shape)
{
    Judgement out;
    // The row number must fit as well: with firstRow 5 only a header numbered 4 is judged, so a
    // default SheetRow (row 0) is ignored.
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
            // Heading rows collected so far are dropped, so a refusal never comes with rows to
            // skip.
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

} // namespace rowjudge
