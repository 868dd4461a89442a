/*
 * Creates, drops, rebuilds and inspects the pass-office tables of a database, working from two SQL
 * scripts held as program resources. The script texts are read as lines, the create script gets
 * operator 1's encoded rights filled in, and atscript runs them and hands back the failed
 * statements. A rebuild goes drop, repair of survivors, create, then raising of the key
 * generators, and that order matters. The catalogue of needed tables is parsed from the same
 * create script, while the seed rows and probes used to detect existing data are written out here
 * and have to be kept in step with the scripts.
 */
#include "schema/schema.h"

#include "shared/codec.h"
#include "shared/db.h"
#include "shared/keygenerators.h"

#include <QRegularExpression>

#include <functional>
#include <initializer_list>

// Resources of a static library are registered by hand.
static void initSchemaResources()
{
    // Q_INIT_RESOURCE declares a function in the scope where it is used and cannot be placed
    // inside a namespace, which is why this helper stands above firstrun.
    Q_INIT_RESOURCE(schema);
}

namespace firstrun
{

namespace
{

// Marker text in the create script; createScriptLines swaps it for the encoded rights. It has to
// sit whole on one script line, because the replacement goes line by line.
const QString kAdminPrivToken = QStringLiteral("{ADMIN_PRIV}");

QStringList scriptLines(const QString& resource)
{
    // Registration comes before the read, since the ":/" path cannot be found until the resource
    // is known.
    initSchemaResources();
    return atscript::readScriptFile(resource);
}

// Runs the statements of one group in one transaction; a failure rolls the
// whole group back.
bool runGroup(db::Database& database, std::initializer_list<const char*> statements)
{
    try {
        db::Transaction tr(database);
        for (const char* sql : statements) {
            db::Query q(tr, QString::fromUtf8(sql));
            q.exec();
        }
        tr.commit();
        return true;
    } catch (const db::Error&) {
        // Only database errors become false; any other exception passes through to the caller.
        // Leaving the try block without a commit is what drops the group's earlier statements.
        return false;
    }
}

// One question to the database: does this relation hold a row that counts as data? The condition
// is pasted into the SQL as it stands, so a column it names must also be given in field, or an
// older table without that column would make the query fail.
struct Probe {
    const char* relation;
    const char* field;     // a column the probe needs, or nullptr
    const char* condition; // rows that count as data, or nullptr for any row
};

// Rows of the tables the create script leaves empty, and values in the ACS
// columns the drop script removes.
const Probe kProbes[] = {
    {"DEPARTMENT", nullptr, nullptr},
    {"PROFESSION", nullptr, nullptr},
    {"STRUCTURE", nullptr, nullptr},
    {"STATE", nullptr, nullptr},
    {"ALIENORG", nullptr, nullptr},
    {"PERSONNEL", nullptr, nullptr},
    {"PERSONNEL_PHOTOS", nullptr, nullptr},
    {"HIST_PCARD", nullptr, nullptr},
    {"OPERFACTORS", nullptr, nullptr},
    {"PERS_HISTORY", nullptr, nullptr},
    {"DEPCH", nullptr, nullptr},
    {"BP_REQUEST", nullptr, nullptr},
    {"BP_BLACK_LIST", nullptr, nullptr},
    {"AUTO_BOOK", nullptr, nullptr},
    {"FREIGHT_BOOK", nullptr, nullptr},
    {"PARTNERS_BOOK", nullptr, nullptr},
    {"CARDLOG_AUTO", nullptr, nullptr},
    {"IMP_EXP_FREIGHT", nullptr, nullptr},
    {"POS_IMPEXP", nullptr, nullptr},
    {"KPP", nullptr, nullptr},
    {"SCHEME_KPP", nullptr, nullptr},
    {"SCHEME_KPP_STR", nullptr, nullptr},
    {"AUTO_BLACK_LIST", nullptr, nullptr},
    {"CARD_RETURN", nullptr, nullptr},
    {"GEN_NUMCARD", nullptr, nullptr},
    {"HIST_USER", nullptr, nullptr},
    {"CLITYPES", "PREFCARD", "PREFCARD is not null"},
    {"VISITORS", "PASSPORT", "PASSPORT is not null"},
    {"VISITORS", "WRPHONE", "WRPHONE is not null"},
    {"VISITORS", "COMM", "COMM is not null"},
    {"VISITORS", "PLANT_ID", "PLANT_ID is not null"},
    {"CARDLOG", "NICKNAME", "NICKNAME is not null"},
    {"CARDLOG", "DEPARTMENT_ID", "DEPARTMENT_ID is not null"},
    {"CARDLOG", "ORG_ID", "ORG_ID is not null"},
    {"CARDLOG", "DT_RETURN", "DT_RETURN is not null"},
    {"CARDLOG", "FIO_OPER_RETURN", "FIO_OPER_RETURN is not null"},
    {"CARDLOG", "COMP", "COMP is not null"},
    {"CARDLOG", "COMP_RETURN", "COMP_RETURN is not null"},
    {"CARDLOG", "PLANT_ID", "PLANT_ID is not null"},
    {"CARDLOG", "WRPHONE", "WRPHONE is not null"},
    {"CARDLOG", "COMM", "COMM is not null"},
    {"CARDLOG", "BLANK", "BLANK is not null"},
    {"CARDLOG", "FIO_APPLIER", "FIO_APPLIER is not null"},
};

// A table the create script seeds: its rows as the script leaves them, each
// as the texts of `columns` ordered by the first column.
struct SeedTable {
    QString relation;
    QStringList columns;
    QList<QStringList> rows;
};

// Text that stands for a null column in both the expected rows and the values read, so the two can
// be compared as plain strings.
const QString kNull = QStringLiteral("<null>");

// Rows must be listed in ascending order of the first column, because seedChanged compares them by
// position with a sorted select. Any change to the rows the create script inserts has to be
// repeated here, or a freshly created database will be reported as holding data.
QList<SeedTable> seedTables()
{
    QList<SeedTable> out;
    out.append({QStringLiteral("PLANTS"),
                {"PLANT_ID", "NAME", "FIRM_ID", "CLI_KIND", "SCHEM_ID", "GDOORS"},
                {{"0", QStringLiteral("Не определено"), "0", kNull, kNull, kNull}}});
    // PRIV is encoded at call time in the same way as in createScriptLines, so an untouched
    // operator row compares equal as long as the codec key and the rights text are the same as
    // when the row was written.
    out.append({QStringLiteral("TABOPER"),
                {"OPER_ID", "F_NAME", "S_NAME", "M_NAME", "NICKNAME", "PRIV", "PASSW", "SA", "PLANT_ID"},
                {{"1", kNull, kNull, kNull, "admin", XorEncodeText(adminRights()), "", "1", "0"}}});
    SeedTable models{QStringLiteral("MODEL_BOOK"), {"CODE", "NAME"}, {}};
    int code = 0;
    // Codes follow the order of the names, starting at 1: "ЗИЛ" gets 1 and "ГАЗ" gets 7. Inserting
    // a name in the middle shifts every later code.
    for (const char* name : {"ЗИЛ", "КРАЗ", "КАМАЗ", "ВАЗ", "ГАЗЕЛЬ", "МАЗ", "ГАЗ"})
        models.rows.append({QString::number(++code), QString::fromUtf8(name)});
    out.append(models);
    SeedTable docs{QStringLiteral("TYPE_DOC"), {"CODE", "NAME"}, {}};
    code = 0;
    for (const char* name : {"накладная", "письмо", "требование", "материальный пропуск"})
        docs.rows.append({QString::number(++code), QString::fromUtf8(name)});
    out.append(docs);
    return out;
}

// Binary values are reduced to a fixed mark that no seeded row contains, so a byte array in a
// compared column counts as a change.
QString cellText(const QVariant& v)
{
    if (v.isNull())
        return kNull;
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<blob>");
    return v.toString();
}

// True when a seeded table differs from what the script left: a row more or
// less, or a changed value. Columns a table of an older script lacks are not
// compared; an empty text and null are the same.
bool seedChanged(db::Database& database, const SeedTable& seed)
{
    // A table that is not there has nothing to lose, so it counts as unchanged.
    if (!database.relationExists(seed.relation))
        return false;
    // Holds the seed positions of the columns that exist, since the select returns them without
    // gaps. If PLANTS lacks CLI_KIND, present is 0, 1, 2, 4, 5, and result column 3 is compared
    // with seed column 4, SCHEM_ID.
    QList<int> present;
    QStringList columns;
    for (int i = 0; i < seed.columns.size(); ++i)
        if (database.fieldExists(seed.relation, seed.columns[i])) {
            present << i;
            columns << seed.columns[i];
        }
    if (columns.isEmpty())
        return false;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QList<QVariantList> rows =
        db::selectAll(tr, QStringLiteral("select %1 from %2 order by 1")
                              .arg(columns.join(QStringLiteral(", ")), seed.relation));
    // The count check also guards the loop below, which indexes seed.rows with the row numbers of
    // the result.
    if (rows.size() != seed.rows.size())
        return true;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < present.size(); ++c) {
            const QString expected = seed.rows[r][present[c]];
            const QString got = cellText(rows[r].value(c));
            // An expected empty text also accepts a null column; an expected null accepts only
            // null.
            if (got != expected && !(expected.isEmpty() && got == kNull))
                return true;
        }
    return false;
}
} // namespace

