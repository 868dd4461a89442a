/*
 * Edits the staffing positions of the department picked in the tree: each grid row is a profession
 * with its access level, and the door list shows the doors of the current row. m_positions runs
 * parallel to the grid rows, so a row number is valid in both. One row at a time may be under
 * edit, held in m_editRow, with -1 for none; a changed cell or tick starts the edit, post() writes
 * it and dropEdit() or reload() gives it up. Code that fills the widgets raises m_filling, so that
 * its own changes do not start an edit. The bulk commands work in the database and then reload the
 * grid.
 */
#include "employees/defaults/TFDefState.h"

#include "core/base/bookwindow.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardpush.h"
#include "core/data/TMainDM.h"
#include "core/data/orgtree.h"
#include "core/data/session.h"
#include "core/org/choicedelegate.h"
#include "employees/defaults/TFFindD.h"
#include "employees/defaults/TFProfMask.h"
#include "employees/defaults/deptreeview.h"
#include "shared/TFProgress.h"
#include "shared/TFWait.h"
#include "shared/actionbutton.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace
{

using bookwindow::tool;

// QJob: every profession of every enterprise, by name, with the name of
// its enterprise (PL; empty when it has none).
struct ProfessionList {
    ChoiceDelegate::Choices names;
    QHash<int, QString> plants;
};

// The left join keeps professions that have no enterprise; their null name turns into an empty
// string. Both containers are filled from the same row, so an id offered in the list is also found
// in plants.
ProfessionList professionChoices(db::Database& database)
{
    ProfessionList out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(
             tr, QStringLiteral("select j.PROFESSION_ID, j.NAME, p.NAME from PROFESSION j left join "
                                "PLANTS p on p.PLANT_ID = j.PLANT_ID order by j.NAME"))) {
        out.names.append({r[0].toInt(), r[1].toString()});
        out.plants.insert(r[0].toInt(), r[2].toString());
    }
    tr.commit();
    return out;
}

// The drop-down lists each profession with its enterprise; the cell shows
// the name alone.
class ProfessionDelegate : public ChoiceDelegate
{
public:
    // Takes the list by value and moves its two halves apart: the names go to the base class, the
    // enterprises stay here.
    ProfessionDelegate(ProfessionList list, QObject* parent)
        : ChoiceDelegate(std::move(list.names), parent), m_plants(std::move(list.plants))
    {
    }
    // Relies on the base class returning a combo box with the profession id as item data. Only the
    // item texts are extended, so a profession "A" of enterprise "B" is listed as "A (B)" and its
    // id stays as it was. The enterprise tells apart professions of the same name.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(ChoiceDelegate::createEditor(parent, option, index));
        for (int i = 0; i < combo->count(); ++i) {
            const QString plant = m_plants.value(combo->itemData(i).toInt());
            if (!plant.isEmpty())
                combo->setItemText(i, combo->itemText(i) + QStringLiteral(" (") + plant + QLatin1Char(')'));
        }
        return combo;
    }
    // The base call has to come first, because the name is looked up by the key it has just
    // stored. The second write puts the bare name in the cell in place of a text that carries the
    // enterprise.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        ChoiceDelegate::setModelData(editor, model, index);
        model->setData(index, nameOf(index.data(KeyRole)), Qt::DisplayRole);
    }

private:
    QHash<int, QString> m_plants;
};

} // namespace

