/*
 * Shows a book's rows in an editable grid and saves them one row at a time. Row r of the grid is
 * m_rows[r], and m_gridCol leads from a table column to its grid column. The first change to a row
 * makes it m_editRow; post() checks and writes it, then queues a reload, so m_rows keeps the old
 * values until that runs. Commands that would leave the row call post() first and stop if it
 * returns false. Changes the program itself makes to cells are wrapped in a Filling guard, so that
 * they do not count as edits.
 */
#include "vehicles/books/bookdialog.h"

#include "core/org/choicedelegate.h"
#include "shared/actionbutton.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// A text column whose editor takes at most the column's length, typed or
// pasted.
class LengthDelegate : public QStyledItemDelegate
{
public:
    LengthDelegate(int length, QObject* parent) : QStyledItemDelegate(parent), m_length(length) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        // A width of 0 means that no length is given, so the editor stays unlimited.
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && m_length > 0)
            edit->setMaxLength(m_length);
        return w;
    }

private:
    int m_length;
};

// A text column with a list of values to pick, any text still typed.
class PickListDelegate : public QStyledItemDelegate
{
public:
    PickListDelegate(QStringList values, int length, QObject* parent)
        : QStyledItemDelegate(parent), m_values(std::move(values)), m_length(length)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // Typed text goes into the cell only and is not added to the list of the editor.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(m_values);
        if (m_length > 0)
            combo->lineEdit()->setMaxLength(m_length);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The combo is editable, so a value that is not in the list is still shown.
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }

private:
    QStringList m_values;
    int m_length;
};

} // namespace

BookDialog::BookDialog(db::Database& database, IMessages& messages, IErrorReporter& errors,
                       vbook::Table table, QWidget* parent)
    : QDialog(parent), m_db(database), m_messages(messages), m_errors(errors), m_table(std::move(table))
{
    QStringList titles;
    for (const vbook::Column& c : m_table.columns) {
        // Hidden columns get -1 and the others count up: Text, Hidden, Key gives 0, -1, 1. The
        // size is taken before the title is added, so it is the index of the coming column.
        m_gridCol << (c.kind == vbook::Kind::Hidden ? -1 : int(titles.size()));
        if (c.kind != vbook::Kind::Hidden)
            titles << c.title;
        // One slot for each table column, Hidden ones included, so that m_choices and
        // m_table.columns share an index.
        m_choices << nullptr;
    }
    Grid = new QTableWidget(0, int(titles.size()), this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(titles);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < m_table.columns.size(); ++i)
        if (m_table.columns[i].kind == vbook::Kind::Text)
            Grid->setItemDelegateForColumn(m_gridCol[i], new LengthDelegate(m_table.columns[i].width, Grid));

    const bookwindow::NavButtons nav = bookwindow::navButtons(this);
    NavFirst = nav.first;
    NavPrior = nav.prior;
    NavNext = nav.next;
    NavLast = nav.last;
    NavInsert = nav.insert;
    NavDelete = nav.remove;
    NavEdit = nav.edit;
    NavPost = nav.post;
    NavCancel = nav.cancel;
    BBSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    BBSelect->setObjectName(QStringLiteral("BBSelect"));
    BBExit = new QPushButton(QStringLiteral("Выход"), this);
    BBExit->setObjectName(QStringLiteral("BBExit"));

    m_tools = new QHBoxLayout;
    for (QToolButton* b : nav.all())
        m_tools->addWidget(b);
    m_tools->addStretch();
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    m_buttons->addWidget(BBSelect);
    m_buttons->addWidget(BBExit);
    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(m_tools);
    m_layout->addWidget(Grid);
    m_layout->addLayout(m_buttons);

    bookwindow::connectLeaveRow(
        this, Grid, m_filling, m_editRow, [this] { return post(); }, [] {});
    // Runs for program changes too, hence m_filling is passed along to tell them from the user's.
    connect(Grid, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { bookwindow::startEdit(m_filling, m_editRow, item->row()); });
    bookwindow::connectRecords(this, Grid, nav, bookwindow::recordCommands(this, 0));
    addButtonCommand(this, BBSelect, [this] { BBSelectClick(); });
    addButtonCommand(this, BBExit, [this] { reject(); });
}

BookDialog::~BookDialog() = default;

int BookDialog::current() const
{
    return Grid->currentRow();
}

void BookDialog::setCurrent(int row)
{
    bookwindow::setCurrentRow(Grid, row);
}

