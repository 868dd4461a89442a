/*
 * Takes a filled form through the issue of a paper or a card vehicle pass and stops at the first
 * check or question that fails. Both rounds keep one order: the boxes are normalised and checked,
 * the operator's questions asked, the black lists and the vehicle book consulted, the no-return
 * hook called, and only then is the input copied and handed to paperpass::issue or
 * tempcard::issue. The form is changed in place, so a round that stops midway leaves its
 * normalised values there. The transactions opened here are committed before a hook waits for the
 * operator.
 */
#include "vehicles/desk/vehicledesk.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "vehicles/desk/deskrules.h"
#include "vehicles/desk/tempcard.h"
#include "visitors/TDMBuro.h"

namespace vehicledesk
{

namespace
{

// The vehicle and driver typed: false when something needed is missing.
bool typed(IMessages& messages, Vehicle& v)
{
    // Written back to the form, so the black list, the vehicle book, the no-return check and the
    // issue all receive the same spelling of the plate.
    v.plate = v.plate.toUpper();
    if (v.plate.isEmpty()) {
        messages.error(QStringLiteral("Укажите номер транспортного средства!"));
        return false;
    }
    if (!v.model) {
        messages.error(QStringLiteral("Вы не указали марку транспортного средства!"));
        return false;
    }
    if (v.f.trimmed().isEmpty()) {
        messages.error(QStringLiteral("Укажите фамилию водителя!"));
        return false;
    }
    // Name case comes before the length check below, so the text measured is the text that goes on
    // to the look-ups and the issue.
    v.f = desk::nameCase(v.f);
    v.i = desk::nameCase(v.i);
    v.o = desk::nameCase(v.o);
    // Refused by its box before anything is looked up by it; the rows'
    // writers refuse a text longer than their column.
    const QString refusal = fieldtext::check({{QStringLiteral("Гос.номер"), &v.plate},
                                              {QStringLiteral("Владелец"), &v.owner},
                                              {QStringLiteral("№ прицепа"), &v.trailer},
                                              {QStringLiteral("Фамилия"), &v.f},
                                              {QStringLiteral("Имя"), &v.i},
                                              {QStringLiteral("Отчество"), &v.o},
                                              {QStringLiteral("Паспорт"), &v.passport},
                                              {QStringLiteral("Примечание"), &v.comment},
                                              {QStringLiteral("Основание выдачи"), &v.reason}});
    if (!refusal.isEmpty()) {
        messages.error(refusal);
        return false;
    }
    return true;
}

// The black lists, the vehicle book and the passes not withdrawn; the
// book's vehicle, 0 when the operator stopped.
int checked(CardDesk& desk, Vehicle& v, const Hooks& hooks)
{
    // The comment goes in by reference: the mark of a listed plate lands in the form, and the
    // rounds copy the comment from there only after this call.
    if (!blackLists(desk.database, v.f, v.i, v.o, v.plate, v.comment, hooks.person, hooks.plateListed))
        return 0;
    const desk::CarInput car{v.plate,
                             v.f,
                             v.i,
                             v.o,
                             v.partner ? v.partnerName : QString(),
                             v.owner.trimmed(),
                             v.passport.trimmed(),
                             v.model.value_or(0)};
    const int vehicle = desk::bookVehicle(desk.database, car, hooks.askMess);
    // Called even when the result is 0, so the window is told to read the book again whether or
    // not the operator went on.
    if (hooks.booked)
        hooks.booked();
    return vehicle;
}

// What both passes take of the tab's vehicle and driver.
template <class Input> void fillPass(Input& in, const Vehicle& v, const QString& kpp)
{
    // The comment is left to the callers, because the paper round trims it and the card round
    // passes it as it stands; the passport is set by the card round alone.
    in.plate = v.plate;
    in.mark = v.modelName;
    in.f = v.f;
    in.i = v.i;
    in.o = v.o;
    in.owner = v.owner.trimmed();
    in.trailer = v.trailer.trimmed();
    in.reason = v.reason.trimmed();
    in.brutto = v.brutto;
    in.netto = v.netto;
    in.pack = v.pack;
    // A partner name with no code behind it is not taken over: both members then keep their
    // defaults.
    if (v.partner) {
        in.partnerCode = v.partner;
        in.partnerName = v.partnerName;
    }
    in.purpose = v.dest ? v.destName : QString();
    in.kpp = kpp;
}

} // namespace

// Asks about the person first and reads the plate list only if that lets the operation go on. The
// read-only transaction is closed before the plate question, so none is held while the operator
// thinks. The comment changes only for a listed plate that was let through.
bool blackLists(db::Database& database, const QString& f, const QString& i, const QString& o,
                const QString& plate, QString& comment, const PersonCheck& person,
                const PlateListed& plateListed)
{
    if (person && !person(f, i, o))
        return false;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const bool hit = !TDMBuro::autoBlackList(tr, plate).isEmpty();
    tr.commit();
    if (!hit)
        return true;
    if (!plateListed(plate))
        return false;
    // The mark goes in front so that the cut to 255 falls on the end of the old comment. The mark
    // takes 31 characters, so 224 of the old text fit: a comment of 240 loses its last 16. The
    // length check has already run by now, hence the cut here.
    comment = (QStringLiteral("Тр.средство из черного списка! ") + comment).left(255);
    return true;
}

// Takes the first row found for the code, or none. The snapshot is read in the same transaction as
// the row. Columns are taken by position, so the order of columns in QFindCard must not change
// without this function.
std::optional<Card> findCard(db::Database& database, qint32 code, bool snapshot)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QList<QVariantList> found = db::selectAll(tr, QString::fromUtf8(mdmsql::QFindCard), {code});
    if (found.isEmpty()) {
        tr.commit();
        return std::nullopt;
    }
    const QVariantList& row = found.first();
    Card c{.cliN = row.value(0).toInt(),
           .number = row.value(1).toString(),
           .cellPosition = row.value(8).toString(),
           .firm = row.value(9)};
    if (snapshot)
        c.shown = readCardSnapshot(tr, c.cliN);
    tr.commit();
    return c;
}

