/*
 * Edits the default doors and access level of one department at a time and pushes them to its
 * employees' cards. Picking a node in the copied tree runs showDepartment(), which loads the
 * stored defaults into the door list and the level box while m_filling keeps that loading from
 * counting as an edit. Changes by hand raise FDoor or FLvl, which enable saving and decide which
 * pushes are offered after it. Whatever moves off the department or closes the window passes
 * dropChanges() first. The commands work on m_shown, the department whose values are on screen,
 * and take doors and level from the widgets.
 */
#include "employees/defaults/TFDefDoor.h"

#include "core/base/bookwindow.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardpush.h"
#include "core/data/TMainDM.h"
#include "core/data/orgtree.h"
#include "core/data/session.h"
#include "employees/defaults/TFFindD.h"
#include "employees/defaults/deptdefaults.h"
#include "employees/defaults/deptreeview.h"
#include "shared/TFProgress.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

const QString Section = QStringLiteral("FDefDoor");
const QString WidthKey = QStringLiteral("TreeWidth");

using bookwindow::tool;

} // namespace

// The order matters: the widgets come first, then the door list is built, then the signals are
// connected, and last the first node is selected, which already needs all of these.
TFDefDoor::TFDefDoor(TMainDM& dm, const QTreeWidget* mainTree, IMessages& messages, const IClock& clock,
                     NoticeSender send, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_messages(messages), m_clock(clock), m_send(std::move(send)),
      m_search(std::make_unique<deptree::Search>())
{
    setObjectName(QStringLiteral("FDefDoor"));
    setWindowTitle(QStringLiteral("Турникеты для подразделений по умолчанию"));
    resize(900, 600);
    const TOperatorSession& session = dm.session();

    TreeDep = new QTreeWidget(this);
    TreeDep->setObjectName(QStringLiteral("TreeDep"));
    TreeDep->setHeaderHidden(true);
    Doors = new DoorCheckList(this);
    Doors->setObjectName(QStringLiteral("Doors"));
    CELevel = new QSpinBox(this);
    CELevel->setObjectName(QStringLiteral("CELevel"));
    CELevel->setRange(1, cardlevel::maximum(session.Use256Levels));

    SBSave = tool(QStringLiteral("SBSave"), QStringLiteral("Сохранить"),
                  QStringLiteral("Сохранить изменения"), this);
    SBExpand =
        tool(QStringLiteral("SBExpand"), QStringLiteral("Развернуть"), QStringLiteral("Развернуть"), this);
    SBCollapse =
        tool(QStringLiteral("SBCollapse"), QStringLiteral("Свернуть"), QStringLiteral("Свернуть"), this);
    SBFind = tool(QStringLiteral("SBFind"), QStringLiteral("Найти"), QStringLiteral("Найти"), this);
    SBExit = tool(QStringLiteral("SBExit"), QStringLiteral("Выход"), QStringLiteral("Выход"), this);

    auto* menuBar = new QMenuBar(this);
    QMenu* menu = menuBar->addMenu(QStringLiteral(" Действия "));
    NSave = addMenuCommand(this, menu, "NSave", QStringLiteral("Сохранить изменения настроек по умолчанию"),
                           {}, [this] { SBSaveClick(); });
    NRenewD = addMenuCommand(this, menu, "NRenewD",
                             QStringLiteral("Обновить маску проходов всем сотрудникам подразделения"), {},
                             [this] { NRenewDClick(); });
    NRenewL = addMenuCommand(this, menu, "NRenewL",
                             QStringLiteral("Обновить уровень доступа всем сотрудникам подразделения"), {},
                             [this] { NRenewLClick(); });
    NChild =
        addMenuCommand(this, menu, "NChild",
                       QStringLiteral("Установить аналогичные настройки для всех дочерних подразделений"), {},
                       [this] { NChildClick(); });
    auto* nExpand =
        addMenuCommand(this, menu, "NExpand", QStringLiteral("Развернуть иерархический список подразделений"),
                       {}, [this] { orgtree::expandAll(TreeDep); });
    auto* nCollapse =
        addMenuCommand(this, menu, "NCollapse", QStringLiteral("Свернуть иерархический список подразделений"),
                       {}, [this] { orgtree::collapseAll(TreeDep); });
    NFind = addMenuCommand(this, menu, "NFind", QStringLiteral("Найти"), QKeySequence(Qt::CTRL | Qt::Key_F),
                           [this] { SBFindClick(); });
    NNext = addMenuCommand(this, menu, "NNext", QStringLiteral("Найти далее"), QKeySequence(Qt::Key_F3),
                           [this] { NNextClick(); });
    auto* nExit = addMenuCommand(this, menu, "NExit", QStringLiteral("Выход "), {}, [this] { reject(); });
    takeAction(SBSave, NSave);
    takeAction(SBExpand, nExpand);
    takeAction(SBCollapse, nCollapse);
    takeAction(SBFind, NFind);
    takeAction(SBExit, nExit);

    auto* tools = new QHBoxLayout;
    for (QToolButton* b : {SBSave, SBExpand, SBCollapse, SBFind})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(SBExit);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(new QLabel(QStringLiteral("Доступные турникеты по умолчанию"), right));
    rightLayout->addWidget(Doors);
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(new QLabel(QStringLiteral("Уровень доступа по умолчанию"), right));
    levelRow->addWidget(CELevel);
    levelRow->addStretch();
    rightLayout->addLayout(levelRow);
    Splitter = new QSplitter(this);
    Splitter->addWidget(TreeDep);
    Splitter->addWidget(right);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(tools);
    layout->addWidget(Splitter);

    execFind = [](TFFindD& d) { return d.exec(); };

    {
        // The door list needs its rows before a mask can be applied to it. The block ends this
        // read before the selection below starts reading the first department's defaults.
        db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
        Doors->buildMaskList(tr, session);
        tr.commit();
    }
    orgtree::copy(mainTree, TreeDep);
    if (session.Ini) {
        // Zero means that no width was kept, and showEvent() then leaves the splitter alone.
        m_treeWidth = session.Ini->readInteger(Section, WidthKey, 0);
    }

    connect(Doors, &DoorCheckList::changed, this, [this] { markChanged(true); });
    connect(CELevel, &QSpinBox::valueChanged, this, [this] { markChanged(false); });
    connect(TreeDep, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                if (m_filling)
                    return;
                // Unsaved edits belong to m_shown, so the question comes only when that node is
                // being left. On a refusal the old node is made current again with the tree's
                // signals blocked, otherwise this handler would run a second time for the way
                // back.
                if (previous && previous == m_shown && !dropChanges()) {
                    const QSignalBlocker block(TreeDep);
                    TreeDep->setCurrentItem(previous);
                    return;
                }
                showDepartment(current);
            });

    // The handler is connected by now, so making the first node current also loads its defaults.
    // An empty tree leaves m_shown null, and the updateSave() below is then the call that disables
    // saving.
    if (TreeDep->topLevelItemCount() > 0) {
        TreeDep->topLevelItem(0)->setExpanded(true);
        TreeDep->setCurrentItem(TreeDep->topLevelItem(0));
    }
    updateSave();
}

