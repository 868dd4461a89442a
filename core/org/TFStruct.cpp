/*
 * Editing works on m_model, and TreeDep is a view of it: a command takes the selected node's id,
 * changes the model, and has refresh() rebuild the widget. Widget items and node pointers are
 * therefore short-lived, and ids carry a node across a change. A save sends the model's rows and
 * the rows last stored through one transaction, and only after the commit updates the main
 * window's tree and the model's baseline. Leaving by the close button, by Esc or by BBStop goes
 * through FormCloseQuery(), with m_closing keeping it from asking twice.
 */
#include "core/org/TFStruct.h"

#include "core/base/bookwindow.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/TFNewLevel.h"
#include "shared/TFWait.h"
#include "shared/actionbutton.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

using bookwindow::tool;

// Walks the children of collapsed items as well, so a branch that is open inside a closed one is
// still open after the rebuild.
void expandedIds(const QTreeWidgetItem* item, QSet<int>& out)
{
    if (item->isExpanded())
        out.insert(item->data(0, orgtree::IdRole).toInt());
    for (int i = 0; i < item->childCount(); ++i)
        expandedIds(item->child(i), out);
}

// Overwrites the flag of every node below, so a node that is neither in ids nor matched by code
// ends up collapsed. A code of 0 matches nothing; any other code opens all nodes that carry it,
// not just the first.
void markExpanded(std::vector<orgtree::Node>& nodes, const QSet<int>& ids, int code)
{
    for (orgtree::Node& n : nodes) {
        n.expanded = ids.contains(n.id) || (code && n.code == code);
        markExpanded(n.children, ids, code);
    }
}

// Depth-first search that tests the item itself before its children. Null means the id is not in
// this branch, and the callers then try the next top-level item.
QTreeWidgetItem* itemOf(QTreeWidgetItem* item, int id)
{
    if (item->data(0, orgtree::IdRole).toInt() == id)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* f = itemOf(item->child(i), id))
            return f;
    return nullptr;
}

} // namespace

