#include "firstrun/firstrun.h"

#include "shared/db.h"

namespace firstrun
{

namespace
{

struct KindText {
    const char* value;
    const char* text;
};

const KindText kKinds[] = {
    {"1", "для штатных сотрудников"},
    {"0", "для сторонних организаций"},
    {"3", "для транспорта"},
    {"4", "для посетителей"},
};

QList<UserType> readTypes(db::Database& database, const QString& sql)
{
    QList<UserType> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, sql);
    q.exec();
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(),
                    q.columnCount() > 2 ? q.value(2).toString().trimmed() : QString()});
    return out;
}

QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

bool databasePathAllowed(const QString& databasePath)
{
    const QString path = databasePath.trimmed();
    if (path.isEmpty())
        return false;
    // A local file opened by the embedded engine.
    if (!path.contains(QLatin1Char(':')) || path.startsWith(QLatin1Char('/')))
        return true;
    const QString server = path.left(path.indexOf(QLatin1Char(':')));
    if (!server.isEmpty() && server.at(0).isDigit())
        return true;
    return server.left(9).toUpper() == QLatin1String("LOCALHOST");
}

bool detectPerDoorRows(db::Database& database)
{
    QString version;
    if (database.relationExists(QStringLiteral("VERSIONTAB"))) {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        db::Query q(tr, QStringLiteral("select SOFTVER from VERSIONTAB where upper(SOFTNAME) = 'TAVREN'"));
        q.exec();
        if (q.next())
            version = q.value(0).toString();
    }
    if (version.left(4) == QLatin1String("1.18"))
        return true;
    return database.fieldExists(QStringLiteral("USRDOORACCESS"), QStringLiteral("CLI_N"));
}

QList<QString> userKindValues()
{
    QList<QString> out;
    for (const KindText& k : kKinds)
        out << QString::fromLatin1(k.value);
    return out;
}

QString userKindText(const QString& indication)
{
    for (const KindText& k : kKinds)
        if (indication.trimmed() == QLatin1String(k.value))
            return QString::fromUtf8(k.text);
    return {};
}

QString userKindFromText(const QString& text)
{
    for (const KindText& k : kKinds)
        if (text == QString::fromUtf8(k.text))
            return QString::fromLatin1(k.value);
    return {};
}

QList<UserType> userTypesByKind(db::Database& database)
{
    return readTypes(
        database, QStringLiteral("select CLI_KIND, KIND_OPIS, INDICATION from CLITYPES order by INDICATION"));
}

QList<UserType> userTypesByName(db::Database& database)
{
    // INDICATION may not be there yet: the create script adds it.
    return readTypes(database, QStringLiteral("select CLI_KIND, KIND_OPIS from CLITYPES order by KIND_OPIS"));
}

int insertUserType(db::Database& database, const QString& name, const QString& indication)
{
    db::Transaction tr(database);
    int cliKind = 0;
    {
        db::Query q(tr, QStringLiteral("insert into CLITYPES (KIND_OPIS, INDICATION) values (?, ?) "
                                       "returning CLI_KIND"));
        q.exec({textOrNull(name), textOrNull(indication)});
        if (q.next())
            cliKind = q.value(0).toInt();
    }
    tr.commit();
    return cliKind;
}

void updateUserType(db::Database& database, const UserType& type)
{
    database.execute(QStringLiteral("update CLITYPES set KIND_OPIS = ?, INDICATION = ? where CLI_KIND = ?"),
                     {textOrNull(type.name), textOrNull(type.indication), type.cliKind});
}

void deleteUserType(db::Database& database, int cliKind)
{
    database.execute(QStringLiteral("delete from CLITYPES where CLI_KIND = ?"), {cliKind});
}

} // namespace firstrun
