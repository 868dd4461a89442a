/*
 * Collects rows for one parameterised statement and runs them together as a Firebird execute
 * block. Both add() overloads end in wait(), which calls run() when the batch is full; flush()
 * runs what is left and hands over the rows returned so far. run() takes the waiting rows, finds
 * or prepares the block for that number of rows, binds the shared values first and then each row's
 * own. The transaction is held by reference and must outlive the batch.
 */
#include "shared/rowbatch.h"

#include <stdexcept>
#include <utility>

namespace db
{

// At least one row goes per block: with a limit of 0 the size test in wait() would never match,
// and rows would pile up until flush().
RowBatch::RowBatch(Transaction& tr, const QString& statement, const QStringList& types, int rows,
                   const Shape& shape)
    : m_tr(tr), m_statement(statement), m_types(types), m_rows(std::max(1, rows)), m_shape(shape)
{
    for (int k : shape.shared)
        if (k < 0 || k >= types.size())
            throw std::invalid_argument("a batch's shared parameter is not one of its parameters");
}

RowBatch::~RowBatch() = default;

// For "update T set A=? where N=?" with types X and Y, parameter 0 shared and two rows, the header
// declares s0 X, p0_1 Y and p1_1 Y. The body holds the statement twice, with :s0 in both copies
// and :p0_1, then :p1_1. The text is split at every "?", even one inside a literal.
QString RowBatch::blockText(const QString& statement, const QStringList& types, int rows, const Shape& shape)
{
    QStringList params;
    for (int k : shape.shared)
        params << QStringLiteral("s%1 %2 = ?").arg(k).arg(types.value(k));
    QStringList outputs;
    for (qsizetype k = 0; k < shape.returns.size(); ++k)
        outputs << QStringLiteral(":o%1").arg(k);
    QString body;
    for (int row = 0; row < rows; ++row) {
        for (qsizetype k = 0; k < types.size(); ++k)
            if (!shape.shared.contains(int(k)))
                params << QStringLiteral("p%1_%2 %3 = ?").arg(row).arg(k).arg(types[k]);
        QString text;
        qsizetype k = 0;
        for (const QChar c : statement) {
            if (c == u'?') {
                text += shape.shared.contains(int(k)) ? QStringLiteral(":s%1").arg(k)
                                                      : QStringLiteral(":p%1_%2").arg(row).arg(k);
                ++k;
            } else {
                text += c;
            }
        }
        // k has counted the question marks of this copy; more or fewer than the types would shift
        // every later binding.
        if (k != types.size())
            throw std::invalid_argument("a batch statement's parameters differ from its types");
        body += text;
        // "into" takes the row's results and "suspend" sends them out, so a block gives one result
        // row for each row it ran, in the order added.
        if (!shape.returns.isEmpty())
            body +=
                QStringLiteral(" into ") + outputs.join(QStringLiteral(", ")) + QStringLiteral("; suspend");
        body += QStringLiteral("; ");
    }
    QString head = QStringLiteral("execute block (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!shape.returns.isEmpty()) {
        QStringList columns;
        for (qsizetype k = 0; k < shape.returns.size(); ++k)
            columns << QStringLiteral("o%1 %2").arg(k).arg(shape.returns[k]);
        head += QStringLiteral(" returns (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return head + QStringLiteral(" as begin ") + body + QStringLiteral("end");
}

void RowBatch::add(const QVariantList& values)
{
    if (values.size() != m_types.size())
        throw std::invalid_argument("a batch row's values differ from its types");
    if (m_shape.shared.isEmpty()) {
        wait({values, {}, -1});
        return;
    }
    QVariantList shared;
    QVariantList own;
    for (qsizetype k = 0; k < values.size(); ++k)
        (m_shape.shared.contains(int(k)) ? shared : own) << values[k];
    // The waiting rows must go before m_sharedValues is replaced, because run() binds that one
    // list for the whole block.
    if (!m_waiting.empty() && shared != m_sharedValues)
        run();
    m_sharedValues = std::move(shared);
    wait({own, {}, -1});
}

void RowBatch::add(const FetchedRows& rows, qsizetype i)
{
    // Fetched rows are bound straight from their columns, with no split into shared and own
    // values, so this overload takes only batches without shared parameters.
    if (!m_shape.shared.isEmpty() || rows.columnCount() != m_types.size() || i < 0 || i >= rows.size())
        throw std::invalid_argument("a batch row's columns differ from its types");
    wait({{}, rows, i});
}

void RowBatch::wait(Waiting row)
{
    m_waiting.push_back(std::move(row));
    if (static_cast<int>(m_waiting.size()) == m_rows)
        run();
}

QList<QVariantList> RowBatch::flush()
{
    run();
    return std::exchange(m_returned, {});
}

void RowBatch::run()
{
    if (m_waiting.empty())
        return;
    // Taken before the run: a failed block leaves nothing waiting twice.
    const std::vector<Waiting> rows = std::exchange(m_waiting, {});
    const int count = static_cast<int>(rows.size());
    // Prepared blocks are kept by row count: 40 rows at 16 a time run as 16, 16 and 8, which
    // prepares two blocks, and later batches of those sizes reuse them.
    std::unique_ptr<Query>& block = m_blocks[count];
    if (!block)
        block = std::make_unique<Query>(m_tr, blockText(m_statement, m_types, count, m_shape));
    int at = 0;
    for (const QVariant& v : std::as_const(m_sharedValues))
        block->bind(at++, v);
    // With five parameters, two of them shared, each row is three wide and the rows start at
    // positions 2, 5 and 8.
    const int width = static_cast<int>(m_types.size() - m_shape.shared.size());
    for (const Waiting& row : rows) {
        // An index of -1 marks a row given as values; 0 and up points into fetched rows.
        if (row.index >= 0)
            block->bind(at, row.fetched, row.index);
        else
            for (qsizetype k = 0; k < row.values.size(); ++k)
                block->bind(at + static_cast<int>(k), row.values.at(k));
        at += width;
    }
    block->exec();
    if (m_shape.returns.isEmpty())
        return;
    const qsizetype before = m_returned.size();
    while (block->next()) {
        QVariantList row;
        for (qsizetype k = 0; k < m_shape.returns.size(); ++k)
            row << block->value(static_cast<int>(k));
        m_returned << row;
    }
    // Callers match results to rows by position, so a missing or extra row is an error rather than
    // a silent shift.
    if (m_returned.size() - before != count)
        throw std::logic_error("a batch block returned another number of rows than it ran");
}

} // namespace db
