/*
 * Builds and runs the SQL of a book from its Table description, so a new book needs no SQL of its
 * own beyond its reference checks. Rows come in through read(), which turns stored values into
 * what the grid shows, and go out through insert() and update(), where bound() checks them and
 * turns them back. The field list, the placeholders and the bound values are built separately but
 * all follow the order of t.columns, so they must skip the same columns.
 */
#include "vehicles/books/book.h"

#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/refusal.h"

#include <QStringList>

namespace vbook
{

namespace
{

// With written set, Hidden columns are left out, exactly as bound() leaves them out; without it
// each column is listed, as read() expects.
QString fieldList(const Table& t, bool written)
{
    QStringList fields;
    for (const Column& c : t.columns)
        if (!written || c.kind != Kind::Hidden)
            fields << db::identifier(QString::fromLatin1(c.field));
    return fields.join(QStringLiteral(", "));
}

// Values for the written columns, in column order and without CODE. Throws Refusal on a text that
// breaks a rule, before the caller has run any SQL.
QVariantList bound(const Table& t, const Row& row)
{
    QVariantList out;
    for (int i = 0; i < t.columns.size(); ++i) {
        const Column& c = t.columns[i];
        const QVariant v = row.values.value(i);
        switch (c.kind) {
        case Kind::Hidden:
            break;
        case Kind::Text: {
            const QString text = v.toString();
            // A title may hold a line break for the grid header; the message needs it on one line.
            const QString title = QString(c.title).replace(u'\n', u' ');
            if (c.required && text.trimmed().isEmpty())
                throw Refusal(emptyText(title));
            // Text the user left alone goes back as it was read, not as the cell showed it, so
            // saving another field does not alter it.
            out << fieldtext::keptOr(row.stored, QLatin1String(c.field),
                                     fieldtext::column(title, text, c.width));
            break;
        }
        case Kind::Key:
            out << (v.isNull() ? QVariant() : QVariant(v.toInt()));
            break;
        case Kind::CharKey:
            // The flag is an int in the grid and a character in the table: 1 is written as "1",
            // and null stays null.
            out << (v.isNull() ? QVariant() : QVariant(QString::number(v.toInt())));
            break;
        }
    }
    return out;
}

// The counterpart of bound(): a CharKey "1" becomes the int 1, and a null or blank one becomes
// null, meaning no choice.
QVariant readValue(const Column& c, const QVariant& v)
{
    if (c.kind == Kind::CharKey)
        return v.isNull() || v.toString().trimmed().isEmpty() ? QVariant() : QVariant(v.toString().toInt());
    // A text as its cell shows it (a line break a blank); the stored one is
    // kept beside it for a save that leaves it so.
    if (c.kind == Kind::Text)
        return v.isNull() ? QString() : fieldtext::shownInField(v.toString());
    return v;
}

QString tableName(const Table& t)
{
    return db::identifier(QString::fromLatin1(t.name));
}

} // namespace

QString emptyText(const QString& title)
{
    return QStringLiteral("Поле \"") + title + QStringLiteral("\" не может быть пустым!");
}

int columnOf(const Table& table, const char* field)
{
    for (int i = 0; i < table.columns.size(); ++i)
        if (qstrcmp(table.columns[i].field, field) == 0)
            return i;
    return -1;
}

QList<Row> read(db::Database& database, const Table& t, const QString& where, const QVariantList& params)
{
    QList<Row> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    {
        // The query lives in its own block so that it is gone before the commit.
        QString sql =
            QStringLiteral("select CODE, ") + fieldList(t, false) + QStringLiteral(" from ") + tableName(t);
        if (!where.isEmpty())
            sql += QStringLiteral(" where ") + where;
        sql += QStringLiteral(" order by ") + db::identifier(QString::fromLatin1(t.order));
        db::Query q(tr, sql);
        q.exec(params);
        while (q.next()) {
            Row r;
            r.code = q.value(0).toInt();
            for (int i = 0; i < t.columns.size(); ++i) {
                const Column& c = t.columns[i];
                // CODE is result column 0, so table column i is result column i + 1. Hidden
                // columns are read too, which keeps values aligned with t.columns.
                r.values << readValue(c, q.value(i + 1));
                if (c.kind == Kind::Text)
                    r.stored.insert(QLatin1String(c.field), q.value(i + 1));
            }
            out << r;
        }
    }
    tr.commit();
    return out;
}

int newKey(db::Database& database, const Table& t)
{
    return static_cast<int>(database.genId(db::identifier(QString::fromLatin1(t.generator))));
}

void insert(db::Database& database, const Table& t, const Row& row)
{
    const QVariantList values = bound(t, row);
    // The first mark is for CODE: two written columns give "?, ?, ?".
    QString marks = QStringLiteral("?");
    for (qsizetype i = 0; i < values.size(); ++i)
        marks += QStringLiteral(", ?");
    database.execute(QStringLiteral("insert into ") + tableName(t) + QStringLiteral(" (CODE, ") +
                         fieldList(t, true) + QStringLiteral(") values (") + marks + QLatin1Char(')'),
                     QVariantList{row.code} + values);
}

void update(db::Database& database, const Table& t, const Row& row)
{
    QStringList sets;
    for (const Column& c : t.columns)
        if (c.kind != Kind::Hidden)
            sets << db::identifier(QString::fromLatin1(c.field)) + QStringLiteral("=?");
    database.execute(QStringLiteral("update ") + tableName(t) + QStringLiteral(" set ") +
                         sets.join(QStringLiteral(", ")) + QStringLiteral(" where CODE=?"),
                     bound(t, row) + QVariantList{row.code});
}

QString referenceText(db::Transaction& tr, const Table& t, int code)
{
    // The order of the references decides which message is shown when several tables name the row.
    for (const Reference& r : t.references)
        if (!db::selectAll(tr, QString::fromUtf8(r.sql), {code}).isEmpty())
            return r.message;
    return {};
}

QString remove(db::Database& database, const Table& t, int code)
{
    db::Transaction tr(database);
    // Checked in the same transaction as the delete; a refusal leaves before anything is deleted
    // or committed.
    const QString refused = referenceText(tr, t, code);
    if (!refused.isEmpty())
        return refused;
    {
        db::Query q(tr, QStringLiteral("delete from ") + tableName(t) + QStringLiteral(" where CODE=?"));
        q.exec({code});
    }
    tr.commit();
    return {};
}

} // namespace vbook
