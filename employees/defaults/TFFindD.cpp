#include "employees/defaults/TFFindD.h"

#include "employees/defaults/deptree.h"
#include "shared/messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFFindD::TFFindD(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FFindD"));
    setWindowTitle(QStringLiteral("Поиск"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BBFind = new QPushButton(QStringLiteral("Найти"), this);
    BBFind->setObjectName(QStringLiteral("BBFind"));
    BBFind->setDefault(true);
    BBNext = new QPushButton(QStringLiteral("Найти далее - F3"), this);
    BBNext->setObjectName(QStringLiteral("BBNext"));
    BBNext->setShortcut(QKeySequence(Qt::Key_F3));
    BBClose = new QPushButton(QStringLiteral("Закрыть"), this);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Найти:"), this));
    row->addWidget(Edit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBFind);
    buttons->addWidget(BBNext);
    buttons->addWidget(BBClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    connect(BBFind, &QPushButton::clicked, this, [this] { done(FindFirst); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { done(FindFirst); });
    connect(BBNext, &QPushButton::clicked, this, [this] { done(FindNext); });
    connect(BBClose, &QPushButton::clicked, this, &QDialog::reject);
}

QTreeWidgetItem* findInTree(deptree::Search& search, const QTreeWidget* tree, QWidget* parent,
                            const std::function<int(TFFindD&)>& exec, IMessages& messages)
{
    TFFindD dialog(parent);
    dialog.Edit1->setText(search.FindS);
    const int result = exec(dialog);
    if (result == TFFindD::FindFirst)
        return search.first(tree, dialog.Edit1->text());
    if (result != TFFindD::FindNext)
        return nullptr;
    QTreeWidgetItem* found = search.next(tree, dialog.Edit1->text());
    if (!found)
        messages.information(deptree::searchEndText());
    return found;
}

QTreeWidgetItem* findNextInTree(deptree::Search& search, const QTreeWidget* tree, IMessages& messages)
{
    QTreeWidgetItem* found = search.next(tree);
    if (!found)
        messages.information(deptree::searchEndText());
    return found;
}
