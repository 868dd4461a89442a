/*
 * Asks for a search text and turns the way the dialog was closed into a search of the department
 * tree. The buttons end the dialog with separate result codes; findInTree reads the code and runs
 * Search::first or Search::next, while findNextInTree repeats the last search with no dialog. The
 * found node goes back to the caller, and nothing here selects it. The last text lives in the
 * caller's Search object, because each call builds a new dialog.
 */
#include "employees/defaults/TFFindD.h"

#include "employees/defaults/deptreeview.h"
#include "shared/actionbutton.h"
#include "shared/keycaption.h"
#include "shared/messages.h"

#include <QDialogButtonBox>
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
    auto* buttons = new QDialogButtonBox(this);
    BBFind = buttons->addButton(QStringLiteral("Найти"), QDialogButtonBox::AcceptRole);
    BBFind->setObjectName(QStringLiteral("BBFind"));
    BBFind->setDefault(true);
    BBNext = buttons->addButton(QStringLiteral("Найти далее"), QDialogButtonBox::ActionRole);
    BBNext->setObjectName(QStringLiteral("BBNext"));
    BBClose = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Найти:"), this));
    row->addWidget(Edit1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // done() is called instead of accept(), which would end the dialog with 1; findInTree knows
    // only 10 and 11 and would take 1 for a cancel.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(FindFirst); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { done(FindFirst); });
    addKeyButtonCommand(this, BBNext, Qt::Key_F3, [this] { done(FindNext); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QTreeWidgetItem* findInTree(deptree::Search& search, const QTreeWidget* tree, QWidget* parent,
                            const std::function<int(TFFindD&)>& exec, IMessages& messages)
{
    TFFindD dialog(parent);
    dialog.Edit1->setText(search.FindS);
    const int result = exec(dialog);
    if (result == TFFindD::FindFirst)
        return search.first(tree, dialog.Edit1->text());
    // Closing the dialog runs neither search, so FindS keeps the earlier text even if Edit1 was
    // changed.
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
