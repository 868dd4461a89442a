#include "shared/rowbatch.h"

#include <stdexcept>
#include <utility>

namespace db
{

RowBatch::RowBatch(Transaction& tr, const QString& statement, const QStringList& types, int rows,
                   const QStringList& returns)
    : m_tr(tr), m_statement(statement), m_types(types), m_returns(returns), m_rows(std::max(1, rows))
{
}

RowBatch::~RowBatch() = default;

QString RowBatch::blockText(const QString& statement, const QStringList& types, int rows,
                            const QStringList& returns)
{
    QStringList params;
    QString body;
    QStringList outputs;
    for (qsizetype k = 0; k < returns.size(); ++k)
        outputs << QStringLiteral(":o%1").arg(k);
    for (int row = 0; row < rows; ++row) {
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
        body += text;
        if (!returns.isEmpty())
            body +=
                QStringLiteral(" into ") + outputs.join(QStringLiteral(", ")) + QStringLiteral("; suspend");
        body += QStringLiteral("; ");
    }
    QString head = QStringLiteral("execute block (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!returns.isEmpty()) {
        QStringList columns;
        for (qsizetype k = 0; k < returns.size(); ++k)
            columns << QStringLiteral("o%1 %2").arg(k).arg(returns[k]);
        head += QStringLiteral(" returns (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return head + QStringLiteral(" as begin ") + body + QStringLiteral("end");
}

void RowBatch::add(const QVariantList& values)
{
    if (values.size() != m_types.size())
        throw std::invalid_argument("a batch row's values differ from its types");
    m_values += values;
    if (++m_waiting == m_rows)
        run();
}

QList<QVariantList> RowBatch::flush()
{
    run();
    return std::exchange(m_returned, {});
}

void RowBatch::run()
{
    if (m_waiting == 0)
        return;
    // Taken before the run: a failed block leaves nothing waiting twice.
    const int rows = std::exchange(m_waiting, 0);
    const QVariantList values = std::exchange(m_values, {});
    std::unique_ptr<Query>& block = m_blocks[rows];
    if (!block)
        block = std::make_unique<Query>(m_tr, blockText(m_statement, m_types, rows, m_returns));
    block->exec(values);
    if (m_returns.isEmpty())
        return;
    const qsizetype before = m_returned.size();
    while (block->next()) {
        QVariantList row;
        for (qsizetype k = 0; k < m_returns.size(); ++k)
            row << block->value(static_cast<int>(k));
        m_returned << row;
    }
    if (m_returned.size() - before != rows)
        throw std::logic_error("a batch block returned another number of rows than it ran");
}

} // namespace db
