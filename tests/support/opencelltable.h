#pragma once
// The table test of the grids that edit in place: a value typed into a cell
// whose editor stays open, then one key or button that posts, leaves or
// closes. A row passes when the value is stored, and the window showed
// nothing but the questions the row names (each answered "Да"), and is open
// or closed as the key leaves it. Suites hold their rows (one window and key
// each) and run every one through checkOpenCell.

#include "shared/messages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>

namespace testsupport
{

struct OpenCellRow {
    QWidget* window = nullptr;         // shown and active
    QAbstractItemView* grid = nullptr; // the grid edited in place
    QModelIndex cell;                  // the cell typed into
    QString typed;                     // what the operator types (a choice list: the name chosen)
    QString storedAs;                  // the value as stored() reads it, when not as typed
    std::function<void()> leave;       // the key or button under test
    std::function<QString()> stored;   // the value as the database holds it now
    ScriptedMessages* messages = nullptr;
    bool closes = false; // the key closes the window
    QStringList asked;   // the questions the window asks first, in order
};

// The keys and buttons a row runs.
namespace leaving
{
// A mouse click on the button, as the operator makes it (a tool button
// takes no focus, a push button does).
inline std::function<void()> click(QAbstractButton* button)
{
    return [button] { QTest::mouseClick(button, Qt::LeftButton); };
}
// A key pressed where the focus is: the open cell's editor.
inline std::function<void()> key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return [key, modifiers] {
        QWidget* at = QApplication::focusWidget();
        QVERIFY(at);
        QTest::keyClick(at, Qt::Key(key), modifiers);
    };
}
// The window closed as by its title bar's button or Alt+F4.
inline std::function<void()> close(QWidget* window)
{
    return [window] { window->close(); };
}
} // namespace leaving

namespace detail
{
// The characters of `text` typed one by one (keyClicks takes Latin-1 only).
inline void typeText(QWidget* at, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, at, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Types `text` into the open editor: a choice list takes the entry of that
// name, a text or number box takes the keys.
inline void typeInto(QWidget* editor, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && !combo->isEditable()) {
        const int i = combo->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        combo->setCurrentIndex(i);
        return;
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) {
        spin->setFocus();
        spin->selectAll();
        typeText(spin, text);
        return;
    }
    QLineEdit* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        line = editor->findChild<QLineEdit*>();
    QVERIFY2(line, editor->metaObject()->className());
    line->setFocus();
    line->selectAll();
    typeText(line, text);
}
} // namespace detail

inline void checkOpenCell(const OpenCellRow& row)
{
    QVERIFY(row.window->isVisible());
    QVERIFY(row.cell.isValid());
    const QString expected = row.storedAs.isNull() ? row.typed : row.storedAs;
    QVERIFY2(row.stored() != expected, "the value is stored before the row runs");
    row.grid->setFocus();
    row.grid->setCurrentIndex(row.cell);
    row.grid->edit(row.cell);
    QWidget* editor = row.grid->indexWidget(row.cell);
    QVERIFY2(editor, "no editor opens in the cell");
    editor->setFocus();
    detail::typeInto(editor, row.typed);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(row.grid->indexWidget(row.cell), "the cell closed while typing");
    row.messages->clear();
    row.messages->answers.clear();
    row.messages->defaultAnswer = IMessages::Answer::Yes;

    row.leave();
    if (QTest::currentTestFailed())
        return;

    QStringList questions;
    QStringList others;
    for (const ScriptedMessages::Shown& s : row.messages->shown)
        (s.kind == IMessages::Kind::Question ? questions : others) << s.text;
    QCOMPARE(others, QStringList());
    QCOMPARE(questions, row.asked);
    QCOMPARE(row.stored(), expected);
    QCOMPARE(row.window->isVisible(), !row.closes);
}

} // namespace testsupport
