#include "visitors/listframe.h"

#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/gridcolumns.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "visitors/blacklist/TFAddVisBlack.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

// --- the grid's model -------------------------------------------------------

QueryListModel::QueryListModel(QueryModel* source, Names fields, Names titles, QObject* parent)
    : QAbstractTableModel(parent), m_source(source), m_fields(fields), m_titles(titles)
{
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
}

QString QueryListModel::fieldAt(Names fields, int column)
{
    return column >= 0 && column < int(fields.size()) ? QString::fromLatin1(fields[column]) : QString();
}

QVariant QueryListModel::value(int row, const char* field) const
{
    return m_source->valueAt(row, QString::fromLatin1(field));
}

int QueryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source->rowCount();
}

int QueryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || m_source->columns().isEmpty() ? 0 : int(m_fields.size());
}

QVariant QueryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_source->valueAt(index.row(), fieldAt(m_fields, index.column()));
}

QVariant QueryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(m_titles.size()))
        return QString::fromUtf8(m_titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool QueryListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_source->canFetchMore();
}

void QueryListModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        m_source->fetchMore();
}

// --- the window -------------------------------------------------------------

ListFrame::ListFrame(db::Database& database, IMessages& messages, IErrorReporter& errors,
                     printing::SpreadsheetStarter& starter, const QString& title, int helpContext,
                     QWidget* parent)
    : QDialog(parent), m_database(database), m_messages(messages), m_errors(errors), m_excel(starter)
{
    setWindowTitle(title);
    help::setHelpContext(this, helpContext);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    m_work = new QueryModel(database, this);
    m_work->setErrorReporter(&errors);
}

QTableView* ListFrame::makeGrid(QueryListModel* model, int stretch)
{
    m_grid = new QTableView(this);
    m_grid->setModel(model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumnsWhenFilled(m_grid, stretch);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &ListFrame::titleClick);
    connect(model, &QAbstractItemModel::modelReset, this, &ListFrame::updateActions);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ListFrame::updateActions);
    return m_grid;
}

void ListFrame::popupOn(QMenu* menu)
{
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(m_grid->viewport()->mapToGlobal(at)); });
}

QAction* ListFrame::action(const QString& text, const QKeySequence& key)
{
    auto* a = new QAction(text, this);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    return a;
}

QToolButton* ListFrame::barButton(QAction* action, const QString& text)
{
    auto* b = new QToolButton(this);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (!text.isEmpty())
        b->setText(text);
    return b;
}

int ListFrame::currentRow() const
{
    const QModelIndex at = m_grid->currentIndex();
    return at.isValid() ? at.row() : -1;
}

bool ListFrame::setList(const QString& sql, const QVariantList& params)
{
    try {
        m_work->setQuery(sql, params);
        m_open = true;
    } catch (const std::exception& e) {
        m_open = false;
        updateActions();
        m_errors.report(e);
        return false;
    }
    return true;
}

int ListFrame::rowWhere(const QString& column, const std::function<bool(const QVariant& value)>& test,
                        int from)
{
    const int c = m_work->columnOf(column);
    return m_work->findRow(from, [c, &test](const QVariantList& v) { return test(v.value(c)); });
}

int ListFrame::rowOfKey(int n)
{
    return rowWhere(QStringLiteral("N"), [n](const QVariant& v) { return v.toInt() == n; });
}

void ListFrame::moveTo(int row)
{
    if (row < 0 || row >= m_grid->model()->rowCount())
        return;
    m_grid->setCurrentIndex(m_grid->model()->index(row, 0));
    m_grid->scrollTo(m_grid->currentIndex());
}

bool ListFrame::enterInBlackList(const blacklist::Entry& entry, const TOperatorSession& session,
                                 const IClock& clock, IniFile* ini)
{
    TFAddVisBlack dialog(m_database, session, clock, m_messages, m_errors,
                         TFAddVisBlack::readOrgs(m_database), TFAddVisBlack::readJobs(m_database), ini, this);
    dialog.setEntry(entry);
    return dialog.exec() == QDialog::Accepted;
}

void ListFrame::toExcel(const std::function<void(printing::Spreadsheet& excel)>& fill)
{
    if (!m_excel.ensureStarted()) {
        m_messages.error(QStringLiteral("Нет связи с MS Excel!"));
        return;
    }
    try {
        fill(m_excel.Excel());
        m_excel.Excel().setVisible(true);
    } catch (const printing::SpreadsheetError&) {
        m_excel.ReleaseExcel();
        m_messages.error(QStringLiteral("Ошибка MS Excel!"));
    } catch (const db::Error& e) {
        m_errors.report(e);
    }
}

void ListFrame::done(int result)
{
    if (m_excel.IXLS())
        m_excel.ReleaseExcel();
    try {
        m_work->close();
    } catch (const db::Error&) {
        closeFailed();
    }
    QDialog::done(result);
}
