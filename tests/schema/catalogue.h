/*
 * Reads the engine's system tables through one read-only transaction and turns each object into a
 * line of text. catalogue() drives it: typeText() words each column's type, an inner lookup lists
 * the columns of an index, and trimmed() strips every name on the way. The lines come out in a
 * fixed order that does not depend on engine-made names, so two dumps can be compared as plain
 * lists. added() then takes two dumps and keeps what only the second one has, which is how a
 * caller isolates the effect of a script run between them.
 */
#pragma once
// A text dump of a database's own objects, one self-contained line each:
// tables and views with every column's type, length, character set,
// collation, nullability and default; keys, foreign keys, indexes, triggers
// and generators with their values. Names the engine makes up (RDB$...,
// INTEG_...) are left out, so two databases built the same way dump alike.

#include "shared/db.h"

#include <QSet>
#include <QStringList>

namespace cataloguetest
{

// System-table names are fixed-width and come back padded with blanks. They must be trimmed before
// they are printed or compared, and a null gives an empty string.
inline QString trimmed(const QVariant& v)
{
    return v.toString().trimmed();
}

// Turns the stored type code back into SQL-like text. The list must hold the six values in the
// order given below, because they are taken by position.
inline QString typeText(const QVariantList& f)
{
    // f: type, sub_type, length in characters, scale, precision, segment size
    const int type = f[0].toInt();
    const int subType = f[1].toInt();
    const int chars = f[2].toInt();
    const int scale = f[3].toInt();
    const int precision = f[4].toInt();
    // Exact numbers are stored as plain integers with a negative scale. A column of type 8,
    // sub-type 1, precision 9 and scale -2 becomes "numeric(9,2)". The plain name is kept only
    // when scale and sub-type are both 0, so numeric(9,0) still reads differently from integer.
    auto exact = [&](const QString& plain) {
        if (scale == 0 && subType == 0)
            return plain;
        return QStringLiteral("%1(%2,%3)")
            .arg(subType == 1 ? QStringLiteral("numeric") : QStringLiteral("decimal"))
            .arg(precision)
            .arg(-scale);
    };
    switch (type) {
    case 7:
        return exact(QStringLiteral("smallint"));
    case 8:
        return exact(QStringLiteral("integer"));
    case 16:
        return exact(QStringLiteral("bigint"));
    case 10:
        return QStringLiteral("float");
    case 27:
        // A scaled number can also be stored as a double. Printing the scale, 2 for a stored -2,
        // keeps it apart from an ordinary double.
        return scale != 0 ? QStringLiteral("double precision scale %1").arg(-scale)
                          : QStringLiteral("double precision");
    case 12:
        return QStringLiteral("date only");
    case 13:
        return QStringLiteral("time");
    case 35:
        return QStringLiteral("date"); // dialect 1: a date with its time of day
    case 14:
        return QStringLiteral("char(%1)").arg(chars);
    case 37:
        return QStringLiteral("varchar(%1)").arg(chars);
    case 261:
        return QStringLiteral("blob sub_type %1 segment size %2").arg(subType).arg(f[5].toInt());
    // An unlisted code is printed as its number, so a difference in such a column still shows in a
    // comparison.
    default:
        return QStringLiteral("type %1").arg(type);
    }
}

inline QStringList catalogue(db::Database& database)
{
    QStringList out;
    // Everything is read inside this one transaction, including the index lookups made while lines
    // are being built.
    db::Transaction tr(database, db::Transaction::ReadOnly);

    // Only a view has stored view code, so a non-null second column marks a view. The system flag
    // may be null as well as 0 for user objects, hence the coalesce here and in the later queries.
    const auto relations = db::selectAll(
        tr, QStringLiteral("select rdb$relation_name, rdb$view_blr from rdb$relations "
                           "where coalesce(rdb$system_flag, 0) = 0 order by rdb$relation_name"));
    for (const QVariantList& r : relations) {
        const QString relation = trimmed(r[0]);
        const bool view = !r[1].isNull();
        out << (view ? QStringLiteral("view ") : QStringLiteral("table ")) + relation;
        // Nullability, default and collation can come from the column itself or from the domain
        // behind it. The column's own value is taken first, then the domain's. Character sets and
        // collations are left-joined so that numbers and dates keep their row.
        const auto fields = db::selectAll(
            tr,
            QStringLiteral(
                "select rf.rdb$field_name, f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0), "
                "coalesce(f.rdb$character_length, 0), coalesce(f.rdb$field_scale, 0), "
                "coalesce(f.rdb$field_precision, 0), coalesce(f.rdb$segment_length, 0), "
                "cs.rdb$character_set_name, co.rdb$collation_name, "
                "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), "
                "cast(coalesce(rf.rdb$default_source, f.rdb$default_source) as varchar(200)) "
                "from rdb$relation_fields rf "
                "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                "left join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id "
                "left join rdb$collations co on co.rdb$character_set_id = f.rdb$character_set_id "
                "and co.rdb$collation_id = coalesce(rf.rdb$collation_id, f.rdb$collation_id, 0) "
                "where rf.rdb$relation_name = ? order by rf.rdb$field_position"),
            {relation});
        for (const QVariantList& f : fields) {
            QString line = QStringLiteral("column %1.%2 %3")
                               .arg(relation, trimmed(f[0]), typeText({f[1], f[2], f[3], f[4], f[5], f[6]}));
            // Only char (14) and varchar (37) columns get a character set and collation; for other
            // types those two fields have nothing to add.
            const int type = f[1].toInt();
            if (type == 14 || type == 37)
                line += QStringLiteral(" charset %1 collate %2").arg(trimmed(f[7]), trimmed(f[8]));
            if (f[9].toInt() == 1)
                line += QStringLiteral(" not null");
            // The stored source already begins with the word "default", so it is appended as it
            // stands. Lower case evens out how the scripts spelled it.
            if (!f[10].isNull())
                line += QLatin1Char(' ') + trimmed(f[10]).toLower();
            out << line;
        }
    }

    // Lists an index's columns by position, since (A, B) and (B, A) are different indexes. The
    // name has to arrive trimmed.
    auto segments = [&](const QString& index) {
        QStringList names;
        for (const QVariantList& s :
             db::selectAll(tr,
                           QStringLiteral("select rdb$field_name from rdb$index_segments "
                                          "where rdb$index_name = ? order by rdb$field_position"),
                           {index}))
            names << trimmed(s[0]);
        return names.join(QStringLiteral(", "));
    };

    // The two left joins reach the referenced key through the foreign key's entry. They give nulls
    // for primary and unique keys, which is harmless because only the foreign key branch reads
    // those fields.
    const auto constraints = db::selectAll(
        tr, QStringLiteral(
                "select rc.rdb$constraint_name, rc.rdb$constraint_type, rc.rdb$relation_name, "
                "rc.rdb$index_name, uq.rdb$relation_name, uq.rdb$index_name, ref.rdb$delete_rule "
                "from rdb$relation_constraints rc "
                "left join rdb$ref_constraints ref on ref.rdb$constraint_name = rc.rdb$constraint_name "
                "left join rdb$relation_constraints uq on uq.rdb$constraint_name = ref.rdb$const_name_uq "
                "where rc.rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') "
                "order by rc.rdb$relation_name, rc.rdb$constraint_type, rc.rdb$constraint_name"));
    QStringList constraintLines;
    for (const QVariantList& c : constraints) {
        const QString kind = trimmed(c[1]);
        // Only foreign keys are printed with their name. Primary and unique keys show just table
        // and columns, as their names may be ones the engine numbered itself.
        if (kind == QLatin1String("FOREIGN KEY"))
            constraintLines << QStringLiteral("foreign key %1 %2 (%3) references %4 (%5) on delete %6")
                                   .arg(trimmed(c[0]), trimmed(c[2]), segments(trimmed(c[3])), trimmed(c[4]),
                                        segments(trimmed(c[5])), trimmed(c[6]).toLower());
        else
            constraintLines
                << QStringLiteral("%1 %2 (%3)").arg(kind.toLower(), trimmed(c[2]), segments(trimmed(c[3])));
    }
    // The query's last sort key is the constraint name, which may be engine-made. Sorting the
    // finished text removes that dependence from the order.
    constraintLines.sort();
    out += constraintLines;

    // Indexes that back a constraint are skipped: the key lines above already describe them.
    const auto indexes = db::selectAll(
        tr, QStringLiteral("select i.rdb$index_name, i.rdb$relation_name, coalesce(i.rdb$unique_flag, 0), "
                           "coalesce(i.rdb$index_type, 0) from rdb$indices i "
                           "where coalesce(i.rdb$system_flag, 0) = 0 and not exists (select 1 from "
                           "rdb$relation_constraints rc where rc.rdb$index_name = i.rdb$index_name) "
                           "order by i.rdb$index_name"));
    for (const QVariantList& i : indexes)
        out << QStringLiteral("%1index %2 on %3 (%4)%5")
                   .arg(i[2].toInt() == 1 ? QStringLiteral("unique ") : QString(), trimmed(i[0]),
                        trimmed(i[1]), segments(trimmed(i[0])),
                        i[3].toInt() == 1 ? QStringLiteral(" descending") : QString());

    const auto triggers = db::selectAll(
        tr, QStringLiteral("select rdb$trigger_name, rdb$relation_name, rdb$trigger_type, "
                           "rdb$trigger_sequence, coalesce(rdb$trigger_inactive, 0) from rdb$triggers "
                           "where coalesce(rdb$system_flag, 0) = 0 order by rdb$trigger_name"));
    // The line holds the table, type, position and state, not the trigger's body. Two triggers
    // that differ only in their code therefore dump alike.
    for (const QVariantList& t : triggers)
        out << QStringLiteral("trigger %1 for %2 type %3 position %4%5")
                   .arg(trimmed(t[0]), trimmed(t[1]))
                   .arg(t[2].toInt())
                   .arg(t[3].toInt())
                   .arg(t[4].toInt() == 1 ? QStringLiteral(" inactive") : QStringLiteral(" active"));

    const auto generators = db::selectAll(
        tr, QStringLiteral("select rdb$generator_name from rdb$generators "
                           "where coalesce(rdb$system_flag, 0) = 0 order by rdb$generator_name"));
    for (const QVariantList& g : generators) {
        const QString name = trimmed(g[0]);
        // A generator's name cannot be a query parameter, so it is put into the text. A step of 0
        // reads the value without moving it, and an empty result falls back to 0.
        const qint64 value =
            db::selectAll(tr, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(name))
                .value(0)
                .value(0)
                .toLongLong();
        out << QStringLiteral("generator %1 = %2").arg(name).arg(value);
    }
    tr.commit();
    return out;
}

// The lines of `after` that `before` does not have, in the order of `after`.
inline QStringList added(const QStringList& before, const QStringList& after)
{
    // Lines are compared as a set, so order and repeats do not count. A changed object counts as
    // added: if "generator G = 0" became "generator G = 2", the second line is returned. Lines
    // that vanished are not reported; call it again with the lists swapped to see them.
    const QSet<QString> old(before.cbegin(), before.cend());
    QStringList out;
    for (const QString& line : after)
        if (!old.contains(line))
            out << line;
    return out;
}

} // namespace cataloguetest
