/*
 * Reads what the card editor needs from the database and writes nothing. readCard turns a code
 * from the reader into an accepted card or a text saying why it is refused, while preset loads an
 * issued card by its N together with its expiry, plant and book vehicle. Both run in the caller's
 * transaction.
 */
#include "vehicles/cards/vehicleeditor.h"

#include "core/data/session.h"
#include "shared/db.h"

namespace vehicleeditor
{

namespace
{

// pHex
const char* const QFCardByHex = "select N, FIRM_ID, CELLPOSITION from CLITAB where NUM_KD=?";
// pN
const char* const QPreset =
    "select c.N, c.F_NAME, c.S_NAME, c.M_NAME, c.DEPAR, c.JOB, c.H_PHONE, c.H_ADDR, c.REGISTRATION, "
    "c.NUMBER_, c.NUM_KD, c.CODE, c.CLI_KIND, c.LEVEL_KD, c.DATE_KD, e.EXPDATETIME, (select first 1 "
    "p.PLANT_ID from PLANTS p where p.FIRM_ID=c.FIRM_ID order by p.PLANT_ID), c.ISSUED from CLITAB c left "
    "join CLI_EXPIRE e on e.CLI_N=c.N where c.N=?";
// pNum, pN: the plate's book rows, the one bound to the card first
const char* const QBookRow =
    "select first 1 CODE from AUTO_BOOK where NUM=? order by case when CLI_N=? then 0 else 1 end, CODE";

// Keeps NULL apart from 0, which a plain toInt would merge.
std::optional<int> optInt(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

} // namespace

QString noReadText()
{
    return QStringLiteral("нет карты");
}

QString notIssuedText()
{
    return QStringLiteral("карта не выдана");
}

QString unknownText()
{
    return QStringLiteral("карта не зарегистрирована");
}

QString otherFirmText()
{
    return QStringLiteral("карта другого предприятия");
}

QString noTransportText()
{
    return QStringLiteral(
        "Укажите в режиме \"Настройки\" на закладке \"Типы пользователей\" тип пользователя "
        "для транспорта!");
}

// An unknown code and another firm's card both leave accepted false and the snapshot at its
// defaults, but only the latter sets clearDec. Callers should test accepted before using card.
Read readCard(db::Transaction& tr, const TOperatorSession& session, const QString& hex)
{
    Read r;
    const QList<QVariantList> found = db::selectAll(tr, QString::fromUtf8(QFCardByHex), {hex});
    if (found.isEmpty()) {
        r.hexShown = unknownText();
        return r;
    }
    // A NULL firm reads as 0 here and is judged as firm 0.
    const int firm = found.first().value(1).toInt();
    if (!session.mayUseFirm(firm)) {
        r.hexShown = otherFirmText();
        r.clearDec = true;
        return r;
    }
    r.accepted = true;
    r.hexShown = hex;
    r.card = readCardSnapshot(tr, found.first().value(0).toInt());
    r.cardNum = found.first().value(2).toString();
    return r;
}

std::optional<Preset> preset(db::Transaction& tr, int n)
{
    const QList<QVariantList> rows = db::selectAll(tr, QString::fromUtf8(QPreset), {n});
    if (rows.isEmpty())
        return std::nullopt;
    // The indexes follow the column order of QPreset, so a column added in the middle shifts those
    // after it.
    const QVariantList& r = rows.first();
    Preset p;
    p.n = r.value(0).toInt();
    p.plate = r.value(1).toString();
    p.owner = r.value(2).toString();
    p.driver = r.value(3).toString();
    p.org = r.value(4).toString();
    p.model = r.value(5).toString();
    p.scheme = r.value(6).toString();
    p.reason = r.value(7).toString();
    p.comm = r.value(8).toString();
    p.number = r.value(9).toString();
    p.numKd = r.value(10).toString();
    p.code = r.value(11).toLongLong();
    p.cliKind = optInt(r.value(12));
    p.level = r.value(13).toInt();
    p.issued = r.value(14).toDateTime();
    // The expiry is left-joined: a card without such a row still opens, with an invalid expires.
    p.expires = r.value(15).toDateTime();
    p.plant = optInt(r.value(16));
    p.passport = r.value(17).toString();
    // Needs p.plate set above. With book rows 5 (unbound) and 9 (bound to this card) it picks 9;
    // with neither bound it picks 5, the lowest CODE.
    p.vehicle = optInt(db::scalar(tr, QString::fromUtf8(QBookRow), {p.plate, n}));
    // Raw values, not the strings above, because toString turns NULL into an empty text and the
    // difference would be lost.
    p.stored = {{QStringLiteral("S_NAME"), r.value(2)},
                {QStringLiteral("H_ADDR"), r.value(7)},
                {QStringLiteral("REGISTRATION"), r.value(8)},
                {QStringLiteral("ISSUED"), r.value(17)}};
    return p;
}

} // namespace vehicleeditor
