/*
 * Feeds table views from a select, reading its cursor in batches as rows are asked for. setQuery()
 * opens transaction and cursor; fetchMore() and findRow() go on through readRows(), which stores
 * rows with keepRow() and then announces them. Without a row limit rows stay in m_rows; with one
 * they stand in pages, the least recently used dropped, and rowValues() reads a missing page again
 * in the same transaction, which must therefore outlive the cursor. m_count is the row count the
 * views know. The grid model at the end passes on its source's rows, resets and insertions.
 */
#include "shared/querymodel.h"

#include "shared/errorreport.h"

#include <QDate>

QueryModel::QueryModel(db::Database& database, QObject* parent) : QAbstractTableModel(parent), m_db(database)
{
}

QueryModel::~QueryModel() = default;

void QueryModel::setQuery(const QString& sql, const QVariantList& params, const QString& countSql)
{
    beginResetModel();
    // The cursor goes before the transaction it was opened in.
    m_query.reset();
    m_tr.reset();
    m_rows.clear();
    m_pages.clear();
    m_recent.clear();
    m_count = 0;
    m_columns.clear();
    m_sql = sql;
    m_params = params;
    m_countSql = countSql;
    // Stays true until the select has run, so that a failed one leaves a model with nothing to
    // fetch.
    m_atEnd = true;
    try {
        m_tr = std::make_unique<db::Transaction>(m_db, m_limit > 0 ? db::Transaction::ReadOnlySnapshot
                                                                   : db::Transaction::ReadOnly);
        m_query = std::make_unique<db::Query>(*m_tr, sql);
        m_query->exec(params);
        for (int i = 0; i < m_query->columnCount(); ++i)
            m_columns << m_query->columnName(i);
        m_atEnd = false;
    } catch (...) {
        // The reset already begun must be ended on this path too, or the views would wait for it;
        // the error then goes to the caller.
        m_query.reset();
        m_tr.reset();
        endResetModel();
        throw;
    }
    endResetModel();
    // The first batch comes after the reset, so the views get it as an ordinary insertion.
    fetchMore();
}

