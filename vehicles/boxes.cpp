#include "vehicles/boxes.h"

#include "vehicles/desk/deskrules.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace boxes
{

namespace
{

class PlateValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        const QString kept = desk::plateFiltered(input);
        pos -= int(input.size() - kept.size());
        pos = std::max<qsizetype>(0, pos);
        input = kept;
        return Acceptable;
    }
};

} // namespace

QValidator* plateValidator(QObject* parent)
{
    return new PlateValidator(parent);
}

QAction* command(QWidget* tab, QPushButton* b, const QString& item, const QKeySequence& key,
                 const std::function<void()>& run)
{
    auto* a = new QAction(item, tab);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tab->addAction(a);
    tab->setContextMenuPolicy(Qt::ActionsContextMenu);
    QObject::connect(a, &QAction::triggered, b, [b, run] {
        if (b->isVisible() && b->isEnabled())
            run();
    });
    QObject::connect(b, &QPushButton::clicked, b, run);
    return a;
}

void exitItem(QWidget* tab, QDialog* desk)
{
    auto* exit = new QAction(QStringLiteral("Выход"), tab);
    exit->setShortcut(QKeySequence(Qt::Key_Escape));
    exit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(exit, &QAction::triggered, desk, &QDialog::reject);
    tab->addAction(exit);
}

QLineEdit* edit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QDoubleSpinBox* weight(QWidget* parent, const char* name)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setDecimals(2);
    s->setRange(0, 1e9);
    return s;
}

int code(const QComboBox* c)
{
    return c->currentIndex() < 0 ? 0 : c->currentData().toInt();
}

std::optional<int> chosen(const QComboBox* c)
{
    return c->currentIndex() < 0 ? std::nullopt : std::optional<int>(c->currentData().toInt());
}

void setCode(QComboBox* c, int value)
{
    c->setCurrentIndex(c->findData(value));
}

} // namespace boxes
