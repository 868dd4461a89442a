#include "shared/querymodel.h"

#include "shared/errorreport.h"

#include <QDate>

QueryModel::QueryModel(db::Database& database, QObject* parent) : QAbstractTableModel(parent), m_db(database)
{
}

QueryModel::~QueryModel() = default;

void QueryModel::setQuery(const QString& sql, const QVariantList& params)
{
    beginResetModel();
    m_query.reset();
    m_tr.reset();
    m_rows.clear();
    m_columns.clear();
    m_sql = sql;
    m_params = params;
    m_atEnd = true;
    try {
        m_tr = std::make_unique<db::Transaction>(m_db, db::Transaction::ReadOnly);
        m_query = std::make_unique<db::Query>(*m_tr, sql);
        m_query->exec(params);
        for (int i = 0; i < m_query->columnCount(); ++i)
            m_columns << m_query->columnName(i);
        m_atEnd = false;
    } catch (...) {
        m_query.reset();
        m_tr.reset();
        endResetModel();
        throw;
    }
    endResetModel();
    fetchMore();
}

void QueryModel::setHeader(const QString& column, const QString& caption)
{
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

QVariant QueryModel::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return {};
    return m_rows[row][column];
}

QVariant QueryModel::valueAt(int row, const QString& column) const
{
    return valueAt(row, columnOf(column));
}

void QueryModel::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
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

void QueryModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_atEnd || !m_query)
        return;
    QList<QVariantList> batch;
    try {
        while (batch.size() < BatchSize) {
            if (!m_query->next()) {
                m_atEnd = true;
                m_query.reset();
                if (m_tr)
                    m_tr->commit();
                break;
            }
            QVariantList row;
            row.reserve(m_columns.size());
            for (int i = 0; i < m_columns.size(); ++i)
                row << m_query->value(i);
            batch << row;
        }
    } catch (const std::exception& e) {
        // A failed fetch ends the list: the rows read so far stay, the
        // cursor and its transaction go.
        m_atEnd = true;
        m_query.reset();
        m_tr.reset();
        if (!m_errors)
            throw;
        m_errors->report(e);
    }
    if (batch.isEmpty())
        return;
    beginInsertRows({}, m_rows.size(), m_rows.size() + batch.size() - 1);
    m_rows += batch;
    endInsertRows();
}
