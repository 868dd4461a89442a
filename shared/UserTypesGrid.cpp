/*
 * Lets the operator edit user types in a table and writes each row to the database. openList reads
 * the types and addRow turns each into a table row, whose name item also carries the key, the
 * dirty flag and the texts as read. Typing or picking marks the row dirty; leaving the row, post()
 * or leave() then sends it through postRow, which inserts when the key is 0 and updates otherwise.
 * m_filling is raised around the class's own changes to the table, so that the signal handlers
 * take only the operator's changes for edits.
 */
#include "shared/UserTypesGrid.h"

#include "shared/db.h"
#include "shared/messages.h"
#include "shared/opencell.h"
#include "shared/refusal.h"
#include "shared/usertypes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// These roles live on the ColName item of each row. cliKind, isDirty and postRow read that item
// unchecked, so a row must not be left without one.
constexpr int RoleCliKind = Qt::UserRole;
constexpr int RoleDirty = Qt::UserRole + 1;
constexpr int RoleStored = Qt::UserRole + 2; // the texts as read (fieldtext::Kept)

} // namespace

UserTypesGrid::UserTypesGrid(db::Database& database, IMessages& messages, Options options, QWidget* parent)
    : QWidget(parent), m_db(database), m_messages(messages), m_options(options)
{
    GridTp = new QTableWidget(0, 3, this);
    GridTp->setObjectName(QStringLiteral("GridTp"));
    GridTp->setHorizontalHeaderLabels(
        {QStringLiteral("Тип"), QStringLiteral("Использовать"), QStringLiteral("Префикс")});
    GridTp->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    GridTp->horizontalHeader()->setSectionResizeMode(ColKind, QHeaderView::ResizeToContents);
    GridTp->horizontalHeader()->setSectionResizeMode(ColPrefix, QHeaderView::ResizeToContents);
    // The prefix is kept as read when its column is not shown.
    GridTp->setColumnHidden(ColPrefix, !m_options.showPrefix);
    GridTp->verticalHeader()->setVisible(false);
    GridTp->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridTp->setSelectionMode(QAbstractItemView::SingleSelection);

    BBInsert = new QPushButton(QStringLiteral("Добавить"), this);
    BBInsert->setObjectName(QStringLiteral("BBInsert"));
    BBDelete = new QPushButton(QStringLiteral("Удалить"), this);
    BBDelete->setObjectName(QStringLiteral("BBDelete"));

    auto* navigator = new QHBoxLayout;
    navigator->addWidget(BBInsert);
    navigator->addWidget(BBDelete);
    navigator->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(navigator);
    layout->addWidget(GridTp);

    connect(BBInsert, &QPushButton::clicked, this, &UserTypesGrid::insertRow);
    connect(BBDelete, &QPushButton::clicked, this, &UserTypesGrid::deleteCurrent);
    // A ColKind cell holds a combo box instead of an item, so addRow connects its changes
    // separately.
    connect(GridTp, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->column() != ColKind)
            setDirty(item->row(), true);
    });
    // Leaving an edited row posts it, as a data grid does.
    connect(GridTp, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        // previousRow is -1 when no cell was current, and it can lie past the end once rows are
        // gone. A move between columns of one row posts nothing.
        if (!m_filling && previousRow >= 0 && previousRow != row && previousRow < GridTp->rowCount() &&
            isDirty(previousRow))
            postRow(previousRow);
    });

    openList();
}

void UserTypesGrid::openList()
{
    QList<usertypes::UserType> types;
    try {
        types = usertypes::byKind(m_db);
    } catch (const db::Error& e) {
        m_messages.error(e.text());
    }
    // Emptying the table can move the current cell, and the flag keeps that from posting a row
    // that is being dropped. After a failed read types is empty, so the table is left empty too.
    m_filling = true;
    GridTp->setRowCount(0);
    m_filling = false;
    for (const usertypes::UserType& t : types)
        addRow(t.cliKind, t.name, t.indication, t.prefix, t.stored);
}

void UserTypesGrid::addRow(int cliKind, const QString& name, const QString& indication, const QString& prefix,
                           const fieldtext::Kept& stored)
{
    m_filling = true;
    const int row = GridTp->rowCount();
    GridTp->insertRow(row);
    auto* item = new QTableWidgetItem(name);
    item->setData(RoleCliKind, cliKind);
    item->setData(RoleDirty, false);
    // Not shown or edited here: postRow hands these texts back along with the edited ones.
    item->setData(RoleStored, QVariantHash(stored));
    GridTp->setItem(row, ColName, item);
    GridTp->setItem(row, ColPrefix, new QTableWidgetItem(prefix));
    auto* box = new QComboBox;
    box->addItem(QString());
    for (const QString& v : usertypes::kindValues())
        box->addItem(usertypes::kindText(v), v);
    // findData gives -1 for an indication that is not in the list, and qMax raises it to 0, the
    // blank entry added first.
    box->setCurrentIndex(qMax(0, box->findData(indication)));
    GridTp->setCellWidget(row, ColKind, box);
    // The row is looked up when the signal comes: after row 2 is deleted, the box built in row 5
    // sits in row 4, and a captured number would mark the wrong row.
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
        if (!m_filling)
            setDirty(rowOf(box), true);
    });
    m_filling = false;
}