// Defined here because the header only forward-declares deptree::Search, and the unique_ptr needs
// the complete type to delete it.
TFDefDoor::~TFDefDoor() = default;

// Reads m_shown and not the tree's current item: while the question about unsaved changes is open,
// the tree already stands on the new node but the values on screen are still the old one's.
int TFDefDoor::selectedCode() const
{
    return m_shown ? orgtree::codeOf(m_shown) : 0;
}

void TFDefDoor::select(QTreeWidgetItem* item)
{
    TreeDep->setCurrentItem(item);
}

// Makes item the department on screen; null clears the ticks and leaves nothing to save. The node
// being left goes back to state 0 before the new one gets 1.
void TFDefDoor::showDepartment(QTreeWidgetItem* item)
{
    if (m_shown)
        orgtree::setState(m_shown, 0);
    m_shown = item;
    // setValue() below emits valueChanged, which would raise FLvl for a level nobody touched.
    m_filling = true;
    // Ticks are cleared first because a department without stored doors never reaches applyMask()
    // and would otherwise keep the ticks of the one before.
    Doors->setTicks({});
    if (item) {
        try {
            const deptdefaults::Defaults d = deptdefaults::read(m_dm.database(), orgtree::codeOf(item));
            if (d.found) {
                CELevel->setValue(d.shownLevel());
                if (!d.doors.isEmpty())
                    Doors->applyMask(d.doors);
            }
        } catch (const std::exception& e) {
            m_filling = false;
            report(e, [](const QString& m) { return m; });
        }
        orgtree::setState(item, 1);
    }
    m_filling = false;
    FDoor = false;
    FLvl = false;
    updateSave();
}

// Ticks raise FDoor and the level raises FLvl. They are kept apart so that SBSaveClick() offers
// only the push that matches the change.
void TFDefDoor::markChanged(bool doors)
{
    if (m_filling)
        return;
    (doors ? FDoor : FLvl) = true;
    updateSave();
}

void TFDefDoor::updateSave()
{
    NSave->setEnabled(m_shown && (FDoor || FLvl));
}

// With no flag up it answers true without asking. On a yes it lowers the flags but leaves the
// edited values in the widgets, which is enough because its callers go on to load another
// department or to close.
bool TFDefDoor::dropChanges()
{
    if (!FDoor && !FLvl)
        return true;
    if (!m_messages.question(QStringLiteral("Отменить изменения?")))
        return false;
    FDoor = false;
    FLvl = false;
    updateSave();
    return true;
}

// A lost connection goes to the data module first, and once handled there it gets no second
// message here. Other errors are worded by format, which lets each push put its own text around
// the cause.
void TFDefDoor::report(const std::exception& e, const std::function<QString(const QString&)>& format)
{
    if (const auto* d = dynamic_cast<const db::Error*>(&e); d && m_dm.handleLostConnection(*d))
        return;
    m_messages.error(format(cardpush::errorText(e)));
}