void QueryModel::setHeader(const QString& column, const QString& caption)
{
    // Captions are kept apart from the columns and survive setQuery(), so they may be set before
    // the select runs.
    m_captions.insert(column.toUpper(), caption);
    const int c = columnOf(column);
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

int QueryModel::columnOf(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int QueryModel::maxPages() const
{
    // Rounds up to whole pages: a limit of 1000 gives 4 pages, or 1024 rows. At least two are
    // kept, so that rows shown across a page boundary do not push each other out.
    return std::max(2, (m_limit + BatchSize - 1) / BatchSize);
}

int QueryModel::rowsHeld() const
{
    if (m_limit <= 0)
        return static_cast<int>(m_rows.size());
    int n = 0;
    for (const QList<QVariantList>& page : m_pages)
        n += static_cast<int>(page.size());
    return n;
}

void QueryModel::touchPage(int page) const
{
    m_recent.removeOne(page);
    m_recent << page;
    // The page just touched stands last and the list may hold two or more, so that page is not the
    // one dropped.
    while (m_recent.size() > maxPages())
        m_pages.remove(m_recent.takeFirst());
}

void QueryModel::loadPage(int page) const
{
    // The page is read again in the snapshot the cursor reads in.
    const int first = page * BatchSize + 1;
    // The rows clause counts from 1 and includes both ends: page 2 asks for rows 513 to 768, or to
    // 600 when 600 are counted.
    const int last = std::min((page + 1) * BatchSize, m_count);
    QList<QVariantList> rows;
    db::Query q(*m_tr, m_sql + QStringLiteral("\nrows ? to ?"));
    q.exec(m_params + QVariantList{first, last});
    while (q.next()) {
        QVariantList row;
        row.reserve(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row << q.value(i);
        rows << row;
    }
    q.close();
    m_pages.insert(page, rows);
    touchPage(page);
}

// The pointer leads into the stored rows and holds only until they next change; loading another
// page may drop the one it points into.
const QVariantList* QueryModel::rowValues(int r) const
{
    if (r < 0 || r >= m_count)
        return nullptr;
    if (m_limit <= 0)
        return &m_rows[r];
    const int page = r / BatchSize;
    auto it = m_pages.constFind(page);
    if (it == m_pages.constEnd()) {
        // Once close() or a failed fetch has ended the transaction, a page not in memory can no
        // longer be read.
        if (!m_tr || !m_tr->active())
            return nullptr;
        try {
            loadPage(page);
        } catch (const std::exception& e) {
            if (!m_errors)
                throw;
            m_errors->report(e);
            return nullptr;
        }
        it = m_pages.constFind(page);
    } else if (m_recent.isEmpty() || m_recent.last() != page) {
        touchPage(page);
        // touchPage() may have removed other pages, which can invalidate the iterator.
        it = m_pages.constFind(page);
    }
    if (it == m_pages.constEnd() || r % BatchSize >= it->size())
        return nullptr;
    return &(*it)[r % BatchSize];
}

QVariant QueryModel::valueAt(int row, int column) const
{
    const QVariantList* values = rowValues(row);
    if (!values || column < 0 || column >= values->size())
        return {};
    return values->at(column);
}

QVariant QueryModel::valueAt(int row, const QString& column) const
{
    // An unknown name gives column -1 and so an invalid value.
    return valueAt(row, columnOf(column));
}

void QueryModel::fetchAll()
{
    // True from countRest() means nothing is left to read, be it counted or ended by a reported
    // error; false falls through to reading.
    if (m_limit > 0 && canFetchMore() && countRest())
        return;
    // A failed fetch sets m_atEnd, so this loop ends then too.
    while (canFetchMore())
        fetchMore();
}

bool QueryModel::countRest()
{
    if (!m_tr || !m_tr->active() || !m_query)
        return false;
    QString text = m_countSql;
    if (text.isEmpty()) {
        // The select as a derived table: its columns are named here, since
        // its own may be unnamed or repeated.
        QStringList names;
        for (int i = 1; i <= m_columns.size(); ++i)
            names << QStringLiteral("C%1").arg(i);
        // The line break before the bracket keeps a "--" comment at the end of the select from
        // swallowing it.
        text = QStringLiteral("select count(*) from (\n") + m_sql + QStringLiteral("\n) as COUNTED (") +
               names.join(u',') + u')';
    }
    int total = 0;
    try {
        db::Query q(*m_tr, text);
        total = q.scalar(m_params).toInt();
    } catch (const db::Error& e) {
        if (!e.isConnectionLost())
            return false; // a select that cannot be counted so is read through
        m_atEnd = true;
        m_query.reset();
        m_tr.reset();
        if (!m_errors)
            throw;
        m_errors->report(e);
        return true;
    }
    // The snapshot holds the rows read and the rest; every page is read
    // again from it.
    m_query.reset();
    m_atEnd = true;
    // With 600 rows counted, page 2 holds 88 rows and no cursor is left to fill it; once removed,
    // it is read again whole.
    if (m_count % BatchSize != 0) {
        // The page the cursor was filling holds only part of its rows.
        m_pages.remove(m_count / BatchSize);
        m_recent.removeOne(m_count / BatchSize);
    }
    if (total > m_count) {
        beginInsertRows({}, m_count, total - 1);
        m_count = total;
        endInsertRows();
    }
    return true;
}

void QueryModel::close()
{
    m_query.reset();
    m_atEnd = true;
    // Taken out of the member first, so that the model holds no transaction even when the commit
    // throws.
    std::unique_ptr<db::Transaction> tr = std::move(m_tr);
    if (tr && tr->active())
        tr->commit();
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = valueAt(index.row(), index.column());
    // Midnight counts as a date without a time: 00:00 shows the date alone, 08:30 shows both. The
    // edit role gets the value unformatted.
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    }
    return v;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_captions.value(m_columns[section], m_columns[section]);
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void QueryModel::keepRow(int r, QVariantList row)
{
    if (m_limit <= 0) {
        m_rows << std::move(row);
        return;
    }
    const int page = r / BatchSize;
    // The first row of a page opens it, which may drop the oldest page.
    if (r % BatchSize == 0) {
        m_pages.insert(page, {std::move(row)});
        touchPage(page);
        return;
    }
    // Row 600 is place 88 of page 2 and is appended only when that page holds exactly 88 rows;
    // otherwise it would land in the wrong place.
    auto it = m_pages.find(page);
    // A page dropped while it was being read is read again when it is shown.
    if (it != m_pages.end() && it->size() == r % BatchSize)
        it->append(std::move(row));
}

// A negative max reads to the end of the cursor. The result is -1 without a hit, so it does not
// tell whether rows were read.
int QueryModel::readRows(int max, const std::function<bool(const QVariantList&)>* test)
{
    if (m_atEnd || !m_query)
        return -1;
    int read = 0;
    int found = -1;
    const int first = m_count;
    // Rows are told to the views in batches.
    auto flush = [this, first, &read] {
        if (read == 0)
            return;
        // m_count must still be the old count here: the views are told of the insertion before the
        // rows appear.
        beginInsertRows({}, m_count, first + read - 1);
        m_count = first + read;
        endInsertRows();
    };
    try {
        while (max < 0 || read < max) {
            if (!m_query->next()) {
                m_atEnd = true;
                m_query.reset();
                // Pages are read again in the snapshot; without them the
                // transaction has nothing left to do.
                if (m_tr && m_limit <= 0)
                    m_tr->commit();
                break;
            }
            QVariantList row;
            row.reserve(m_columns.size());
            for (int i = 0; i < m_columns.size(); ++i)
                row << m_query->value(i);
            // The test runs before the row is moved away into storage.
            const bool hit = test && (*test)(row);
            // Views see the row count grow only at the flush.
            keepRow(first + read, std::move(row));
            ++read;
            if (hit) {
                found = first + read - 1;
                break;
            }
        }
    } catch (const std::exception& e) {
        // A failed fetch ends the list: the rows read so far stay, the
        // cursor and its transaction go.
        m_atEnd = true;
        m_query.reset();
        m_tr.reset();
        if (!m_errors) {
            // The caller gets the error and the list as it was before.
            m_rows.resize(m_count);
            // Rows stored but not yet announced are cut off again: with 512 counted, page 2
            // shrinks to nothing and page 1 keeps its 256.
            for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
                it->resize(std::clamp(m_count - it.key() * BatchSize, 0, static_cast<int>(it->size())));
            throw;
        }
        // The rows already stored are counted before the error is reported.
        flush();
        m_errors->report(e);
        return -1;
    }
    flush();
    return found;
}

void QueryModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    readRows(BatchSize, nullptr);
}

int QueryModel::findRow(int from, const std::function<bool(const QVariantList& values)>& test)
{
    from = std::max(0, from);
    if (from < m_count) {
        if (m_limit <= 0) {
            for (int r = from; r < m_count; ++r)
                if (test(m_rows[r]))
                    return r;
        } else if (m_tr && m_tr->active()) {
            // The rows counted already, read again without keeping them.
            db::Query q(*m_tr, m_sql + QStringLiteral("\nrows ? to ?"));
            // Row numbers here start at 0 and those of the clause at 1, hence from + 1; m_count is
            // already the number of the last counted row.
            q.exec(m_params + QVariantList{from + 1, m_count});
            int r = from;
            QVariantList row;
            while (q.next()) {
                row.clear();
                for (int i = 0; i < m_columns.size(); ++i)
                    row << q.value(i);
                if (test(row)) {
                    q.close();
                    return r;
                }
                ++r;
            }
            q.close();
        }
    }
    // No counted row matched, so the cursor reads on. After countRest() there is no cursor left
    // and this gives -1.
    return readRows(-1, &test);
}

// --- a grid's columns over the rows ------------------------------------------

QueryGridModel::QueryGridModel(QueryModel* source, QObject* parent)
    : QAbstractTableModel(parent), m_source(source)
{
    // Rows map one to one, so each signal is passed on with the same numbers. The source signals
    // before its count changes, which keeps rowCount() here right at each stage.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
}

QVariant QueryGridModel::value(int row, const char* field) const
{
    return m_source->valueAt(row, QString::fromLatin1(field));
}

int QueryGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source->rowCount();
}

bool QueryGridModel::canFetchMore(const QModelIndex& parent) const
{
    return m_source->canFetchMore(parent);
}

void QueryGridModel::fetchMore(const QModelIndex& parent)
{
    m_source->fetchMore(parent);
}
