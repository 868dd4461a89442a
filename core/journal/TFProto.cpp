/*
 * Shows the operators' journal in a grid where it can be filtered, sorted, annotated and exported.
 * TFProto keeps the statement as lines plus bound values; an action replaces the WHERE or ORDER BY
 * line and reopens the list, and the export reads with the same lines and values. QueryModel holds
 * the rows, and ProtoModel sits over it to translate dates, event codes and titles and to write
 * comments straight to the database. Written comments are remembered by row number until the next
 * reopen, so an open cell has to be committed before that memory is cleared and the rows are
 * replaced.
 */
#include "core/journal/TFProto.h"

#include "core/base/bookwindow.h"
#include "core/data/TMainDM.h"
#include "core/journal/TFFltrProto.h"
#include "core/office/officerun.h"
#include "shared/actionbutton.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/gridcolumns.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "shared/opencell.h"
#include "shared/querymodel.h"
#include "shared/refusal.h"
#include "shared/termination.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <future>
#include <utility>

namespace
{

// Takes the first column of each row as text. Nulls are skipped, but an empty string that is not
// null stays in the list. The transaction is read-only and spans this one statement.
QStringList readStrings(db::Database& database, const char* sql)
{
    QStringList values;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& row : db::selectAll(tr, QString::fromUtf8(sql)))
        if (!row.isEmpty() && !row.first().isNull())
            values << row.first().toString();
    tr.commit();
    return values;
}

// Runs four separate read-only transactions, so the lists need not reflect the same instant if the
// journal grows between them.
TFFltrProto::Lookups journalLookups(db::Database& database)
{
    TFFltrProto::Lookups l;
    l.opers = readStrings(database, mdmsql::QProtoOper);
    l.users = readStrings(database, mdmsql::QProtoUser);
    l.cards = readStrings(database, mdmsql::QProtoCard);
    l.autos = readStrings(database, mdmsql::QProtoAuto);
    return l;
}

QToolButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

// --- the grid's model -------------------------------------------------------

ProtoModel::ProtoModel(db::Database& database, IMessages& messages, IErrorReporter& errors, QObject* parent)
    : QIdentityProxyModel(parent), m_db(database), m_messages(messages), m_errors(errors)
{
}

// The cast is unchecked: the source model has to be a QueryModel and has to be set before any
// other method here runs, because they all reach the rows through this one.
QueryModel* ProtoModel::query() const
{
    return static_cast<QueryModel*>(sourceModel());
}

// Asks the source model for the name, not this one: headerData() below replaces the names with
// display titles, and it calls this method itself to find them.
QString ProtoModel::fieldOf(int column) const
{
    return query()->headerData(column, Qt::Horizontal).toString();
}

int ProtoModel::columnOf(const QString& field) const
{
    return query()->columnOf(field);
}

// Answers in three steps: a comment written since the last read wins, then dates and event codes
// get their display text, and everything else comes from the source model. The edit role of a date
// or code therefore still yields the raw value.
QVariant ProtoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QString field = fieldOf(index.column());
    if (field == u"COMM" && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        // The source rows are not reread after a comment is stored, so without this lookup the
        // cell would fall back to the old text.
        const auto edited = m_comments.constFind(index.row());
        if (edited != m_comments.constEnd())
            return *edited;
    }
    if (role == Qt::DisplayRole) {
        const QVariant v = query()->valueAt(index.row(), index.column());
        if (field == u"DT")
            return v.isNull() ? QVariant()
                              : QVariant(v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
        // A code without an entry in the event table gives an empty cell, since
        // HistUserEventName() returns a null string for it.
        if (field == u"COD_EVENT")
            return v.isNull() ? QVariant() : QVariant(histuser::HistUserEventName(v.toInt()));
    }
    return QIdentityProxyModel::data(index, role);
}

QVariant ProtoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString field = fieldOf(section);
        // The bar in a title separates a group from its column and becomes a line break here, so
        // the "Hex-код карты" column shows its group title on the line above. Fields without an
        // entry, such as CODE, keep their plain name.
        for (const histuser::ProtoColumn& c : histuser::protoColumns())
            if (field == QLatin1String(c.field))
                return QString(c.title).replace(u'|', u'\n');
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags ProtoModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    if (index.isValid() && fieldOf(index.column()) == u"COMM")
        f |= Qt::ItemIsEditable;
    return f;
}

