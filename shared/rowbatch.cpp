#include "shared/rowbatch.h"

#include <stdexcept>
#include <utility>

namespace db
{

RowBatch::RowBatch(Transaction& tr, const QString& statement, const QStringList& types, int rows)
    : m_tr(tr), m_statement(statement), m_types(types), m_rows(std::max(1, rows))
{
}

RowBatch::~RowBatch() = default;

QString RowBatch::blockText(const QString& statement, const QStringList& types, int rows)
{
    QStringList params;
    QString body;
    for (int row = 0; row < rows; ++row) {
        params << QStringLiteral("r%1 smallint = ?").arg(row);
        for (qsizetype k = 0; k < types.size(); ++k)
            params << QStringLiteral("p%1_%2 %3 = ?").arg(row).arg(k).arg(types[k]);
        QString text;
        qsizetype k = 0;
        for (const QChar c : statement) {
            if (c == u'?')
                text += QStringLiteral(":p%1_%2").arg(row).arg(k++);
            else
                text += c;
        }
        if (k != types.size())
            throw std::invalid_argument("a batch statement's parameters differ from its types");
        body += QStringLiteral("if (r%1 is not null) then begin %2; end ").arg(row).arg(text);
    }
    return QStringLiteral("execute block (") + params.join(QStringLiteral(", ")) +
           QStringLiteral(") as begin ") + body + QStringLiteral("end");
}

void RowBatch::add(const QVariantList& values)
{
    if (values.size() != m_types.size())
        throw std::invalid_argument("a batch row's values differ from its types");
    wait({values, {}, -1});
}

void RowBatch::add(const FetchedRows& rows, qsizetype i)
{
    if (rows.columnCount() != m_types.size() || i < 0 || i >= rows.size())
        throw std::invalid_argument("a batch row's columns differ from its types");
    wait({{}, rows, i});
}

void RowBatch::wait(Waiting row)
{
    m_waiting.push_back(std::move(row));
    if (static_cast<int>(m_waiting.size()) == m_rows)
        flush();
}

void RowBatch::flush()
{
    if (m_waiting.empty())
        return;
    if (!m_block)
        m_block = std::make_unique<Query>(m_tr, blockText(m_statement, m_types, m_rows));
    // Taken before the run: a failed block leaves nothing waiting twice.
    const std::vector<Waiting> rows = std::exchange(m_waiting, {});
    const int width = static_cast<int>(m_types.size()) + 1;
    for (int r = 0; r < m_rows; ++r) {
        const int first = r * width;
        if (static_cast<size_t>(r) >= rows.size()) {
            for (int k = 0; k < width; ++k)
                m_block->bind(first + k, QVariant());
            continue;
        }
        const Waiting& row = rows[static_cast<size_t>(r)];
        m_block->bind(first, 1);
        if (row.index >= 0) {
            m_block->bind(first + 1, row.fetched, row.index);
            continue;
        }
        for (int k = 0; k < row.values.size(); ++k)
            m_block->bind(first + 1 + k, row.values.at(k));
    }
    m_block->exec();
}

} // namespace db
