#pragma once
// A read-only table model over a select that fetches lazily, so that a grid
// over a large table opens at once and reads rows as they are scrolled to.

#include "shared/db.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>

class IErrorReporter;

class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The model reads in its own read-only transaction.
    explicit QueryModel(db::Database& database, QObject* parent = nullptr);
    ~QueryModel() override;

    // Runs the select with its parameters and shows the first rows. With a
    // row limit, countSql counts the same rows with the same parameters
    // (select count(*) ...) for fetchAll; without it the select is counted
    // as it stands.
    void setQuery(const QString& sql, const QVariantList& params = {}, const QString& countSql = {});
    void refresh() { setQuery(m_sql, m_params, m_countSql); }
    QString sql() const { return m_sql; }
    QVariantList params() const { return m_params; }
    // The select's column names in order.
    QStringList columns() const { return m_columns; }
    // Header captions by column name (upper-case as Firebird gives them).
    void setHeader(const QString& column, const QString& caption);
    int columnOf(const QString& name) const;
    QVariant valueAt(int row, const QString& column) const;
    QVariant valueAt(int row, int column) const;
    // Counts every row. Without a row limit every remaining row is read;
    // with one the rest are counted by a count of the same select in its
    // snapshot and read a page at a time when asked for, so that the list
    // goes to its last row without reading the rows above it.
    void fetchAll();
    // Ends the cursor and commits the model's transaction; the rows stay
    // counted but are no longer read. Throws what the commit threw.
    void close();

    // Keeps at most about `rows` rows in memory (0, the default: every row
    // read). Rows read past that are dropped and read again, a page at a
    // time, when they are asked for; the select then runs in a snapshot
    // transaction so that every page reads as the first did, and it must
    // take a trailing "rows ? to ?" and order its rows completely. Set
    // before setQuery.
    void setRowLimit(int rows) { m_limit = rows; }
    int rowLimit() const { return m_limit; }
    // Rows held in memory now.
    int rowsHeld() const;
    // The first row from `from` on whose values (in column order) satisfy
    // test, reading further rows as needed without holding them; -1 when
    // none does. The rows up to the one found are counted by rowCount().
    int findRow(int from, const std::function<bool(const QVariantList& values)>& test);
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
    // The values of row r; null when it cannot be read.
    const QVariantList* rowValues(int r) const;
    void loadPage(int page) const;
    void touchPage(int page) const;
    // Keeps a row the cursor read as row r.
    void keepRow(int r, QVariantList row);
    // Reads up to max rows from the cursor; with a test, stops after the
    // first row that satisfies it and returns its number (else -1).
    int readRows(int max, const std::function<bool(const QVariantList&)>* test);
    // With a row limit: counts the rows the cursor has not read yet and ends
    // the cursor; false when the count could not run and the rows are to be
    // read instead.
    bool countRest();
    int maxPages() const;

    db::Database& m_db;
    IErrorReporter* m_errors = nullptr;
    std::unique_ptr<db::Transaction> m_tr;
    std::unique_ptr<db::Query> m_query;
    QString m_sql;
    QVariantList m_params;
    QString m_countSql;
    QStringList m_columns;
    QHash<QString, QString> m_captions;
    QList<QVariantList> m_rows; // every row, without a limit
    int m_count = 0;
    int m_limit = 0;
    // With a limit: pages of BatchSize rows, most recently used last.
    mutable QHash<int, QList<QVariantList>> m_pages;
    mutable QList<int> m_recent;
    bool m_atEnd = true;
};

// A grid's own columns over a QueryModel's rows: the rows, their resets,
// insertions and fetches follow the source; the grid's model decides its
// columns, values and titles.
class QueryGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryGridModel(QueryModel* source, QObject* parent = nullptr);
    QueryModel* source() const { return m_source; }
    // A value of a source row by column name.
    QVariant value(int row, const char* field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

protected:
    QueryModel* m_source;
};