// Stores the comment in the database first and remembers it afterwards, so a refused or failed
// write leaves the cell showing its former text. Returns false for other columns and roles and for
// a failed write.
bool ProtoModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || fieldOf(index.column()) != u"COMM")
        return false;
    const QString comment = value.toString();
    // An unchanged text counts as success without a write. A null comment reads as an empty string
    // here, so opening and leaving an empty cell does not touch the database.
    if (comment == data(index, Qt::EditRole).toString())
        return true;
    // CODE identifies the journal row in the update. The view hides that column, but it has to
    // stay in the select list for this lookup.
    const int code = query()->valueAt(index.row(), QStringLiteral("CODE")).toInt();
    try {
        histuser::setComment(m_db, code, comment);
    } catch (const Refusal& r) {
        m_messages.warning(r.text());
        return false;
    } catch (const db::Error& e) {
        m_errors.report(e);
        return false;
    }
    m_comments.insert(index.row(), comment);
    // Both roles are announced because data() serves the remembered comment for either of them.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

// The remembered comments are keyed by row number, which means nothing once other rows or another
// order are loaded. Keeping them would show a comment beside the wrong event.
void ProtoModel::resetEdits()
{
    m_comments.clear();
}

// --- the comment editor -----------------------------------------------------

class TFProto::CommentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        // Limits typing to the length setComment() checks against, so an overlong comment is
        // stopped in the editor and not at the write.
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setMaxLength(histuser::len::COMM);
        editor = w;
        return w;
    }
    // Lets cancelComment() find the open editor. It is mutable because createEditor() is const,
    // and a QPointer because the view destroys the editor itself, after which this reads as null.
    mutable QPointer<QWidget> editor;
};

// --- the viewer -------------------------------------------------------------

TFProto::TFProto(db::Database& database, IMessages& messages, IErrorReporter& errors, const IClock& clock,
                 printing::SpreadsheetStarter& starter, QWidget* parent)
    : QDialog(parent), m_db(database), m_messages(messages), m_errors(errors), m_excel(starter),
      m_lines(histuser::protoStatement())
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    // No query is run in the constructor. The grid stays empty and m_open stays false until a
    // filter is applied or cancelled.
    m_work = new QueryModel(database, this);
    m_work->setErrorReporter(&errors);
    m_model = new ProtoModel(database, messages, errors, this);
    m_model->setSourceModel(m_work);

    DBGridEh1 = new QTableView(this);
    DBGridEh1->setModel(m_model);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    // The view does not take ownership of a delegate set on it, so the grid is also made its
    // parent.
    m_delegate = new CommentDelegate(DBGridEh1);
    DBGridEh1->setItemDelegate(m_delegate);
    DBGridEh1->setHorizontalHeader(new GridHeader(DBGridEh1));
    DBGridEh1->horizontalHeader()->setSectionsClickable(true);
    // Passes the field name and not the section number, so sorting does not depend on column
    // positions.
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { titleClick(m_model->fieldOf(section)); });

    SBPrint = button(QStringLiteral("Создать отчет в формате MSExcel"), this);
    SBFiltr = button(QStringLiteral("Установить фильтр"), this);
    SBNoFiltr = button(QStringLiteral("Отменить фильтр"), this);
    SBExit = button(QStringLiteral("Выход"), this);
    NavFirst = button(QStringLiteral("|<"), this);
    NavPrior = button(QStringLiteral("<"), this);
    NavNext = button(QStringLiteral(">"), this);
    NavLast = button(QStringLiteral(">|"), this);
    NavEdit = button(QStringLiteral("Изменить"), this);
    NavPost = button(QStringLiteral("Сохранить"), this);
    NavCancel = button(QStringLiteral("Отменить"), this);
    NavFirst->setToolTip(QStringLiteral("Первая запись"));
    NavPrior->setToolTip(QStringLiteral("Предыдущая запись"));
    NavNext->setToolTip(QStringLiteral("Следующая запись"));
    NavLast->setToolTip(QStringLiteral("Последняя запись"));
    for (const auto& [b, name] :
         {std::pair{SBPrint, "SBPrint"}, std::pair{SBFiltr, "SBFiltr"}, std::pair{SBNoFiltr, "SBNoFiltr"},
          std::pair{SBExit, "SBExit"}, std::pair{NavFirst, "NavFirst"}, std::pair{NavPrior, "NavPrior"},
          std::pair{NavNext, "NavNext"}, std::pair{NavLast, "NavLast"}, std::pair{NavEdit, "NavEdit"},
          std::pair{NavPost, "NavPost"}, std::pair{NavCancel, "NavCancel"}})
        b->setObjectName(QLatin1String(name));

    auto* bar = new QHBoxLayout;
    for (QToolButton* b : {SBPrint, SBFiltr, SBNoFiltr})
        bar->addWidget(b);
    bar->addSpacing(16);
    for (QToolButton* b : {NavFirst, NavPrior, NavNext, NavLast, NavEdit, NavPost, NavCancel})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(SBExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);

    // One action serves the key, the context menu and, through takeAction() below, the button. The
    // action takes the button's text before the button's caption is replaced by the one that names
    // the key.
    QAction* filterAction = addCommand(this, SBFiltr->text(), Qt::Key_F9, [this] { SBFiltrClick(); });
    QAction* noFilterAction = addCommand(this, SBNoFiltr->text(), Qt::Key_F10, [this] { SBNoFiltrClick(); });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(filterAction);
    PopupMenu1->addAction(noFilterAction);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(at)); });

    // The buttons name their keys.
    SBFiltr->setText(keyCaption(filterAction));
    SBNoFiltr->setText(keyCaption(noFilterAction));
    takeAction(SBFiltr, filterAction);
    takeAction(SBNoFiltr, noFilterAction);
    // The buttons without a menu item or key stand for commands of their own.
    addButtonCommand(this, SBPrint, [this] { SBPrintClick(); });
    addButtonCommand(this, SBExit, [this] { reject(); });
    addButtonCommand(this, NavFirst, [this] { moveTo(0); });
    // With no current row the index is -1, and the lower bound turns the resulting -2 into row 0.
    // On the first row it stays at 0.
    addButtonCommand(this, NavPrior, [this] { moveTo(std::max(0, DBGridEh1->currentIndex().row() - 1)); });
    addButtonCommand(this, NavNext, [this] {
        // Rows arrive in portions, so the last loaded row need not be the last of the journal.
        // With 100 rows loaded and row 99 current, 99 + 1 >= 100 asks for the next portion before
        // moving.
        if (m_work->canFetchMore() && DBGridEh1->currentIndex().row() + 1 >= m_work->rowCount())
            m_work->fetchMore();
        moveTo(DBGridEh1->currentIndex().row() + 1);
    });
    addButtonCommand(this, NavLast, [this] {
        // Everything has to be loaded first, or the last row would be only the last one fetched so
        // far. For an empty result the target is -1, which moveTo() ignores.
        m_work->fetchAll();
        moveTo(m_work->rowCount() - 1);
    });
    addButtonCommand(this, NavEdit, [this] { editComment(); });
    addButtonCommand(this, NavPost, [this] { postComment(); });
    addButtonCommand(this, NavCancel, [this] { cancelComment(); });

    // The filter keeps its settings as long as the viewer lives.
    m_fltr = new TFFltrProto(journalLookups(database), messages, clock, this);
    updateCaption();
}