// Builds the window with no department chosen. The tree, the door list and the splitter widths are
// set before the signals are connected, so none of that reaches the handlers.
TFDefState::TFDefState(TMainDM& dm, const QTreeWidget* mainTree, IMessages& messages, const IClock& clock,
                       NoticeSender send, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_messages(messages), m_clock(clock), m_send(std::move(send)),
      m_search(std::make_unique<deptree::Search>())
{
    setObjectName(QStringLiteral("FDefState"));
    setWindowTitle(QStringLiteral("Настройки для штатного расписания"));
    setWindowState(Qt::WindowMaximized);
    const TOperatorSession& session = dm.session();

    TreeDep = new QTreeWidget(this);
    TreeDep->setObjectName(QStringLiteral("TreeDep"));
    TreeDep->setHeaderHidden(true);
    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Должность"), QStringLiteral("Уровень доступа")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    // The professions are read once, here, and the delegate keeps them for as long as the window
    // lives.
    m_profDelegate = new ProfessionDelegate(professionChoices(dm.database()), Grid);
    Grid->setItemDelegateForColumn(ColProf, m_profDelegate);
    Doors = new DoorCheckList(this);
    Panel5 = new QLabel(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));

    SBState = tool(QStringLiteral("SBState"), QStringLiteral("Штатное"),
                   QStringLiteral("Обновить штатное расписание"), this);
    SBFillDef = tool(QStringLiteral("SBFillDef"), QStringLiteral("По умолчанию"),
                     QStringLiteral("Присвоить всему подразделению реквизиты по умолчанию"), this);
    SBExpand =
        tool(QStringLiteral("SBExpand"), QStringLiteral("Развернуть"), QStringLiteral("Развернуть"), this);
    SBCollapse =
        tool(QStringLiteral("SBCollapse"), QStringLiteral("Свернуть"), QStringLiteral("Свернуть"), this);
    SBFind = tool(QStringLiteral("SBFind"), QStringLiteral("Найти"), QStringLiteral("Найти"), this);
    SBExit = tool(QStringLiteral("SBExit"), QStringLiteral("Выход"), QStringLiteral("Выход"), this);
    const bookwindow::NavButtons nav = bookwindow::navButtons(this);
    NavInsert = nav.insert;
    NavDelete = nav.remove;
    NavPost = nav.post;
    NavCancel = nav.cancel;

    auto* menuBar = new QMenuBar(this);
    QMenu* menu = menuBar->addMenu(QStringLiteral(" Действия "));
    // The window's commands; delete and post run as the grid's record buttons.
    NState = addNamedCommand(this, "NState", QStringLiteral("Обновить штатное расписание"), {},
                             [this] { SBStateClick(); });
    NDel = addNamedCommand(this, "NDel", QStringLiteral("Удалить должность из подразделения"), {},
                           [this] { deleteRow(); });
    NSave = addNamedCommand(this, "NSave", QStringLiteral("Сохранить изменения настроек для должности"), {},
                            [this] { post(); });
    NRenew = addNamedCommand(
        this, "NRenew", QStringLiteral("Обновить маску проходов и ур.доступа всем сотрудникам подразделения"),
        {}, [this] { NRenewClick(); });
    NAll = addNamedCommand(
        this, "NAll",
        QStringLiteral("Присвоить всем должностям во всех подразделениях реквизиты по умолчанию"), {},
        [this] { NAllClick(); });
    N7 = addNamedCommand(this, "N7", QStringLiteral("Присвоить всему подразделению реквизиты по умолчанию"),
                         {}, [this] { SBFillDefClick(); });
    NProf = addNamedCommand(this, "NProf",
                            QStringLiteral("Присвоить маску проходов по умолчанию по коду профессии"), {},
                            [this] { NProfClick(); });
    NFind = addNamedCommand(this, "NFind", QStringLiteral("Найти"), QKeySequence(Qt::CTRL | Qt::Key_F),
                            [this] { SBFindClick(); });
    NNext = addNamedCommand(this, "NNext", QStringLiteral("Найти далее"), QKeySequence(Qt::Key_F3),
                            [this] { NNextClick(); });
    auto* nExit = addNamedCommand(this, "NExit", QStringLiteral("Выход "), {}, [this] { reject(); });
    for (QAction* a : {NState, NDel, NSave, NRenew, NAll, N7, NProf, NFind, NNext, nExit})
        menu->addAction(a);
    takeAction(SBExpand, addNamedCommand(this, "NExpand", SBExpand->toolTip(), {},
                                         [this] { orgtree::expandAll(TreeDep); }));
    takeAction(SBCollapse, addNamedCommand(this, "NCollapse", SBCollapse->toolTip(), {},
                                           [this] { orgtree::collapseAll(TreeDep); }));
    takeAction(SBState, NState);
    takeAction(SBFillDef, N7);
    takeAction(SBFind, NFind);
    takeAction(SBExit, nExit);

    auto* tools = new QHBoxLayout;
    for (QToolButton* b : {SBState, SBFillDef, SBExpand, SBCollapse, SBFind})
        tools->addWidget(b);
    tools->addSpacing(12);
    for (QToolButton* b : nav.all())
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(SBExit);
    auto* middle = new QWidget(this);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->addWidget(Grid);
    middleLayout->addWidget(Panel5);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(new QLabel(QStringLiteral("Доступные турникеты"), right));
    rightLayout->addWidget(Doors);
    Splitter = new QSplitter(this);
    Splitter->addWidget(TreeDep);
    Splitter->addWidget(middle);
    Splitter->addWidget(right);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(tools);
    layout->addWidget(Splitter);

    execFind = [](TFFindD& d) { return d.exec(); };
    execProfMask = [](TFProfMask& d) { return d.exec(); };

    {
        db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
        Doors->buildMaskList(tr, session);
        tr.commit();
    }
    orgtree::copy(mainTree, TreeDep);
    if (TreeDep->topLevelItemCount() > 0)
        TreeDep->topLevelItem(0)->setExpanded(true);
    // Clears the current node, so that the first choice of a department is the operator's and
    // triggers the first load.
    TreeDep->setCurrentItem(nullptr);
    if (session.Ini) {
        const int tree =
            session.Ini->readInteger(QStringLiteral("FDefState"), QStringLiteral("TreeWidth"), 0);
        const int doors =
            session.Ini->readInteger(QStringLiteral("FDefState"), QStringLiteral("DoorWidth"), 0);
        // Kept widths are used only as a pair, and the middle pane takes the rest but asks for at
        // least 200. At a width of 1000 with 250 and 300 kept it gets 450; at 700 with 300 and 300
        // only 100 would be left, so 200 is passed and the splitter scales the three to fit.
        if (tree > 0 && doors > 0)
            Splitter->setSizes({tree, std::max(200, width() - tree - doors), doors});
    }

    connect(TreeDep, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                if (m_filling)
                    return;
                // Changing the department asks whether to drop the edit, while leaving a row
                // within the grid posts it. After a refusal the old node is restored with signals
                // blocked, so that this handler does not run again.
                if (previous && previous == m_shown && !dropEdit()) {
                    const QSignalBlocker block(TreeDep);
                    TreeDep->setCurrentItem(previous);
                    return;
                }
                showDepartment(current);
            });
    // Hands over post() for the row being left and showPosition() for the row arrived at, together
    // with the fill flag and the edit marker they share.
    bookwindow::connectLeaveRow(
        this, Grid, m_filling, m_editRow, [this] { return post(); }, [this] { showPosition(); });
    connect(Grid, &QTableWidget::itemChanged, this,
            [this] { bookwindow::startEdit(m_filling, m_editRow, current()); });
    // The ticks are part of the position, so changing one starts the edit of the current row just
    // as a changed cell does.
    connect(Doors, &DoorCheckList::changed, this,
            [this] { bookwindow::startEdit(m_filling, m_editRow, current()); });
    // "Выделить все" with no position only warns.
    Doors->setCheckAll([this] {
        if (m_positions.isEmpty())
            m_messages.warning(QStringLiteral("Нет должностей в подразделении!"));
        else
            Doors->BBCheckClick();
    });
    bookwindow::connectRecords(this, Grid, nav,
                               bookwindow::recordCommands(this, ColLevel, {.remove = NDel, .post = NSave}));
}

