#include "shared/rowbatch.h"

#include <stdexcept>
#include <utility>

namespace db
{

RowBatch::RowBatch(Transaction& tr, const QString& statement, const QStringList& types, int rows,
                   const QList<int>& shared)
    : m_tr(tr), m_statement(statement), m_types(types), m_rows(std::max(1, rows)), m_shared(shared)
{
    for (int k : shared)
        if (k < 0 || k >= types.size())
            throw std::invalid_argument("a batch's shared parameter is not one of its parameters");
}

RowBatch::~RowBatch() = default;

QString RowBatch::blockText(const QString& statement, const QStringList& types, int rows,
                            const QList<int>& shared)
{
    QStringList params;
    for (int k : shared)
        params << QStringLiteral("s%1 %2 = ?").arg(k).arg(types.value(k));
    QString body;
    for (int row = 0; row < rows; ++row) {
        params << QStringLiteral("r%1 smallint = ?").arg(row);
        for (qsizetype k = 0; k < types.size(); ++k)
            if (!shared.contains(int(k)))
                params << QStringLiteral("p%1_%2 %3 = ?").arg(row).arg(k).arg(types[k]);
        QString text;
        qsizetype k = 0;
        for (const QChar c : statement) {
            if (c == u'?') {
                text += shared.contains(int(k)) ? QStringLiteral(":s%1").arg(k)
                                                : QStringLiteral(":p%1_%2").arg(row).arg(k);
                ++k;
            } else {
                text += c;
            }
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
    if (!m_shared.isEmpty()) {
        QVariantList shared;
        for (int k : std::as_const(m_shared))
            shared << values[k];
        if (m_waiting > 0 && shared != m_sharedValues)
            flush();
        m_sharedValues = std::move(shared);
    }
    m_values << 1;
    for (qsizetype k = 0; k < values.size(); ++k)
        if (!m_shared.contains(int(k)))
            m_values << values[k];
    if (++m_waiting == m_rows)
        flush();
}

void RowBatch::flush()
{
    if (m_waiting == 0)
        return;
    if (!m_block)
        m_block = std::make_unique<Query>(m_tr, blockText(m_statement, m_types, m_rows, m_shared));
    for (int row = m_waiting; row < m_rows; ++row)
        for (qsizetype k = 0; k <= m_types.size() - m_shared.size(); ++k)
            m_values << QVariant();
    // Taken before the run: a failed block leaves nothing waiting twice.
    const QVariantList values = m_sharedValues + std::exchange(m_values, {});
    m_waiting = 0;
    m_block->exec(values);
}

} // namespace db
