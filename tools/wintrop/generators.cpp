/*
 * Goes through the rows of keygen::wintrop() in order and sorts each into set, skipped or failed,
 * from which resultText makes the operator's text. A lost connection or a stop leaves
 * resetGenerators as an exception, and the lists gathered so far go with it.
 */
#include "tools/wintrop/generators.h"

#include "shared/db.h"
#include "shared/termination.h"

namespace wintrop
{

const QList<GeneratorRow>& generatorRows()
{
    return keygen::wintrop();
}

ResetResult resetGenerators(db::Database& database)
{
    const QList<GeneratorRow>& rows = generatorRows();
    // Outside any guard: a database that cannot give this is not worked on.
    const KeyColumn& first = rows.front().keys.front();
    db::scalar(database, QStringLiteral("select max(%1) M from %2")
                             .arg(db::identifier(first.column), db::identifier(first.table)));

    ResetResult result;
    for (const GeneratorRow& row : rows) {
        stopIfRequested();
        try {
            if (!keygen::inSchema(database, row)) {
                result.skipped << row.generator;
                continue;
            }
            result.set.append({row.generator, keygen::raiseToKeys(database, row, 1)});
        } catch (const db::Error& e) {
            // Without a connection the later rows would fail the same way, so the loop ends here.
            if (e.isConnectionLost())
                throw;
            // A scan cancelled by a stop (db::ProgramStopWatch) is the stop.
            stopIfRequested();
            result.failed.append({row.generator, e.text()});
        }
    }
    return result;
}

QString resultText(const ResetResult& result)
{
    if (result.failed.isEmpty())
        return QStringLiteral("Выполнено.");
    QStringList lines{QStringLiteral("Выполнено с ошибками:")};
    // simplified() turns the line breaks of a database text into spaces, so each failed generator
    // takes one line.
    for (const UnsetGenerator& f : result.failed)
        lines << QStringLiteral("%1: %2").arg(f.generator, f.error.simplified());
    return lines.join(QLatin1Char('\n'));
}

} // namespace wintrop