TFDefState::~TFDefState() = default;

int TFDefState::selectedCode() const
{
    return m_shown ? orgtree::codeOf(m_shown) : 0;
}

void TFDefState::select(QTreeWidgetItem* item)
{
    TreeDep->setCurrentItem(item);
}

// Gives -1 when the grid has no current row, so callers check the range or read through
// QList::value().
int TFDefState::current() const
{
    return Grid->currentRow();
}

void TFDefState::setCurrent(int row)
{
    bookwindow::setCurrentRow(Grid, row);
}

// Only the edit marks are cleared; the grid and the ticks keep the typed values until
// showDepartment(), which follows, loads the new department.
bool TFDefState::dropEdit()
{
    if (m_editRow < 0)
        return true;
    if (!m_messages.question(QStringLiteral("Отменить изменения?")))
        return false;
    m_editRow = -1;
    InsMod = false;
    return true;
}

// The prefix is set directly before the error text, so callers end it with a space. A lost
// connection that the data module has handled gets no message here.
void TFDefState::report(const std::exception& e, const QString& prefix)
{
    if (const auto* d = dynamic_cast<const db::Error*>(&e); d && m_dm.handleLostConnection(*d))
        return;
    m_messages.error(prefix + cardpush::errorText(e));
}

// Switches the window to item and forgets any edit, so the caller has to settle that edit
// beforehand. Null also goes through reload(), which then finds no department and empties the
// grid.
void TFDefState::showDepartment(QTreeWidgetItem* item)
{
    if (m_shown)
        orgtree::setState(m_shown, 0);
    m_shown = item;
    m_editRow = -1;
    InsMod = false;
    if (item) {
        TFWait wait(this);
        wait.showWith(QStringLiteral("Ждите! Идет выборка..."));
        orgtree::setState(item, 1);
        reload();
    } else {
        reload();
    }
}