TFProto::~TFProto() = default;

// m_title is either empty or begins with a space, as buildProtoCondition() makes it, so it can be
// appended without a separator.
void TFProto::updateCaption()
{
    setWindowTitle(QStringLiteral("Протокол действий операторов") + m_title);
}

void TFProto::reopen()
{
    // A comment still open in its cell is stored before the rows go.
    opencell::commit(DBGridEh1);
    // Has to follow the commit, which may add one more remembered comment, and precede the new
    // rows, which reuse the same row numbers.
    m_model->resetEdits();
    m_work->setQuery(sql(), m_params);
    // Reached only when the query did not throw; reopenReporting() clears the flag in the other
    // case.
    m_open = true;
    // Both columns are needed in the result but not on screen. Their positions are looked up in
    // the new result, and a missing one is skipped.
    for (const char* hidden : {"CODE", "USER_ID"}) {
        const int c = m_work->columnOf(QString::fromLatin1(hidden));
        if (c >= 0)
            DBGridEh1->setColumnHidden(c, true);
    }
    // The description takes the width the other columns leave.
    fitColumns(DBGridEh1, m_work->columnOf(QStringLiteral("EVENT_")));
}

void TFProto::SBFiltrClick()
{
    if (m_fltr->exec() != QDialog::Accepted)
        return;
    applyFilter();
}

// Takes over the condition, its values and the title together: the placeholders in the WHERE line
// have to match m_params in number and order. The ORDER BY line is left alone, so the chosen
// sorting survives a new filter.
void TFProto::applyFilter()
{
    const histuser::ProtoCondition c = histuser::buildProtoCondition(m_fltr->filter());
    m_lines[histuser::WhereLine] = c.where;
    m_params = c.params;
    m_title = c.title;
    updateCaption();
    reopenReporting();
}

