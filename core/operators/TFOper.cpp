/*
 * Shows the operators in a read-only grid and starts adding, editing, deleting and sorting. The
 * statement in m_lines, the rows in m_rows and the grid's model belong together: reopen() runs the
 * statement and rebuilds both, so a grid row number is also an index into m_rows. The commands
 * note what they need from the current row, do their work and then call reopen() with the OPER_ID
 * that should be current afterwards. Exceptions in these commands end in
 * operators::reportActionError.
 */
#include "core/operators/TFOper.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/operators/TFAttrOper.h"
#include "core/operators/operators.h"
#include "shared/actionbutton.h"
#include "shared/messages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace
{

// The grid's columns: title and field.
struct Column {
    const char* title;
    // Handed to operators::orderLine on a title click, so it must name a column of TabOper.
    const char* field;
};
// The order here is the order of the cells that reopen() appends; a column added or moved in one
// place must be changed in the other.
const Column kColumns[] = {
    {"Фамилия", "F_Name"},         {"Имя", "S_Name"},           {"Отчество", "M_Name"},
    {"Имя в системе", "Nickname"}, {"Предприятие", "PLANT_ID"}, {"Супер админ", "SA"},
};

QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

} // namespace

TFOper::TFOper(TMainDM& dm, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_messages(messages), m_lines(operators::listStatement())
{
    setObjectName(QStringLiteral("FOper"));
    setWindowTitle(QStringLiteral("Операторы"));
    setProperty("helpContext", 109);
    resize(760, 420);

    SBInsert =
        toolButton(this, "SBInsert", QStringLiteral("Добавить оператора"), QStyle::SP_FileDialogNewFolder);
    SBEdit = toolButton(this, "SBEdit", QStringLiteral("Редактировать свойства оператора"),
                        QStyle::SP_FileDialogDetailedView);
    SBDelete = toolButton(this, "SBDelete", QStringLiteral("Удалить оператора"), QStyle::SP_TrashIcon);
    NavFirst = toolButton(this, "NavFirst", QStringLiteral("Первая запись"), QStyle::SP_MediaSkipBackward);
    NavPrior =
        toolButton(this, "NavPrior", QStringLiteral("Предыдущая запись"), QStyle::SP_MediaSeekBackward);
    NavNext = toolButton(this, "NavNext", QStringLiteral("Следующая запись"), QStyle::SP_MediaSeekForward);
    NavLast = toolButton(this, "NavLast", QStringLiteral("Последняя запись"), QStyle::SP_MediaSkipForward);
    SBExit = toolButton(this, "SBExit", QStringLiteral("Выход"), QStyle::SP_DialogCloseButton);
    SBExit->setText(QStringLiteral("Выход"));
    SBExit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_model = new QStandardItemModel(0, std::size(kColumns), this);
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
        m_model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kColumns[c].title));
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->horizontalHeader()->setSectionsClickable(true);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);

    addButtonCommand(this, SBInsert, [this] { SBInsertClick(); });
    QAction* edit = addButtonCommand(this, SBEdit, [this] { SBEditClick(); });
    addButtonCommand(this, SBDelete, [this] { SBDeleteClick(); });
    addButtonCommand(this, SBExit, [this] { reject(); });
    // A double click runs the same action as the edit button.
    connect(DBGridEh1, &QTableView::doubleClicked, edit, &QAction::trigger);
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < static_cast<int>(std::size(kColumns)))
            DBGridEh1TitleBtnClick(QString::fromLatin1(kColumns[section].field));
    });
    // Builds the handler of a navigation button: row computes the wanted row from the current one
    // and the count, and the clamp keeps it in range. With 5 rows, next on row 4 gives 5 and stays
    // on 4; prior with no current row gives -2 and lands on 0.
    auto moveTo = [this](auto row) {
        return [this, row] {
            const int count = m_model->rowCount();
            // With no rows the upper bound would be -1, below the lower one, which std::clamp does
            // not allow.
            if (count == 0)
                return;
            const int target = std::clamp(row(currentRow(), count), 0, count - 1);
            DBGridEh1->setCurrentIndex(m_model->index(target, 0));
        };
    };
    addButtonCommand(this, NavFirst, moveTo([](int, int) { return 0; }));
    addButtonCommand(this, NavPrior, moveTo([](int cur, int) { return cur - 1; }));
    addButtonCommand(this, NavNext, moveTo([](int cur, int) { return cur + 1; }));
    addButtonCommand(this, NavLast, moveTo([](int, int count) { return count - 1; }));

    auto* bar = new QHBoxLayout;
    for (QToolButton* b : {SBInsert, SBEdit, SBDelete, NavFirst, NavPrior, NavNext, NavLast})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(SBExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);

    // FormCreate: the enterprise names, then the list.
    {
        // The transaction ends with this block, before reopen() starts its own. The names are read
        // once, so they stay as they were when the dialog was built.
        db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
        for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(firmsql::QPlant)))
            m_plants.insert(r.value(0).toInt(), r.value(1).toString());
        tr.commit();
    }
    // 0 asks for no particular operator, so the first row becomes current.
    reopen(0);
}

