/*
 * Lets the user pick one department from a tree and hands back its code and name. Both ways of
 * creation run build() first, which makes the widgets and connections; the tree is then filled,
 * either from another tree widget or from rows read from the database. The buttons and a double
 * click lead to BBCheckClick(), which sets the result just before accepting.
 */
#include "core/org/TFFindDep.h"

#include "core/data/TMainDM.h"
#include "shared/messages.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Leaves the tree empty; the derived class fills it through setNodes().
TFFindDep::TFFindDep(IMessages& messages, QWidget* parent) : QDialog(parent), m_messages(messages)
{
    build();
}

TFFindDep::TFFindDep(const QTreeWidget* mainTree, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages)
{
    // Must come before the copy, because it creates TreeDep.
    build();
    orgtree::copy(mainTree, TreeDep);
    // An empty main tree gives no top node to open.
    if (TreeDep->topLevelItemCount() > 0)
        TreeDep->topLevelItem(0)->setExpanded(true);
}

void TFFindDep::build()
{
    setObjectName(QStringLiteral("FFindDep"));
    setWindowTitle(QStringLiteral("Поиск подразделения в структуре предприятия"));
    resize(420, 520);
    TreeDep = new QTreeWidget(this);
    TreeDep->setObjectName(QStringLiteral("TreeDep"));
    TreeDep->setHeaderHidden(true);
    TreeDep->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SBExpand = new QToolButton(this);
    SBExpand->setObjectName(QStringLiteral("SBExpand"));
    SBExpand->setText(QStringLiteral("Развернуть"));
    SBExpand->setToolTip(QStringLiteral("Развернуть"));
    SBCollapse = new QToolButton(this);
    SBCollapse->setObjectName(QStringLiteral("SBCollapse"));
    SBCollapse->setText(QStringLiteral("Свернуть"));
    SBCollapse->setToolTip(QStringLiteral("Свернуть"));
    auto* buttons = new QDialogButtonBox(this);
    BBCheck = buttons->addButton(QStringLiteral("Выбрать"), QDialogButtonBox::AcceptRole);
    BBCheck->setObjectName(QStringLiteral("BBCheck"));
    BBStop = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BBStop->setObjectName(QStringLiteral("BBStop"));

    auto* tools = new QHBoxLayout;
    tools->addWidget(SBExpand);
    tools->addWidget(SBCollapse);
    tools->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(TreeDep);
    layout->addWidget(buttons);

    connect(SBExpand, &QToolButton::clicked, this, &TFFindDep::SBExpandClick);
    connect(SBCollapse, &QToolButton::clicked, this, &TFFindDep::SBCollapseClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFFindDep::BBCheckClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TreeDep, &QTreeWidget::itemDoubleClicked, this, [this] { BBCheckClick(); });
    connect(TreeDep, &QTreeWidget::currentItemChanged, this, &TFFindDep::selectionMoved);
}

void TFFindDep::setNodes(const orgtree::Forest& forest)
{
    orgtree::fill(TreeDep, forest);
}

// Moves state 1 from the node left to the node entered. Qt passes null where there is no such
// node, for example as previous at the first selection.
void TFFindDep::selectionMoved(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    orgtree::setState(previous, 0);
    orgtree::setState(current, 1);
}

void TFFindDep::SBExpandClick()
{
    orgtree::expandAll(TreeDep);
}

void TFFindDep::SBCollapseClick()
{
    orgtree::collapseAll(TreeDep);
}

void TFFindDep::BBCheckClick()
{
    QTreeWidgetItem* item = TreeDep->currentItem();
    // A Qt tree can have a current item that is not selected, so both are checked.
    if (!item || !item->isSelected()) {
        m_messages.error(QStringLiteral("Подразделение не выбрано!"));
        return;
    }
    // Set only on this path: after "Отмена" CdDep and NDep keep the values they had before.
    CdDep = orgtree::codeOf(item);
    NDep = item->text(0);
    accept();
}

TFFindDepAll::TFFindDepAll(TMainDM& dm, IMessages& messages, QWidget* parent) : TFFindDep(messages, parent)
{
    // Replaces the name that build() gave in the base constructor.
    setObjectName(QStringLiteral("FFindDepAll"));
    db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
    const orgtree::OrgRows rows = orgtree::read(tr);
    // The rows are in memory by now, so the transaction ends before the tree is built.
    tr.commit();
    setNodes(orgtree::build(rows, 0, orgtree::Scope::all()));
}
