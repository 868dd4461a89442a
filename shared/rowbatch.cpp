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
    m_values << 1;
    m_values += values;
    if (++m_waiting == m_rows)
        flush();
}

void RowBatch::flush()
{
    if (m_waiting == 0)
        return;
    if (!m_block)
        m_block = std::make_unique<Query>(m_tr, blockText(m_statement, m_types, m_rows));
    for (int row = m_waiting; row < m_rows; ++row)
        for (qsizetype k = 0; k <= m_types.size(); ++k)
            m_values << QVariant();
    // Taken before the run: a failed block leaves nothing waiting twice.
    const QVariantList values = std::exchange(m_values, {});
    m_waiting = 0;
    m_block->exec(values);
}

} // namespace db
