#include "tools/wintrop/generators.h"

#include "shared/db.h"

namespace wintrop
{

namespace
{

QString qMaxText(const KeyColumn& key)
{
    return QStringLiteral("select max(%1) M from %2")
        .arg(db::identifier(key.column), db::identifier(key.table));
}

QString qSetText(const QString& generator, qint64 value)
{
    return QStringLiteral("set generator %1 to %2").arg(db::identifier(generator)).arg(value);
}

qint64 maxKey(db::Database& database, const KeyColumn& key)
{
    return db::scalar(database, qMaxText(key)).toLongLong(); // an empty table: null, 0
}

bool inSchema(db::Database& database, const GeneratorRow& row)
{
    for (const KeyColumn& key : row.keys)
        if (!database.relationExists(key.table) || !database.fieldExists(key.table, key.column))
            return false;
    return database.generatorExists(row.generator);
}

} // namespace

const QList<GeneratorRow>& generatorRows()
{
    static const QList<GeneratorRow> rows = {
        {{{"PROFESSION", "PROFESSION_ID"}, {"DEPARTMENT", "CODE"}}, "GEN_DEPJOB"},
        {{{"PERSONNEL", "USER_ID"}}, "GEN_PERSONNEL"},
        {{{"HIST_PCARD", "HIST_ID"}}, "GEN_HIST_PCARD"},
        {{{"TABOPER", "OPER_ID"}}, "GEN_TabOper"},
        {{{"STATE", "CODE"}}, "STATE_GEN"},
        {{{"ALIENORG", "ORG_ID"}}, "GEN_AlienOrg"},
        {{{"PERS_HISTORY", "CODE"}}, "GEN_HISTORY"},
        {{{"BP_REQUEST", "N"}}, "GEN_BPReq"},
        {{{"BP_Black_List", "N"}}, "GEN_BPBlack"},
        {{{"LOGTAB", "N"}}, "G_LOGTAB_N"},
        {{{"CLITAB", "N"}}, "G_CLITAB_N"},
        {{{"CLITYPES", "CLI_KIND"}}, "G_CLITYPES_N"},
        {{{"CARDLOG", "N"}}, "G_CARDLOG_N"},
    };
    return rows;
}

ResetResult resetGenerators(db::Database& database)
{
    const QList<GeneratorRow>& rows = generatorRows();
    // Outside any guard: a database that cannot give this is not worked on.
    const qint64 first = maxKey(database, rows.front().keys.front());

    ResetResult result;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const GeneratorRow& row = rows[i];
        try {
            if (!inSchema(database, row)) {
                result.skipped << row.generator;
                continue;
            }
            qint64 m = i == 0 ? first : 0;
            for (qsizetype k = i == 0 ? 1 : 0; k < row.keys.size(); ++k)
                m = std::max(m, maxKey(database, row.keys[k]));
            database.execute(qSetText(row.generator, m + 1));
            result.set.append({row.generator, m + 1});
        } catch (const db::Error& e) {
            if (e.isConnectionLost())
                throw;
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
    for (const UnsetGenerator& f : result.failed)
        lines << QStringLiteral("%1: %2").arg(f.generator, f.error.simplified());
    return lines.join(QLatin1Char('\n'));
}

} // namespace wintrop