// An empty result means the round stopped before the issue. Checks that need only the form come
// first, so a wrong date is refused before the black lists are searched or the vehicle book is
// touched.
paperpass::Issued paper(CardDesk& desk, PaperForm& form, const Hooks& hooks, paperpass::Printing& printing)
{
    IMessages& messages = desk.messages;
    const TOperatorSession& session = desk.session;
    Vehicle& v = form.v;
    if (!typed(messages, v))
        return {};
    if (!v.dest && !messages.question(desk::noDestinationQuestion()))
        return {};
    if (!hooks.dates())
        return {};
    const std::optional<QDateTime> start = desk::moment(form.startDate, form.startTime);
    if (!start) {
        messages.error(QStringLiteral("Некорректно указано время начала срока действия!"));
        return {};
    }
    const std::optional<QDateTime> end = desk::moment(form.endDate, form.endTime);
    if (!end) {
        messages.error(QStringLiteral("Некорректно указано время окончания срока действия!"));
        return {};
    }
    const QString wrong = desk::validityError(desk.clock.now(), *start, *end);
    if (!wrong.isEmpty()) {
        messages.error(wrong);
        return {};
    }
    // Empty optional boxes are gathered into one question instead of one each. The passage scheme
    // counts as optional here, while the card round refuses without it.
    QStringList empty;
    if (v.owner.trimmed().isEmpty())
        empty << QStringLiteral("Владелец");
    if (!v.partner)
        empty << QStringLiteral("Пропуск выдан организации");
    if (form.blank.trimmed().isEmpty())
        empty << QStringLiteral("Номер бланка");
    if (v.reason.trimmed().isEmpty())
        empty << QStringLiteral("Основание выдачи");
    if (!form.scheme)
        empty << QStringLiteral("Схема проезда");
    if (!empty.isEmpty() && !messages.question(desk::optionalFieldsQuestion(empty, false)))
        return {};
    // From here on form.plant is dereferenced, so it must hold a value. The default is stored in
    // the form, not in a local, so that the window can show it.
    if (!form.plant)
        form.plant = form.noPlant;
    // Only the stop matters here: the vehicle's code is not part of the paper pass's input, unlike
    // the card round, which keeps it.
    if (checked(desk, v, hooks) == 0)
        return {};
    if (!hooks.checkNoReturn(v.plate, v.modelName))
        return {};

    paperpass::Input in;
    fillPass(in, v, form.kpp);
    in.comment = v.comment.trimmed();
    in.start = *start;
    in.end = *end;
    in.schemeName = form.scheme ? form.schemeName : QString();
    in.blank = form.blank.trimmed();
    in.plant = form.plant->code;

    // Mostly filled from `in` rather than from the form, so the view and the input given to the
    // issue carry the same trimmed values and moments.
    desk::PaperPassView view;
    view.start = in.start;
    view.end = in.end;
    view.f = in.f;
    view.i = in.i;
    view.o = in.o;
    view.mark = in.mark;
    view.plate = v.plate;
    view.partner = in.partnerName;
    view.plant = in.plant;
    view.plantName = form.plant->name;
    view.destName = in.purpose;
    // The destination is tested first because the department flag is true by default; tested
    // alone, it would turn a pass with no destination into one for a department.
    view.dest = !v.dest        ? desk::PaperPassView::Dest::None
                : v.department ? desk::PaperPassView::Dest::Department
                               : desk::PaperPassView::Dest::Organisation;

    const paperpass::Issued issued =
        paperpass::issue(desk.database, session, desk.clock, messages, printing, in, view);
    // The scheme is remembered only once the pass has a number, so an issue that gave none leaves
    // the stored choice alone.
    if (!issued.number.isEmpty() && form.scheme && session.Ini)
        session.Ini->writeInteger(Section, KeyScheme, *form.scheme);
    return issued;
}