// Writes one position into cells of row r, which must exist already. A profession of 0 is stored
// as an empty key, which post() reads back as 0, and a missing level becomes an empty cell, which
// post() reads back as no level. Callers keep m_filling raised, as new items would otherwise count
// as edits.
void TFDefState::fillRow(int r, const staffing::Position& p)
{
    auto* prof = new QTableWidgetItem(p.professionName);
    prof->setData(ChoiceDelegate::KeyRole, p.profession > 0 ? QVariant(p.profession) : QVariant());
    Grid->setItem(r, ColProf, prof);
    Grid->setItem(r, ColLevel, new QTableWidgetItem(p.level ? QString::number(*p.level) : QString()));
}

// Reads the department's positions again and refills the grid, dropping an edit in progress.
// Callers that want to keep their place pass the code of a position, because row numbers may shift
// between two reads.
void TFDefState::reload(int code)
{
    {
        bookwindow::Filling filling(m_filling);
        m_editRow = -1;
        InsMod = false;
        // Emptied before the read, so a read that throws leaves an empty grid and not the rows of
        // the department shown before.
        m_positions.clear();
        if (m_shown)
            filling.orReport([this] { m_positions = staffing::positions(m_dm.database(), selectedCode()); },
                             [this](const std::exception& e) { report(e); });
        bookwindow::fillRows(Grid, m_positions, std::bind_front(&TFDefState::fillRow, this),
                             &staffing::Position::code, code);
    }
    showPosition();
}

// Brings the door list and the caption in line with the current row. The ticks come from
// m_positions, the last loaded or posted state, so calling this in the middle of an edit would
// lose the ticks not yet posted. Without a valid row both are left empty.
void TFDefState::showPosition()
{
    const bookwindow::Filling filling(m_filling);
    Doors->setTicks({});
    const int r = current();
    if (m_shown && r >= 0 && r < m_positions.size()) {
        Doors->applyMask(m_positions[r].doors);
        Panel5->setText(QStringLiteral("   Подразделение: ") + m_shown->text(0) +
                        QStringLiteral("   Должность: ") + Grid->item(r, ColProf)->text());
    } else {
        Panel5->clear();
    }
}

// Adds a position that exists only in m_positions and the grid until post() writes it; deleteRow()
// knows such a row by its code 0. An edit that cannot be posted stops the insertion.
void TFDefState::insertRow()
{
    if (!m_shown)
        return;
    if (!post())
        return;
    staffing::Position p;
    p.dep = selectedCode();
    p.level = 1;
    // The list and the grid grow together, so with three positions the new one gets row 3 in both.
    const int r = int(m_positions.size());
    {
        const bookwindow::Filling filling(m_filling);
        m_positions.append(p);
        Grid->insertRow(r);
        fillRow(r, p);
        Grid->setCurrentCell(r, ColProf);
    }
    Doors->setTicks({});
    // Set by hand, because the filling above was silent and started no edit.
    m_editRow = r;
    InsMod = true;
}

// Sets both cells of a row from code. Its writes are silenced by m_filling, so the edit has to be
// started here first for a later post() to pick them up. A row outside the grid is ignored.
void TFDefState::setRow(int row, int profession, std::optional<int> level)
{
    if (row < 0 || row >= Grid->rowCount())
        return;
    if (m_editRow < 0)
        m_editRow = row;
    const bookwindow::Filling filling(m_filling);
    Grid->item(row, ColProf)->setData(ChoiceDelegate::KeyRole, profession);
    Grid->item(row, ColProf)->setText(m_profDelegate->nameOf(profession));
    Grid->item(row, ColLevel)->setText(level ? QString::number(*level) : QString());
}

