#include "shared/keygenerators.h"

#include "shared/db.h"

#include <QThread>

#include <algorithm>
#include <functional>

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
        {{{"BP_REQUEST", "N"}, {"VISITORS", "N"}}, "GEN_BPReq"},
        {{{"BP_Black_List", "N"}}, "GEN_BPBlack"},
        {{{"LOGTAB", "N"}}, "G_LOGTAB_N", true},
        {{{"CLITAB", "N"}}, "G_CLITAB_N", true},
        {{{"CLITYPES", "CLI_KIND"}}, "G_CLITYPES_N", true},
        {{{"CARDLOG", "N"}}, "G_CARDLOG_N", true},
        {{{"AUTO_BOOK", "CODE"}, {"MODEL_BOOK", "CODE"}}, "GEN_AUTO", false, false},
        {{{"FREIGHT_BOOK", "CODE"}}, "GEN_FREIGHT", false, false},
        {{{"TYPE_DOC", "CODE"}}, "GEN_TDOC", false, false},
        {{{"PARTNERS_BOOK", "CODE"}}, "GEN_PARTNERS", false, false},
        {{{"CARDLOG_AUTO", "CODE"}}, "GEN_LOGAUTO", false, false},
        {{{"IMP_EXP_FREIGHT", "CODE"}}, "GEN_IMP_EXP", false, false},
        {{{"POS_IMPEXP", "CODE"}}, "GEN_POS_IMPEXP", false, false},
        {{{"KPP", "CODE"}, {"SCHEME_KPP", "CODE"}}, "GEN_KPP", false, false},
        {{{"AUTO_BLACK_LIST", "CODE"}}, "GEN_AutoBlack", false, false},
        {{{"HIST_USER", "CODE"}}, "GEN_HIST_User", false, false},
        {{{"CARDLOG", "CARDCODE", "CARDNUM = 'NoCard'"}}, "GEN_BP_NUM", false, false},
        {{{"CARDLOG_AUTO", "NUMBER_", "CLI_N is null", true}}, "GEN_AUTO_BP_NUM", false, false},
        {{{"CLITAB", "NUMBER_", "CLI_KIND in (select CLI_KIND from CLITYPES where INDICATION = '4')", true}},
         "GEN_GuestCard",
         false,
         false},
    };
    return rows;
}

const QList<KeyGenerator>& wintrop()
{
    static const QList<KeyGenerator> rows = [] {
        QList<KeyGenerator> out;
        for (const KeyGenerator& row : all())
            if (row.wintrop)
                out << row;
        return out;
    }();
    return rows;
}

namespace
{

bool present(db::Database& database, const KeyColumn& key)
{
    return database.relationExists(key.table) && database.fieldExists(key.table, key.column);
}

} // namespace

bool inSchema(db::Database& database, const KeyGenerator& row)
{
    return present(database, row.keys.front()) && database.generatorExists(row.generator);
}

namespace
{

// The highest key of the column at or above `from` (0: none), read through
// scalar; a text column's keys are all read.
qint64 highestKey(const KeyColumn& key, qint64 from,
                  const std::function<QVariant(const QString&, const QVariantList&)>& scalar)
{
    const QString column = db::identifier(key.column);
    QString value = column;
    QStringList where;
    QVariantList params;
    if (!key.where.isEmpty())
        where << QLatin1Char('(') + key.where + QLatin1Char(')');
    if (key.digits) {
        // The cast sees only rows the condition let through; no index
        // serves the text, so the whole kind is read.
        value = QStringLiteral("cast(%1 as integer)").arg(column);
        where << QStringLiteral("%1 similar to '[0-9]+'").arg(column)
              << QStringLiteral("char_length(trim(leading '0' from %1)) <= 9").arg(column);
    } else {
        where << QStringLiteral("%1 >= ?").arg(column);
        params << from;
    }
    const QVariant m = scalar(QStringLiteral("select max(%1) from %2 where %3")
                                  .arg(value, db::identifier(key.table), where.join(QStringLiteral(" and "))),
                              params);
    return m.isNull() ? 0 : m.toLongLong();
}

} // namespace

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
        if (&key != &row.keys.front() && !present(database, key))
            continue;
        top = std::max(top, highestKey(key, from, [&](const QString& sql, const QVariantList& params) {
                           return db::scalar(database, sql, params);
                       }));
    }
    return database.raiseGenerator(row.generator, top + past);
}

