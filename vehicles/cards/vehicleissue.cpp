/*
 * Issues a permanent vehicle card from a filled form, with every dialog reached through hooks. The
 * form is checked and normalised in place; then the black lists, the vehicle book and the passes
 * not yet withdrawn can each stop the run, and only after them are the values copied into the
 * desk's input and handed to tempcard::issue. An empty result stands for a refusal, a cancelled
 * question and a failed issue alike. Since the form changes on the way, the caller finds corrected
 * values in it even when nothing was issued.
 */
#include "vehicles/cards/vehicleissue.h"

#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "vehicles/desk/deskrules.h"
#include "vehicles/desk/tempcard.h"
#include "vehicles/desk/vehicledesk.h"
#include "visitors/TDMBuro.h"

namespace vehicleissue
{

namespace
{

// pPlant
const char* const QPlantFirm = "select FIRM_ID from PLANTS where PLANT_ID=?";
// pKind
const char* const QPrefics = "select PREFCARD from CLITYPES where CLI_KIND=?";

// The boxes before the black lists; false when the operator is stopped.
bool typed(CardDesk& desk, Form& form, QDateTime& end)
{
    IMessages& messages = desk.messages;
    if (form.read.cliN == 0) {
        messages.warning(QStringLiteral("Поднесите карту к считывателю!"));
        return false;
    }
    if (form.plate.trimmed().isEmpty()) {
        messages.warning(QStringLiteral("Укажите номер транспортного средства!"));
        return false;
    }
    form.plate = form.plate.toUpper();
    if (form.model == 0) {
        messages.warning(QStringLiteral("Вы не указали марку транспортного средства!"));
        return false;
    }
    // An empty card owner becomes the operator's own enterprise, which is why issue can
    // dereference form.plant without a test.
    if (!form.plant)
        form.plant = desk.session.OperPlantId;
    if (form.f.trimmed().isEmpty()) {
        messages.error(QStringLiteral("Укажите фамилию водителя!"));
        return false;
    }
    form.f = desk::nameCase(form.f);
    form.i = desk::nameCase(form.i);
    form.o = desk::nameCase(form.o);
    // Runs after the plate is upper-cased and the names are cased, so the check sees these texts
    // as they will be passed on.
    if (const QString refusal =
            vehiclecard::textRefusal({&form.plate, &form.owner, &form.f, &form.i, &form.o, &form.passport,
                                      &form.comment, &form.reason, &form.schemeName});
        !refusal.isEmpty()) {
        messages.error(refusal);
        return false;
    }
    if (!form.tenant && !form.partner &&
        !messages.question(QStringLiteral("Вы не указали к какой организации относится транспортное "
                                          "средство! Продолжить выдачу?")))
        return false;
    const QDateTime now = desk.clock.now();
    // An empty date replaces the time as well: with the clock at 10:20 the boxes get the day 365
    // days ahead and "10:20", whatever time was typed.
    if (!form.endDate.isValid()) {
        const QDateTime def = defaultEnd(now);
        form.endDate = def.date();
        form.endTime = def.toString(QStringLiteral("hh:mm"));
    }
    const std::optional<QDateTime> typedEnd = vehiclecard::typedEnd(form.endDate, form.endTime);
    if (!typedEnd) {
        messages.error(QStringLiteral("Некорректно указано время окончания срока действия!"));
        return false;
    }
    // An end equal to the present moment still passes; only an earlier one is refused.
    if (*typedEnd < now) {
        messages.error(QStringLiteral("Попытка выдать пропуск с истекшим сроком действия!"));
        return false;
    }
    if (!form.scheme) {
        messages.error(vehiclecard::noSchemeText());
        return false;
    }
    // Remembered whatever comes of the issue.
    if (desk.session.Ini)
        desk.session.Ini->writeInteger(Section, KeyScheme, *form.scheme);
    end = *typedEnd;
    return true;
}

bool blackLists(CardDesk& desk, Form& form, const Hooks& hooks)
{
    // Holds desk and hooks by reference, so it must not outlive this call.
    const vehicledesk::PersonCheck person = [&](const QString& f, const QString& i, const QString& o) {
        return blacklist::check(desk.database, f, i, o, hooks.personHits);
    };
    return vehicledesk::blackLists(desk.database, form.f, form.i, form.o, form.plate, form.comment, person,
                                   hooks.plateListed);
}

} // namespace

QDateTime defaultEnd(const QDateTime& now)
{
    // The time is cut to the minute, as the time box has no seconds: 14:35:50 gives 14:35:00. The
    // digits are kept and marked as UTC without conversion.
    const QDateTime end = now.addDays(365);
    return QDateTime(end.date(), QTime(end.time().hour(), end.time().minute()), Qt::UTC);
}

std::optional<Issued> issue(CardDesk& desk, Form& form, const Hooks& hooks)
{
    QDateTime end;
    if (!typed(desk, form, end))
        return std::nullopt;
    if (!blackLists(desk, form, hooks))
        return std::nullopt;
    const desk::CarInput car{form.plate,
                             form.f,
                             form.i,
                             form.o,
                             form.tenant ? form.tenantName : QString(),
                             form.owner.trimmed(),
                             form.passport.trimmed(),
                             form.model};
    // Zero means there is no vehicle to go on with, whatever the reason.
    const int vehicle = desk::bookVehicle(desk.database, car, hooks.askMess);
    if (vehicle == 0)
        return std::nullopt;
    const int vehicleCard = tempcard::vehicleCard(desk.database, vehicle);
    if (!hooks.checkNoReturn(form.plate, form.modelName))
        return std::nullopt;

    // The user type chosen wins over the transport type, and the same value selects the prefix
    // below, so the two cannot disagree.
    const int type = form.userType.value_or(form.transportType);
    tempcard::Options options{.transportType = type, .journalExpiry = true};
    tempcard::Input in;
    {
        db::Transaction tr(desk.database, db::Transaction::ReadOnly);
        options.prefix = db::scalar(tr, QString::fromUtf8(QPrefics), {type}).toString();
        in.firmId = db::scalar(tr, QString::fromUtf8(QPlantFirm), {*form.plant}).toInt();
        in.expire =
            vehiclecard::validityEnd(tr, {.date = form.endDate, .time = form.endTime, .tenant = form.tenant},
                                     desk.clock.now().date(), hooks.askDate);
        tr.commit();
    }
    in.shown = form.read;
    in.hex = form.hex;
    in.dec = form.dec;
    in.shownNumber = form.cardNum;
    in.vehicleCode = vehicle;
    in.vehicleCard = vehicleCard;
    in.plate = form.plate;
    in.mark = form.modelName;
    in.f = form.f;
    in.i = form.i;
    in.o = form.o;
    in.owner = form.owner.trimmed();
    in.passport = form.passport.trimmed();
    in.reason = form.reason.trimmed();
    in.comment = form.comment;
    // A tenant wins when both boxes are filled: with tenant 5 and partner 9, orgId is 5 and
    // partnerCode is not set.
    if (form.tenant) {
        in.partnerName = form.tenantName;
        in.orgId = form.tenant;
    } else if (form.partner) {
        in.partnerName = form.partnerName;
        in.partnerCode = form.partner;
    }
    in.schemeName = form.schemeName;
    in.level = form.level;
    // The end as typed; expire above is separate and comes from validityEnd, which also looks at
    // the tenant.
    in.end = end;
    in.kpp = form.kpp;
    in.plant = *form.plant;
    in.doorMask = form.doors;

    QString number;
    if (!tempcard::issue(desk, in, options, &number))
        return std::nullopt;
    // The issue moment as the card row keeps it: the editor's later changes
    // are locked against it.
    db::Transaction tr(desk.database, db::Transaction::ReadOnly);
    const QDateTime moment =
        db::scalar(tr, QStringLiteral("select DATE_KD from CLITAB where N=?"), {form.read.cliN}).toDateTime();
    tr.commit();
    return Issued{
        .cliN = form.read.cliN, .number = number, .moment = moment, .hex = form.hex, .dec = form.dec};
}

} // namespace vehicleissue
