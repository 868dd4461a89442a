/*
 * Reads, checks and writes the enterprise records and supplies the choice lists and messages that
 * go with them. insert and update work on their own copy of the plant, first fixing up the service
 * row with id 0 and then checking the name, so the caller's object does not change. remove refuses
 * that service row, and looks for references in the same transaction as the delete.
 */
#include "core/org/plants.h"

#include "core/data/TDMFirm.h"
#include "shared/fieldtext.h"
#include "shared/refusal.h"

namespace plants
{

namespace
{

QVariant opt(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// The statement must give an integer key first and its text second, as the rows are read by
// position.
Choice choice(db::Database& database, const char* sql)
{
    Choice out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(sql)))
        out.append({r[0].toInt(), r[1].toString()});
    tr.commit();
    return out;
}

void checkName(const Plant& p)
{
    // Blanks alone count as no name; the Refusal leaves insert or update before anything is
    // written.
    if (p.name.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Укажите наименование предприятия!"));
    // The binding composes the text as the check does.
    QString name = p.name;
    fieldtext::require({{QStringLiteral("Наименование предприятия"), &name, 255}});
}

} // namespace

// The order matters when several tables refer to an enterprise, since referringTable reports the
// first hit.
QStringList countedTables()
{
    return {QStringLiteral("PERSONNEL"),    QStringLiteral("TabOper"),    QStringLiteral("DEPARTMENT"),
            QStringLiteral("PROFESSION"),   QStringLiteral("STRUCTURE"),  QStringLiteral("PERS_HISTORY"),
            QStringLiteral("AUTO_BOOK"),    QStringLiteral("SCHEME_KPP"), QStringLiteral("CARDLOG"),
            QStringLiteral("CARDLOG_AUTO"), QStringLiteral("VISITORS"),   QStringLiteral("BP_REQUEST")};
}

QList<Plant> read(db::Database& database)
{
    QList<Plant> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    {
        // The inner block destroys the query before the transaction commits.
        db::Query q(tr, QString::fromUtf8(sql::QPlant));
        q.exec();
        while (q.next()) {
            Plant p;
            p.id = q.value(0).toInt();
            p.name = fieldtext::shownInField(q.value(1).toString()); // as its cell shows it
            p.stored.insert(QStringLiteral("NAME"), q.value(1));
            p.firmId = q.value(2).toInt();
            // NULL stays an empty optional, and opt writes it back as NULL rather than 0.
            if (!q.isNull(3))
                p.cliKind = q.value(3).toInt();
            if (!q.isNull(4))
                p.schemId = q.value(4).toInt();
            p.gdoors = q.value(5).toByteArray();
            out << p;
        }
    }
    tr.commit();
    return out;
}

Choice firms(db::Database& database)
{
    return choice(database, orgsql::QFirm);
}

Choice cardTypes(db::Database& database)
{
    return choice(database, sql::QCliTp);
}

Choice layouts(db::Database& database)
{
    return choice(database, sql::QSch);
}

int newId(db::Database& database)
{
    const QVariant m = db::scalar(database, QString::fromUtf8(sql::QMaxPlant));
    // A null result gives 1, and a result of 7 gives 8.
    return m.isNull() ? 1 : m.toInt() + 1;
}

QString serviceName()
{
    return QStringLiteral("Не определено");
}

void complete(Plant& plant)
{
    // The service row gets its fixed name and firm whatever was typed.
    if (plant.id == 0) {
        plant.name = serviceName();
        plant.firmId = 0;
    }
}

void insert(db::Database& database, Plant p)
{
    // Must precede the check: a service row with an empty name is filled here and passes.
    complete(p);
    checkName(p);
    database.execute(QString::fromUtf8(sql::Ins),
                     {p.id, p.name, p.firmId, opt(p.cliKind), opt(p.schemId), p.gdoors});
}

void update(db::Database& database, Plant p)
{
    complete(p);
    checkName(p);
    database.execute(QString::fromUtf8(sql::Upd),
                     {fieldtext::keptOr(p.stored, QStringLiteral("NAME"), p.name), p.firmId, opt(p.cliKind),
                      opt(p.schemId), p.gdoors, p.id});
}

QString serviceRowText()
{
    return QStringLiteral("Это служебная запись! Удаление не возможно.");
}

QString deleteQuestion()
{
    return QStringLiteral("Удалить запись?");
}

QString childrenText()
{
    return QStringLiteral("Найдены дочерние записи! Удаление не возможно.");
}

QString referringTable(db::Transaction& tr, int id)
{
    for (const QString& table : countedTables()) {
        // A table that this database lacks is skipped, as a query on it would fail.
        if (!tr.database().relationExists(table))
            continue;
        if (db::scalar(tr, sql::QChPlant(table).join(QLatin1Char('\n')), {id}).toInt() > 0)
            return table;
    }
    return {};
}

DeleteResult remove(db::Database& database, int id)
{
    if (id == 0)
        return DeleteResult::ServiceRow;
    db::Transaction tr(database);
    // Nothing has been written yet, so this way out needs no commit.
    if (!referringTable(tr, id).isEmpty())
        return DeleteResult::HasChildren;
    {
        db::Query d(tr, QString::fromUtf8(sql::Del));
        d.exec({id});
    }
    tr.commit();
    return DeleteResult::Deleted;
}

} // namespace plants
