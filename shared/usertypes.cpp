/*
 * Lists and edits the rows of CLITYPES. The three list functions share readTypes(), which keeps
 * the raw column values beside the shown text so that update() can pass both to
 * fieldtext::keptOr(). insert() and update() go through check() first and throw Refusal with its
 * text; remove() refuses while people still refer to the type.
 */
#include "shared/usertypes.h"

#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/keygenerators.h"
#include "shared/refusal.h"

namespace usertypes
{

namespace
{

struct KindText {
    const char* value;
    const char* text;
};

// The value is what INDICATION holds and the text is what the operator sees. The order here is the
// order kindValues() returns.
const KindText kKinds[] = {
    {"1", "для штатных сотрудников"},
    {"0", "для сторонних организаций"},
    {"3", "для транспорта"},
    {"4", "для посетителей"},
};

// Empty text is stored as NULL, not as an empty string.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Columns are read by position: CLI_KIND, KIND_OPIS, then optionally INDICATION and PREFCARD. A
// new query must keep this order.
QList<UserType> readTypes(db::Database& database, const QString& sql, const QVariantList& params = {})
{
    QList<UserType> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, sql);
    q.exec(params);
    while (q.next()) {
        UserType t;
        t.cliKind = q.value(0).toInt();
        t.name = fieldtext::shownInField(q.value(1).toString());
        t.stored.insert(QStringLiteral("KIND_OPIS"), q.value(1));
        if (q.columnCount() > 2)
            t.indication = q.value(2).toString().trimmed();
        if (q.columnCount() > 3) {
            t.prefix = fieldtext::shownInField(q.value(3).toString());
            t.stored.insert(QStringLiteral("PREFCARD"), q.value(3));
        }
        out.append(t);
    }
    return out;
}

} // namespace

QList<QString> kindValues()
{
    QList<QString> out;
    for (const KindText& k : kKinds)
        out << QString::fromLatin1(k.value);
    return out;
}

// The inverse of kindFromText(). Blanks around the value are ignored, so " 3 " still gives "для
// транспорта"; an unknown value gives an empty text.
QString kindText(const QString& indication)
{
    for (const KindText& k : kKinds)
        if (indication.trimmed() == QLatin1String(k.value))
            return QString::fromUtf8(k.text);
    return {};
}

QString kindFromText(const QString& text)
{
    for (const KindText& k : kKinds)
        if (text == QString::fromUtf8(k.text))
            return QString::fromLatin1(k.value);
    return {};
}

QList<UserType> byKind(db::Database& database)
{
    return readTypes(database,
                     QStringLiteral("select CLI_KIND, KIND_OPIS, INDICATION, PREFCARD from CLITYPES "
                                    "order by INDICATION"));
}

QList<UserType> byName(db::Database& database)
{
    // Only two columns are selected, so these entries carry no indication, prefix or stored
    // PREFCARD and suit a choice list, not update().
    return readTypes(database, QStringLiteral("select CLI_KIND, KIND_OPIS from CLITYPES order by KIND_OPIS"));
}

QList<UserType> ofKind(db::Database& database, const QString& indication)
{
    return readTypes(database,
                     QStringLiteral("select CLI_KIND, KIND_OPIS, INDICATION, PREFCARD from CLITYPES "
                                    "where INDICATION=? order by KIND_OPIS"),
                     {indication});
}

// Returns the refusal text, empty when the type may be saved. The fields go to fieldtext::check()
// by pointer; insert() and update() work on their own copy, so the caller's type is untouched.
QString check(UserType& type)
{
    if (type.name.trimmed().isEmpty())
        return QStringLiteral("Поле \"Тип\" не может быть пустым!");
    return fieldtext::check(
        {{QStringLiteral("Тип"), &type.name, 100}, {QStringLiteral("Префикс"), &type.prefix, 2}});
}

int insert(db::Database& database, UserType type)
{
    if (const QString refused = check(type); !refused.isEmpty())
        throw Refusal(refused);
    db::Transaction tr(database);
    int cliKind = 0;
    {
        db::Query q(tr,
                    QStringLiteral("insert into CLITYPES (KIND_OPIS, INDICATION, PREFCARD) values (?, ?, ?) "
                                   "returning CLI_KIND"));
        q.exec({textOrNull(type.name), textOrNull(type.indication), textOrNull(type.prefix)});
        // The key is not passed in: it comes back from "returning". It stays 0 if no row is
        // returned.
        if (q.next())
            cliKind = q.value(0).toInt();
    }
    tr.commit();
    return cliKind;
}

void update(db::Database& database, UserType type)
{
    if (const QString refused = check(type); !refused.isEmpty())
        throw Refusal(refused);
    // The key is bound last, matching the final "?" of the where clause.
    database.execute(
        QStringLiteral("update CLITYPES set KIND_OPIS = ?, INDICATION = ?, PREFCARD = ? where CLI_KIND = ?"),
        {fieldtext::keptOr(type.stored, QStringLiteral("KIND_OPIS"), textOrNull(type.name)),
         textOrNull(type.indication),
         fieldtext::keptOr(type.stored, QStringLiteral("PREFCARD"), textOrNull(type.prefix)), type.cliKind});
    // A prefix set anew counts the numbers its cards already carry.
    keygen::raisePassCounters(database);
}

QString inUseText()
{
    return QStringLiteral("Найдены дочерние записи! Удаление не возможно.");
}

void remove(db::Database& database, int cliKind)
{
    // Not every database has PERSONNEL, and counting in a missing table would fail, so its
    // presence is asked first.
    const bool hasPeople = database.relationExists(QStringLiteral("PERSONNEL"));
    db::Transaction tr(database);
    {
        db::Query q(tr, QStringLiteral("select count(*) from CLITAB where CLI_KIND=?"));
        int children = q.scalar({cliKind}).toInt();
        if (hasPeople) {
            q.setSql(QStringLiteral("select count(*) from PERSONNEL where CLI_KIND=?"));
            children += q.scalar({cliKind}).toInt();
        }
        // No one in CLITAB and two in PERSONNEL make two children, so the type stays. The throw
        // skips the delete and the commit.
        if (children > 0)
            throw Refusal(inUseText());
        // A key that matches no row deletes nothing and still commits without an error.
        q.setSql(QStringLiteral("delete from CLITYPES where CLI_KIND = ?"));
        q.exec({cliKind});
    }
    tr.commit();
}

} // namespace usertypes
