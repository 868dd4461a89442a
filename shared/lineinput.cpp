#include "shared/lineinput.h"

#include "shared/fieldtext.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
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
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString clean = fieldtext::singleLine(text);
        if (clean == text)
            return;
        const int cursor = static_cast<int>(fieldtext::singleLine(text.left(edit->cursorPosition())).size());
        edit->setText(clean);
        edit->setCursorPosition(cursor);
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
        edit->setPlainText(t.left(length));
        QTextCursor c = edit->textCursor();
        c.movePosition(QTextCursor::End);
        edit->setTextCursor(c);
    });
}

} // namespace lineinput
