/*
 * Builds Firebird test databases and turns their schema into text that can be compared line by
 * line. A database from schemaDb carries the full schema, which downgradeToOlderSchema strips back
 * by dropping objects that must all still be there. Reading the catalogue changes nothing in the
 * database, so it can be taken before and after a schema change. Two such lists then go to
 * catalogueDiff, where an empty result means that neither holds a line the other lacks.
 */
#pragma once
// Helpers of the workstation core's tests: fixture databases with the
// pass-office schema, an "older" schema, and a dump of the catalogue to
// compare schemas by.

#include "schema/schema.h"
#include "shared/atscript.h"
#include "shared/db.h"
#include "support/testdb.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace coretest
{

// A fresh ACS fixture database with the pass-office tables of the create
// script.
inline std::unique_ptr<testsupport::TestDb> schemaDb(testsupport::AcsOptions options = {})
{
    // The schema is written over a connection of its own, closed again before the return, so a
    // caller opens its own with connect() on the returned object, which it owns.
    auto t = std::make_unique<testsupport::TestDb>(options);
    auto database = t->connect();
    const QList<atscript::Failure> failures = firstrun::createPassOfficeSchema(*database);
    // The create script hands back its failures as a list, so they are turned into an exception
    // here; otherwise a test would go on with half a schema. Only the first failure is named.
    if (!failures.isEmpty())
        throw std::runtime_error(QStringLiteral("create script failed: %1\n%2")
                                     .arg(failures.first().statement(), failures.first().error)
                                     .toStdString());
    database->disconnect();
    return t;
}

inline void exec(db::Database& database, const QString& sql, const QVariantList& params = {})
{
    database.execute(sql, params);
}

// Takes away from a current schema everything the start-up upgrade adds: what
// is left is the schema of the create script before the vehicles and goods
// and the later columns came.
inline void downgradeToOlderSchema(db::Database& database)
{
    // The order counts, because Firebird refuses to drop an object that another one still depends
    // on. The view therefore goes before tables and columns, and the tables before the generators,
    // since a dropped table takes its triggers with it and these may use a generator. A second run
    // on the same database would fail at the first statement, as the view is gone.
    const char* const statements[] = {
        "drop view ListUsers",
        "drop table POS_IMPEXP",
        "drop table SCHEME_KPP_STR",
        "drop table IMP_EXP_FREIGHT",
        "drop table CARDLOG_AUTO",
        "drop table AUTO_BOOK",
        "drop table AUTO_BLACK_LIST",
        "drop table MODEL_BOOK",
        "drop table TYPE_DOC",
        "drop table PARTNERS_BOOK",
        "drop table FREIGHT_BOOK",
        "drop table KPP",
        "drop table SCHEME_KPP",
        "drop table CARD_RETURN",
        "drop table GEN_NUMCARD",
        "drop generator GEN_AutoBlack",
        "drop generator GEN_KPP",
        "drop generator GEN_POS_IMPEXP",
        "drop generator GEN_IMP_EXP",
        "drop generator GEN_AUTO_BP_NUM",
        "drop generator GEN_LOGAUTO",
        "drop generator GEN_PARTNERS",
        "drop generator GEN_TDOC",
        "drop generator GEN_FREIGHT",
        "drop generator GEN_AUTO",
        "drop generator GEN_BP_NUM",
        "alter table OperFactors drop LastMajVersion, drop LastMinVersion, drop VisReq, drop GetImit, "
        "drop LastBuildReq, drop NewRequestPass, drop GUEST_START, drop GUEST_END",
        "alter table AlienOrg drop LEVEL_KD",
        "alter table BP_Black_LIst drop USER_ID, drop VST_ID",
        "alter table VISITORS drop COMM",
        "alter table CARDLOG drop DT_RETURN, drop FIO_OPER_RETURN, drop COMP, drop COMP_RETURN, drop "
        "WRPHONE, "
        "drop COMM, drop BLANK, drop FIO_APPLIER",
        "alter table BP_REQUEST drop VIS, drop Repeated",
        "alter table CLITYPES drop PREFCARD",
        "alter table CLITAB drop CELLPOSITION",
        "alter table HIST_PCARD drop CELLPOSITION",
        "alter table PERSONNEL drop CELLPOSITION, drop NUMSCHEM",
        "alter table DEPARTMENT drop LEVEL_KD",
    };
    for (const char* sql : statements)
        database.execute(QString::fromUtf8(sql));
}

// The user objects of the catalogue, one sorted line each: columns with
// type, length, character set, collation, nullability and default;
// indexes; constraints; foreign keys; generators with their values; views
// and triggers with their source. Column positions and the names the
// database gives by itself are left out.
inline QStringList catalogue(db::Database& database)
{
    QStringList out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    auto rows = [&](const char* sql) { return db::selectAll(tr, QString::fromUtf8(sql)); };
    // Null becomes "-", so it stays distinct from an empty string. Trimming removes the blank
    // padding of catalogue names, and folding whitespace and case lets sources that differ only in
    // layout or letter case compare equal: "default  'a'" gives "DEFAULT 'A'".
    auto text = [](const QVariant& v) {
        return v.isNull() ? QStringLiteral("-") : v.toString().simplified().toUpper();
    };

    // A column's own collation, null flag and default win over those of its domain, as in Firebird
    // itself. Views are relations too, so their columns are listed as well. The first arg() call
    // fills %1 to %9, the second %10 to %12.
    for (const QVariantList& r :
         rows("select rf.RDB$RELATION_NAME, rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
              "f.RDB$FIELD_LENGTH, f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION, "
              "f.RDB$CHARACTER_SET_ID, coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID), "
              "coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), coalesce(rf.RDB$DEFAULT_SOURCE, "
              "f.RDB$DEFAULT_SOURCE) "
              "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
              "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
              "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0"))
        out << QStringLiteral(
                   "column %1.%2 type=%3/%4 len=%5/%6 scale=%7/%8 cs=%9 coll=%10 notnull=%11 default=%12")
                   .arg(text(r[0]), text(r[1]), text(r[2]), text(r[3]), text(r[4]), text(r[5]), text(r[6]),
                        text(r[7]), text(r[8]))
                   .arg(text(r[9]), text(r[10]), text(r[11]));

    // Index names such as RDB$PRIMARY7 are numbered by the database in order of creation, so they
    // become "*" and two schemas built in a different order still match. An index on an expression
    // has no segments and shows "(-)".
    for (const QVariantList& r :
         rows("select i.RDB$INDEX_NAME, i.RDB$RELATION_NAME, coalesce(i.RDB$UNIQUE_FLAG, 0), "
              "coalesce(i.RDB$INDEX_TYPE, 0), "
              "(select list(trim(s.RDB$FIELD_NAME), ',') from RDB$INDEX_SEGMENTS s "
              "where s.RDB$INDEX_NAME = i.RDB$INDEX_NAME) "
              "from RDB$INDICES i where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0"))
        out << QStringLiteral("index %1 on %2 unique=%3 desc=%4 (%5)")
                   .arg(text(r[0]).startsWith(QLatin1String("RDB$")) ? QStringLiteral("*") : text(r[0]),
                        text(r[1]), text(r[2]), text(r[3]), text(r[4]));

    // NOT NULL constraints are skipped because the column lines already carry notnull. The left
    // join keeps primary, unique and check constraints, whose delete, update and refers then read
    // "-".
    for (const QVariantList& r :
         rows("select c.RDB$CONSTRAINT_NAME, c.RDB$CONSTRAINT_TYPE, c.RDB$RELATION_NAME, "
              "(select list(trim(s.RDB$FIELD_NAME), ',') from RDB$INDEX_SEGMENTS s "
              "where s.RDB$INDEX_NAME = c.RDB$INDEX_NAME), "
              "rc.RDB$DELETE_RULE, rc.RDB$UPDATE_RULE, "
              "(select first 1 t.RDB$RELATION_NAME from RDB$RELATION_CONSTRAINTS t "
              "where t.RDB$CONSTRAINT_NAME = rc.RDB$CONST_NAME_UQ) "
              "from RDB$RELATION_CONSTRAINTS c "
              "left join RDB$REF_CONSTRAINTS rc on rc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME "
              "join RDB$RELATIONS r on r.RDB$RELATION_NAME = c.RDB$RELATION_NAME "
              "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and c.RDB$CONSTRAINT_TYPE <> 'NOT NULL'"))
        out << QStringLiteral("constraint %1 %2 on %3 (%4) delete=%5 update=%6 refers=%7")
                   .arg(text(r[0]).startsWith(QLatin1String("INTEG_")) ? QStringLiteral("*") : text(r[0]),
                        text(r[1]), text(r[2]), text(r[3]), text(r[4]), text(r[5]), text(r[6]));

    for (const QVariantList& r :
         rows("select RDB$GENERATOR_NAME from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0")) {
        const QString name = r[0].toString().trimmed();
        // gen_id with a step of 0 reads the value without advancing it. The name is spliced in
        // because an identifier cannot be a parameter; being unquoted, it must be an ordinary
        // upper-case one.
        db::Query q(tr, QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(name));
        out << QStringLiteral("generator %1 = %2").arg(name.toUpper(), q.scalar().toString());
    }

    for (const QVariantList& r : rows("select RDB$RELATION_NAME, RDB$VIEW_SOURCE from RDB$RELATIONS "
                                      "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is not null"))
        out << QStringLiteral("view %1 as %2").arg(text(r[0]), text(r[1]));

    for (const QVariantList& r :
         rows("select RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
              "coalesce(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_SOURCE from RDB$TRIGGERS "
              "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"))
        out << QStringLiteral("trigger %1 on %2 type=%3 pos=%4 inactive=%5 %6")
                   .arg(text(r[0]), text(r[1]), text(r[2]), text(r[3]), text(r[4]), text(r[5]));

    // Only the row count is compared, not the contents. The check is needed because a downgraded
    // schema lacks MODEL_BOOK and TYPE_DOC; a missing table gives no line, which itself shows up
    // as a difference.
    for (const char* table : {"MODEL_BOOK", "TYPE_DOC", "PLANTS", "TABOPER"})
        if (database.relationExists(QString::fromLatin1(table))) {
            db::Query q(tr, QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table)));
            out << QStringLiteral("rows %1 = %2").arg(QString::fromLatin1(table), q.scalar().toString());
        }
    tr.commit();
    // The selects have no "order by", so sorting makes the list independent of the order in which
    // the database returns rows.
    out.sort();
    return out;
}

// Lines of a that b lacks, marked "-", and lines of b that a lacks, "+".
inline QStringList catalogueDiff(const QStringList& a, const QStringList& b)
{
    QStringList d;
    // Lines match only as a whole, so a changed object appears twice: "generator GEN_KPP = 0"
    // against "generator GEN_KPP = 3" gives one "- " and one "+ " line. Presence counts, not
    // number: a line held twice in one list and once in the other gives no difference.
    for (const QString& l : a)
        if (!b.contains(l))
            d << QStringLiteral("- ") + l;
    for (const QString& l : b)
        if (!a.contains(l))
            d << QStringLiteral("+ ") + l;
    return d;
}

} // namespace coretest
