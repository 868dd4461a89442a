/*
 * Edits the enterprises in a grid, with a door list beside it that shows the mask of the current
 * row. A change in a cell or in the doors opens the same edit, held in m_editRow. post gathers the
 * cells and the ticks into one Plant, saves it and queues a reload; if the save fails, the edit
 * stays open. m_filling marks the times when code and not the user changes the widgets, so that no
 * edit starts then.
 */
#include "core/org/TFSprPlant.h"

#include "core/base/bookwindow.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardpush.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/choicedelegate.h"
#include "shared/actionbutton.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace
{

using bookwindow::tool;

// A null QVariant stands for no value and optKey reverses this, so a stored 0 stays a real key
// both ways.
QVariant key(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant();
}

std::optional<int> optKey(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

} // namespace

TFSprPlant::TFSprPlant(TMainDM& dm, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_messages(messages)
{
    setObjectName(QStringLiteral("FSprPlant"));
    setWindowTitle(QStringLiteral("Справочник предприятий"));
    resize(1000, 560);
    Grid = new QTableWidget(0, 4, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Наименование\nпредприятия"), QStringLiteral("Владелец"),
                                     QStringLiteral("Тип пользователя\nдля сотрудников\nпо умолчанию"),
                                     QStringLiteral("Шаблон пропуска\nдля сотрудников\nпо умолчанию")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    bookwindow::fitTitles(Grid);
    // The delegates also give fillRow the names of the keys, so they must exist before the reload
    // at the end of the constructor.
    m_firms = new ChoiceDelegate(plants::firms(dm.database()), Grid);
    m_kinds = new ChoiceDelegate(plants::cardTypes(dm.database()), Grid);
    m_layouts = new ChoiceDelegate(plants::layouts(dm.database()), Grid);
    Grid->setItemDelegateForColumn(ColFirm, m_firms);
    Grid->setItemDelegateForColumn(ColKind, m_kinds);
    Grid->setItemDelegateForColumn(ColShabl, m_layouts);
    Doors = new DoorCheckList(this);

    const bookwindow::NavButtons nav = bookwindow::navButtons(this);
    NavInsert = nav.insert;
    NavDelete = nav.remove;
    NavPost = nav.post;
    NavCancel = nav.cancel;
    SBExit = tool(QStringLiteral("SBExit"), QStringLiteral("Выход"), QStringLiteral("Выход"), this);

    auto* tools = new QHBoxLayout;
    for (QToolButton* b : nav.all())
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(SBExit);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Маска проходов для гостевой карты"), this));
    right->addWidget(Doors);
    auto* body = new QHBoxLayout;
    body->addWidget(Grid, 3);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(body);

    {
        // Built before the first reload, because showRow ticks the mask of the current row in this
        // list.
        db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
        Doors->buildMaskList(tr, dm.session());
        tr.commit();
    }

    bookwindow::connectLeaveRow(
        this, Grid, m_filling, m_editRow, [this] { return post(); }, [this] { showRow(); });
    connect(Grid, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { bookwindow::startEdit(m_filling, m_editRow, item->row()); });
    // The door signal is handled without a row number, so the change counts for the current row.
    connect(Doors, &DoorCheckList::changed, this,
            [this] { bookwindow::startEdit(m_filling, m_editRow, current()); });
    bookwindow::connectRecords(this, Grid, nav, bookwindow::recordCommands(this, ColName));
    takeAction(SBExit, addNamedCommand(this, "NExit", QStringLiteral("Выход"), {}, [this] { reject(); }));
    reload();
}

TFSprPlant::~TFSprPlant() = default;

int TFSprPlant::current() const
{
    return Grid->currentRow();
}

void TFSprPlant::setCurrent(int row)
{
    bookwindow::setCurrentRow(Grid, row);
}

void TFSprPlant::fillRow(int r, const plants::Plant& p)
{
    Grid->setItem(r, ColName, new QTableWidgetItem(p.name));
    // The key in KeyRole is what post reads back; the text is only the name shown for it.
    auto choice = [&](int col, ChoiceDelegate* d, const QVariant& k) {
        auto* item = new QTableWidgetItem(d->nameOf(k));
        item->setData(ChoiceDelegate::KeyRole, k);
        Grid->setItem(r, col, item);
    };
    choice(ColFirm, m_firms, p.firmId);
    choice(ColKind, m_kinds, key(p.cliKind));
    choice(ColShabl, m_layouts, key(p.schemId));
}

void TFSprPlant::setChoice(int row, int column, const QVariant& k)
{
    // The guard below keeps the item change from opening the edit, so it is opened here.
    if (m_editRow < 0)
        m_editRow = row;
    // Expects one of the three choice columns: whatever is not ColFirm or ColKind is looked up
    // among the layouts.
    ChoiceDelegate* d = column == ColFirm ? m_firms : column == ColKind ? m_kinds : m_layouts;
    const bookwindow::Filling filling(m_filling);
    Grid->item(row, column)->setData(ChoiceDelegate::KeyRole, k);
    Grid->item(row, column)->setText(d->nameOf(k));
}

void TFSprPlant::reload(int k)
{
    {
        bookwindow::Filling filling(m_filling);
        m_editRow = -1;
        m_inserting = false;
        // m_rows is assigned only once the read has returned, so a failed read leaves the previous
        // rows in it.
        filling.orReport([this] { m_rows = plants::read(m_dm.database()); },
                         [this](const std::exception& e) { report(e); });
        bookwindow::fillRows(Grid, m_rows, std::bind_front(&TFSprPlant::fillRow, this), &plants::Plant::id,
                             k);
    }
    showRow();
}

void TFSprPlant::showRow()
{
    const bookwindow::Filling filling(m_filling);
    // Cleared first so that no ticks remain when there is no current row. The mask comes from
    // m_rows, so ticks not yet posted are lost here.
    Doors->setTicks({});
    const int r = current();
    if (r >= 0 && r < m_rows.size())
        Doors->applyMask(m_rows[r].gdoors);
}

void TFSprPlant::report(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::Error*>(&e); d && m_dm.handleLostConnection(*d))
        return;
    const auto* d = dynamic_cast<const db::Error*>(&e);
    if (d && d->isUnique())
        m_messages.error(
            QStringLiteral("Нарушено ограничение уникальности. Запись с такими реквизитами уже существует!"));
    else
        m_messages.error(cardpush::errorText(e));
}

void TFSprPlant::insertRow()
{
    if (!post())
        return;
    plants::Plant p;
    try {
        p.id = plants::newId(m_dm.database());
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    // The new row goes to the end: with 5 rows its index is 5, in m_rows as in the grid.
    const int r = int(m_rows.size());
    {
        const bookwindow::Filling filling(m_filling);
        m_rows.append(p);
        Grid->insertRow(r);
        fillRow(r, p);
        Grid->setCurrentCell(r, ColName);
    }
    // Replaces the ticks of the previously current row with those of the new one, since post saves
    // the doors as they stand in the list.
    showRow();
    m_editRow = r;
    m_inserting = true;
}

bool TFSprPlant::post()
{
    // A value still open in a cell goes in first: it may start the edit.
    bookwindow::commitEditor(Grid);
    if (m_editRow < 0)
        return true;
    // Starting from the stored row keeps the id, which no cell shows. A null key stays empty in
    // cliKind and schemId but becomes 0 in firmId.
    plants::Plant p = m_rows[m_editRow];
    p.name = Grid->item(m_editRow, ColName)->text();
    p.firmId = Grid->item(m_editRow, ColFirm)->data(ChoiceDelegate::KeyRole).toInt();
    p.cliKind = optKey(Grid->item(m_editRow, ColKind)->data(ChoiceDelegate::KeyRole));
    p.schemId = optKey(Grid->item(m_editRow, ColShabl)->data(ChoiceDelegate::KeyRole));
    try {
        // Read inside the try, so an exception from it is reported and leaves the edit open, just
        // like a failed save.
        p.gdoors = Doors->mask();
        if (m_inserting)
            plants::insert(m_dm.database(), p);
        else
            plants::update(m_dm.database(), p);
    } catch (const std::exception& e) {
        report(e);
        return false;
    }
    m_editRow = -1;
    m_inserting = false;
    const int id = p.id;
    // Queued because post is also the callback given to connectLeaveRow, and a refill during a row
    // change would replace the rows while the grid is still using them. If the window is destroyed
    // first, Qt drops the call.
    QMetaObject::invokeMethod(
        this, [this, id] { reload(id); }, Qt::QueuedConnection);
    return true;
}

void TFSprPlant::cancel()
{
    // Id 0 can belong to a real row here, the one deleteRow refuses, so dropping a new row asks
    // for -1 instead.
    reload(m_inserting ? -1 : m_rows.value(current()).id);
}

void TFSprPlant::deleteRow()
{
    const int r = current();
    if (r < 0 || r >= m_rows.size())
        return;
    if (m_inserting && r == m_editRow) {
        cancel();
        return;
    }
    // The row with id 0 can be edited but not deleted, and this is said before the question is
    // asked.
    if (m_rows[r].id == 0) {
        m_messages.warning(plants::serviceRowText());
        return;
    }
    if (!m_messages.question(plants::deleteQuestion()))
        return;
    try {
        if (plants::remove(m_dm.database(), m_rows[r].id) == plants::DeleteResult::HasChildren) {
            m_messages.information(plants::childrenText());
            return;
        }
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    // The list still dates from before the deletion, so r + 1 is the row that followed. For the
    // last row value() gives a default Plant and does not read past the end.
    reload(m_rows.value(r + 1).id);
}

void TFSprPlant::reject()
{
    // Leaving posts the row under edit, a value still open in a cell included.
    if (!post())
        return;
    QDialog::reject();
}
