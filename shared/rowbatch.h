#pragma once
// One statement run for many rows: the rows wait and go Rows at a time, one
// execute block each, in the order they were added. The statement is PSQL
// with "?" for its parameters and no "?" anywhere else; one statement, or
// several joined by ";", without a final ";". types declares each
// parameter ("type of column DBCMDS.RECN").
//
// Rows still waiting when the batch goes are not written: flush() before
// the commit and before anything that reads what they write.

#include "shared/db.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

namespace db
{

class RowBatch
{
public:
    RowBatch(Transaction& tr, const QString& statement, const QStringList& types, int rows = 16);
    ~RowBatch();
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;

    // One row's parameters, as many as types; runs the block once Rows wait.
    void add(const QVariantList& values);
    // Row i of rows as the parameters, one column each (Query::bind).
    void add(const FetchedRows& rows, qsizetype i);
    // Runs the rows waiting.
    void flush();

    // The execute block that runs statement for up to rows rows: each row's
    // parameters come after a flag, null for a row left out.
    static QString blockText(const QString& statement, const QStringList& types, int rows);

private:
    // A waiting row: its values, or row `index` of `fetched`.
    struct Waiting {
        QVariantList values;
        FetchedRows fetched;
        qsizetype index = -1;
    };
    void wait(Waiting row);

    Transaction& m_tr;
    QString m_statement;
    QStringList m_types;
    int m_rows;
    std::vector<Waiting> m_waiting;
    std::unique_ptr<Query> m_block;
};

} // namespace db