// Catches database errors alone; anything else passes on to the caller. With m_open false, sorting
// no longer rereads the list and the export does nothing.
void TFProto::reopenReporting()
{
    try {
        reopen();
    } catch (const db::Error& e) {
        m_open = false;
        m_errors.report(e);
    }
}

// Drops the condition and its values together and keeps the sorting. After a successful read all
// rows are loaded and the last one becomes current, which under the initial order by DT is the
// newest event.
void TFProto::SBNoFiltrClick()
{
    m_lines[histuser::WhereLine] = QString::fromUtf8(histuser::NoFilter);
    m_params.clear();
    m_title.clear();
    updateCaption();
    reopenReporting();
    if (!m_open)
        return;
    m_work->fetchAll();
    moveTo(m_work->rowCount() - 1);
}

// protoOrderBy() gives an empty string for fields that cannot be sorted by, and the click is then
// ignored. While the list is closed the new order is just remembered and takes effect at the next
// opening.
void TFProto::titleClick(const QString& field)
{
    const QString order = histuser::protoOrderBy(field);
    if (order.isEmpty())
        return;
    m_lines[histuser::OrderLine] = order;
    if (!m_open)
        return;
    reopenReporting();
}

// Ignores a row outside the loaded ones, so callers may pass -1 for an empty list or one past the
// end. The DT column becomes current, or column 0 if DT is not found.
void TFProto::moveTo(int row)
{
    if (row < 0 || row >= m_work->rowCount())
        return;
    const int column = m_model->columnOf(QStringLiteral("DT"));
    DBGridEh1->setCurrentIndex(m_model->index(row, std::max(0, column)));
    DBGridEh1->scrollTo(DBGridEh1->currentIndex());
}

// Works on the current row whichever cell is current, by moving to its COMM cell before opening
// the editor. Without a current row it does nothing.
void TFProto::editComment()
{
    const int row = DBGridEh1->currentIndex().row();
    if (row < 0)
        return;
    const QModelIndex at = m_model->index(row, m_model->columnOf(QStringLiteral("COMM")));
    DBGridEh1->setCurrentIndex(at);
    DBGridEh1->edit(at);
}

void TFProto::postComment()
{
    opencell::commit(DBGridEh1);
}

void TFProto::reject()
{
    // A comment still open in its cell is stored before the window closes.
    opencell::commit(DBGridEh1);
    QDialog::reject();
}

// Closes the editor without committing it, so setData() is not called and the stored comment
// stays. The view's closeEditor slot is protected, hence the call by name, where the argument
// types have to be spelled as in the slot's signature.
void TFProto::cancelComment()
{
    if (QWidget* editor = m_delegate->editor)
        QMetaObject::invokeMethod(
            DBGridEh1, "closeEditor", Q_ARG(QWidget*, editor),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
}

// Reads the rows afresh from the database on a second thread while this one starts the spreadsheet
// program. The lines and values are copied into the task, so it does not share those members with
// the window. Errors thrown in the task surface here at read.get().
void TFProto::SBPrintClick()
{
    if (!m_open || m_work->rowCount() == 0)
        return;
    // The rows are read while the office starts, in a transaction of their
    // own on the same attachment.
    auto read = std::async(std::launch::async, [this, lines = m_lines, params = m_params] {
        return histuser::readProtoRows(m_db, lines, params);
    });
    if (!m_excel.ensureStarted()) {
        // The reading is awaited even though there is nowhere to write the rows. A database error
        // found there is reported instead of the missing connection.
        try {
            read.get();
        } catch (const db::Error& e) {
            m_errors.report(e);
            return;
        }
        m_messages.error(QStringLiteral("Нет связи с MS Excel!"));
        return;
    }
    // The application is let go when the report ends, or fails: the
    // workbook stays with the operator, nothing stays running for nobody.
    try {
        const QList<QVariantList> rows = read.get();
        // The workbook handle lives inside the try block, so it is destroyed before ReleaseExcel()
        // runs, both at the normal end and in the handlers.
        std::unique_ptr<printing::Workbook> wb = histuser::exportProto(m_excel.Excel(), rows, m_title);
        m_excel.Excel().setVisible(true);
    } catch (const printing::SpreadsheetError&) {
        officerun::failed(m_excel, [this] { m_messages.error(QStringLiteral("Ошибка MS Excel!")); });
        return;
    } catch (const StopRequested&) {
        // The unfinished workbook is closed: nothing is left to show.
        officerun::abandon(m_excel, nullptr);
        throw;
    } catch (const db::Error& e) {
        m_excel.ReleaseExcel();
        m_errors.report(e);
        return;
    }
    m_excel.ReleaseExcel();
}