bool card(CardDesk& desk, CardForm& form, const Hooks& hooks)
{
    IMessages& messages = desk.messages;
    Vehicle& v = form.v;
    if (form.cliN == 0) {
        messages.error(QStringLiteral("Поднесите карту к считывателю!"));
        return false;
    }
    if (!typed(messages, v))
        return false;
    if (!v.dest && !messages.question(desk::noDestinationQuestion()))
        return false;
    if (!hooks.dates())
        return false;
    // An empty date box means tomorrow 00:00: at 15:00 on 4 March the end becomes 5 March 00:00
    // and passes the check below. An end exactly equal to the current moment passes too.
    const std::optional<QDateTime> end = tempcard::endMoment(form.endDate, form.endTime, desk.clock.now());
    if (!end) {
        messages.error(QStringLiteral("Некорректно указано время окончания срока действия!"));
        return false;
    }
    if (desk.clock.now() > *end) {
        messages.error(QStringLiteral("Попытка выдать пропуск с истекшим сроком действия!"));
        return false;
    }
    if (!form.scheme) {
        messages.error(QStringLiteral("Укажите схему проезда!"));
        return false;
    }
    // Stored before the remaining questions, so the choice is kept even if the operator stops
    // later; the paper round waits for a number instead.
    if (desk.session.Ini)
        desk.session.Ini->writeInteger(Section, KeyCardScheme, *form.scheme);
    QStringList empty;
    if (v.owner.trimmed().isEmpty())
        empty << QStringLiteral("Владелец");
    if (!v.partner)
        empty << QStringLiteral("Пропуск выдан организации");
    if (v.reason.trimmed().isEmpty())
        empty << QStringLiteral("Основание выдачи");
    if (!empty.isEmpty() && !messages.question(desk::optionalFieldsQuestion(empty, true)))
        return false;
    if (!form.plant)
        form.plant = form.noPlant;

    tempcard::Input in;
    in.vehicleCode = checked(desk, v, hooks);
    if (in.vehicleCode == 0)
        return false;
    // Noted before the no-return question, so the issue gets the card the vehicle held when the
    // operator was asked, not one bound to it in the meantime.
    in.vehicleCard = tempcard::vehicleCard(desk.database, in.vehicleCode);
    if (!hooks.checkNoReturn(v.plate, v.modelName))
        return false;

    // The round tests form.cliN but passes on only the snapshot, so whoever fills the form must
    // take both from the same card.
    in.shown = form.shown;
    in.hex = form.hex;
    in.dec = form.dec;
    in.shownNumber = form.shownNumber;
    fillPass(in, v, form.kpp);
    in.passport = v.passport.trimmed();
    in.comment = v.comment;
    in.schemeName = form.schemeName;
    in.level = form.level;
    in.end = *end;
    in.plant = form.plant->code;
    in.firmId = form.plant->firm;
    in.doorMask = form.doors;
    // The options not named keep their defaults: journal type "1", no event 6 and the standard
    // release text.
    return tempcard::issue(desk, in, {.transportType = form.transportType, .prefix = form.prefix});
}

} // namespace vehicledesk