// Index in m_rows, which is also the grid row, whether or not the filter hides it; -1 when the
// code is not loaded.
int BookDialog::rowOf(int code) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].code == code)
            return i;
    return -1;
}

int BookDialog::gridColumn(const char* field) const
{
    const int i = vbook::columnOf(m_table, field);
    return i < 0 ? -1 : m_gridCol[i];
}

// Adds a column that belongs to no table field. Its cells are made by fillRow(), so rows already
// in the grid get theirs at the next reload, and decorate() is the place to fill them.
void BookDialog::addGridColumn(const QString& title)
{
    const int c = Grid->columnCount();
    Grid->insertColumn(c);
    Grid->setHorizontalHeaderItem(c, new QTableWidgetItem(title));
}

void BookDialog::setChoices(const char* field, const QList<std::pair<int, QString>>& choices)
{
    const int i = vbook::columnOf(m_table, field);
    if (i < 0)
        return;
    auto* d = new ChoiceDelegate(choices, Grid);
    // The new delegate is set before the old one is released, so the column does not keep pointing
    // at a deleted one.
    Grid->setItemDelegateForColumn(m_gridCol[i], d);
    if (m_choices[i])
        m_choices[i]->deleteLater();
    m_choices[i] = d;
    // Only the shown names change here, not the keys, so this must not start an edit.
    const bookwindow::Filling filling(m_filling);
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (QTableWidgetItem* item = Grid->item(r, m_gridCol[i]))
            item->setText(d->nameOf(item->data(ChoiceDelegate::KeyRole)));
}

void BookDialog::setPickList(const char* field, const QStringList& values)
{
    const int i = vbook::columnOf(m_table, field);
    if (i < 0)
        return;
    // Fetched before it is replaced, as the grid forgets it afterwards.
    QAbstractItemDelegate* old = Grid->itemDelegateForColumn(m_gridCol[i]);
    Grid->setItemDelegateForColumn(m_gridCol[i],
                                   new PickListDelegate(values, m_table.columns[i].width, Grid));
    if (old)
        old->deleteLater();
}

// Makes new items for the whole row. Both callers, reload() and insertRow(), hold a Filling guard,
// without which setting the items would look like an edit.
void BookDialog::fillRow(int r, const vbook::Row& row)
{
    for (int i = 0; i < m_table.columns.size(); ++i) {
        if (m_gridCol[i] < 0)
            continue;
        const QVariant v = row.values.value(i);
        auto* item = new QTableWidgetItem;
        if (m_table.columns[i].kind == vbook::Kind::Text) {
            item->setText(v.toString());
        } else {
            // The key is the value that gets saved; the text is only its name from the choices, or
            // the bare key when the column has none.
            item->setData(ChoiceDelegate::KeyRole, v);
            item->setText(m_choices[i] ? m_choices[i]->nameOf(v) : v.toString());
        }
        Grid->setItem(r, m_gridCol[i], item);
    }
    // Columns from own onwards came from addGridColumn(). With a mapping of 0, -1, 1 own is 2, so
    // grid column 2 is the first extra one; these are read-only.
    const int own = int(std::count_if(m_gridCol.cbegin(), m_gridCol.cend(), [](int c) { return c >= 0; }));
    for (int c = own; c < Grid->columnCount(); ++c) {
        auto* item = new QTableWidgetItem;
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        Grid->setItem(r, c, item);
    }
    // Last, so that a subclass finds an item in each cell of the row.
    decorate(r, row);
}

// What the cell holds now, including unsaved changes; a Hidden field comes from m_rows instead. An
// unknown field or a row out of range gives an invalid QVariant.
QVariant BookDialog::value(int row, const char* field) const
{
    const int i = vbook::columnOf(m_table, field);
    if (i < 0 || row < 0 || row >= m_rows.size())
        return {};
    if (m_gridCol[i] < 0)
        return m_rows[row].values.value(i);
    QTableWidgetItem* item = Grid->item(row, m_gridCol[i]);
    if (!item)
        return {};
    return m_table.columns[i].kind == vbook::Kind::Text ? QVariant(item->text())
                                                        : item->data(ChoiceDelegate::KeyRole);
}

