/*
 * Fills a dialog with two grids of people, one read once in the constructor and one reread for
 * each department shown, and gathers the picks in a single list. Both grids and the list carry the
 * USER_ID in Qt::UserRole beside the name, and that number alone tells people apart. Everything
 * that enters the list passes through add(), which drops repeats. The database is only read, so
 * the result leaves the dialog through chosen(), which the caller reads after the dialog is
 * accepted.
 */
#include "employees/group/TFListSotr.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/TFFindDep.h"
#include "shared/TFWait.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/personname.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 122;

// Column 0 is the personnel number and column 1 the name; fill(), findIn() and the add methods
// rely on these positions.
QTableWidget* personGrid(QWidget* parent, const QString& name)
{
    auto* g = new QTableWidget(0, 2, parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels({QStringLiteral("Таб.№"), QStringLiteral("ФИО")});
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows stay in the order they were read. With sorting on, a row could move as soon as its
    // first cell is set, and fill() would put the name into another person's row.
    g->setSortingEnabled(false);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Rows USER_ID, FIO, TABN into a grid; the USER_ID rides on the name.
void fill(QTableWidget* grid, const QList<QVariantList>& rows)
{
    // Going through zero rows drops the old selection and current row too. Otherwise
    // addFromDepartment() could take a row number left over from the former department.
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        grid->setItem(i, 0, new QTableWidgetItem(rows[i][2].toString()));
        auto* name = new QTableWidgetItem(rows[i][1].toString());
        name->setData(Qt::UserRole, rows[i][0].toInt());
        grid->setItem(i, 1, name);
    }
}

// "Выделить всех" / "Снять выделение" on a view.
void selectionMenu(QAbstractItemView* view)
{
    // With this policy Qt builds the context menu from the actions attached to the view itself, so
    // no menu has to be created or shown by hand.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    addCommand(view, QStringLiteral("Выделить всех"), {}, [view] {
        view->selectAll();
    })->setObjectName(QStringLiteral("actSelectAll"));
    addCommand(view, QStringLiteral("Снять выделение"), {}, [view] {
        view->clearSelection();
    })->setObjectName(QStringLiteral("actClearSelection"));
}

} // namespace