// Feeds both the create script and the expected TABOPER row. After a change here, a database
// created with the earlier letters no longer matches its seed, and hasPassOfficeData returns true
// for it.
QString adminRights()
{
    return QStringLiteral("NKPUAVZRSIBEFQLWDJCGHOYTXMЧЖЗУДЛ");
}

QStringList createScriptLines()
{
    QStringList lines = scriptLines(QStringLiteral(":/schema/sql/create.sql"));
    // Operator 1's rights are kept encoded with the codec key in use.
    const QString priv = XorEncodeText(adminRights());
    for (QString& l : lines)
        l.replace(kAdminPrivToken, priv);
    return lines;
}

// Parses the create script once, on the first call, and keeps the list for the life of the
// program. Tables come from "create table" and "alter table ... add" statements; other statements
// match neither pattern and are passed over.
QList<NeededTable> neededTables()
{
    static const QList<NeededTable> tables = [] {
        static const QRegularExpression createTable(
            QStringLiteral("^\\s*create\\s+table\\s+(\\w+)\\s*\\((.*)\\)\\s*$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression addColumn(
            QStringLiteral("^\\s*alter\\s+table\\s+(\\w+)\\s+add\\s+(\\w+)\\s"),
            QRegularExpression::CaseInsensitiveOption);
        static const QStringList notColumns{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                            QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"),
                                            QStringLiteral("CHECK")};
        QList<NeededTable> out;
        // Finds a table by name or appends it. The passOffice flag counts only at the first
        // mention; later mentions leave it alone. The returned reference is good only until the
        // next append to out.
        auto table = [&](const QString& name, bool passOffice) -> NeededTable& {
            for (NeededTable& t : out)
                if (t.name == name)
                    return t;
            out.append({name, {}, passOffice});
            return out.last();
        };
        for (const QStringList& lines : atscript::splitJoined(createScriptLines())) {
            // A statement may span several lines, so the create pattern lets the dot match
            // newlines and takes everything up to the last closing parenthesis as the body.
            const QString statement = lines.join(QLatin1Char('\n'));
            if (const auto m = createTable.match(statement); m.hasMatch()) {
                NeededTable& t = table(m.captured(1).toUpper(), true);
                // Column definitions are split at the commas outside parentheses.
                int depth = 0;
                QString item;
                // The added comma closes the last definition, which would otherwise never reach
                // the branch that stores it.
                const QString body = m.captured(2) + QLatin1Char(',');
                for (QChar c : body) {
                    if (c == QLatin1Char(',') && depth == 0) {
                        // The first word of a definition is the column name, unless it opens a
                        // table constraint. For "ID integer, PRIMARY KEY (A, B)" the comma inside
                        // the parentheses is at depth 1 and does not split, so the items start
                        // with ID and PRIMARY, and only ID is kept.
                        const QString first = item.simplified().section(QLatin1Char(' '), 0, 0).toUpper();
                        if (!first.isEmpty() && !notColumns.contains(first))
                            t.columns << first;
                        item.clear();
                        continue;
                    }
                    depth += c == QLatin1Char('(') ? 1 : c == QLatin1Char(')') ? -1 : 0;
                    item += c;
                }
            } else if (const auto a = addColumn.match(statement); a.hasMatch()) {
                const QString column = a.captured(2).toUpper();
                // "alter table X add constraint ..." fits the pattern too, with CONSTRAINT in the
                // column's place. It is skipped before table() is called, so it does not bring X
                // into the list by itself.
                if (!notColumns.contains(column))
                    table(a.captured(1).toUpper(), false).columns << column;
            }
        }
        // Tables already collected from the alter statements keep their columns. The others enter
        // with an empty column list, which asks only for the table itself.
        for (const char* acs :
             {"CLITAB", "CLITYPES", "CLI_EXPIRE", "DOORSTAB", "PHOTOS", "PHOTOS_BIG", "DBCMDS"})
            table(QString::fromLatin1(acs), false);
        return out;
    }();
    return tables;
}

QStringList dropScriptLines()
{
    return scriptLines(QStringLiteral(":/schema/sql/drop.sql"));
}

namespace
{

// The create script, then every pass-office generator raised to its table's
// keys: a table the drop script could not drop (a view or another object
// still names it) keeps its rows while its generator is created anew at 0
// or set to the script's value under them.
QList<atscript::Failure> runCreateScript(db::Database& database, const QStringList& lines,
                                         const std::function<void()>& afterStatement = {})
{
    // The raise has to follow the script, because it is the script that resets the generators. The
    // failure list reaches the caller only if the raise does not throw.
    QList<atscript::Failure> failures = atscript::runJoined(database, lines, afterStatement);
    keygen::raiseBelowKeys(database);
    return failures;
}

} // namespace

QList<atscript::Failure> createPassOfficeSchema(db::Database& database)
{
    return runCreateScript(database, createScriptLines());
}

QList<atscript::Failure> dropPassOfficeSchema(db::Database& database)
{
    return atscript::runJoined(database, dropScriptLines());
}

// Meant to run between the drop and create scripts. If PERSONNEL can be dropped now, the create
// script makes it afresh; otherwise its three name columns are dropped and added again, losing
// their contents. HIST_PCARD and PERS_HISTORY are emptied along the way. The results of the last
// two groups are ignored, so a table that is missing just fails its own group.
void repairPassOfficeColumns(db::Database& database)
{
    if (!runGroup(database, {"drop table PERSONNEL"}))
        runGroup(database,
                 {"alter table PERSONNEL drop F_NAME", "alter table PERSONNEL drop S_NAME",
                  "alter table PERSONNEL drop M_NAME",
                  "alter table PERSONNEL add F_NAME varchar(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL",
                  "alter table PERSONNEL add S_NAME varchar(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL",
                  "alter table PERSONNEL add M_NAME varchar(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL"});
    runGroup(database,
             {"delete from HIST_PCARD", "alter table HIST_PCARD drop FIO_OPER",
              "alter table HIST_PCARD drop FIO_OPER_END",
              "alter table HIST_PCARD add FIO_OPER varchar(70) CHARACTER SET WIN1251 COLLATE PXW_CYRL",
              "alter table HIST_PCARD add FIO_OPER_END varchar(70) CHARACTER SET WIN1251 COLLATE "
              "PXW_CYRL"});
    runGroup(database,
             {"delete from PERS_HISTORY", "alter table PERS_HISTORY drop NAKAZ",
              "alter table PERS_HISTORY add NAKAZ varchar(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL"});
}

// Both scripts are split up front so that the progress total is known before the first statement.
// The counter runs on across the two scripts: with 3 drop and 5 create statements the total is 8,
// and the create run starts at index 3.
QList<atscript::Failure> rebuildPassOfficeSchema(db::Database& database, const Progress& progress)
{
    const QStringList drop = dropScriptLines();
    const QStringList create = createScriptLines();
    QList<QStringList> statements = atscript::splitJoined(drop);
    statements += atscript::splitJoined(create);
    progress.begin(statements.size());
    qsizetype done = 0;
    // The runners call back once per statement, in the order split gives.
    const std::function<void()> afterStatement = [&] {
        // Keeps the index within the list should the runners call back more often than there are
        // statements; extra calls are not reported as progress.
        if (done >= statements.size())
            return;
        progress.item(statements[done++].value(0).trimmed());
        progress.next();
    };

    // Drop failures are discarded here. The delete that follows doubles as a test for PERSONNEL:
    // it fails when the table is gone, and when it succeeds the table has been emptied and the
    // repair runs.
    atscript::runJoined(database, drop, afterStatement);
    // PERSONNEL is normally gone by now; when it survived, renew what the
    // create script cannot add to an existing table.
    if (runGroup(database, {"delete from PERSONNEL"}))
        repairPassOfficeColumns(database);
    return runCreateScript(database, create, afterStatement);
}

// Has to be asked before a drop or rebuild, while the data is still there. Seeded tables are
// compared first, then the probes run until one finds a row; missing tables and columns are
// skipped.
bool hasPassOfficeData(db::Database& database)
{
    for (const SeedTable& seed : seedTables())
        if (seedChanged(database, seed))
            return true;
    for (const Probe& p : kProbes) {
        const QString relation = QString::fromLatin1(p.relation);
        if (!database.relationExists(relation))
            continue;
        if (p.field && !database.fieldExists(relation, QString::fromLatin1(p.field)))
            continue;
        // Selects the constant 1 from at most one row, so a null result can only mean that no row
        // matched; selecting a real column could give null for an existing row.
        QString sql = QStringLiteral("select first 1 1 from %1").arg(db::identifier(relation));
        if (p.condition)
            sql += QStringLiteral(" where ") + QString::fromLatin1(p.condition);
        db::Transaction tr(database, db::Transaction::ReadOnly);
        db::Query q(tr, sql);
        if (!q.scalar().isNull())
            return true;
    }
    return false;
}

} // namespace firstrun
