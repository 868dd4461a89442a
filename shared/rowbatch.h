#pragma once
// One statement run for many rows: the rows wait and go Rows at a time, one
// execute block each, in the order they were added. The statement is PSQL
// with "?" for its parameters and no "?" anywhere else; one statement, or
// several joined by ";", without a final ";". types declares each
// parameter ("type of column DBCMDS.RECN").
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

#include <memory>

namespace db
{

class RowBatch
{
public:
    RowBatch(Transaction& tr, const QString& statement, const QStringList& types, int rows = 16,
             const QList<int>& shared = {});
    ~RowBatch();
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;

    // One row's parameters, as many as types; runs the block once Rows wait.
    void add(const QVariantList& values);
    // Runs the rows waiting.
    void flush();

    // The execute block that runs statement for up to rows rows: the shared
    // parameters first, then each row's others after a flag, null for a row
    // left out.
    static QString blockText(const QString& statement, const QStringList& types, int rows,
                             const QList<int>& shared = {});

private:
    Transaction& m_tr;
    QString m_statement;
    QStringList m_types;
    int m_rows;
    QList<int> m_shared;
    QVariantList m_sharedValues;
    QVariantList m_values;
    int m_waiting = 0;
    std::unique_ptr<Query> m_block;
};

} // namespace db
