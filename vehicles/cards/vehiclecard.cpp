/*
 * Carries out save, block, unblock and annul on one issued vehicle card, and builds the values and
 * texts they use. Each operation first refuses what it can judge without a transaction, then hands
 * a lambda to cards::runChange. Inside it lockShown checks that the card still matches the
 * caller's Shown before the card's rows are written. Shown is the shared state: the lock compares
 * against it, and save, block and unblock update it once the outcome is Done. The validity end is
 * worked out beforehand with validityEnd and passed to save.
 */
#include "vehicles/cards/vehiclecard.h"

#include "cards/runner.h"
#include "core/cardchange/cardrows.h"
#include "core/cardchange/freecard.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "shared/timefield.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/desk/tempcard.h"
#include "vehicles/desk/withdrawal.h"

#include <QTime>

namespace vehiclecard
{

namespace
{

// pID: the tenant's name and lease end
const char* const QLease = "select NAME, DATE_END from AlienOrg where ORG_ID=?";
// pN: what the editor's lock compares beside plate and level
const char* const QIssued = "select DATE_KD, NUMBER_ from CLITAB where N=?";

const QChar H = QLatin1Char('H');

// Reports the refusal itself, so a caller just returns on false and shows nothing more.
bool hasRight(CardDesk& desk)
{
    if (desk.session.hasRight(H))
        return true;
    desk.messages.error(noRightText());
    return false;
}

// Writes through the change's own transaction, so a journal row stands or falls with the card rows
// it describes.
void journal(CardChange& change, CardDesk& desk, const Shown& shown, int event, const QString& text)
{
    histuser::InsHistUser(change.transaction(), desk.session, desk.clock,
                          {.CEv = event, .SHex = shown.hex, .NAuto = journalVehicle(shown), .Ev = text});
}

// The change's last row: the card named (its command row and notice). The
// ACS's passage log is left to the issue and the desk.
void finish(CardChange& change, int cliN)
{
    change.touchSameHolder(cliN);
}

QString levelText(int level)
{
    return QStringLiteral("новый уровень доступа - ") + QString::number(level);
}

} // namespace

// Plate and level carry the comparison; holderId and status are plain zeros because Shown has no
// such values.
CardSnapshot snapshot(const Shown& shown)
{
    return {.cliN = shown.cliN, .holderId = 0, .status = 0, .fName = shown.plate, .level = shown.level};
}

void lockShown(CardChange& change, const Shown& shown)
{
    // The lock comes first, so the issue moment and number read next cannot be changed by another
    // operator between this check and the writes that follow.
    change.lock(snapshot(shown));
    const QList<QVariantList> now =
        db::selectAll(change.transaction(), QString::fromUtf8(QIssued), {shown.cliN});
    // No row means the card is gone and counts as changed. The throw leaves the lambda before its
    // first write, which is why each operation calls lockShown ahead of its updates.
    if (now.isEmpty() || now.first().value(0).toDateTime() != shown.issued ||
        now.first().value(1).toString() != shown.number)
        throw Refusal(CardChange::changedText());
}

QString journalVehicle(const Shown& shown)
{
    return shown.plate + QLatin1Char(' ') + shown.mark;
}

std::optional<QDateTime> typedEnd(const QDate& date, const QString& time)
{
    // An emptied box is midnight, as the box starts.
    const timefield::Reading r = timefield::read(time);
    // An empty box and an unreadable one are kept apart: empty gives 00:00 of the date, while
    // unreadable text leaves an invalid time and gives none.
    const QTime tm = r.empty ? QTime(0, 0) : r.time;
    if (!tm.isValid())
        return std::nullopt;
    // UTC matches the startOfDay(Qt::UTC) values of validityEnd, so a typed end and a lease end
    // are the same kind of moment.
    return QDateTime(date, tm, Qt::UTC);
}

// Falls through to the typed date and time when there is no tenant, the tenant has no row, or its
// lease has no end date. With a valid lease end the typed values are not even parsed, so a bad
// time goes unnoticed there.
std::optional<QDateTime> validityEnd(db::Transaction& tr, const Validity& v, const QDate& today,
                                     const AskDate& askDate)
{
    if (v.tenant) {
        const QList<QVariantList> org = db::selectAll(tr, QString::fromUtf8(QLease), {*v.tenant});
        const QDate end = org.isEmpty() ? QDate() : org.first().value(1).toDate();
        if (end.isValid()) {
            // Strictly before: a lease ending 10 March still gives 10 March 00:00 on 9 March, but
            // on 10 March itself it counts as ended and askDate is called, offering 10 March of
            // the next year (today + 365, outside a leap year).
            if (today < end)
                return end.startOfDay(Qt::UTC);
            const QDate chosen = askDate(leaseEndedText(org.first().value(0).toString()), today.addDays(365));
            return chosen.startOfDay(Qt::UTC);
        }
    }
    return typedEnd(v.date, v.time);
}

QString leaseEndedText(const QString& tenantName)
{
    return QStringLiteral("Срок окончания аренды для организации ") + tenantName +
           QStringLiteral(" уже наступил.");
}

QString badTimeText(const QString& time)
{
    return QStringLiteral("'") + time + QStringLiteral("' - неверное время");
}

QString badDateText(const QString& text)
{
    return QStringLiteral("Некорректно указана дата в поле \"Действителен до\": \"") + text +
           QLatin1Char('"');
}

// The patronymic is nested under the first name, so surname "A" with an empty first name and
// patronymic "C" gives "A", not "A C".
QString driverName(const QString& f, const QString& i, const QString& o)
{
    QString d = f.trimmed();
    if (!i.trimmed().isEmpty()) {
        d += QLatin1Char(' ') + i.trimmed();
        if (!o.trimmed().isEmpty())
            d += QLatin1Char(' ') + o.trimmed();
    }
    return d;
}

QString textRefusal(const Texts& t)
{
    using fieldtext::Lines;
    // Stands in when the caller passes no scheme, so check gets a string to work on for that line
    // too. It has to outlive the call, hence a named local.
    QString noScheme;
    // The boxes' lengths: the narrowest of the rows each text goes to.
    return fieldtext::check(
        {{QStringLiteral("Гос.номер"), t.plate, autolen::Num},
         {QStringLiteral("Владелец"), t.owner, cardrows::len::Name},
         {QStringLiteral("Фамилия"), t.f, cardrows::len::Name},
         {QStringLiteral("Имя"), t.i, cardrows::len::Name},
         {QStringLiteral("Отчество"), t.o, cardrows::len::Name},
         {QStringLiteral("Паспорт"), t.passport, cardrows::len::Passport, Lines::Multi},
         {QStringLiteral("Примечание"), t.comment, cardrows::len::Registration, Lines::Multi},
         {QStringLiteral("Основание выдачи"), t.reason, cardrows::len::Name},
         {QStringLiteral("Схема проезда"), t.scheme ? t.scheme : &noScheme, cardrows::len::Phone}});
}

// Only the typed side is trimmed and upper-cased: " a123bc " equals a stored "A123BC".
bool plateChanged(const Shown& shown, const QString& plate)
{
    return plate.trimmed().toUpper() != shown.plate;
}

QString noCardText()
{
    return QStringLiteral("Сначала выдайте карту!");
}

QString plateChangedText()
{
    return QStringLiteral(
        "Нельзя менять номер автомобиля при выданной карте! Аннулируйте карту, измените номер "
        "автомобиля и затем перевыдайте карту.");
}

QString noSchemeText()
{
    return QStringLiteral("Укажите схему проезда!");
}

QString noRightText()
{
    return QStringLiteral(
        "Изменять транспортные карты может только оператор с правом выдачи карт-пропусков!");
}

// Handed to runChange as a function by save, block and unblock; annul passes annulErrorText, so
// the operator can tell which action failed.
QString writeErrorText(const QString& databaseText)
{
    return QStringLiteral("Ошибка записи данных: ") + databaseText;
}

QString annulErrorText(const QString& databaseText)
{
    return QStringLiteral("Ошибка при аннулировании карты: ") + databaseText;
}

// The checks run from the cheapest to the text rule and end at the first refusal, each with its
// own message, before a transaction is opened.
bool save(CardDesk& desk, Shown& shown, const Edit& edit, const std::optional<QDateTime>& end)
{
    if (!hasRight(desk))
        return false;
    if (shown.cliN == 0) {
        desk.messages.warning(noCardText());
        return false;
    }
    // The update below carries no plate, and lockShown identifies the card by the stored one, so a
    // new plate has to go through annulling and a new issue.
    if (plateChanged(shown, edit.plate)) {
        desk.messages.warning(plateChangedText());
        return false;
    }
    if (edit.scheme.isEmpty()) {
        desk.messages.error(noSchemeText());
        return false;
    }
    if (!desk.session.mayUseFirm(edit.firmId)) {
        desk.messages.error(tempcard::foreignOwnerText());
        return false;
    }
    // textRefusal may rewrite the texts through the pointers it gets, and edit is const, so the
    // card row is filled from this copy.
    Edit typed = edit;
    if (const QString refusal = textRefusal({&typed.plate, &typed.owner, &typed.f, &typed.i, &typed.o,
                                             &typed.passport, &typed.comm, &typed.reason, &typed.scheme});
        !refusal.isEmpty()) {
        desk.messages.error(refusal);
        return false;
    }
    // Compared before the change, while shown.scheme still holds the stored name; it decides
    // whether the doors are rewritten.
    const bool newScheme = typed.scheme != shown.scheme;
    const cards::Outcome outcome = cards::runChange(desk, writeErrorText, [&](CardChange& change) {
        // Thrown ahead of lockShown, so nothing is written; past this point end can be
        // dereferenced.
        if (!end)
            throw std::invalid_argument(badTimeText(typed.time).toStdString());
        lockShown(change, shown);
        db::Transaction& tr = change.transaction();
        TDMAuto::QUpdCli(tr, {.cliN = shown.cliN,
                              .number = typed.number,
                              .owner = typed.owner.trimmed(),
                              .driver = driverName(typed.f, typed.i, typed.o),
                              .org = typed.org,
                              .mark = typed.mark,
                              .scheme = typed.scheme,
                              .reason = typed.reason.trimmed(),
                              .comm = typed.comm,
                              .passport = typed.passport.trimmed(),
                              .cliKind = typed.cliKind,
                              .level = typed.level,
                              .firmId = typed.firmId,
                              .kept = typed.kept});
        TDMAuto::UpdExpData(tr, shown.cliN, *end);
        // Written on each save, even when the end is the same as before, unlike the scheme and
        // level rows below.
        journal(change, desk, shown, histuser::heExpiryChanged,
                QStringLiteral("новый срок действия транспортной карты по ") +
                    end->toString(QStringLiteral("dd.MM.yyyy hh:mm")));
        // The door mask is left alone while the scheme's name is unchanged, so doors ticked
        // differently under the same name are not stored by this save.
        if (newScheme) {
            TDMAuto::SetDoors(tr, shown.cliN, edit.doors, desk.session.HasUsrDoorAccess);
            journal(change, desk, shown, histuser::heTurnstileMaskChanged,
                    QStringLiteral("новая схема проезда - ") + edit.scheme);
        }
        if (edit.level != shown.level)
            journal(change, desk, shown, histuser::heAccessLevelChanged, levelText(edit.level));
        finish(change, shown.cliN);
    });
    if (outcome != cards::Outcome::Done)
        return false;
    // The next lockShown compares level and number with the database, so without this a second
    // save in the same editor would be refused as a stale card. The scheme feeds the next
    // newScheme test.
    shown.level = edit.level;
    shown.scheme = edit.scheme;
    shown.number = edit.number;
    desk.messages.information(QStringLiteral("Запись выполнена."));
    return true;
}

// With no card it returns false silently, where save shows a warning. The right is tested before
// the question, so nobody confirms an action that is then refused.
bool block(CardDesk& desk, Shown& shown)
{
    if (shown.cliN == 0 || !hasRight(desk))
        return false;
    if (!desk.messages.question(QStringLiteral("Заблокировать пропуск?")))
        return false;
    const cards::Outcome outcome = cards::runChange(desk, writeErrorText, [&](CardChange& change) {
        lockShown(change, shown);
        TDMAuto::QUpdLevel(change.transaction(), shown.cliN, 32);
        journal(change, desk, shown, histuser::heAccessLevelChanged,
                QStringLiteral("блокировка транспортной карты"));
        finish(change, shown.cliN);
    });
    if (outcome != cards::Outcome::Done)
        return false;
    // Keeps the following unblock or save from failing the level comparison in lockShown.
    shown.level = 32;
    return true;
}

std::optional<int> unblock(CardDesk& desk, Shown& shown, int schemeCode, const QString& scheme)
{
    if (shown.cliN == 0 || !hasRight(desk))
        return std::nullopt;
    if (!desk.messages.question(QStringLiteral("Снять блокировку пропуска?")))
        return std::nullopt;
    if (scheme.isEmpty()) {
        desk.messages.error(noSchemeText());
        return std::nullopt;
    }
    // Declared outside the lambda because the value found inside the change is needed for shown
    // and the result after the commit.
    int level = 1;
    const cards::Outcome outcome = cards::runChange(desk, writeErrorText, [&](CardChange& change) {
        lockShown(change, shown);
        db::Transaction& tr = change.transaction();
        const std::optional<TDMAuto::Mask> mask = TDMAuto::QMask(tr, schemeCode);
        // A missing scheme row and a scheme without a level both become a null QVariant. A scheme
        // level of 5 gives 5, while null, 0 or 32 gives 1, so unblocking never puts the blocking
        // level back.
        level = cardfree::unblockLevel(mask && mask->level ? QVariant(*mask->level) : QVariant());
        TDMAuto::QUpdLevel(tr, shown.cliN, level);
        journal(change, desk, shown, histuser::heAccessLevelChanged, levelText(level));
        finish(change, shown.cliN);
    });
    if (outcome != cards::Outcome::Done)
        return std::nullopt;
    shown.level = level;
    return level;
}

// Takes shown as const: after a success it still names the annulled card, and clearing it is left
// to the caller.
bool annul(CardDesk& desk, const Shown& shown, std::optional<int> transportType, const QString& kpp)
{
    if (shown.cliN == 0 || !hasRight(desk))
        return false;
    if (!desk.messages.question(QStringLiteral("Аннулировать пропуск?")))
        return false;
    const cards::Outcome outcome = cards::runChange(desk, annulErrorText, [&](CardChange& change) {
        lockShown(change, shown);
        db::Transaction& tr = change.transaction();
        // Read once, so the return time of the passes and the date in their comment agree even
        // around midnight.
        const QDateTime now = desk.clock.now();
        const QString comm = QStringLiteral("Аннулирован ") + now.toString(QStringLiteral("dd.MM.yy")) +
                             QStringLiteral(" оператором ") + desk.session.OperFio;
        // Open passes are closed while the card still belongs to the vehicle; with none open the
        // loop does nothing and the card is freed all the same.
        for (const TDMAuto::OpenPass& p : TDMAuto::logCli(tr, shown.cliN))
            TDMAuto::QReturn(tr, {.code = p.code,
                                  .dt = now,
                                  .oper = desk.session.OperFio,
                                  .comp = desk.session.LocalHostName,
                                  .kpp = kpp,
                                  .comm = comm});
        withdrawal::freeVehicleCard(change, desk.session, desk.clock, shown.cliN, shown.hex,
                                    journalVehicle(shown), transportType);
    });
    if (outcome != cards::Outcome::Done)
        return false;
    desk.messages.information(QStringLiteral("Карта аннулирована."));
    return true;
}

} // namespace vehiclecard