void BookDialog::setValue(int row, const char* field, const QVariant& v)
{
    const int i = vbook::columnOf(m_table, field);
    if (i < 0 || m_gridCol[i] < 0 || row < 0 || row >= m_rows.size())
        return;
    QTableWidgetItem* item = Grid->item(row, m_gridCol[i]);
    if (m_table.columns[i].kind == vbook::Kind::Text) {
        // No guard here: the itemChanged signal starts the edit by itself.
        item->setText(v.toString());
    } else {
        // A key needs two changes to its item, so the edit is started once by hand. This has to
        // come before the guard, which would otherwise make startEdit() take it for filling.
        bookwindow::startEdit(m_filling, m_editRow, row);
        const bookwindow::Filling filling(m_filling);
        item->setData(ChoiceDelegate::KeyRole, v);
        item->setText(m_choices[i] ? m_choices[i]->nameOf(v) : v.toString());
    }
}

vbook::Row BookDialog::rowFromGrid(int r) const
{
    // Starting from the loaded row keeps what the grid does not hold: the code, the Hidden values
    // and the texts as stored.
    vbook::Row row = m_rows[r];
    for (int i = 0; i < m_table.columns.size(); ++i)
        if (m_gridCol[i] >= 0)
            row.values[i] = value(r, m_table.columns[i].field);
    return row;
}

void BookDialog::reload(int keepCode)
{
    const bookwindow::Filling filling(m_filling);
    // Unsaved changes are dropped here, which is how cancel() undoes an edit.
    m_editRow = -1;
    m_inserting = false;
    try {
        m_rows = vbook::read(m_db, m_table);
    } catch (const std::exception& e) {
        // After a failed read the grid is shown empty, so that no stale rows remain to be edited
        // or chosen.
        m_rows.clear();
        report(e);
    }
    Grid->clearContents();
    bookwindow::fillRows(
        Grid, int(m_rows.size()),
        [this](int r) {
            fillRow(r, m_rows[r]);
            return m_rows[r].code;
        },
        keepCode);
    bookwindow::fitColumns(Grid);
    // The grid rows were filled anew, so hiding has to be worked out again and the current row
    // moved if it is now hidden.
    applyFilter();
}

// post() can run from inside the grid's own signals, where rebuilding the rows would pull them
// from under the caller. Queuing lets the caller finish with its row numbers still valid; with
// this as context, the call is dropped if the dialog is destroyed first.
void BookDialog::reloadLater(int code)
{
    QMetaObject::invokeMethod(
        this, [this, code] { reload(code); }, Qt::QueuedConnection);
}

void BookDialog::applyFilter()
{
    int first = -1;
    for (int r = 0; r < m_rows.size(); ++r) {
        const bool shown = !m_filter || m_filter(m_rows[r]);
        Grid->setRowHidden(r, !shown);
        if (shown && first < 0)
            first = r;
    }
    const int cur = current();
    // The current row must be a visible one. If rows 0 and 1 are hidden and the current row is 1,
    // row 2 becomes current; if none is left, there is no current row.
    if (cur < 0 || cur >= m_rows.size() || Grid->isRowHidden(cur)) {
        if (first >= 0)
            setCurrent(first);
        else
            Grid->setCurrentCell(-1, -1);
    }
}

void BookDialog::setRowFilter(std::function<bool(const vbook::Row&)> keep)
{
    // A row being edited is saved before the filter can hide it; if it is refused, the old filter
    // stays.
    if (!post())
        return;
    // An empty function removes the filter. The rows are judged by their loaded values, and again
    // by the saved ones after a queued reload.
    m_filter = std::move(keep);
    applyFilter();
}

// Searches forward from the given row, without wrapping round, and skips filtered rows. Matches
// loaded values, not unsaved cell text; when nothing matches, the current row stays.
bool BookDialog::locate(const std::function<bool(const vbook::Row&)>& match, int from)
{
    for (int r = std::max(0, from); r < m_rows.size(); ++r)
        if (!Grid->isRowHidden(r) && match(m_rows[r])) {
            setCurrent(r);
            return true;
        }
    return false;
}

void BookDialog::addRefresh()
{
    NavRefresh = bookwindow::tool(QStringLiteral("NavRefresh"), QStringLiteral("↻"),
                                  QStringLiteral("Обновить данные"), this);
    m_tools->insertWidget(m_tools->indexOf(NavCancel) + 1, NavRefresh);
    addButtonCommand(this, NavRefresh, [this] { refresh(); });
    // The new button must follow the read-only state, which may have been set before it existed.
    updateCommands();
}

void BookDialog::refresh()
{
    if (!post())
        return;
    const int r = current();
    reload(r >= 0 && r < m_rows.size() ? m_rows[r].code : -1);
}

void BookDialog::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    Grid->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed);
    updateCommands();
}

