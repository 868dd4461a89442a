/*
 * Issues a temporary card to a vehicle, ending the card's earlier use and recording the new one in
 * a single transaction. issue checks the level, asks its question and settles the pass number,
 * then hands a CardChange to write, which does the database work and refuses by throwing Refusal.
 * Nothing is committed until write has returned, so a refusal halfway leaves the card and the
 * vehicle as they were. The small functions ahead of them work out numbers and moments and hold
 * the message texts.
 */
#include "vehicles/desk/tempcard.h"

#include "cards/holder.h"
#include "cards/runner.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "shared/timefield.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/autopass.h"
#include "vehicles/desk/deskrules.h"

namespace tempcard
{

// A number already shown is reused when it begins with the prefix, compared with case: with prefix
// "T", "T15" is kept and "A15" is not. None tells issue to draw a new number.
std::optional<QString> keptNumber(const QString& shown, const QString& prefix)
{
    const int lng = prefix.isEmpty() ? 1 : int(prefix.size());
    if (!shown.isEmpty() && shown.left(lng) == prefix)
        return shown;
    return std::nullopt;
}

std::optional<QDateTime> endMoment(const QDate& date, const QTime& time, const QDateTime& now)
{
    // No date means the card runs to the coming midnight: at 15:30 on the 14th the end is 00:00 on
    // the 15th. A date with an unusable time is not defaulted in this way but gives none.
    if (!date.isValid())
        return QDateTime(now.date().addDays(1), QTime(0, 0), Qt::UTC);
    const QDateTime at = timefield::at(date, time);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// The moment at which the card's open periods are closed: yesterday's midnight, or the latest open
// start if that is later, so that no period ends before it began. At noon on the 10th, a period
// open since the 5th closes at 00:00 on the 9th, and one opened at 08:00 on the 10th closes at
// 08:00 that day.
QDateTime periodsClose(db::Transaction& tr, int cliN, const QDateTime& now)
{
    QDateTime at(now.date().addDays(-1), QTime(0, 0), Qt::UTC);
    const QVariant latest = db::scalar(
        tr, QStringLiteral("select max(DATE_START) from HIST_PCARD where CLI_N=? and DATE_END is null"),
        {cliN});
    // max() over no rows is null; with no open period yesterday's midnight stands.
    if (!latest.isNull() && latest.toDateTime() > at)
        at = latest.toDateTime();
    return at;
}

QString otherFirmText()
{
    return QStringLiteral("Карта другого предприятия! Выдача невозможна.");
}

int vehicleCard(db::Database& database, int vehicle)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QVariant card =
        db::scalar(tr, QStringLiteral("select CLI_N from AUTO_BOOK where CODE=?"), {vehicle});
    tr.commit();
    // A vehicle without a card and a code without a row both give 0. write reads the same column
    // again under a row lock.
    return card.toInt();
}

QString vehicleChangedText()
{
    return QStringLiteral("Транспортному средству выдана карта на другом рабочем месте! Повторите операцию.");
}

QString foreignOwnerText()
{
    return QStringLiteral("Нельзя передать карту чужому предприятию!");
}

QString archiveErrorText(const QString& databaseText)
{
    return QStringLiteral("Ошибка записи в архив! ") + databaseText;
}

QString failureText(const QString& databaseText)
{
    return QStringLiteral("Ошибка при выдаче карты:\n") + databaseText;
}

namespace
{

// Does all the database work of one issue in the transaction of change and leaves the commit to
// the caller. The order matters: lock and checks first, then the card's old use is ended, then the
// new rows are written.
void write(CardDesk& desk, CardChange& change, const Input& in, const Options& options, const QString& number)
{
    const TOperatorSession& session = desk.session;
    const int cliN = in.shown.cliN;
    db::Transaction& tr = change.transaction();
    change.lock(in.shown);
    const QVariant firm = db::scalar(tr, QStringLiteral("select FIRM_ID from CLITAB where N=?"), {cliN});
    // This checks the enterprise the card belongs to now; the next check is for the one it is
    // going to.
    if (!session.mayUseFirm(firm.toInt()))
        throw Refusal(otherFirmText());
    // The card goes to an enterprise the operator may give it to.
    if (!session.mayUseFirm(in.firmId))
        throw Refusal(foreignOwnerText());
    // The vehicle as the desk saw it: another desk's card given to it since
    // is not taken away unasked (its change is waited for, not refused).
    if (in.vehicleCode > 0) {
        // The row is locked before it is read, so the value compared below cannot change until
        // this transaction ends.
        TDMAuto::waitLock(tr, QStringLiteral("select CLI_N from AUTO_BOOK where CODE=? with lock"),
                          {in.vehicleCode});
        const int now =
            db::scalar(tr, QStringLiteral("select CLI_N from AUTO_BOOK where CODE=?"), {in.vehicleCode})
                .toInt();
        // Refused when the vehicle holds a card that is neither the one the desk saw nor the one
        // being issued. If the desk saw 0 and card 12 is being issued, finding 57 refuses, while 0
        // or 12 goes on. Without a value for in.vehicleCard nothing is compared.
        if (in.vehicleCard && now != *in.vehicleCard && now != cliN)
            throw Refusal(vehicleChangedText());
    }

    // Taken once, so the card row, the journal row and the LOGTAB entry carry the same moment.
    const QDateTime now = desk.clock.now();
    autopass::EndAutoCard(tr, session, desk.clock, cliN, in.hex);
    cardperiod::close(tr, cliN, periodsClose(tr, cliN, now), QString(), session.OperFio);
    // A card without a holder skips this step; it can be issued straight away.
    if (const std::optional<cards::CardHolder> holder = cards::findHolder(tr, cliN))
        cards::takeFromHolder(tr, session, desk.clock, cliN, *holder, in.hex, options.releaseText);
    TDMAuto::ClearF(tr, cliN);

    cardrows::VehicleCardRow row;
    row.cliN = cliN;
    row.number = number;
    row.plate = in.plate;
    row.owner = in.owner;
    // The card row leaves out empty name parts, while the journal row below uses journalDriver,
    // which keeps their blanks.
    row.driver = desk::cardDriver(in.f, in.i, in.o);
    row.org = in.partnerName;
    row.mark = in.mark;
    row.scheme = in.schemeName;
    row.reason = in.reason;
    row.comm = in.comment;
    row.passport = in.passport;
    row.cliKind = options.transportType;
    row.level = in.level;
    row.issued = now;
    row.firmId = in.firmId;
    TDMAuto::QEdCard(tr, row);

    histuser::InsHistUser(tr, session, desk.clock,
                          {.CEv = histuser::heCardIssued,
                           .SHex = in.hex,
                           .NAuto = in.plate + QLatin1Char(' ') + in.mark,
                           .Ev = QStringLiteral("выдача транспортной карты: ур.доступа=") +
                                 QString::number(in.level) + QStringLiteral(" схема проезда=") +
                                 in.schemeName + QStringLiteral(" № пропуска=") + number});
    TDMAuto::QAutoCli(tr, in.vehicleCode, cliN);
    // An expiry given separately takes precedence over the end of the pass. It affects the card
    // alone: the journal row below keeps in.end.
    const QDateTime expire = in.expire.value_or(in.end);
    TDMAuto::UpdExpData(tr, cliN, expire);
    if (options.journalExpiry)
        histuser::InsHistUser(tr, session, desk.clock,
                              {.CEv = histuser::heExpiryChanged,
                               .SHex = in.hex,
                               .NAuto = in.plate + QLatin1Char(' ') + in.mark,
                               .Ev = QStringLiteral("новый срок действия транспортной карты по ") +
                                     expire.toString(QStringLiteral("dd.MM.yyyy hh:mm"))});
    TDMAuto::SetDoors(tr, cliN, in.doorMask, session.HasUsrDoorAccess);

    TDMAuto::LogAuto log;
    log.dt = now;
    log.tp = options.journalTp;
    log.num = in.plate;
    log.number = number;
    log.mark = in.mark;
    log.driver = desk::journalDriver(in.f, in.i, in.o);
    log.owner = in.owner;
    log.cliN = cliN;
    log.cardCode = in.dec;
    // The journal has the pass begin at the moment of issue.
    log.dStart = now;
    log.dEnd = in.end;
    log.oper = session.OperFio;
    log.comp = session.LocalHostName;
    log.kpp = in.kpp;
    log.reason = in.reason;
    log.brutto = in.brutto;
    log.netto = in.netto;
    log.pack = in.pack;
    log.trailer = in.trailer;
    log.scheme = in.schemeName;
    log.purpose = in.purpose;
    log.partner = in.partnerCode;
    log.comm = in.comment;
    log.plantId = in.plant;
    log.orgId = in.orgId;
    try {
        TDMAuto::QLogAuto(tr, log);
    } catch (const db::Error& e) {
        // A card may not go out without its journal row: the database error becomes a Refusal,
        // which leaves write before the commit and so undoes the steps above.
        throw Refusal(archiveErrorText(e.text()));
    }
    try {
        regEditAction(tr, desk.clock, cliN, now);
    } catch (const db::Error& e) {
        // Unlike the journal row, a failed LOGTAB entry is just reported, and the issue goes on to
        // its commit.
        desk.messages.error(QStringLiteral("Ошибка при записи в LOGTAB: ") + e.text());
    }
    change.touch(cliN);
}

} // namespace

// Returns true only when the card was issued and committed. The work runs inside cards::run, which
// is given failureText to word database errors; a false from the lambda means the operator
// declined.
bool issue(CardDesk& desk, const Input& in, const Options& options, QString* passNumber)
{
    QString number;
    const cards::Outcome outcome = cards::run(desk, failureText, [&] {
        if (!cardlevel::valid(in.level, desk.session.Use256Levels))
            throw Refusal(cardlevel::rangeMessage(desk.session.Use256Levels));
        // Asked before the CardChange exists, so none of its locks are held while the operator
        // decides.
        if (!autopass::askEndAutoCard(desk.database, desk.messages, in.shown.cliN))
            return false;
        const std::optional<QString> kept = keptNumber(in.shownNumber, options.prefix);
        // The new number is drawn through the database, outside the CardChange, so undoing the
        // issue does not undo the draw.
        number = kept ? *kept : newPassNumber(desk.database, options.transportType);
        CardChange unit(desk.database, desk.send);
        write(desk, unit, in, options, number);
        unit.commit();
        return true;
    });
    // Set whatever the outcome: it is empty when the issue stopped before a number was settled,
    // and may hold a number even when no card was issued. Callers must go by the return value.
    if (passNumber)
        *passNumber = number;
    if (outcome != cards::Outcome::Done)
        return false;
    desk.messages.information(QStringLiteral("Карта выдана."));
    return true;
}

} // namespace tempcard
