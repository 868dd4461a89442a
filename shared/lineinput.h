#pragma once
#include "shared/fieldtext.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// Single-line fields take what typing gives them. Typing never puts a control
// character into a line edit, but a paste or a drop does (a tab, a line
// break, a NUL copied from another program). The filter drops them as typing
// would and brings the text to its composed form (fieldtext::singleLine) at
// the operator's edit, so the field shows what a save will store. Multi-line
// fields (text edits) are not touched: they keep their line breaks.

class QLineEdit;
class QTextEdit;

namespace lineinput
{

// Gives edit the filter (once).
void filter(QLineEdit* edit);

// Gives every line edit of the application the filter when it is first
// shown; the line edits inside spin boxes and date editors are left to their
// own validators. Call once, after the application object is made.
void filterEveryLine();

// Keeps a multi-line field to `length` characters as a line edit's maximum
// length does: text past it is dropped, the cursor at the end.
void limitText(QTextEdit* edit, int length);

// The text fields an editor filled from a stored row. load() shows a stored
// value in its field as fieldtext::shownInField gives it (a NULL empty, CR
// LF a line break) and remembers it; kept() gives back, for every field
// that still shows what load() put there, the stored value itself, so that
// a save writes a field left as loaded back byte for byte (NULL stays NULL,
// '' stays '', CR LF stays CR LF). A stored text the text rule would refuse
// is shown changed and not kept: the save writes what the field shows.
// Fields: QLineEdit, QTextEdit, QPlainTextEdit, QComboBox (its current text).
class LoadedTexts
{
public:
    void clear();
    void load(QWidget* field, const QString& column, const QVariant& stored,
              fieldtext::Lines lines = fieldtext::Lines::Single);
    // Remembers what a field already shows as column's stored value.
    void remember(QWidget* field, const QString& column, const QVariant& stored,
                  fieldtext::Lines lines = fieldtext::Lines::Single);
    fieldtext::Kept kept() const;

    // The text a field shows.
    static QString textOf(const QWidget* field);

private:
    struct Entry {
        QPointer<QWidget> field;
        QString column;
        QString shown;
        QVariant stored;
    };
    QList<Entry> m_entries;
};

} // namespace lineinput
