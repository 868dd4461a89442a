#pragma once
// One statement run for many rows: the rows wait and go Rows at a time, one
// execute block each, in the order they were added; the last block holds
// only the rows left. The statement is PSQL with "?" for its parameters and
// no "?" anywhere else; one statement, or several joined by ";", without a
// final ";". types declares each parameter ("type of column DBCMDS.RECN").
//
// returns, when given, declares the columns of the last statement's
// RETURNING clause ("type of column CLITAB.N"): the block is then
// selectable and gives one row per row added, in order.
//
// shared names the parameters (by index) that rows mostly have the same (a
// door mask, the operator): a block passes them once, and a row whose
// shared values differ from those of the rows waiting sends those first.
//
// Rows still waiting when the batch goes are not written: flush() before
// the commit and before anything that reads what they write.

#include "shared/db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <memory>
#include <vector>

namespace db
{

class RowBatch
{
public:
    struct Shape {
        QStringList returns;
        QList<int> shared;
    };

    RowBatch(Transaction& tr, const QString& statement, const QStringList& types, int rows = 16,
             const Shape& shape = {});
    ~RowBatch();
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;

    // One row's parameters, as many as types; runs the block once Rows wait.
    void add(const QVariantList& values);
    // Row i of rows as the parameters, one column each (Query::bind); no
    // shared parameters then.
    void add(const FetchedRows& rows, qsizetype i);
    // Runs the rows waiting. What the blocks returned since the last
    // flush(), one row per row added (none without returns).
    QList<QVariantList> flush();

    // The execute block that runs statement for rows rows: the shared
    // parameters first, then each row's others.
    static QString blockText(const QString& statement, const QStringList& types, int rows,
                             const Shape& shape = {});

private:
    // A waiting row: its values (shared ones left out), or row `index` of
    // `fetched`.
    struct Waiting {
        QVariantList values;
        FetchedRows fetched;
        qsizetype index = -1;
    };
    void wait(Waiting row);
    void run();

    Transaction& m_tr;
    QString m_statement;
    QStringList m_types;
    int m_rows;
    Shape m_shape;
    QVariantList m_sharedValues;
    std::vector<Waiting> m_waiting;
    std::map<int, std::unique_ptr<Query>> m_blocks; // by rows
    QList<QVariantList> m_returned;
};

} // namespace db
