/*
 * Cleans what an operator pastes or drops into line edits, caps the length of text edits, and lets
 * a save give back the stored values of unchanged fields. One event filter on the application
 * catches line edits as they are polished and hooks them through filter(). LoadedTexts works apart
 * from that: load() fills a widget and records what it then shows, and kept() later compares the
 * widget with that record.
 */
#include "shared/lineinput.h"

#include "shared/fieldtext.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace lineinput
{

namespace
{

const char* const kFiltered = "singleLineFilter";

class Installer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                if (!qobject_cast<QAbstractSpinBox*>(edit->parent()))
                    filter(edit);
        return false;
    }
};

} // namespace

void filter(QLineEdit* edit)
{
    if (!edit || edit->property(kFiltered).toBool())
        return;
    edit->setProperty(kFiltered, true);
    // textEdited comes only from the operator's edits, not from setText, so the correction below
    // does not call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString clean = fieldtext::singleLine(text);
        if (clean == text)
            return;
        // The cursor moves back by what was dropped before it: with "ab", a tab and "c" to its
        // left it stands at 4, the cleaned left part has 3 characters, and it lands at 3.
        const int cursor = static_cast<int>(fieldtext::singleLine(text.left(edit->cursorPosition())).size());
        edit->setText(clean);
        edit->setCursorPosition(cursor);
        // setText clears the modified flag, though the operator did change the field.
        edit->setModified(true);
    });
}

void filterEveryLine()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->property(kFiltered).toBool())
        return;
    app->setProperty(kFiltered, true);
    app->installEventFilter(new Installer(app));
}

void limitText(QTextEdit* edit, int length)
{
    QObject::connect(edit, &QTextEdit::textChanged, edit, [edit, length] {
        const QString t = edit->toPlainText();
        if (t.size() <= length)
            return;
        // This emits textChanged again; the nested call finds the text within length and returns.
        edit->setPlainText(t.left(length));
        QTextCursor c = edit->textCursor();
        c.movePosition(QTextCursor::End);
        edit->setTextCursor(c);
    });
}

void LoadedTexts::clear()
{
    m_entries.clear();
}

void LoadedTexts::load(QWidget* field, const QString& column, const QVariant& stored, fieldtext::Lines lines)
{
    const QString text = fieldtext::shownInField(stored.toString(), lines);
    if (auto* e = qobject_cast<QLineEdit*>(field))
        e->setText(text);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(field))
        e->setPlainText(text);
    else if (auto* e = qobject_cast<QTextEdit*>(field))
        e->setPlainText(text);
    else if (auto* c = qobject_cast<QComboBox*>(field))
        c->setCurrentText(text);
    // Recorded after the widget took the text, so its own changes (a maximum length, a combo box
    // without that item) do not count as the operator's.
    remember(field, column, stored, lines);
}

void LoadedTexts::remember(QWidget* field, const QString& column, const QVariant& stored,
                           fieldtext::Lines /*lines*/)
{
    // The old entry goes before the check below, so a refused text leaves no earlier value of the
    // column for kept() to return.
    m_entries.removeIf([&](const Entry& e) { return e.column == column; });
    const QString text = stored.toString();
    // A line break the field shows as a blank is kept; another control
    // character is shown marked, and the save refuses it.
    if (!fieldtext::controlCharacters(text, fieldtext::Lines::Multi).isEmpty() ||
        !fieldtext::outsideCp1251(text).isEmpty())
        return;
    m_entries.append({field, column, textOf(field), stored.isNull() ? QVariant() : QVariant(text)});
}

fieldtext::Kept LoadedTexts::kept() const
{
    fieldtext::Kept out;
    // A destroyed field has a null QPointer and is left out; text changed and then typed back
    // counts as unchanged.
    for (const Entry& e : m_entries)
        if (e.field && textOf(e.field) == e.shown)
            out.insert(e.column, e.stored);
    return out;
}

QString LoadedTexts::textOf(const QWidget* field)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(field))
        return e->text();
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(field))
        return e->toPlainText();
    if (const auto* e = qobject_cast<const QTextEdit*>(field))
        return e->toPlainText();
    if (const auto* c = qobject_cast<const QComboBox*>(field))
        return c->currentText();
    return {};
}

} // namespace lineinput