// NavRefresh is tested for null because it exists only after addRefresh().
void BookDialog::updateCommands()
{
    // A read-only picker keeps only the moving buttons.
    for (QToolButton* b : {NavInsert, NavDelete, NavEdit, NavPost, NavCancel, NavRefresh})
        if (b)
            buttonAction(b)->setVisible(!m_readOnly);
}

// A Refusal carries a text meant for the user and is shown as a message; other exceptions go to
// the error reporter.
void BookDialog::report(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const Refusal*>(&e)) {
        m_messages.error(r->text());
        return;
    }
    m_errors.report(e);
}

// Accepts each row. An override returns the refusal text, and may also change the row, since
// post() saves it after the check.
QString BookDialog::checkRow(vbook::Row&)
{
    return {};
}

void BookDialog::insertRow()
{
    // Only one row can be in edit at a time, so the previous one has to be saved first.
    if (m_readOnly || !post())
        return;
    vbook::Row row;
    try {
        // The key is taken before the grid is touched, so a failure leaves nothing to undo. It is
        // not given back if the row is cancelled.
        row.code = vbook::newKey(m_db, m_table);
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    for (const vbook::Column& c : m_table.columns)
        row.values << (c.kind == vbook::Kind::Text ? QVariant(QString()) : QVariant());
    // Defaults from a subclass go in before the row is shown, so they appear in the cells without
    // counting as an edit.
    newRow(row);
    const int r = int(m_rows.size());
    {
        const bookwindow::Filling filling(m_filling);
        // The new row stands at the end, whatever the order of the book; the reload after the save
        // puts it in its place.
        m_rows.append(row);
        Grid->insertRow(r);
        fillRow(r, row);
        Grid->setRowHidden(r, false);
        Grid->setCurrentCell(r, 0);
    }
    // Set only after the new row has become current, so that this move happens with no row in
    // edit.
    m_editRow = r;
    m_inserting = true;
}

// Saves the row in edit. True means that nothing is left unsaved, also when there was nothing to
// save; false means that the row was refused or failed and stays in edit.
bool BookDialog::post()
{
    // A value still open in a cell goes in first: it may start the edit.
    bookwindow::commitEditor(Grid);
    if (m_editRow < 0)
        return true;
    vbook::Row row = rowFromGrid(m_editRow);
    const QString refused = checkRow(row);
    if (!refused.isEmpty()) {
        m_messages.error(refused);
        return false;
    }
    try {
        if (m_inserting)
            vbook::insert(m_db, m_table, row);
        else
            vbook::update(m_db, m_table, row);
    } catch (const std::exception& e) {
        report(e);
        return false;
    }
    // Cleared before posted(), so that a hook which calls post() again does not write the row
    // twice.
    m_editRow = -1;
    m_inserting = false;
    posted(row);
    reloadLater(row.code);
    return true;
}

void BookDialog::cancel()
{
    // An inserted row is not in the table, so there is no code to return to.
    reload(m_inserting ? -1 : m_rows.value(current()).code);
}

void BookDialog::deleteRow()
{
    const int r = current();
    if (m_readOnly || r < 0 || r >= m_rows.size())
        return;
    // A new row that was never saved is just dropped, without a question or a delete in the
    // database.
    if (m_inserting && r == m_editRow) {
        cancel();
        return;
    }
    if (!m_messages.question(m_table.deleteQuestion))
        return;
    try {
        const QString refused = vbook::remove(m_db, m_table, m_rows[r].code);
        if (!refused.isEmpty()) {
            m_messages.information(refused);
            return;
        }
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    // Passes on the code of the row below: with codes 5, 8, 12, deleting 8 passes 12. Below the
    // last row value() gives a default Row, whose code is 0.
    reload(m_rows.value(r + 1).code);
}

void BookDialog::BBSelectClick()
{
    if (!post())
        return;
    const int r = current();
    if (r < 0 || r >= m_rows.size() || Grid->isRowHidden(r)) {
        // With no visible current row, a book either refuses with its own text or, when that is
        // empty, closes with 0 as the choice.
        const QString refused = noRowText();
        if (!refused.isEmpty()) {
            m_messages.error(refused);
            return;
        }
        m_chosen = 0;
    } else {
        m_chosen = m_rows[r].code;
    }
    accept();
}

// The exit button, Esc and closing the window all come here, so an edited row is saved before
// leaving, and the dialog stays open when it cannot be.
void BookDialog::reject()
{
    if (!post())
        return;
    QDialog::reject();
}
