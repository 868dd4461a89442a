#include "shared/keygenerators.h"

#include "shared/db.h"

namespace keygen
{

const QList<KeyGenerator>& all()
{
    static const QList<KeyGenerator> rows = {
        {{{"PROFESSION", "PROFESSION_ID"}, {"DEPARTMENT", "CODE"}}, "GEN_DEPJOB"},
        {{{"PERSONNEL", "USER_ID"}}, "GEN_PERSONNEL"},
        {{{"HIST_PCARD", "HIST_ID"}}, "GEN_HIST_PCARD"},
        {{{"TABOPER", "OPER_ID"}}, "GEN_TabOper"},
        {{{"STATE", "CODE"}}, "STATE_GEN"},
        {{{"ALIENORG", "ORG_ID"}}, "GEN_AlienOrg"},
        {{{"PERS_HISTORY", "CODE"}}, "GEN_HISTORY"},
        {{{"BP_REQUEST", "N"}}, "GEN_BPReq"},
        {{{"BP_Black_List", "N"}}, "GEN_BPBlack"},
        {{{"LOGTAB", "N"}}, "G_LOGTAB_N", true},
        {{{"CLITAB", "N"}}, "G_CLITAB_N", true},
        {{{"CLITYPES", "CLI_KIND"}}, "G_CLITYPES_N", true},
        {{{"CARDLOG", "N"}}, "G_CARDLOG_N", true},
    };
    return rows;
}

bool inSchema(db::Database& database, const KeyGenerator& row)
{
    for (const KeyColumn& key : row.keys)
        if (!database.relationExists(key.table) || !database.fieldExists(key.table, key.column))
            return false;
    return database.generatorExists(row.generator);
}

qint64 raiseToKeys(db::Database& database, const KeyGenerator& row, qint64 past)
{
    // Read in a read-only transaction: nothing is written while it is past its keys.
    const qint64 now =
        db::scalar(
            database,
            QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(db::identifier(row.generator)))
            .toLongLong();
    // Keys that need the generator higher lie at or above now - past + 1.
    const qint64 from = now - past + 1;
    qint64 top = 0;
    for (const KeyColumn& key : row.keys) {
        const QVariant m = db::scalar(database,
                                      QStringLiteral("select max(%1) from %2 where %1 >= ?")
                                          .arg(db::identifier(key.column), db::identifier(key.table)),
                                      {from});
        if (!m.isNull())
            top = std::max(top, m.toLongLong());
    }
    return database.raiseGenerator(row.generator, top + past);
}

void raiseBelowKeys(db::Database& database, bool acs)
{
    for (const KeyGenerator& row : all())
        if ((acs || !row.acs) && inSchema(database, row))
            raiseToKeys(database, row, 0);
}

} // namespace keygen
