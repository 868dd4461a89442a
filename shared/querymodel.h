#pragma once
// A read-only table model over a select that fetches lazily, so that a grid
// over a large table opens at once and reads rows as they are scrolled to.

#include "shared/db.h"

#include <QAbstractTableModel>

#include <memory>

class IErrorReporter;

class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The model reads in its own read-only transaction.
    explicit QueryModel(db::Database& database, QObject* parent = nullptr);
    ~QueryModel() override;

    // Runs the select with its parameters and shows the first rows.
    void setQuery(const QString& sql, const QVariantList& params = {});
    void refresh() { setQuery(m_sql, m_params); }
    QString sql() const { return m_sql; }
    // Header captions by column name (upper-case as Firebird gives them).
    void setHeader(const QString& column, const QString& caption);
    int columnOf(const QString& name) const;
    QVariant valueAt(int row, const QString& column) const;
    QVariant valueAt(int row, int column) const;
    // Reads every remaining row.
    void fetchAll();
    // Where a failed fetch is reported. A fetch runs when the grid scrolls,
    // outside any operator action's catch: with a reporter the failure ends
    // the list and goes to it (a lost connection ends the program); without
    // one it is thrown.
    void setErrorReporter(IErrorReporter* reporter) { m_errors = reporter; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    static constexpr int BatchSize = 256;

private:
    db::Database& m_db;
    IErrorReporter* m_errors = nullptr;
    std::unique_ptr<db::Transaction> m_tr;
    std::unique_ptr<db::Query> m_query;
    QString m_sql;
    QVariantList m_params;
    QStringList m_columns;
    QHash<QString, QString> m_captions;
    QList<QVariantList> m_rows;
    bool m_atEnd = true;
};