qint64 drawPastKeys(db::Transaction& tr, const QString& generator)
{
    const auto row = std::find_if(all().begin(), all().end(), [&](const KeyGenerator& g) {
        return g.generator.compare(generator, Qt::CaseInsensitive) == 0;
    });
    const QString gen = db::identifier(generator);
    if (row == all().end()) // keys unknown: drawn as it stands
        return db::scalar(tr, QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(gen)).toLongLong();
    const qint64 now =
        db::scalar(tr, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(gen)).toLongLong();
    qint64 top = 0;
    for (const KeyColumn& key : row->keys)
        top = std::max(top, highestKey(key, now + 1, [&](const QString& sql, const QVariantList& params) {
                           return db::scalar(tr, sql, params);
                       }));
    // Another draw meanwhile only makes a gap; a number is never given twice.
    if (top > now)
        db::scalar(tr, QStringLiteral("select gen_id(%1, %2) from rdb$database").arg(gen).arg(top - now));
    return db::scalar(tr, QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(gen)).toLongLong();
}

void raiseBelowKeys(db::Database& database, bool acs)
{
    for (const KeyGenerator& row : all())
        if ((acs || !row.acs) && inSchema(database, row))
            raiseToKeys(database, row, 0);
    raisePassCounters(database);
}

namespace
{

// Per user type, the highest counter of a stored pass number: the number
// past the type's prefix, digits alone (the cast sees only those rows). With
// oneKind, only the type bound as its parameter.
QString highestPassNumbersSql(bool withPeople, bool oneKind)
{
    const QString kind = QStringLiteral("select x.CLI_KIND as K, substring(x.CELLPOSITION from "
                                        "char_length(trim(coalesce(t.PREFCARD, ''))) + 1) "
                                        "as T from %1 x join CLITYPES t on t.CLI_KIND = x.CLI_KIND "
                                        "where x.CELLPOSITION starting with trim(coalesce(t.PREFCARD, ''))");
    QString rows = kind.arg(QStringLiteral("CLITAB"));
    if (withPeople)
        rows += QStringLiteral(" union all ") + kind.arg(QStringLiteral("PERSONNEL"));
    return QStringLiteral("select K, max(cast(T as integer)) from (%1) where T similar to '[0-9]+' and "
                          "char_length(trim(leading '0' from T)) <= 9%2 group by K")
        .arg(rows, oneKind ? QStringLiteral(" and K = ?") : QString());
}

bool peopleHaveNumbers(db::Transaction& tr)
{
    return !db::scalar(tr, QStringLiteral("select 1 from rdb$relation_fields where rdb$relation_name = "
                                          "'PERSONNEL' and rdb$field_name = 'CELLPOSITION'"))
                .isNull();
}

// The counter row of the type raised to top, made when missing; a higher
// value stays.
void raiseCounterRow(db::Transaction& tr, int kind, int top)
{
    db::Query q(tr, QStringLiteral("update GEN_NUMCARD set LASTNUM = ? where CLI_KIND = ? and LASTNUM < ?"));
    q.exec({top, kind, top});
    q.setSql(QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) select ?, ? from rdb$database "
                            "where not exists (select 1 from GEN_NUMCARD where CLI_KIND = ?)"));
    q.exec({kind, top, kind});
}

} // namespace

void raisePassCounters(db::Database& database)
{
    if (!database.relationExists(QStringLiteral("GEN_NUMCARD")) ||
        !database.fieldExists(QStringLiteral("CLITYPES"), QStringLiteral("PREFCARD")) ||
        !database.fieldExists(QStringLiteral("CLITAB"), QStringLiteral("CELLPOSITION")))
        return;
    QList<std::pair<int, int>> highest;
    {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        db::Query q(tr, highestPassNumbersSql(peopleHaveNumbers(tr), false));
        q.exec();
        while (q.next())
            highest.append({q.value(0).toInt(), q.value(1).toInt()});
        tr.commit();
    }
    // A workstation drawing a number holds the row for a moment: wait for
    // its short transaction, then raise past what it drew. A row held past
    // the wait is left to the holder (its draw only raises it) and to the
    // next start; the other types still rise.
    for (const auto& [kind, top] : highest) {
        for (int busy = 0;; ++busy) {
            try {
                db::Transaction tr(database);
                raiseCounterRow(tr, kind, top);
                tr.commit();
                break;
            } catch (const db::Error& e) {
                if (!(e.isLockConflict() || e.isUnique()))
                    throw;
                if (busy >= 500)
                    break;
                QThread::msleep(2);
            }
        }
    }
}

void raisePassCounter(db::Transaction& tr, int kind)
{
    db::Query q(tr, highestPassNumbersSql(peopleHaveNumbers(tr), true));
    q.exec({kind});
    if (q.next())
        raiseCounterRow(tr, kind, q.value(1).toInt());
}

} // namespace keygen
