/*
 * Reads and changes the vehicle black list in the database and builds its report. The list lives
 * in two places: the entries in AUTO_BLACK_LIST and the BLACK_LIST mark of the vehicle in
 * AUTO_BOOK. Entering and removing therefore change both inside one transaction, so that they
 * agree. Reads use read-only transactions of their own.
 */
#include "vehicles/blacklist/autoblack.h"

#include "core/office/listsheet.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "visitors/TDMBuro.h"

namespace autoblack
{

namespace
{

// Columns are taken by position, so a statement passed here must select the eight columns in the
// order of sql::QWork.
QList<Entry> entries(db::Database& database, const char* sql, const QVariantList& params)
{
    QList<Entry> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    {
        // The inner block ends the query before the transaction commits.
        db::Query q(tr, QString::fromUtf8(sql));
        q.exec(params);
        while (q.next()) {
            Entry e;
            e.code = q.value(0).toInt();
            // An entry may name no vehicle; codAuto then stays empty, which removeEntry relies on,
            // and does not become code 0.
            if (!q.isNull(1))
                e.codAuto = q.value(1).toInt();
            e.num = q.value(2).toString();
            e.mark = q.value(3).toString();
            e.owner = q.value(4).toString();
            e.dt = q.value(5).toDateTime();
            e.oper = q.value(6).toString();
            e.comm = q.value(7).toString();
            // toString gives an empty text for NULL as well, so the difference is kept apart in
            // commNull.
            e.commNull = q.isNull(7);
            out << e;
        }
    }
    tr.commit();
    return out;
}

// A value taken from the vehicle book or the session, which fits its column.
QVariant text(const QString& s, int width)
{
    // Empty text is stored as NULL, and longer text is cut to the column: a plate of 23 characters
    // keeps its first 20.
    return s.isEmpty() ? QVariant() : QVariant(s.left(width));
}

// The reason as typed: refused (Refusal) naming its field, never cut.
QVariant typedReason(const QString& comm)
{
    return fieldtext::column(QStringLiteral("Причина занесения в черный список"), comm, 255,
                             fieldtext::Lines::Multi);
}

void run(db::Transaction& tr, const char* sql, const QVariantList& params)
{
    db::Query q(tr, QString::fromUtf8(sql));
    q.exec(params);
}

} // namespace

QList<Entry> read(db::Database& database)
{
    return entries(database, sql::QWork, {});
}

QList<Entry> hits(db::Database& database, const QString& plate)
{
    QList<Entry> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    // COD_AUTO comes as a variant here, and its NULL again becomes an empty codAuto.
    for (const TDMBuro::AutoBlackRow& r : TDMBuro::autoBlackList(tr, plate))
        out.append({r.CODE, r.COD_AUTO.isNull() ? std::nullopt : std::optional<int>(r.COD_AUTO.toInt()),
                    r.NUM, r.MARK, r.FIO_OWN, r.DT, r.FIO_OPER, r.COMM});
    tr.commit();
    return out;
}

QList<Vehicle> vehicles(db::Database& database)
{
    QList<Vehicle> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(sql::QAuto)))
        out.append({r[0].toInt(), r[1].toString(), r[2].toString(), r[3].toString()});
    tr.commit();
    return out;
}

// Replaces whatever entries the vehicle had by a single new one, with the mark, the delete and the
// insert in one transaction.
void enter(db::Database& database, const Vehicle& v, const QString& oper, const QDateTime& now,
           const std::optional<QString>& comm)
{
    db::Transaction tr(database);
    QVariant reason;
    // The recorded reason must be read before QDelBAuto deletes the rows that hold it. QCommAuto
    // sorts by date downwards, so the newest one comes first. A given but empty reason counts as
    // typed and does not bring the old one back.
    if (comm)
        reason = typedReason(*comm);
    else
        reason = db::scalar(tr, QString::fromUtf8(sql::QCommAuto), {v.code});
    // The mark is the text 1 for a listed vehicle and NULL for one that is not.
    run(tr, sql::QUpdSA, {QStringLiteral("1"), v.code});
    run(tr, sql::QDelBAuto, {v.code});
    run(tr, sql::QInsB,
        {v.code, text(v.num, 20), text(v.mark, 64), text(v.owner, 180), now, text(oper, 180), reason});
    tr.commit();
}

void editReason(db::Database& database, int code, const QString& comm, const fieldtext::Kept& kept)
{
    // Worked out before the transaction opens, so a refused reason never reaches the database.
    const QVariant reason = fieldtext::keptOr(kept, QStringLiteral("COMM"), typedReason(comm));
    db::Transaction tr(database);
    run(tr, sql::QUpdB, {reason, code});
    tr.commit();
}

void removeEntry(db::Database& database, const Entry& entry)
{
    db::Transaction tr(database);
    // An entry without a vehicle has no mark to clear and is just deleted.
    if (entry.codAuto)
        run(tr, sql::QUpdSA, {QVariant(), *entry.codAuto});
    run(tr, sql::QDelB, {entry.code});
    tr.commit();
}

// Works by vehicle code and needs no entry: the delete may match several rows or none.
void removeVehicle(db::Database& database, int vehicleCode)
{
    db::Transaction tr(database);
    run(tr, sql::QUpdSA, {QVariant(), vehicleCode});
    run(tr, sql::QDelBAuto, {vehicleCode});
    tr.commit();
}

QString enterErrorText(const QString& databaseText)
{
    return QStringLiteral("Ошибка при внесении в черный список! ") + databaseText;
}

QString editErrorText(const QString& databaseText)
{
    return QStringLiteral("Ошибка записи! ") + databaseText;
}

QString removeErrorText(const QString& databaseText)
{
    return QStringLiteral("Ошибка при удалении из черного списка! ") + databaseText;
}

QString removeQuestion(const QString& mark, const QString& num)
{
    return QStringLiteral("Удалить автомобиль ") + mark + QLatin1Char(' ') + num +
           QStringLiteral(" из черного списка?");
}

QString hitComment(const QString& comm)
{
    // The warning goes first so that a cut falls on the comment's end. It takes 31 characters,
    // which leaves 224: a comment of 240 loses its last 16.
    return (QStringLiteral("Тр.средство из черного списка! ") + comm).left(255);
}

std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QList<Entry>& list,
                                               const QDateTime& now)
{
    QList<QVariantList> rows;
    rows.reserve(list.size());
    // The cells follow the headers below, with the reason fifth and the operator last, other than
    // in the grid. The reason is thus column E, the one named for wrapping, and moving a column
    // means changing that letter too.
    for (const Entry& e : list)
        rows.append({e.num, e.mark, e.owner, e.dt.toString(QStringLiteral("dd.MM.yyyy")), e.comm, e.oper});
    return listsheet::exportList(
        excel, QStringLiteral("Черный список транспортных средств"),
        {QStringLiteral("Номер"), QStringLiteral("Марка"), QStringLiteral("Владелец"),
         QStringLiteral("Дата занесения"), QStringLiteral("Причина занесения в черный список"),
         QStringLiteral("Выполнил оператор")},
        rows,
        listsheet::Dated{
            .now = now, .nowColumn = 5, .wrapFirst = QStringLiteral("E"), .wrapLast = QStringLiteral("E")});
}

} // namespace autoblack