// Writes the row under edit and answers whether the caller may go on: true when saved or when
// there was nothing to save, false when a message has been shown and the edit stays open.
bool TFDefState::post()
{
    // A value still open in a cell goes in first: it may start the edit.
    bookwindow::commitEditor(Grid);
    if (m_editRow < 0)
        return true;
    const int row = m_editRow;
    // Works on a copy, so a refused or failed save leaves the loaded position as it was.
    staffing::Position p = m_positions[row];
    p.profession = Grid->item(m_editRow, ColProf)->data(ChoiceDelegate::KeyRole).toInt();
    const QString levelText = Grid->item(m_editRow, ColLevel)->text().trimmed();
    // An empty cell is a valid answer and means no level. A text such as "12a" fails the
    // conversion and is refused here, while a number is passed on to staffing::post() along with
    // the setting for 256 levels.
    if (levelText.isEmpty()) {
        p.level.reset();
    } else {
        bool ok = false;
        const int level = levelText.toInt(&ok);
        if (!ok) {
            m_messages.error(cardlevel::rangeMessage(m_dm.session().Use256Levels));
            return false;
        }
        p.level = level;
    }
    try {
        TFWait wait(this);
        wait.showWith(QStringLiteral("Ждите! Идет сохранение..."));
        // The ticks on screen must still be those of the row under edit, so this has to run before
        // showPosition() turns to another row.
        p.doors = Doors->mask();
        staffing::post(m_dm.database(), m_dm.session().Use256Levels, p);
    } catch (const Refusal& r) {
        // The kind of message hangs on the opening words of the refusal: a text starting this way
        // is shown as a warning, others as an error. Rewording it where it is raised changes the
        // kind shown here.
        if (r.text().startsWith(QStringLiteral("Такая должность")))
            m_messages.warning(r.text());
        else
            m_messages.error(r.text());
        return false;
    } catch (const std::exception& e) {
        report(e);
        return false;
    }
    m_editRow = -1;
    InsMod = false;
    const int code = p.code;
    // Queued because post() also runs while the grid is moving to another row, and rebuilding the
    // rows at once would pull them out from under that move. The reload happens once control is
    // back in the event loop.
    QMetaObject::invokeMethod(
        this, [this, code] { reload(code); }, Qt::QueuedConnection);
    // Until the queued reload runs, showPosition() must already find the saved doors here.
    m_positions[row] = p;
    return true;
}

// Gives up the edit by reading the department again. QList::value() returns an empty position when
// no row is current, so no range check is needed.
void TFDefState::cancel()
{
    const int code = m_positions.value(current()).code;
    reload(code);
}

