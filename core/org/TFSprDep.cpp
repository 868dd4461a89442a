/*
 * Edits one book, departments or professions, in a grid and saves it row by row. m_rows holds the
 * rows as last read, at the same indexes as the grid; m_editRow marks the one row whose cells may
 * differ from it, -1 for none. The first cell change or insertRow opens that edit, post checks and
 * saves it and then reloads, and cancel reloads without saving. Inserting, leaving the row and
 * closing the window all go through post first, so a refused row holds the user in place.
 */
#include "core/org/TFSprDep.h"

#include "core/base/bookwindow.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/TFFindDJ.h"
#include "shared/actionbutton.h"
#include "shared/messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using orgbooks::Book;
using orgbooks::Row;

namespace
{

const int PlantRole = Qt::UserRole;
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// The enterprise column: names shown, PLANT_ID kept.
class PlantDelegate : public QStyledItemDelegate
{
public:
    PlantDelegate(QList<std::pair<int, QString>> plants, QObject* parent)
        : QStyledItemDelegate(parent), m_plants(std::move(plants))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        for (const auto& [id, name] : m_plants)
            combo->addItem(name, id);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        const QVariant v = index.data(PlantRole);
        combo->setCurrentIndex(v.isNull() ? -1 : combo->findData(v.toInt()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // Nothing was picked, so the cell keeps its id and name, even an id the list does not
        // have.
        if (combo->currentIndex() < 0)
            return;
        // rowAt saves the id from this role, not the visible name, so both have to be written.
        // Whichever change comes first opens the edit in cellChanged.
        model->setData(index, combo->currentData(), PlantRole);
        model->setData(index, combo->currentText(), Qt::DisplayRole);
    }

private:
    QList<std::pair<int, QString>> m_plants;
};

using bookwindow::tool;

} // namespace

TFSprBook::TFSprBook(TMainDM& dm, Book book, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_book(book), m_dm(dm), m_messages(messages)
{
    const bool dep = book == Book::Department;
    setObjectName(dep ? QStringLiteral("FSprDep") : QStringLiteral("FSprJob"));
    setWindowTitle(dep ? QStringLiteral("Справочник подразделений")
                       : QStringLiteral("Справочник должностей"));
    resize(900, 560);

    Grid = new QTableWidget(0, 6, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Краткое\nнаименование"),
                                     QStringLiteral("Полное\nнаименование"), QStringLiteral("Код"),
                                     QStringLiteral("Дата\nсоздания"), QStringLiteral("Дата\nупразднения"),
                                     QStringLiteral("Предприятие")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);

    SBFind = tool(QStringLiteral("SBFind"), QStringLiteral("Найти"),
                  dep ? QStringLiteral("Найти подразделение") : QStringLiteral("Найти должность"), this);
    SBCard = tool(QStringLiteral("SBCard"), QStringLiteral("В карточки"),
                  QStringLiteral("Перенести краткое наименование в карточки сотрудников"), this);
    SBExit = tool(QStringLiteral("SBExit"), QStringLiteral("Выход"), QStringLiteral("Выход"), this);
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

    QAction* find = addNamedCommand(this, "NFind", QStringLiteral("Найти"),
                                    QKeySequence(Qt::CTRL | Qt::Key_F), [this] { SBFindClick(); });
    NNext =
        addNamedCommand(this, "NNext", QStringLiteral("Найти далее"), Qt::Key_F3, [this] { NNextClick(); });
    QAction* card =
        addNamedCommand(this, dep ? "NDep" : "NJob",
                        dep ? QStringLiteral("Перенести название подразделения в карточки сотрудников")
                            : QStringLiteral("Перенести название должности в карточки сотрудников"),
                        {}, [this] { SBCardClick(); });
    QAction* exit = addNamedCommand(this, "NExit", QStringLiteral("Выход"), {}, [this] { reject(); });
    takeAction(SBFind, find);
    takeAction(SBCard, card);
    takeAction(SBExit, exit);

    auto* tools = new QHBoxLayout;
    for (QToolButton* b : nav.all())
        tools->addWidget(b);
    tools->addSpacing(12);
    tools->addWidget(SBFind);
    tools->addWidget(SBCard);
    tools->addStretch();
    tools->addWidget(SBExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(Grid);

    execFind = [](TFFindDJ& d) { return d.exec(); };
    FFindDJ = new TFFindDJ(messages, this);

    {
        // Loaded before the delegate, which takes its own copy of the list, and before the first
        // reload, where fillRow looks the names up.
        db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
        for (const QVariantList& r :
             db::selectAll(tr, QStringLiteral("select PLANT_ID, NAME from PLANTS order by PLANT_ID")))
            m_plants.append({r[0].toInt(), r[1].toString()});
        tr.commit();
    }
    Grid->setItemDelegateForColumn(ColPlant, new PlantDelegate(m_plants, Grid));

    bookwindow::connectRecords(this, Grid, nav, bookwindow::recordCommands(this, ColName));
    connect(Grid, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { cellChanged(item->row()); });
    // Posts the edited row when the current cell moves to another row; a move between its columns
    // passes by. The table is still changing its current cell here, so the reload is deferred.
    // After a refusal m_editRow is unchanged and the queued call returns to it: going from row 2
    // to row 5 with a bad date ends on row 2.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (m_editRow >= 0 && previous == m_editRow && row != m_editRow && !post(true))
            QMetaObject::invokeMethod(
                this, [this] { setCurrent(m_editRow); }, Qt::QueuedConnection);
    });

    reload();
}

TFSprBook::~TFSprBook() = default;

// An id without a name in m_plants is shown as its number, so 7 appears as "7".
QString TFSprBook::plantName(const std::optional<int>& p) const
{
    if (!p)
        return {};
    for (const auto& [id, name] : m_plants)
        if (id == *p)
            return name;
    return QString::number(*p);
}

void TFSprBook::fillRow(int r, const Row& row)
{
    const bookwindow::Filling filling(m_filling);
    const bool superAdmin = m_dm.session().IsSuperAdmin;
    auto set = [&](int c, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        Grid->setItem(r, c, item);
        return item;
    };
    set(ColName, row.name);
    set(ColFullName, row.fullName);
    set(ColCypher, row.cypher);
    set(ColDateStart, row.dateStart.toString(DateFormat));
    set(ColDateEnd, row.dateEnd.toString(DateFormat));
    QTableWidgetItem* plant = set(ColPlant, plantName(row.plantId));
    // No enterprise is kept as a null QVariant, which rowAt turns back into nullopt; a 0 would
    // read as a real id.
    plant->setData(PlantRole, row.plantId ? QVariant(*row.plantId) : QVariant());
    // Other operators cannot edit this cell, so their rows keep the stored enterprise, or for a
    // new row the one insertRow gave it.
    if (!superAdmin)
        plant->setFlags(plant->flags() & ~Qt::ItemIsEditable);
}

// Starts from the stored row to keep the key, which no cell shows. The row must have been filled:
// its items are used without a null check.
Row TFSprBook::rowAt(int r, bool* datesOk) const
{
    Row row = m_rows.value(r);
    row.name = Grid->item(r, ColName)->text();
    row.fullName = Grid->item(r, ColFullName)->text();
    row.cypher = Grid->item(r, ColCypher)->text();
    *datesOk = true;
    auto date = [&](int c) {
        const QString t = Grid->item(r, c)->text().trimmed();
        // A blank cell is an allowed absence of a date. Text such as 31.02.2024 also gives an
        // invalid QDate, and datesOk is what tells the two apart.
        if (t.isEmpty())
            return QDate();
        const QDate d = QDate::fromString(t, DateFormat);
        if (!d.isValid())
            *datesOk = false;
        return d;
    };
    row.dateStart = date(ColDateStart);
    row.dateEnd = date(ColDateEnd);
    const QVariant p = Grid->item(r, ColPlant)->data(PlantRole);
    row.plantId = p.isNull() ? std::nullopt : std::optional<int>(p.toInt());
    return row;
}

// Opens the edit at the first change by the user and ignores changes made while filling. Later
// changes return early, so m_oldPlant keeps the enterprise from before the edit; m_rows still has
// it even if the enterprise cell was the one changed.
void TFSprBook::cellChanged(int r)
{
    if (m_filling || m_editRow >= 0)
        return;
    m_editRow = r;
    m_oldPlant = m_rows.value(r).plantId;
}

int TFSprBook::current() const
{
    return Grid->currentRow();
}

void TFSprBook::setCurrent(int row)
{
    bookwindow::setCurrentRow(Grid, row);
}

void TFSprBook::reload(int key)
{
    m_editRow = -1;
    m_inserting = false;
    {
        db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
        m_rows = orgbooks::readRows(tr, m_book);
        tr.commit();
    }
    // Blocks the signals of the table widget but not of its model, so the view follows the refill
    // while the handlers connected in the constructor stay out of it.
    const QSignalBlocker block(Grid);
    bookwindow::fillRows(Grid, m_rows, std::bind_front(&TFSprBook::fillRow, this), &Row::key, key);
}

void TFSprBook::insertRow()
{
    // A successful post of an open edit reloads the grid, so the position and the current row are
    // read only after it.
    if (!post())
        return;
    Row row;
    try {
        row.key = orgbooks::newKey(m_dm.database());
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    row.plantId = m_dm.session().OperPlantId;
    // The new row takes the place of the current one: with row 4 current it becomes row 4 and the
    // old one row 5. In an empty grid current() is -1 and the index is 0. m_rows and the grid must
    // use the same index.
    const int r = current() < 0 ? 0 : current();
    m_rows.insert(r, row);
    {
        const QSignalBlocker block(Grid);
        Grid->insertRow(r);
        fillRow(r, row);
        Grid->setCurrentCell(r, ColName);
    }
    // Opened by hand because the signals were blocked. A new row left untouched therefore still
    // goes through the checks in post.
    m_editRow = r;
    m_inserting = true;
    m_oldPlant = row.plantId;
}

void TFSprBook::report(const std::exception& e)
{
    const auto* dbe = dynamic_cast<const db::Error*>(&e);
    if (dbe && m_dm.handleLostConnection(*dbe))
        return;
    if (dbe && dbe->isUnique())
        m_messages.error(
            QStringLiteral("Нарушено ограничение уникальности. Запись с такими реквизитами уже существует!"));
    else
        m_messages.error(dbe ? dbe->text() : QString::fromUtf8(e.what()));
}

// True also when no edit is open, so callers can use it as a gate. After a refusal m_editRow and
// m_inserting are unchanged, and the user can correct the row and post again.
bool TFSprBook::post(bool deferReload)
{
    // A value still open in a cell goes in first: it may start the edit.
    bookwindow::commitEditor(Grid);
    if (m_editRow < 0)
        return true;
    bool datesOk = true;
    Row row = rowAt(m_editRow, &datesOk);
    const QString check = orgbooks::checkRow(m_book, row);
    if (!check.isEmpty()) {
        m_messages.error(check);
        return false;
    }
    // Without this stop a mistyped date would look the same as an empty one and be saved as such.
    if (!datesOk) {
        m_messages.error(QStringLiteral("Неверная дата! Укажите дату в виде ДД.ММ.ГГГГ."));
        return false;
    }
    orgbooks::completeRow(row);
    const bool dep = m_book == Book::Department;
    try {
        db::Transaction tr(m_dm.database());
        if (m_inserting)
            orgbooks::insertRow(tr, m_book, row);
        else
            orgbooks::updateRow(tr, m_book, row, m_oldPlant);
        tr.commit();
    } catch (const std::exception& e) {
        report(e);
        return false;
    }
    m_changed = true;
    // Has to come before m_inserting is cleared below, because a new department has no earlier
    // enterprise to move from.
    if (dep && !m_inserting && orgbooks::moves(m_oldPlant, row.plantId))
        m_messages.information(orgbooks::moveMessage(row.name));
    m_rows[m_editRow] = row;
    m_editRow = -1;
    m_inserting = false;
    // A queued reload runs after this function has returned, so the lambda takes its own copy of
    // the key.
    const int key = row.key;
    if (deferReload)
        QMetaObject::invokeMethod(
            this, [this, key] { reload(key); }, Qt::QueuedConnection);
    else
        reload(key);
    return true;
}

void TFSprBook::reject()
{
    // Leaving posts the row under edit, a value still open in a cell included.
    if (!post())
        return;
    QDialog::reject();
}

void TFSprBook::cancel()
{
    const int key = m_rows.value(current()).key;
    // A new row has no record to return to, so 0 stands in for its key.
    reload(m_inserting ? 0 : key);
}

void TFSprBook::deleteRow()
{
    const int r = current();
    if (r < 0)
        return;
    // An unposted new row is not in the database yet, so it is dropped without a question.
    if (m_inserting && r == m_editRow) {
        cancel();
        return;
    }
    if (!m_messages.question(orgbooks::deleteQuestion(m_book)))
        return;
    try {
        db::Transaction tr(m_dm.database());
        if (orgbooks::deleteRow(tr, m_book, m_rows[r].key) == orgbooks::DeleteResult::HasHistory) {
            tr.rollback();
            m_messages.information(
                QStringLiteral("Найдены дочерние записи в истории сотрудников! Удаление не возможно."));
            return;
        }
        tr.commit();
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    m_changed = true;
    // m_rows is still the list from before the deletion: after deleting row 3 the key asked for is
    // that of the former row 4. Past the end value() gives a default Row.
    reload(m_rows.value(r + 1).key);
}

void TFSprBook::SBCardClick()
{
    const int r = current();
    // The name is taken from m_rows, so text typed but not posted is not copied. A row being
    // inserted has an empty name there and stops here.
    if (r < 0 || m_rows[r].name.isEmpty())
        return;
    const Row& row = m_rows[r];
    if (!m_messages.question(orgbooks::copyQuestion(m_book, row.name)))
        return;
    // Override cursors stack up, so this one needs exactly one restore on each way out; the
    // lost-connection branch returns early and does its own.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int count = 0;
    bool ok = true;
    try {
        db::Transaction tr(m_dm.database());
        count = orgbooks::copyName(tr, m_book, row.key, row.name);
        tr.commit();
    } catch (const db::Error& e) {
        if (m_dm.handleLostConnection(e)) {
            QApplication::restoreOverrideCursor();
            return;
        }
        ok = false;
    } catch (const std::exception&) {
        ok = false;
    }
    QApplication::restoreOverrideCursor();
    if (ok)
        m_messages.information(orgbooks::copyDone(count));
    else
        m_messages.error(QStringLiteral("Не выполнено!"));
}

// The list index equals the grid row, so a hit can go straight to setCurrent. Columns other than
// ColName give the codes.
QStringList TFSprBook::column(int col) const
{
    QStringList out;
    for (const Row& r : m_rows)
        out << (col == ColName ? r.name : r.cypher);
    return out;
}

void TFSprBook::SBFindClick()
{
    if (execFind(*FFindDJ) != QDialog::Accepted)
        return;
    // Clearing both leaves at most one filled, and NNextClick picks its column by which one that
    // is. After a failed search both stay empty and find next does nothing.
    SName.clear();
    SKod.clear();
    const bool byName = FFindDJ->RGch() == 0;
    const QString text = byName ? FFindDJ->EName->text() : FFindDJ->EKod->text();
    const int found = orgbooks::findFrom(column(byName ? ColName : ColCypher), text, 0);
    if (found < 0) {
        m_messages.information(QStringLiteral("Позиция не найдена!"));
        return;
    }
    (byName ? SName : SKod) = text;
    setCurrent(found);
}

void TFSprBook::NNextClick()
{
    if (SName.isEmpty() && SKod.isEmpty())
        return;
    const bool byName = !SName.isEmpty();
    // Starts one row below the current one so that the present hit is not found again: from row 4
    // it begins at 5, and without a current row (-1) at 0.
    const int found =
        orgbooks::findFrom(column(byName ? ColName : ColCypher), byName ? SName : SKod, current() + 1);
    if (found < 0) {
        m_messages.information(QStringLiteral("Поиск окончен!"));
        return;
    }
    setCurrent(found);
}

TFSprDep::TFSprDep(TMainDM& dm, IMessages& messages, QWidget* parent)
    : TFSprBook(dm, Book::Department, messages, parent)
{
}

TFSprJob::TFSprJob(TMainDM& dm, IMessages& messages, QWidget* parent)
    : TFSprBook(dm, Book::Profession, messages, parent)
{
    PanelCh = new QFrame(this);
    PanelCh->setObjectName(QStringLiteral("PanelCh"));
    auto* buttons = new QDialogButtonBox(PanelCh);
    BBChoose = buttons->addButton(QStringLiteral("Выбрать"), QDialogButtonBox::AcceptRole);
    BBChoose->setObjectName(QStringLiteral("BBChoose"));
    BBChExit = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    BBChExit->setObjectName(QStringLiteral("BBChExit"));
    auto* l = new QVBoxLayout(PanelCh);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(buttons);
    static_cast<QVBoxLayout*>(layout())->addWidget(PanelCh);
    PanelCh->hide();
    addButtonCommand(this, BBChoose, [this] { BBChooseClick(); });
    // reject is virtual, so this call reaches TFSprBook::reject and an open edit is posted before
    // the window closes.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFSprJob::BBChooseClick()
{
    // Without a current row CdC keeps its value, 0 at first, and the dialog is still accepted, so
    // the caller has to check CdC as well as the result.
    const int r = current();
    if (r >= 0 && r < rows().size())
        CdC = rows()[r].key;
    accept();
}