int TFOper::currentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Reads the rows again with the current statement, rebuilds the grid and makes operator operId
// current, or the first row when operId is 0 or not in the list. With OPER_ID 7, 3, 9 in the rows
// and operId 3, row 1 is selected.
void TFOper::reopen(int operId)
{
    // Read before the grid is cleared: if the select throws, the old rows and the old grid still
    // match.
    m_rows = login::readOperators(m_dm.database(), m_lines.join(QLatin1Char('\n')));
    m_model->setRowCount(0);
    int target = m_rows.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const login::OperatorRow& o = m_rows[r];
        // An enterprise number without a known name shows as an empty cell.
        const QString plant = o.PLANT_ID.isNull() ? QString() : m_plants.value(o.PLANT_ID.toInt());
        // Shown ticked or not; the list itself changes nothing.
        auto* adm = new QStandardItem;
        adm->setCheckState(o.SA == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
        adm->setFlags(adm->flags() & ~Qt::ItemIsUserCheckable);
        m_model->appendRow({new QStandardItem(o.F_NAME), new QStandardItem(o.S_NAME),
                            new QStandardItem(o.M_NAME), new QStandardItem(o.NICKNAME),
                            new QStandardItem(plant), adm});
        if (operId != 0 && o.OPER_ID == operId)
            target = r;
    }
    if (target >= 0)
        DBGridEh1->setCurrentIndex(m_model->index(target, 0));
}

void TFOper::DBGridEh1TitleBtnClick(const QString& field)
{
    // The operator is noted by OPER_ID before the reread, because after sorting the same row
    // number can belong to another one.
    const int row = currentRow();
    const int operId = row >= 0 ? m_rows[row].OPER_ID : 0;
    // Only the last line is replaced, so the new order takes the place of the previous one instead
    // of being added to it.
    m_lines.last() = operators::orderLine(field);
    try {
        reopen(operId);
    } catch (const std::exception&) {
        operators::reportActionError(m_messages, m_dm);
    }
}

void TFOper::SBInsertClick()
{
    try {
        // The editor is local to the try block, so it is already destroyed when the handler below
        // reports an error.
        TFAttrOper editor(m_dm, m_messages, this);
        editor.InsMod = true;
        // Only an accepted editor causes a reread; its CdOper tells which row to select.
        if ((execEditor ? execEditor(editor) : editor.exec()) == QDialog::Accepted)
            reopen(editor.CdOper);
    } catch (const std::exception&) {
        operators::reportActionError(m_messages, m_dm);
    }
}

void TFOper::SBEditClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    try {
        TFAttrOper editor(m_dm, m_messages, this);
        // The row number fits m_rows because reopen() fills the rows and the grid together.
        editor.fill(m_rows[row]);
        if ((execEditor ? execEditor(editor) : editor.exec()) == QDialog::Accepted)
            reopen(editor.CdOper);
    } catch (const std::exception&) {
        operators::reportActionError(m_messages, m_dm);
    }
}

void TFOper::SBDeleteClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const int operId = m_rows[row].OPER_ID;
    // Operator 1 is refused before the question is asked. operators::deleteOperator has no such
    // check, so another caller would have to make it.
    if (operId == 1) {
        m_messages.error(QStringLiteral("Администратор не может быть удалён!"));
        return;
    }
    if (!m_messages.question(QStringLiteral("Удалить оператора?")))
        return;
    try {
        // The delete is committed by itself, so an error in the reread that follows does not undo
        // it.
        operators::deleteOperator(m_dm, operId);
        reopen(0);
    } catch (const std::exception&) {
        operators::reportActionError(m_messages, m_dm);
    }
}