void TFDefState::deleteRow()
{
    const int r = current();
    if (r < 0 || r >= m_positions.size())
        return;
    // A row that was never saved has nothing to delete in the database, so it is just given up,
    // without a question.
    if (m_positions[r].code == 0) {
        cancel();
        return;
    }
    if (!m_messages.question(staffing::deleteQuestion(Grid->item(r, ColProf)->text())))
        return;
    try {
        staffing::remove(m_dm.database(), m_positions[r].code);
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    // m_positions still holds the old list, so r + 1 is the position after the deleted one. With
    // rows 0 to 2, deleting row 1 passes on the code of row 2; deleting row 2 finds nothing there
    // and passes the code of an empty position.
    reload(m_positions.value(r + 1).code);
}

// Works without a chosen department too; the grid is read again only when there is one, with the
// current position's code passed on to keep the place.
void TFDefState::SBStateClick()
{
    TFProgress progress(this);
    try {
        staffing::addHeld(
            m_dm.database(),
            progress.progress(QStringLiteral("Идёт обновление штатного расписания ..."), false));
    } catch (const std::exception& e) {
        progress.hide();
        report(e, QStringLiteral("Ошибка при обновлении штатного расписания! "));
        return;
    }
    progress.hide();
    if (m_shown)
        reload(m_positions.value(current()).code);
}

// Gives the positions of the shown department its default doors and level. A false result means
// that no defaults were found; it is reported as an error and the grid is not read again.
void TFDefState::SBFillDefClick()
{
    if (!m_shown)
        return;
    if (!m_messages.question(QStringLiteral(
            "Присвоить всему подразделению маску проходов и уровень доступа заданные по умолчанию?")))
        return;
    const QString node = m_shown->text(0);
    try {
        TFWait wait(this);
        wait.showWith(QStringLiteral("Ждите! Идет обновление..."));
        if (!staffing::fillDepartment(m_dm.database(), selectedCode())) {
            // Hidden by hand, since the message opens while wait is still alive. In the catch
            // below that is not needed: leaving the try block has already destroyed it.
            wait.hide();
            m_messages.error(QStringLiteral("Не найдены турникеты по умолчанию для подразделения ") + node +
                             QStringLiteral("!"));
            return;
        }
    } catch (const std::exception& e) {
        report(e, QStringLiteral("Ошибка при обновлении настроек для подразделения ") + node +
                      QStringLiteral("! "));
        return;
    }
    reload(m_positions.value(current()).code);
}

// Covers the departments of the whole tree and not just the shown one. Failures come in two forms:
// the returned texts are shown one by one and the grid is still reloaded, while an exception ends
// the command with a single message.
void TFDefState::NAllClick()
{
    if (!m_messages.question(
            QStringLiteral("Присвоить всем должностям во всех подразделениях маску проходов и "
                           "уровень доступа заданные по умолчанию?")))
        return;
    TFProgress progress(this);
    QStringList errors;
    try {
        errors =
            staffing::fillAll(m_dm.database(), deptree::allCodes(TreeDep),
                              progress.progress(QStringLiteral("Идёт обновление реквизитов ..."), false));
    } catch (const std::exception& e) {
        progress.hide();
        report(e);
        return;
    }
    progress.hide();
    for (const QString& e : errors)
        m_messages.error(e);
    reload(m_positions.value(current()).code);
}

// Passes on only the department's code and the list of doors, not the ticks or the level on
// screen, so an edit that is not yet posted plays no part in the push. Warnings are collected in
// the result and shown after the progress window is gone.
void TFDefState::NRenewClick()
{
    if (!m_shown)
        return;
    if (!m_messages.question(staffing::pushQuestion(m_shown->text(0))))
        return;
    TFProgress progress(this);
    cardpush::Context ctx{{m_dm.database(), m_dm.session(), m_messages, m_clock, m_send},
                          progress.progress(QStringLiteral("Идет обновление маски турникетов"))};
    cardpush::Result r;
    try {
        r = staffing::pushPositions(ctx, selectedCode(), Doors->doors());
    } catch (const std::exception& e) {
        progress.hide();
        report(e, QStringLiteral("Ошибка при обновлении маски турникетов сотрудникам: "));
        return;
    }
    progress.hide();
    for (const QString& w : r.warnings)
        m_messages.warning(w);
}

// Opens the profession dialog, preset to the current row's profession if there is one. Its result
// is not looked at: the grid is reloaded however the dialog was closed.
void TFDefState::NProfClick()
{
    const int r = current();
    // Taken before the dialog opens, so that the reload afterwards can come back to the same
    // position.
    const int code = m_positions.value(r).code;
    TFProfMask dialog(m_dm, m_messages, this);
    if (r >= 0 && r < m_positions.size())
        dialog.setProfession(m_positions[r].profession);
    execProfMask(dialog);
    reload(code);
}

// The hit is selected through the tree, so an open edit is asked about before the department
// changes. NNextClick() goes on with the same m_search.
void TFDefState::SBFindClick()
{
    if (QTreeWidgetItem* found = findInTree(*m_search, TreeDep, this, execFind, m_messages))
        select(found);
}

void TFDefState::NNextClick()
{
    if (QTreeWidgetItem* found = findNextInTree(*m_search, TreeDep, m_messages))
        select(found);
}

void TFDefState::reject()
{
    // Leaving posts the position under edit, a value still open in a cell
    // included, as the organisation books do.
    if (!post())
        return;
    // Without settings the widths are simply not kept. Panes 0 and 2 are the tree and the doors;
    // the middle one is not stored, as the constructor works it out from these two.
    if (IniFile* ini = m_dm.session().Ini) {
        const QList<int> sizes = Splitter->sizes();
        try {
            ini->writeStrings(QStringLiteral("FDefState"),
                              {{QStringLiteral("TreeWidth"), QString::number(sizes.value(0))},
                               {QStringLiteral("DoorWidth"), QString::number(sizes.value(2))}});
        } catch (const IniWriteError&) {
            // Widths that cannot be kept are not worth a message at closing.
        }
    }
    QDialog::reject();
}