// Finds the row by comparing widget pointers; the -1 for a box not in the table is ignored by
// setDirty.
int UserTypesGrid::rowOf(const QWidget* cellWidget) const
{
    for (int r = 0; r < GridTp->rowCount(); ++r)
        if (GridTp->cellWidget(r, ColKind) == cellWidget)
            return r;
    return -1;
}

QComboBox* UserTypesGrid::kindBox(int row) const
{
    return qobject_cast<QComboBox*>(GridTp->cellWidget(row, ColKind));
}

int UserTypesGrid::cliKind(int row) const
{
    return GridTp->item(row, ColName)->data(RoleCliKind).toInt();
}

bool UserTypesGrid::isDirty(int row) const
{
    return GridTp->item(row, ColName)->data(RoleDirty).toBool();
}

void UserTypesGrid::setDirty(int row, bool dirty)
{
    if (row < 0)
        return;
    // setData emits itemChanged for this role as well. Without the flag, the handler would answer
    // a cleared mark by setting it again.
    m_filling = true;
    GridTp->item(row, ColName)->setData(RoleDirty, dirty);
    m_filling = false;
}

void UserTypesGrid::insertRow()
{
    // Key 0 makes postRow insert the row. It is marked dirty at once, so leaving it posts it even
    // when nothing was typed.
    addRow(0, QString(), QString(), QString());
    const int row = GridTp->rowCount() - 1;
    setDirty(row, true);
    GridTp->setCurrentCell(row, ColName);
    GridTp->editItem(GridTp->item(row, ColName));
}

// A refused row stays dirty with its texts in place, so it can be corrected and posted again.
bool UserTypesGrid::postRow(int row)
{
    usertypes::UserType t;
    t.cliKind = cliKind(row);
    t.name = GridTp->item(row, ColName)->text();
    t.indication = kindBox(row)->currentData().toString();
    t.prefix = GridTp->item(row, ColPrefix)->text();
    t.stored = GridTp->item(row, ColName)->data(RoleStored).toHash();
    const bool inserted = t.cliKind == 0;
    try {
        if (inserted) {
            const int n = usertypes::insert(m_db, t);
            // With the new key on the row, a later edit updates the record instead of inserting it
            // a second time.
            m_filling = true;
            GridTp->item(row, ColName)->setData(RoleCliKind, n);
            m_filling = false;
        } else {
            usertypes::update(m_db, t);
        }
    } catch (const Refusal& r) {
        m_messages.error(r.text());
        return false;
    } catch (const db::Error& e) {
        m_messages.error(e.text());
        return false;
    }
    setDirty(row, false);
    if (inserted && m_options.reopenAfterInsert)
        openList();
    emit posted(inserted);
    return true;
}

bool UserTypesGrid::post()
{
    // A name still open in its cell goes in first: it may make the row edited.
    opencell::commit(GridTp);
    bool ok = true;
    // postRow stands left of &&, so an earlier refusal does not short-circuit it; results of true,
    // false, true give false.
    for (int r = 0; r < GridTp->rowCount(); ++r)
        if (isDirty(r))
            ok = postRow(r) && ok;
    return ok;
}

bool UserTypesGrid::edited() const
{
    for (int r = 0; r < GridTp->rowCount(); ++r)
        if (isDirty(r))
            return true;
    return false;
}

bool UserTypesGrid::leave()
{
    // Must come before edited(): a name still being typed has not marked its row yet, and the
    // question would be skipped.
    opencell::commit(GridTp);
    if (!edited() || !m_messages.question(QStringLiteral("Сохранить изменения?")))
        return true;
    return post();
}

void UserTypesGrid::deleteCurrent()
{
    const int row = GridTp->currentRow();
    if (row < 0)
        return;
    if (!m_messages.question(QStringLiteral("Удалить запись?")))
        return;
    // A row with key 0 has no record, so it is only taken out of the table. For a saved row the
    // record goes first, and a failure returns with the row still shown.
    const int n = cliKind(row);
    if (n != 0) {
        try {
            usertypes::remove(m_db, n);
        } catch (const Refusal& r) {
            m_messages.warning(r.text());
            return;
        } catch (const db::Error& e) {
            m_messages.error(e.text());
            return;
        }
    }
    // Removing the current row moves the current cell, which must not set off a post.
    m_filling = true;
    GridTp->removeRow(row);
    m_filling = false;
    emit posted(false);
}