// Mask and level are written together even if one of them changed. A failure returns with the
// flags still up, so the save can be tried again.
void TFDefDoor::SBSaveClick()
{
    if (!m_shown)
        return;
    try {
        deptdefaults::save(m_dm.database(), m_dm.session().Use256Levels, selectedCode(), Doors->mask(),
                           CELevel->value());
    } catch (const std::exception& e) {
        report(e, [](const QString& m) { return m; });
        return;
    }
    // Copied before they are cleared, as the copies choose the pushes. With only a tick changed,
    // doors is true and level false, so just the mask question follows.
    const bool doors = FDoor;
    const bool level = FLvl;
    FDoor = false;
    FLvl = false;
    updateSave();
    if (doors)
        NRenewDClick();
    if (level)
        NRenewLClick();
}

// Pushes the ticks as they stand in the list, without reading the stored defaults again;
// NRenewLClick() does the same with the level box.
void TFDefDoor::NRenewDClick()
{
    push(deptdefaults::maskQuestion, QStringLiteral("Идет обновление маски турникетов ..."),
         deptdefaults::maskError, [this](cardpush::Context& ctx, int code, const QString& node) {
             deptdefaults::pushMask(ctx, code, node,
                                    cardpush::DoorSet::fromTicks(Doors->doors(), Doors->ticks()));
         });
}

void TFDefDoor::NRenewLClick()
{
    push(deptdefaults::levelQuestion, QStringLiteral("Идет обновление уровня доступа ..."),
         deptdefaults::levelError, [this](cardpush::Context& ctx, int code, const QString& node) {
             deptdefaults::pushLevel(ctx, code, node, CELevel->value());
         });
}

// Common path of both pushes; they differ in the question, the caption, the error text and the
// work passed in. Without a shown department or a yes nothing is touched.
void TFDefDoor::push(QString (*question)(const QString& node), const QString& caption,
                     QString (*error)(const QString& message), const PushWork& work)
{
    if (!m_shown)
        return;
    const QString node = m_shown->text(0);
    if (!m_messages.question(question(node)))
        return;
    // Declared before ctx, so it outlives the progress callbacks that ctx holds.
    TFProgress progress(this);
    cardpush::Context ctx{{m_dm.database(), m_dm.session(), m_messages, m_clock, m_send},
                          progress.progress(caption)};
    try {
        work(ctx, selectedCode(), node);
    } catch (const std::exception& e) {
        // Hidden first, so that the error message does not compete with the progress window.
        progress.hide();
        report(e, error);
    }
}

// Copies what is on screen, saved or not, to the departments below. FDoor and FLvl stay as they
// are, so the shown department's own changes still wait for a save.
void TFDefDoor::NChildClick()
{
    if (!m_shown)
        return;
    // Override cursors stack, so each way out has to restore this one exactly once; the failure
    // path does it before the message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        deptdefaults::copyTo(m_dm.database(), m_dm.session().Use256Levels, deptree::descendantCodes(m_shown),
                             Doors->mask(), CELevel->value());
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        report(e, [](const QString& m) { return m; });
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Shares m_search with NNextClick(), which goes on from this search. Selecting the hit takes the
// usual route of a changed node, question about unsaved changes included.
void TFDefDoor::SBFindClick()
{
    if (QTreeWidgetItem* found = findInTree(*m_search, TreeDep, this, execFind, m_messages))
        select(found);
}

void TFDefDoor::NNextClick()
{
    if (QTreeWidgetItem* found = findNextInTree(*m_search, TreeDep, m_messages))
        select(found);
}

// The kept width waits for the first show, when the splitter has real sizes to divide. With sizes
// 300 and 590 and a kept width of 250 the panes become 250 and 640; a width above the total of 890
// leaves 0 for the right pane. Zeroing m_treeWidth keeps a later show from undoing what the
// operator has dragged since.
void TFDefDoor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_treeWidth > 0) {
        const QList<int> sizes = Splitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        Splitter->setSizes({m_treeWidth, std::max(0, total - m_treeWidth)});
        m_treeWidth = 0;
    }
}

// QDialog::closeEvent() calls reject() on a visible dialog. The flags are already down by then, so
// the question is not asked twice.
void TFDefDoor::closeEvent(QCloseEvent* event)
{
    if (!dropChanges()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Reached by Escape and the exit command as well. A refusal returns before the base call, which
// keeps the window open.
void TFDefDoor::reject()
{
    if (!dropChanges())
        return;
    if (m_dm.session().Ini) {
        try {
            m_dm.session().Ini->writeInteger(Section, WidthKey, Splitter->sizes().value(0));
        } catch (const IniWriteError&) {
            // A width that cannot be kept is not worth a message at closing.
        }
    }
    QDialog::reject();
}