TFListSotr::TFListSotr(TMainDM& dm, TDMFirm& firm, const QTreeWidget* tree, const TOperatorSession& session,
                       IMessages& messages, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_firm(firm), m_messages(messages)
{
    setObjectName(QStringLiteral("FListSotr"));
    setWindowTitle(QStringLiteral("Редактирование списка сотрудников"));
    setProperty("helpContext", HelpContext);

    RBAll = new QRadioButton(QStringLiteral("Из списка по алфавиту"), this);
    RBDep = new QRadioButton(QStringLiteral("Из подразделения"), this);
    RBAll->setChecked(true);
    GridAll = personGrid(this, QStringLiteral("GridAll"));
    // One row at a time is enough here, since addCurrentFromAll() takes only the current row,
    // while GridDep below allows a multiple selection.
    GridAll->setSelectionMode(QAbstractItemView::SingleSelection);
    EFio = new QLineEdit(this);
    EFio->setObjectName(QStringLiteral("EFio"));
    ETab = new QLineEdit(this);
    ETab->setObjectName(QStringLiteral("ETab"));
    SBAddAll = new QToolButton(this);
    SBAddAll->setObjectName(QStringLiteral("SBAddAll"));
    SBAddAll->setArrowType(Qt::RightArrow);
    ComboDep = bookBox(this);
    ComboDep->setObjectName(QStringLiteral("ComboDep"));
    SBFindDep = new QPushButton(QStringLiteral("Поиск подразделения"), this);
    SBFindDep->setObjectName(QStringLiteral("SBFindDep"));
    GridDep = personGrid(this, QStringLiteral("GridDep"));
    GridDep->setSelectionMode(QAbstractItemView::ExtendedSelection);
    selectionMenu(GridDep);
    SBAddDep = new QToolButton(this);
    SBAddDep->setObjectName(QStringLiteral("SBAddDep"));
    SBAddDep->setArrowType(Qt::RightArrow);
    LBName = new QListWidget(this);
    LBName->setObjectName(QStringLiteral("LBName"));
    LBName->setSelectionMode(QAbstractItemView::ExtendedSelection);
    selectionMenu(LBName);
    SBDel = new QToolButton(this);
    SBDel->setObjectName(QStringLiteral("SBDel"));
    SBDel->setArrowType(Qt::LeftArrow);
    auto* buttons = new QDialogButtonBox(this);
    BBSave = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));

    auto* layout = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(RBAll);
    auto* find = new QGridLayout;
    find->addWidget(new QLabel(QStringLiteral("Поиск по ФИО:"), this), 0, 0);
    find->addWidget(EFio, 0, 1);
    find->addWidget(new QLabel(QStringLiteral("Поиск по таб.№:"), this), 1, 0);
    find->addWidget(ETab, 1, 1);
    left->addLayout(find);
    auto* allRow = new QHBoxLayout;
    allRow->addWidget(GridAll, 1);
    allRow->addWidget(SBAddAll);
    left->addLayout(allRow);
    left->addWidget(RBDep);
    auto* depRow = new QHBoxLayout;
    depRow->addWidget(ComboDep, 1);
    depRow->addWidget(SBFindDep);
    left->addLayout(depRow);
    auto* depGrid = new QHBoxLayout;
    depGrid->addWidget(GridDep, 1);
    depGrid->addWidget(SBAddDep);
    left->addLayout(depGrid);
    layout->addLayout(left, 0, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Список сотрудников"), this));
    auto* chosenRow = new QHBoxLayout;
    chosenRow->addWidget(SBDel);
    chosenRow->addWidget(LBName, 1);
    right->addLayout(chosenRow);
    layout->addLayout(right, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);

    // Both a missing tree and a cancelled picker give 0, which the search button takes as nothing
    // chosen. The tree pointer is captured as it is, so the tree must outlive this dialog whenever
    // the default picker can run.
    findDepartment = [this, tree]() {
        if (!tree)
            return 0;
        TFFindDep picker(tree, m_messages, this);
        return picker.exec() == QDialog::Accepted ? picker.CdDep : 0;
    };

    // textChanged fires on every edit, so the current row of GridAll follows the typing letter by
    // letter.
    connect(EFio, &QLineEdit::textChanged, this, &TFListSotr::findByName);
    connect(ETab, &QLineEdit::textChanged, this, &TFListSotr::findByTabN);
    addButtonCommand(this, SBAddAll, [this] { addCurrentFromAll(); });
    addButtonCommand(this, SBAddDep, [this] { addFromDepartment(); });
    addButtonCommand(this, SBDel, [this] { removeSelected(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // activated comes only from the user's own choice, not from setCurrentIndex(). The search
    // button below therefore has to call showDepartment() itself, and doing so does not read the
    // department twice.
    connect(ComboDep, &QComboBox::activated, this, [this](int i) {
        RBDep->setChecked(true);
        showDepartment(ComboDep->itemData(i).toInt());
    });
    connect(SBFindDep, &QPushButton::clicked, this, [this] {
        const int code = findDepartment();
        if (code <= 0)
            return;
        const int i = ComboDep->findData(code);
        if (i >= 0)
            ComboDep->setCurrentIndex(i);
        RBDep->setChecked(true);
        showDepartment(code);
    });

    // One read-only transaction serves both start-up queries. Each query lives in its own block,
    // so it is destroyed before the commit.
    db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
    tr.start();
    {
        db::Query q(tr, dm.QSt.sql());
        q.exec(dm.QSt.params());
        QList<QVariantList> rows;
        // The three name parts are joined into one, so column 4 of the query becomes element 2 of
        // the row: USER_ID, name, number, the order fill() reads.
        while (q.next())
            rows.append(
                {q.value(0),
                 personname::full(q.value(1).toString(), q.value(2).toString(), q.value(3).toString()),
                 q.value(4)});
        fill(GridAll, rows);
    }
    {
        db::Query q(tr, firm.QDep.sql());
        q.exec(firm.QDep.params());
        // The blank entry with code 0 comes first, so the box opens with no department chosen,
        // matching the still empty GridDep.
        ComboDep->addItem(QString(), 0);
        while (q.next())
            ComboDep->addItem((session.FullDepNames ? q.value(QStringLiteral("FULL_NAME"))
                                                    : q.value(QStringLiteral("NAME")))
                                  .toString(),
                              q.value(QStringLiteral("CODE")).toInt());
    }
    tr.commit();
    // A current row from the start lets the add button work before any click. With no rows the
    // current row stays -1, which addCurrentFromAll() checks.
    if (GridAll->rowCount() > 0)
        GridAll->setCurrentCell(0, 1);
}

// Replaces the whole list. Because the people go through add(), a USER_ID given twice appears
// once, under the name that came first.
void TFListSotr::setChosen(const QList<ChosenPerson>& people)
{
    LBName->clear();
    for (const ChosenPerson& p : people)
        add(p.first, p.second);
}

// Returns the people in the order shown, which is the order they were added.
QList<ChosenPerson> TFListSotr::chosen() const
{
    QList<ChosenPerson> out;
    for (int i = 0; i < LBName->count(); ++i)
        out.append({LBName->item(i)->data(Qt::UserRole).toInt(), LBName->item(i)->text()});
    return out;
}

// Compares USER_IDs, not names, so two namesakes can both be in the list. With 5 and 9 present,
// adding 9 changes nothing and adding 12 makes a third entry at the end.
void TFListSotr::add(int userId, const QString& name)
{
    for (int i = 0; i < LBName->count(); ++i)
        if (LBName->item(i)->data(Qt::UserRole).toInt() == userId)
            return;
    // Constructing the item with the list as its parent also appends it and gives the list
    // ownership.
    auto* item = new QListWidgetItem(name, LBName);
    item->setData(Qt::UserRole, userId);
}

void TFListSotr::findIn(int column, const QString& text)
{
    // Every string starts with the empty string, so without this return clearing a search field
    // would jump to the first row.
    if (text.isEmpty())
        return;
    // The scan runs from the top and stops at the first match. When nothing matches, the current
    // row stays where it was. Every cell must hold an item, which fill() ensures.
    for (int r = 0; r < GridAll->rowCount(); ++r)
        if (GridAll->item(r, column)->text().startsWith(text, Qt::CaseInsensitive)) {
            // The name cell becomes current even when the match was in the number column, so both
            // searches leave the grid in the same state.
            GridAll->setCurrentCell(r, 1);
            GridAll->scrollToItem(GridAll->item(r, 1));
            return;
        }
}

void TFListSotr::findByName(const QString& text)
{
    findIn(1, text);
}

void TFListSotr::findByTabN(const QString& text)
{
    findIn(0, text);
}

// Each call reads in a fresh transaction, so choosing the same department again shows its people
// as they are then. The former rows are replaced, while the people already chosen stay in LBName.
void TFListSotr::showDepartment(int code)
{
    TFWait wait(this);
    wait.showWith(QStringLiteral("Ждите! Идет выборка..."));
    db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
    tr.start();
    QList<QVariantList> rows;
    // The rows are reduced to the same three elements as in the constructor. value() gives an
    // empty QVariant for a missing column where operator[] would go out of range.
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(orgsql::QStDep), {code}))
        rows.append({r.value(0), personname::full(r, 1), r.value(4)});
    fill(GridDep, rows);
    tr.commit();
}

void TFListSotr::addCurrentFromAll()
{
    const int r = GridAll->currentRow();
    if (r < 0)
        return;
    const QTableWidgetItem* name = GridAll->item(r, 1);
    add(name->data(Qt::UserRole).toInt(), name->text());
    LBName->scrollToBottom();
}

void TFListSotr::addFromDepartment()
{
    // selectedRows() promises no order, so the row numbers are sorted to add people as the grid
    // shows them: rows picked as 7, 2, 5 are added as 2, 5, 7.
    QList<int> rows;
    for (const QModelIndex& i : GridDep->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    // Clearing the selection does not clear the current row, so this fallback still adds one
    // person then. With neither a selection nor a current row, nothing is added.
    if (rows.isEmpty() && GridDep->currentRow() >= 0)
        rows.append(GridDep->currentRow());
    for (int r : rows) {
        const QTableWidgetItem* name = GridDep->item(r, 1);
        add(name->data(Qt::UserRole).toInt(), name->text());
    }
    LBName->scrollToBottom();
}

void TFListSotr::removeSelected()
{
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems() returns a separate
    // list of pointers, so the removals do not disturb the loop over it.
    qDeleteAll(LBName->selectedItems());
}
