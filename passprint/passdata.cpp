/*
 * Gathers the texts and the photo a pass shows of its holder, and reads and stores the layout
 * number kept for an employee. readPassData walks the layout's items, asks fieldText once for each
 * distinct database field and calls holderPhoto only when a photo item exists, all in the caller's
 * transaction. fieldText picks the source table from the field name and the holder's FPrint, CLI_N
 * and Ind. What it reads passes through valueText, so dates print in one format and a null prints
 * as nothing.
 */
#include "passprint/passdata.h"

#include "shared/db.h"

namespace passprint
{

namespace
{

const char* const SqlCardColumns =
    "select rdb$field_name from rdb$relation_fields where rdb$relation_name = 'CLITAB'";
const char* const SqlExpire = "select EXPDATETIME from CLI_EXPIRE where CLI_N=?";
const char* const SqlStaffDepartment = "select d.NAME from PERSONNEL p inner join DEPARTMENT d on "
                                       "p.DEPARTMENT_ID=d.CODE where p.USER_ID=?";
const char* const SqlOutsideOrganisation = "select o.NAME from PERSONNEL p inner join AlienOrg o on "
                                           "p.ORG_ID=o.ORG_ID where p.USER_ID=?";
const char* const SqlStaffJob = "select d.NAME from PERSONNEL p inner join PROFESSION d on "
                                "p.PROFESSION_ID=d.PROFESSION_ID where p.USER_ID=?";
const char* const SqlOutsideJob = "select JOB as NAME from PERSONNEL where USER_ID=?";
const char* const SqlPersonPhoto = "select PHOTO from PERSONNEL_PHOTOS where USER_ID=?";
const char* const SqlCardPhotoBig = "select PHOTO from PHOTOS_BIG where CLI_N=?";
const char* const SqlCardPhoto = "select PHOTO from PHOTOS where CLI_N=?";
const char* const SqlNumSchem = "select NUMSCHEM from PERSONNEL where USER_ID=?";
const char* const SqlStoreNumSchem = "update PERSONNEL set\n NUMSCHEM=?\nwhere USER_ID=?";

// A date and time loses its time of day: 5 March 2024 14:30 becomes "05.03.2024".
QString valueText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return v.toString();
}

QString first(db::Transaction& tr, const char* sql, const QVariantList& params)
{
    return valueText(db::scalar(tr, QString::fromLatin1(sql), params));
}

// A column of the card table, by a name the catalogue lists.
QString cardColumn(db::Transaction& tr, const QString& column, int cliN)
{
    // A column name cannot be bound as a parameter, so it is put into the statement through
    // db::identifier; only the card number is bound.
    return valueText(db::scalar(
        tr, QStringLiteral("select %1 from CLITAB where N=?").arg(db::identifier(column)), {cliN}));
}

// The PERSONNEL column a printed field reads for an employee without a card.
QString personColumn(const QString& f, int ind)
{
    // Keys are the field names layouts use, values the PERSONNEL columns; several differ, such as
    // SERNO read from P_NUM. A name missing here gives an empty string, which fieldText turns into
    // an empty text instead of an error.
    static const QHash<QString, QString> columns = {
        {QStringLiteral("F_NAME"), QStringLiteral("F_NAME")},
        {QStringLiteral("S_NAME"), QStringLiteral("S_NAME")},
        {QStringLiteral("M_NAME"), QStringLiteral("M_NAME")},
        {QStringLiteral("H_ADDR"), QStringLiteral("H_ADDR")},
        {QStringLiteral("H_PHONE"), QStringLiteral("H_PHONE")},
        {QStringLiteral("W_PHON"), QStringLiteral("W_PHONE")},
        {QStringLiteral("SERNO"), QStringLiteral("P_NUM")},
        {QStringLiteral("ISSUED"), QStringLiteral("P_ISSUED")},
        {QStringLiteral("DATE_BRS"), QStringLiteral("DATE_BRS")},
        {QStringLiteral("ISSUEDAY"), QStringLiteral("P_ISSUEDAY")},
    };
    if (f == QLatin1String("NUMBER_"))
        return ind == 1 ? QStringLiteral("TABN") : QStringLiteral("NUM");
    return columns.value(f);
}

} // namespace

QStringList cardColumns(db::Transaction& tr)
{
    QStringList columns;
    // The system catalogue pads names with blanks; untrimmed, they would not match the trimmed
    // field names compared in fieldText.
    for (const QVariantList& row : db::selectAll(tr, QString::fromLatin1(SqlCardColumns)))
        columns << row.value(0).toString().trimmed().toUpper();
    return columns;
}

