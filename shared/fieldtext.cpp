/*
 * Screens operator text on its way into CP1251 columns and prepares stored text for display. On a
 * save, check() rewrites the caller's strings in composed form, then goes through the fields in
 * the order given and returns the message for the first one refused; require() throws that
 * message, and column() does the same for a single value before handing it over for binding. For
 * display, shownInField() gives the text a field shows, and keptOr() uses the same function to
 * tell whether a typed value still matches the stored one.
 */
#include "shared/fieldtext.h"

#include "shared/db.h"
#include "shared/refusal.h"

#include <QStringList>

namespace fieldtext
{

namespace
{

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

// Calls f with each character of text: one code unit, or a surrogate pair.
template <typename F> void eachCharacter(const QString& text, F&& f)
{
    // A high surrogate without its low half, also one at the very end, is passed on alone as one
    // unit, so malformed text still reaches f completely.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        f(QStringView(text).mid(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
}

// Adds c to out unless it is there.
void addOnce(QString& out, QStringView c)
{
    if (!out.contains(c))
        out += c;
}

QString nameOf(QStringView c)
{
    const char32_t code = QStringView(c).toUcs4().value(0);
    switch (code) {
    case 0:
        return QStringLiteral("нулевой символ");
    case u'\t':
        return QStringLiteral("табуляция");
    case u'\n':
        return QStringLiteral("перевод строки");
    case u'\r':
        return QStringLiteral("возврат каретки");
    default:
        break;
    }
    // Every other control character in words as well, by its code as a
    // spreadsheet's CHAR() gives it.
    if (code < 0x20 || (code >= 0x7f && code <= 0x9f))
        return QStringLiteral("управляющий символ с кодом %1").arg(static_cast<uint>(code));
    switch (QChar::category(code)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        // At least four hex digits, zero-padded: code 0x301 becomes "U+0301", and toUpper() turns
        // "U+200b" into "U+200B".
        return QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
    default:
        return c.toString();
    }
}

} // namespace

QString composed(const QString& text)
{
    // Text of the code page alone is composed already: CP1251 has no
    // combining marks.
    for (QChar c : text)
        if (!db::cp1251Holds(c.unicode()))
            return text.normalized(QString::NormalizationForm_C);
    return text;
}

QString outsideCp1251(const QString& text)
{
    QString out;
    eachCharacter(text, [&](QStringView c) {
        // A surrogate pair is outside by its size alone: CP1251 has nothing beyond the basic
        // plane, and cp1251Holds() is asked about one code unit.
        if (c.size() > 1 || !db::cp1251Holds(c.at(0).unicode()))
            addOnce(out, c);
    });
    return out;
}

QString controlCharacters(const QString& text, Lines lines)
{
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (isControl(u) && !(lines == Lines::Multi && isLineBreak(u)))
            addOnce(out, QStringView(&c, 1));
    }
    return out;
}

QString singleLine(const QString& text)
{
    QString out = composed(text);
    // Line breaks and tabs vanish here without leaving a blank: "a<tab>b" becomes "ab", where
    // oneLine() gives "a b".
    out.removeIf([](QChar c) { return isControl(c.unicode()); });
    return out;
}

QString oneLine(const QString& text)
{
    const QString t = composed(text);
    QString out;
    out.reserve(t.size());
    bool gap = false;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (isLineBreak(u) || u == u'\t') {
            // Only the first break or tab of a run adds a blank, so CR LF gives one. A blank
            // already in the text is not part of the run: "a", blank, LF, "b" keeps two blanks.
            if (!gap)
                out += QLatin1Char(' ');
            gap = true;
            continue;
        }
        gap = false;
        out += c;
    }
    return out;
}

QString shownInField(const QString& text, Lines lines)
{
    // oneLine() has already turned tabs and line breaks into blanks, so the tab branch below
    // matters only for multi-line text. Each replacement is one unit for one unit, so the length
    // stays the same.
    QString out = lines == Lines::Single ? oneLine(text) : composed(text);
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u == u'\t')
            c = QLatin1Char(' ');
        else if (isControl(u) && !(lines == Lines::Multi && isLineBreak(u)))
            c = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

QString capitalised(const QString& name, Rest rest)
{
    // Trimmed first, or a leading blank would be the character that gets upper-cased.
    QString t = name.trimmed();
    if (rest == Rest::Lowered)
        t = t.toLower();
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

QString check(std::initializer_list<Field> fields)
{
    // All fields are composed before the first is checked, so the caller's strings are changed
    // even when a field is refused.
    for (const Field& f : fields)
        *f.text = composed(*f.text);
    for (const Field& f : fields) {
        // Control characters come first in the message, then those outside the code page;
        // addOnce() keeps a character that is in both lists from being named twice.
        QString bad = controlCharacters(*f.text, f.lines);
        eachCharacter(outsideCp1251(*f.text), [&](QStringView c) { addOnce(bad, c); });
        if (!bad.isEmpty())
            return badCharactersText(f.caption, bad);
        // Tested last, when each character left is known to fit the code page: size() then counts
        // one unit per character, with no surrogate pairs to count double.
        if (f.length > 0 && f.text->size() > f.length)
            return tooLongText(f.caption, f.length, *f.text);
    }
    return {};
}

void require(std::initializer_list<Field> fields)
{
    const QString refusal = check(fields);
    if (!refusal.isEmpty())
        throw Refusal(refusal);
}

QVariant column(const QString& caption, const QString& text, int length, Lines lines)
{
    // require() composes through the pointer, so it works on a copy and the caller's text stays as
    // it was.
    QString t = text;
    require({{caption, &t, length, lines}});
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant keptOr(const Kept& kept, const QString& name, const QVariant& typed)
{
    const auto it = kept.constFind(name);
    if (it == kept.constEnd())
        return typed;
    // A text the save changed itself (trimmed, a number drawn) is written as
    // changed; a text box gives CR LF (or a lone CR) back as LF, a single-line
    // field shows a line break as a blank, and NULL and '' both show empty.
    const auto plain = [](QString s) {
        // CR LF must go before the lone CR, or each CR LF would end up as two line breaks.
        return s.replace(QLatin1String("\r\n"), QLatin1String("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    };
    const QString stored = it->toString();
    const QString text = typed.toString();
    // The first test covers multi-line fields: stored "a CR LF b" and typed "a LF b" both become
    // "a LF b". The second covers single-line ones, where the same stored text is shown as "a b".
    // NULL turns into an empty string, so it matches an empty field and is written back as NULL.
    return plain(stored) == plain(text) || shownInField(stored) == text ? *it : typed;
}

QString badCharactersText(const QString& caption, const QString& characters)
{
    return QStringLiteral("Недопустимые символы в поле \"%1\": %2").arg(caption, characterNames(characters));
}

QString tooLongText(const QString& caption, int length, const QString& text)
{
    // One arg() call fills all the places at once, so a "%2" inside the caption or the quoted text
    // is not taken for a place marker.
    return QStringLiteral("Текст в поле \"%1\" длиннее %2 символов: \"%3\"")
        .arg(caption, QString::number(length), excerpt(text));
}

QString characterNames(const QString& characters)
{
    QStringList names;
    eachCharacter(characters, [&](QStringView c) { names << nameOf(c); });
    return names.join(QStringLiteral(", "));
}

QString excerpt(const QString& text)
{
    if (text.size() <= ExcerptLength)
        return text;
    qsizetype n = ExcerptLength;
    // If unit 60 is the first half of a surrogate pair, the cut moves to 59 so that the pair is
    // not split.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n) + QStringLiteral("…");
}

} // namespace fieldtext