// The order matters: the nodes are taken from the main tree first, then the stored rows are marked
// in the model, then m_plantOf is built from the m_plants just read, and refresh() shows the
// result last.
TFStruct::TFStruct(TMainDM& dm, QTreeWidget* mainTree, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_mainTree(mainTree), m_messages(messages), pFIBTransS(dm.database())
{
    setObjectName(QStringLiteral("FStruct"));
    setWindowTitle(QStringLiteral("Структура предприятия"));
    resize(520, 620);
    TreeDep = new QTreeWidget(this);
    TreeDep->setObjectName(QStringLiteral("TreeDep"));
    TreeDep->setHeaderHidden(true);
    SBLevel = tool(QStringLiteral("SBLevel"), QStringLiteral("+"), QStringLiteral("Добавить уровень"), this);
    SBSubLevel =
        tool(QStringLiteral("SBSubLevel"), QStringLiteral("+>"), QStringLiteral("Добавить подуровень"), this);
    SBDel = tool(QStringLiteral("SBDel"), QStringLiteral("-"), QStringLiteral("Удалить уровень"), this);
    SBMove = tool(QStringLiteral("SBMove"), QStringLiteral("=>"),
                  QStringLiteral("Переподчинить подразделение со всеми вложенными"), this);
    SBUp = tool(QStringLiteral("SBUp"), QStringLiteral("↑"), QStringLiteral("Сдвинуть подразделение вверх"),
                this);
    SBDown = tool(QStringLiteral("SBDown"), QStringLiteral("↓"),
                  QStringLiteral("Сдвинуть подразделение вниз"), this);
    SBExpand =
        tool(QStringLiteral("SBExpand"), QStringLiteral("Развернуть"), QStringLiteral("Развернуть"), this);
    SBCollapse =
        tool(QStringLiteral("SBCollapse"), QStringLiteral("Свернуть"), QStringLiteral("Свернуть"), this);
    auto* buttons = new QDialogButtonBox(this);
    BBSave = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBStop = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    BBStop->setObjectName(QStringLiteral("BBStop"));

    auto* tools = new QHBoxLayout;
    for (QToolButton* b : {SBLevel, SBSubLevel, SBDel, SBMove, SBUp, SBDown, SBExpand, SBCollapse})
        tools->addWidget(b);
    tools->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TreeDep);
    layout->addLayout(tools);
    layout->addWidget(buttons);

    addButtonCommand(this, SBLevel, [this] { SBLevelClick(); });
    addButtonCommand(this, SBSubLevel, [this] { SBSubLevelClick(); });
    addButtonCommand(this, SBDel, [this] { SBDelClick(); });
    addButtonCommand(this, SBMove, [this] { SBMoveClick(); });
    addButtonCommand(this, SBUp, [this] { SBUpClick(); });
    addButtonCommand(this, SBDown, [this] { SBDownClick(); });
    addButtonCommand(this, SBExpand, [this] { orgtree::expandAll(TreeDep); });
    addButtonCommand(this, SBCollapse, [this] { orgtree::collapseAll(TreeDep); });
    addButtonCommand(this, BBSave, [this] { BBSaveClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &TFStruct::reject);
    // State 1 follows the current item and the item left behind goes back to 0. On the first
    // selection previous is null.
    connect(TreeDep, &QTreeWidget::currentItemChanged, this,
            [](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                orgtree::setState(previous, 0);
                orgtree::setState(current, 1);
            });

    execNewLevel = [](TFNewLevel& d) { return d.exec(); };

    orgtree::Forest forest = orgtree::take(mainTree);
    // Expansion in the main window is not carried over: the dialog starts collapsed, and the last
    // lines open just the first top-level item.
    for (orgtree::Node& n : forest)
        n.expanded = false;
    m_model = structmodel::StructModel(std::move(forest));
    {
        // The enterprises and the stored rows are read in one short read-only transaction, apart
        // from pFIBTransS. The rows given to markStored() are the baseline that the first save
        // replaces.
        db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
        m_plants = structmodel::readPlants(tr);
        m_model.markStored(orgtree::readStructure(tr));
        tr.commit();
    }
    m_plantOf = structmodel::plantLookup(m_plants);
    refresh(0, 0);
    if (TreeDep->topLevelItemCount() > 0)
        TreeDep->topLevelItem(0)->setExpanded(true);
}

// An exception leaving a destructor would end the program, so a failed commit is swallowed here.
TFStruct::~TFStruct()
{
    if (pFIBTransS.active()) {
        try {
            pFIBTransS.commit();
        } catch (const db::Error&) {
            // nothing is left to write: a save commits or rolls back itself
        }
    }
}

// Returns 0 for "nothing chosen". In Qt an item can be current without being selected, for
// instance after a Ctrl+click on it, and such an item does not count.
int TFStruct::selectedId() const
{
    QTreeWidgetItem* item = TreeDep->currentItem();
    return item && item->isSelected() ? item->data(0, orgtree::IdRole).toInt() : 0;
}

// Without an ini file, or without the key in it, the answer is false.
bool TFStruct::noStruct() const
{
    IniFile* ini = m_dm.session().Ini;
    return ini && ini->readBool(QStringLiteral("FNewLevel"), QStringLiteral("NoStruct"), false);
}

// Speaks up for a refused outcome only; other results pass in silence, and the callers test
// changed() separately.
void TFStruct::tell(const structmodel::Outcome& o)
{
    if (o.result == structmodel::Outcome::Refused) {
        if (o.kind == IMessages::Kind::Warning)
            m_messages.warning(o.message);
        else
            m_messages.error(o.message);
    }
}

// The expansion has to be collected before fill(), which rebuilds the items holding it. It travels
// from the widget into the model's nodes and back into the new items. With selectId 0 the function
// stops after the fill and selects nothing.
void TFStruct::refresh(int selectId, int expandCode)
{
    QSet<int> expanded;
    for (int i = 0; i < TreeDep->topLevelItemCount(); ++i)
        expandedIds(TreeDep->topLevelItem(i), expanded);
    markExpanded(m_model.forest(), expanded, expandCode);
    orgtree::fill(TreeDep, m_model.forest());
    if (!selectId)
        return;
    for (int i = 0; i < TreeDep->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = itemOf(TreeDep->topLevelItem(i), selectId)) {
            TreeDep->setCurrentItem(item);
            TreeDep->scrollToItem(item);
            return;
        }
}

// An id of 0, for a code that is not in the tree, ends the loop before its first pass and leaves
// the selection alone.
void TFStruct::selectCode(int code)
{
    const int id = m_model.firstWithCode(code);
    for (int i = 0; id && i < TreeDep->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = itemOf(TreeDep->topLevelItem(i), id)) {
            TreeDep->setCurrentItem(item);
            return;
        }
}

// The dialog has this window as parent but belongs to the returned pointer. Being destroyed at the
// end of the handler, it also leaves the parent's child list, so it is not deleted twice.
std::unique_ptr<TFNewLevel> TFStruct::newLevel()
{
    return std::make_unique<TFNewLevel>(m_dm.database(), m_dm.session(), m_dm.session().Ini, m_messages,
                                        this);
}

void TFStruct::SBLevelClick()
{
    // With NoStruct set, the edits made so far are stored before the dialog opens.
    if (noStruct())
        BBSaveClick();
    int ref = selectedId();
    auto dialog = newLevel();
    if (ref) {
        const int code = m_model.node(ref)->code;
        // The new node goes beside ref, so it is offered the enterprise of ref. Below a parent
        // that choice is locked; beside a top-level node the user may still pick another
        // enterprise.
        if (m_plants.contains(code)) {
            dialog->setPlant(m_plants.value(code));
            if (m_model.parentOf(ref))
                dialog->ComboPlant->setEnabled(false);
        }
    } else {
        // With nothing selected the model's top node is the reference. In an empty tree ref stays
        // 0, and CPar becomes 0 below.
        ref = m_model.top();
    }
    dialog->CPar = ref ? m_model.node(ref)->code : 0;
    if (execNewLevel(*dialog) != QDialog::Accepted)
        return;
    const structmodel::Outcome o = m_model.addBeside(ref, dialog->CDp, dialog->NDp);
    tell(o);
    if (o.changed())
        refresh(o.id);
}

void TFStruct::SBSubLevelClick()
{
    const int parent = selectedId();
    if (!parent) {
        m_messages.error(QStringLiteral("Родительское подразделение не выбрано!"));
        return;
    }
    if (noStruct())
        BBSaveClick();
    // p points into the model's nodes, so it is fetched after the possible save and last used
    // before addUnder() changes the tree.
    const orgtree::Node* p = m_model.node(parent);
    auto dialog = newLevel();
    dialog->CPar = p->code;
    // Unlike in SBLevelClick(), the enterprise is locked whenever it is known, even under a
    // top-level node, because the new node lies inside that parent.
    if (m_plants.contains(p->code)) {
        dialog->setPlant(m_plants.value(p->code));
        dialog->ComboPlant->setEnabled(false);
    }
    dialog->setWindowTitle(QStringLiteral("Новый подуровень для подразделения \"") + p->text +
                           QStringLiteral("\""));
    if (execNewLevel(*dialog) != QDialog::Accepted)
        return;
    const structmodel::Outcome o = m_model.addUnder(parent, dialog->CDp, dialog->NDp);
    tell(o);
    if (o.changed())
        refresh(o.id);
}

void TFStruct::SBDelClick()
{
    const int id = selectedId();
    if (!id)
        return;
    if (!m_messages.question(
            QStringLiteral("Удалить подразделение из дерева со всеми подчиненными подразделениями?")))
        return;
    m_model.remove(id);
    // The selected node is gone, so nothing is selected again; the expansion of the remaining
    // nodes is kept.
    refresh(0);
}

void TFStruct::SBMoveClick()
{
    const int id = selectedId();
    if (!id) {
        m_messages.error(QStringLiteral("Подразделение не выбрано!"));
        return;
    }
    const orgtree::Node* n = m_model.node(id);
    // The same dialog serves here to pick the new parent: its CDp goes to move(), and the name in
    // NDp is not used.
    auto dialog = newLevel();
    dialog->CPar = n->code;
    dialog->setPlant(m_plants.value(n->code, 0));
    dialog->setWindowTitle(QStringLiteral("Переподчинить подразделение \"") + n->text +
                           QStringLiteral("\"  со всеми вложенными"));
    dialog->GB->setTitle(QStringLiteral("Выберите родительское подразделение:"));
    if (execNewLevel(*dialog) != QDialog::Accepted)
        return;
    // Copied before move(), because n points at a node that the move may relocate.
    const int code = n->code;
    const structmodel::Outcome o = m_model.move(id, dialog->CDp, m_plantOf);
    tell(o);
    // Besides selecting the moved node by its id, this opens the nodes with its department code,
    // so its nested departments are visible in the new place.
    if (o.changed())
        refresh(id, code);
}

void TFStruct::SBUpClick()
{
    // Without a selection the model gets id 0, and its outcome decides whether there is anything
    // to tell or redraw.
    const structmodel::Outcome o = m_model.up(selectedId());
    tell(o);
    if (o.changed())
        refresh(o.id);
}

void TFStruct::SBDownClick()
{
    const structmodel::Outcome o = m_model.down(selectedId());
    tell(o);
    if (o.changed())
        refresh(o.id);
}

bool TFStruct::BBSaveClick()
{
    TFWait wait(this);
    wait.showWith(QStringLiteral("Сохранение структуры..."));
    // Declared outside the try block because the same rows become the new baseline after the
    // commit.
    QList<orgtree::StructRow> rows;
    try {
        // A transaction still open from before is ended first, so the save runs in one started
        // just now.
        if (pFIBTransS.active())
            pFIBTransS.commit();
        pFIBTransS.start();
        rows = m_model.rows(m_plantOf);
        structmodel::save(pFIBTransS, rows, m_model.readRows());
        pFIBTransS.commit();
    } catch (const std::exception& e) {
        // The failure may have come before start() or after the transaction ended, hence the test.
        // An error in the rollback must not hide the first one, which is reported below.
        if (pFIBTransS.active()) {
            try {
                pFIBTransS.rollback();
            } catch (const db::Error&) {
                // the attachment is gone: nothing was committed
            }
        }
        const auto* dbe = dynamic_cast<const db::Error*>(&e);
        // When the lost connection has been dealt with there, no second message follows. Other
        // failures, including exceptions that are not db::Error, show their text.
        if (dbe && m_dm.handleLostConnection(*dbe))
            return false;
        m_messages.error(QStringLiteral("Ошибка при сохранении данных! ") +
                         (dbe ? dbe->text() : QString::fromUtf8(e.what())));
        return false;
    }
    // Reached only after the commit. TreeDep can stand in for the model here because the editing
    // commands refresh it after a change.
    orgtree::copy(TreeDep, m_mainTree);
    for (int i = 0; i < m_mainTree->topLevelItemCount(); ++i)
        m_mainTree->topLevelItem(i)->setData(0, orgtree::StateRole, 0);
    // The next save from this window must replace the rows just written, not those read at the
    // start. Clearing the edited flag keeps the close from asking about stored changes.
    m_model.markStored(rows);
    m_model.setEdited(false);
    return true;
}

// Answering no gives the edits up and lets the window close. Answering yes closes it only if the
// save succeeds, so a failed save leaves the window open with the edits in it.
bool TFStruct::FormCloseQuery()
{
    if (!m_model.edited())
        return true;
    if (!m_messages.question(QStringLiteral("Сохранить изменения?")))
        return true;
    return BBSaveClick();
}

void TFStruct::closeEvent(QCloseEvent* event)
{
    if (m_closing || FormCloseQuery()) {
        // Set before the base call, because QDialog::closeEvent() calls reject() on a visible
        // dialog; without the flag the user would be asked a second time.
        m_closing = true;
        event->accept();
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

// Esc and BBStop arrive here without a close event, so the question is asked here too. When
// FormCloseQuery() returns false the dialog simply stays open.
void TFStruct::reject()
{
    if (m_closing || FormCloseQuery()) {
        m_closing = true;
        QDialog::reject();
    }
}
