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
    // Runs the rows waiting.
    void flush();

    // The execute block that runs statement for up to rows rows: each row's
    // parameters come after a flag, null for a row left out.
    static QString blockText(const QString& statement, const QStringList& types, int rows);

private:
    Transaction& m_tr;
    QString m_statement;
    QStringList m_types;
    int m_rows;
    QVariantList m_values;
    int m_waiting = 0;
    std::unique_ptr<Query> m_block;
};

} // namespace db
