/*
 * Reads and writes passage schemes, their door masks and their checkpoint links through the
 * statements in schemes::sql. Reads run in read-only transactions of their own and copy the rows
 * out before committing; writes go straight through the database object. A new scheme needs its
 * code first, from newCode, because the insert takes the code as a value. Name checking is
 * separate: neither insert nor update calls it.
 */
#include "vehicles/books/schemes.h"

#include "core/cardchange/doormask.h"
#include "core/data/session.h"
#include "shared/db.h"
#include "shared/fieldtext.h"

namespace schemes
{

namespace
{

// An unset value stays a null variant instead of turning into 0, which for PLANT_ID would mean a
// common scheme.
template <class T> QVariant opt(const std::optional<T>& v)
{
    return v ? QVariant(*v) : QVariant();
}

std::optional<int> optInt(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

} // namespace

// The flag is tested first, so a superadmin's enterprise is ignored. Enterprise 7 gives "in (0,
// ?)" with the value 7. A scheme whose PLANT_ID is null fits neither filter, so only a superadmin
// sees it.
std::pair<QString, QVariantList> scope(const TOperatorSession& session)
{
    if (session.IsSuperAdmin)
        return {QStringLiteral("from SCHEME_KPP"), {}};
    if (session.OperPlantId != 0)
        return {QStringLiteral("from SCHEME_KPP where PLANT_ID in (0, ?)"), {session.OperPlantId}};
    return {QStringLiteral("from SCHEME_KPP where PLANT_ID=0"), {}};
}

QList<Scheme> read(db::Database& database, const TOperatorSession& session)
{
    QStringList lines = sql::QSch();
    const auto [line, params] = scope(session);
    // Index 1 is the from line of QSch; the line and its values must come from the same scope call
    // so the placeholders match.
    lines[1] = line;
    QList<Scheme> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(tr, lines.join(QLatin1Char('\n')), params)) {
        Scheme s;
        s.code = r[0].toInt();
        s.name = fieldtext::shownInField(r[1].toString()); // as its cell shows it (a line break a blank)
        s.level = optInt(r[2]);
        s.plantId = optInt(r[3]);
        // The raw name is kept beside the shown one, so update can write back a line break that
        // the cell shows as a blank.
        s.stored.insert(QStringLiteral("NAME"), r[1]);
        out.append(s);
    }
    tr.commit();
    return out;
}

// GEN_KPP is also the generator named by the checkpoint book.
int newCode(db::Database& database)
{
    return static_cast<int>(database.genId(QStringLiteral("GEN_KPP")));
}

QString checkName(QString& name)
{
    // Composed before the length test, so the limit applies to the text the caller gets back, even
    // when it is refused.
    name = fieldtext::composed(name);
    if (name.trimmed().isEmpty())
        return QStringLiteral("Наименование схемы проезда не может быть пустым!");
    if (name.size() > 10)
        return QStringLiteral("Наименование схемы проезда не должно быть длиннее 10 символов!");
    return fieldtext::check({{QStringLiteral("Наименование"), &name}});
}

void insert(db::Database& database, const Scheme& s)
{
    database.execute(QString::fromUtf8(sql::QInsSch), {s.code, s.name, opt(s.level), opt(s.plantId)});
}

void update(db::Database& database, const Scheme& s)
{
    database.execute(
        QString::fromUtf8(sql::QUpdSch),
        {fieldtext::keptOr(s.stored, QStringLiteral("NAME"), s.name), opt(s.level), opt(s.plantId), s.code});
}

void remove(db::Database& database, int code)
{
    database.execute(QString::fromUtf8(sql::QDelSch), {code});
}

QByteArray readMask(db::Database& database, int code)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    // Stays empty both when the scheme is missing and when its DOORS is null.
    QByteArray mask;
    {
        db::Query q(tr, QString::fromUtf8(sql::QMask));
        q.setRawBlobs(true);
        q.exec({code});
        if (q.next() && !q.isNull(0))
            mask = q.value(0).toByteArray();
    }
    tr.commit();
    return mask;
}

void saveMask(db::Database& database, int code, const QByteArray& mask)
{
    // Cutting first keeps the padding count from going negative; a 10-byte mask gets 54 zero
    // bytes.
    QByteArray bytes = mask.left(doormask::Bytes);
    bytes.append(QByteArray(doormask::Bytes - bytes.size(), '\0'));
    database.execute(QString::fromUtf8(sql::QSaveMask), {bytes, code});
}

QList<int> links(db::Database& database, int scheme)
{
    QList<int> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(sql::QKpp), {scheme}))
        out << r[1].toInt();
    tr.commit();
    return out;
}

QList<std::pair<int, QString>> checkpoints(db::Database& database)
{
    QList<std::pair<int, QString>> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(sql::QKppList)))
        out.append({r[0].toInt(), r[1].toString()});
    tr.commit();
    return out;
}

void insertLink(db::Database& database, int scheme, int kpp)
{
    database.execute(QString::fromUtf8(sql::QInsKpp), {scheme, kpp});
}

void updateLink(db::Database& database, int oldScheme, int oldKpp, int kpp)
{
    // The new checkpoint goes first, then the old pair: moving scheme 3 from checkpoint 5 to 8
    // sends 8, 3, 5.
    database.execute(QString::fromUtf8(sql::QUpdKpp), {kpp, oldScheme, oldKpp});
}

void removeLink(db::Database& database, int scheme, int kpp)
{
    database.execute(QString::fromUtf8(sql::QDelKpp), {scheme, kpp});
}

} // namespace schemes
