#pragma once
// Text the database can hold. The database keeps text in CP1251: a character
// outside that code page has no byte there, and a control character in a
// name cuts or breaks it for every reader of the row (the ACS server reads
// the card row as C strings). Every save passes the operator's texts through
// check() before it writes anything: each text is brought to its composed
// form first (an "и" followed by a combining breve becomes "й"), and a field
// holding a character CP1251 cannot hold, a control character (line breaks
// allowed only in multi-line fields) or more characters than its column
// takes is refused with a message that names the field. The database layer
// refuses such characters on its own (db::Error::isUnfitText()), so nothing
// is ever stored with a substitute.

#include <QHash>
#include <QString>
#include <QVariant>

#include <initializer_list>

namespace fieldtext
{

// The text in its composed form (Unicode NFC).
QString composed(const QString& text);

// The characters of text that CP1251 cannot hold, each once, in the order
// they first appear (a character beyond the basic plane whole). The text is
// taken as it is: compose it first.
QString outsideCp1251(const QString& text);

// Control characters of text, each once; line breaks (CR, LF) do not count
// in multi-line text.
enum class Lines { Single, Multi };
QString controlCharacters(const QString& text, Lines lines);

// A single-line text as typing would have left it: composed, control
// characters dropped.
QString singleLine(const QString& text);

// A single-line value that did not come from typing (a spreadsheet cell, a
// row stored before the text rule) as a field takes it: composed, each run
// of line breaks and tabs one blank. Other control characters stay, for
// check() to refuse.
QString oneLine(const QString& text);

// A stored text as its field shows it: a single-line one as oneLine()
// gives it, a tab in a multi-line one a blank; every other control
// character (the substitute byte SUB that text outside the code page became
// before the text rule, or another) the replacement mark U+FFFD, which the
// field shows and check() refuses by that mark, so the operator sees what to
// correct.
QString shownInField(const QString& text, Lines lines = Lines::Single);

// A name as the windows store it: trimmed, its first character upper-cased
// and the rest kept as typed or lowered.
enum class Rest { Kept, Lowered };
QString capitalised(const QString& name, Rest rest);

// One field of a save. The text is composed in place by check().
struct Field {
    QString caption; // as the window labels it, without the colon
    QString* text;
    int length = 0; // characters the column takes; 0: not checked here
    Lines lines = Lines::Single;
};

// Composes each field's text; the message refusing the first field that
// cannot be stored, empty when every field can.
QString check(std::initializer_list<Field> fields);
// The same, thrown as Refusal.
void require(std::initializer_list<Field> fields);

// One field's text as its column takes it: composed, refused as require()
// refuses it (naming caption, too long for length included: never cut); an
// empty text is null. The writers of rows bind operator text through it.
QVariant column(const QString& caption, const QString& text, int length, Lines lines = Lines::Single);

// The stored values of the fields an editor left as loaded, by column name
// (lineinput::LoadedTexts gives them). A save writes each such column back
// exactly as it was read - NULL as NULL, '' as '', line breaks (CR LF) and
// blanks as stored - and every other column from its field.
using Kept = QHash<QString, QVariant>;
// The value a save binds for column `name`: its stored value when the field
// was left as loaded and the save writes that text (a text box gives CR LF
// or a lone CR back as LF, a single-line field shows a line break as a
// blank; NULL and '' alike), else `typed` (the field's text as the rule
// takes it, or as the save changed it: trimmed, a number drawn).
QVariant keptOr(const Kept& kept, const QString& name, const QVariant& typed);

// "Недопустимые символы в поле "caption": …", the characters named.
QString badCharactersText(const QString& caption, const QString& characters);
// "Текст в поле "caption" длиннее N символов: "…"", the text's start quoted.
QString tooLongText(const QString& caption, int length, const QString& text);
// How a message names characters: visible ones as they are, line breaks,
// tabs and NUL by name, every other control character in words with its
// decimal code ("управляющий символ с кодом 27"), other invisible ones by
// their code (U+0301).
QString characterNames(const QString& characters);
// The start of a text for a message: the whole text up to ExcerptLength
// characters, else its first ExcerptLength characters and "…".
constexpr int ExcerptLength = 60;
QString excerpt(const QString& text);

} // namespace fieldtext