QString fieldText(db::Transaction& tr, const cards::PrintCardRequest& holder, const QString& itemField,
                  const QStringList& cardColumns)
{
    const QString f = itemField.trimmed().toUpper();
    // The expiry has its own table, so it is answered before the CLITAB column check, which could
    // otherwise reject the name.
    if (f == QLatin1String("EXPDATETIME"))
        return holder.CLI_N > 0 ? first(tr, SqlExpire, {holder.CLI_N}) : QString();
    static const QStringList cardFields = {QStringLiteral("CODE"), QStringLiteral("NUM_KD"),
                                           QStringLiteral("LEVEL_KD"), QStringLiteral("DATE_KD"),
                                           QStringLiteral("OFF_KD")};
    // These describe the card itself, so they come from the card table even when FPrint is set,
    // and stay empty for a holder without a card.
    if (cardFields.contains(f))
        return holder.CLI_N > 0 ? cardColumn(tr, f, holder.CLI_N) : QString();
    // Without FPrint the remaining fields come from the card row. The check must stay ahead of
    // cardColumn, because the name becomes part of the SQL text.
    if (!holder.FPrint) {
        if (!cardColumns.contains(f))
            throw LayoutError(
                QStringLiteral("Поле \"%1\" не найдено в таблице CLITAB.").arg(itemField.trimmed()));
        return cardColumn(tr, f, holder.CLI_N);
    }
    if (f == QLatin1String("DEPAR"))
        return first(tr, holder.Ind == 1 ? SqlStaffDepartment : SqlOutsideOrganisation, {holder.UID});
    if (f == QLatin1String("JOB"))
        return first(tr, holder.Ind == 1 ? SqlStaffJob : SqlOutsideJob, {holder.UID});
    const QString column = personColumn(f, holder.Ind);
    if (column.isEmpty())
        return {};
    return valueText(
        db::scalar(tr, QStringLiteral("select %1 from PERSONNEL where USER_ID=?").arg(column), {holder.UID}));
}

std::optional<QByteArray> holderPhoto(db::Transaction& tr, const cards::PrintCardRequest& holder)
{
    // No row gives nullopt, while a row with a null PHOTO gives empty bytes and still counts as
    // found. So a PHOTOS_BIG row ends the search whatever it holds, and PHOTOS is read only when
    // that row is absent.
    auto read = [&tr](const char* sql, int key) -> std::optional<QByteArray> {
        db::Query q(tr, QString::fromLatin1(sql));
        q.setRawBlobs(true);
        q.exec({key});
        if (!q.next())
            return std::nullopt;
        return q.value(0).toByteArray();
    };
    if (holder.CLI_N < 1)
        return read(SqlPersonPhoto, holder.UID);
    if (auto big = read(SqlCardPhotoBig, holder.CLI_N))
        return big;
    return read(SqlCardPhoto, holder.CLI_N);
}

PassData readPassData(db::Transaction& tr, const cards::PrintCardRequest& holder,
                      const QList<SchemItem>& items)
{
    PassData data;
    QStringList columns;
    bool columnsRead = false;
    for (const SchemItem& it : items) {
        if (it.kind != ItemKind::DBField)
            continue;
        const QString f = it.field.trimmed().toUpper();
        // Items naming the same field in other case or with blanks share one entry, so "job" and
        // "JOB " cost one query.
        if (data.fields.contains(f))
            continue;
        // The catalogue is read at most once, at the first field that needs it, and not at all
        // with FPrint, where fieldText ignores the list.
        if (!columnsRead && !holder.FPrint) {
            columns = cardColumns(tr);
            columnsRead = true;
        }
        data.fields.insert(f, fieldText(tr, holder, it.field, columns));
    }
    if (firstOf(items, ItemKind::FotoDb))
        data.photo = holderPhoto(tr, holder);
    return data;
}

int firstLayout(int fromSettings, const QVariant& numSchem)
{
    if (numSchem.isNull())
        return fromSettings;
    // Compared as text, so a number and a string column behave alike. With 3 in the settings, a
    // stored 7 gives 7, while a stored 0 or blanks give 3.
    const QString text = numSchem.toString().trimmed();
    if (text.isEmpty() || text == QLatin1String("0"))
        return fromSettings;
    return numSchem.toInt();
}

QVariant rememberedLayout(db::Transaction& tr, int uid)
{
    return db::scalar(tr, QString::fromLatin1(SqlNumSchem), {uid});
}

void rememberLayout(db::Database& database, int uid, int code)
{
    database.execute(QString::fromLatin1(SqlStoreNumSchem), {code, uid});
}

} // namespace passprint
