/*
 * Exchanges the card a person holds for another one and keeps the old card as lost or faulty.
 * BBChangeClick first checks the person and the reader input and asks its questions over a
 * read-only transaction, then opens a CardChange in which runChange writes both cards, the person
 * and the journal. Answers carries the operator's decisions from the first stage to the second,
 * and ReplaceResult carries values that go both into the rows and back to the editor. Since the
 * stored state can move between the stages, runChange locks both cards and compares their holders
 * again before writing.
 */
#include "employees/cardeditor/cardreplace.h"

#include "cards/holder.h"
#include "cards/runner.h"
#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/cardchange/doormask.h"
#include "core/cardchange/freecard.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "employees/cardeditor/cardops.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "vehicles/autopass.h"

namespace cardreplace
{

namespace
{

using Answers = cardissue::IssueAnswers;

// Expects the answers complete and res already holding the dates, the replacement count, the pass
// number and the person's number. It adds validUntil and maskOld to res and leaves the commit to
// the caller.
void runChange(CardDesk& desk, CardChange& change, const ReplacePerson& rp, const Answers& a, int tp,
               ReplaceResult& res)
{
    const TOperatorSession& session = desk.session;
    const cardissue::IssuePerson& person = rp.person;
    const int uid = person.row.USER_ID;
    db::Transaction& tr = change.transaction();

    // The old card still held by the person as shown; the new card held by
    // the person the operator was asked about, or by nobody.
    cards::lockHeld(change, uid, rp.cliN, rp.status);
    const CardSnapshot fresh = change.lock(a.cliN);
    // No agreed holder is compared as 0. If the operator agreed to take the card from person 40
    // and it now belongs to 41, or to nobody, the replacement is refused before anything is
    // written.
    if (fresh.holderId != (a.holder ? a.holder->userId : 0))
        throw Refusal(cards::staleText());

    // The journal names the card as its row keeps it: 8 upper-case digits.
    const QString hex = cardcode::toHex(a.code);
    const QString oldHex = person.heldHex;
    // One reading closes the old card's period, gives the validity its time of day and goes to
    // finishIssue for the new period.
    const QDateTime now = desk.clock.now();
    const QString fio = personName(person.row.F_NAME, person.row.S_NAME, person.row.M_NAME);
    // The subject carries the new card's code; the loss row of the old card is written separately
    // with oldHex.
    const cardissue::JournalSubject subject{uid, hex, fio, res.number};

    if (a.holder)
        cards::takeFromHolder(
            tr, session, desk.clock, a.cliN, *a.holder, hex,
            QStringLiteral("возврат карты пользователем в связи с выдачей другому пользователю"));
    autopass::EndAutoCard(tr, session, desk.clock, a.cliN, hex, autopass::endAutoComment(tp));

    const cardissue::Issued is{.cliN = a.cliN,
                               .level = a.card.level,
                               .lost = res.lost,
                               .number = res.number,
                               .birth = res.birth,
                               .issueDate = res.issueDate,
                               .issueDay = res.issueDay,
                               .passNumber = res.passNumber};
    cardrows::writeCard(tr,
                        cardissue::issuedCardRow(person, tp, is, cardissue::cardDepartment(tr, person, tp)));

    // The old card: kept as lost or faulty, without photos, its period
    // closed with the reason.
    cardfree::FreeCard(tr,
                       {rp.cliN, CardStateName(CardState::Lost), tp == 1 ? person.firmId : 0,
                        person.row.CLI_KIND ? QVariant(*person.row.CLI_KIND) : QVariant(), person.typeName});
    cardrows::clearCardPhotos(tr, rp.cliN);
    // The reason is the code the operator picked in the card dialog, unlike cardops::loss, which
    // has a fixed one.
    cardperiod::close(tr, rp.cliN, now, a.card.reason, session.OperFio);

    // Written as heCardLost whichever reason was chosen, so the text names both loss and breakage;
    // the exact reason is kept in the closed period.
    histuser::InsHistUser(tr, session, desk.clock,
                          {.CEv = histuser::heCardLost,
                           .UID = uid,
                           .SHex = oldHex,
                           .FIO = fio,
                           .UIN = res.number,
                           .Ev = QStringLiteral("утеря/поломка карты пользователем")});
    cardissue::journalIssued(tr, session, desk.clock, subject, is);

    res.validUntil = cardissue::validityMoment(a.until, now);
    cardissue::writeValidity(tr, session, desk.clock, a.cliN, res.validUntil, subject);

    // Staff keep the list as shown (the old card's doors with any change
    // made); an outside employee gets the organisation's mask.
    const QList<Door> doors = doormask::readDoors(tr);
    // Read from the old card after FreeCard has run, so its doors must still be stored at this
    // point.
    const doormask::CardDoors held = doormask::readCard(tr, doors, rp.cliN, session.HasUsrDoorAccess);
    QList<bool> ticks;
    // A list changed by hand wins over the stored doors, but only for staff; for an outside
    // employee person.doors is ignored.
    if (tp == 1 && person.doors)
        ticks = *person.doors;
    else if (tp == 1)
        ticks = held.ticks;
    else
        ticks = cardissue::orgTicks(tr, doors, person);
    // The list is fitted first because it may be older than the door table: 8 ticks for 10 doors
    // leave the last two off. The previous mask comes from the editor when it has one, else from
    // the old card.
    res.maskOld = SetDoors(tr, session, desk.clock, doors, cardissue::fitted(ticks, doors), a.cliN,
                           rp.maskOld.isEmpty() ? held.maskOld : rp.maskOld, subject);

    cardissue::finishIssue(tr, desk, person, tp, is, subject, now);

    // Both cards changed, so both are named: the old one loses its holder and the new one gains
    // its rights.
    change.touch(rp.cliN);
    change.touch(a.cliN);
}

} // namespace

QString failureText(const QString& databaseText)
{
    return QStringLiteral("Ошибка при замене карты:\n") + databaseText;
}

// Returns early from a failed check with replaced still false. The checks on the person come
// before the reader is consulted, so a replacement that cannot happen asks for no card.
ReplaceResult BBChangeClick(CardDesk& desk, cardissue::IssueQuestions& questions, const ReplacePerson& rp,
                            const cards::ReaderInput& reader)
{
    ReplaceResult res;
    IMessages& messages = desk.messages;
    const TOperatorSession& session = desk.session;
    const cardissue::IssuePerson& person = rp.person;
    if (!cardops::mayReplace(session.OperPriv)) {
        messages.warning(cardops::noRightText());
        return res;
    }
    if (person.black) {
        messages.warning(QStringLiteral("Пользователь в чёрном списке! Замена карты запрещена."));
        return res;
    }
    if (person.heldHex.isEmpty() || rp.cliN <= 0) {
        messages.warning(QStringLiteral(
            "Данному пользователю не выдана карта! Для выдачи используйте кнопку \"Выдать карту\"."));
        return res;
    }
    const QString sameCard = QStringLiteral("Данному пользователю уже выдана эта карта!");
    // The codes compared as numbers: "1F4" is the held 000001F4.
    Answers a;
    // The decimal field wins when both are filled; with both blank typed stays empty and the
    // comparison below is skipped.
    std::optional<qint32> typed;
    if (!reader.dec.trimmed().isEmpty())
        typed = cardcode::fromDecimal(reader.dec).code;
    else if (!reader.hex.trimmed().isEmpty())
        typed = cardcode::fromHex(reader.hex);
    // A code of 0 is not judged here but goes on to cards::typedCode.
    if (typed && *typed != 0 && *typed == cardcode::fromHex(person.heldHex)) {
        messages.warning(sameCard);
        return res;
    }
    if (!person.row.CLI_KIND) {
        messages.warning(QStringLiteral("Тип пользователя не определен! Запись не возможна."));
        return res;
    }
    const int tp = person.row.INDICATION == QLatin1String("1") ? 1 : 0;
    res.birth = person.row.DATE_BRS; // an empty birth date stays empty
    if (!cards::readerReady(reader, messages))
        return res;
    // May set focusDec, which is why res is returned even though nothing was replaced.
    const std::optional<qint32> code = cards::typedCode(reader, messages, res.focusDec);
    if (!code)
        return res;
    a.code = *code;

    const QDate today = desk.clock.now().date();
    // Returning false from the lambda ends the attempt without a change; failureText words the
    // errors cards::run reports.
    const cards::Outcome outcome = cards::run(desk, failureText, [&] {
        db::Transaction look(desk.database, db::Transaction::ReadOnly);
        look.start();
        cardissue::GetCardRequest request =
            cardissue::cardRequest(look, person, tp, reader.hex, a.code, today, session.Use256Levels);
        request.replacement = true;
        request.helpContext = 125;
        const std::optional<cardissue::GetCardAnswer> answer = questions.getCard(request);
        if (!answer)
            return false;
        a.card = *answer;
        // A dialog closed without a usable date means today.
        if (!a.card.date.isValid())
            a.card.date = today;
        if (!cardlevel::valid(a.card.level, session.Use256Levels)) {
            messages.warning(cardlevel::rangeMessage(session.Use256Levels));
            return false;
        }
        const std::optional<int> cliN = cards::registeredCard(look, messages, a.code);
        if (!cliN)
            return false;
        a.cliN = *cliN;
        // The same card by its number, whatever its code looked like.
        if (a.cliN == rp.cliN) {
            messages.warning(sameCard);
            return false;
        }
        // Fills a.holder when the card belongs to someone who agreed to lose it; runChange later
        // holds the stored row against this answer.
        if (!cards::CheckVCard(look, messages, a.cliN, a.holder))
            return false;

        const QDate leaseEnd = cardissue::orgLeaseEnd(look, person, tp);
        // Ends the read transaction before the end date may be asked, so it does not stay open
        // while that dialog waits or while the change runs.
        look.commit();
        a.until = cardissue::askValidity(
            questions, cardissue::validityRule(a.card.date, today, tp == 0, person.orgName, leaseEnd));

        res.issueDate = a.card.date;
        res.issueDay = person.row.P_ISSUEDAY; // an empty passport date stays empty
        // Counts this replacement: a stored 2 becomes 3 in the new row and in the editor.
        res.lost = rp.lost + 1;
        // Drawn only after the questions are answered, so a cancelled dialog uses up no number. It
        // takes the database and not the change, so a number drawn for a failed replacement is not
        // taken back with it.
        res.passNumber = newPassNumber(desk.database, person.row.CLI_KIND.value_or(0));
        res.number = tp == 1 ? person.row.TABN : person.row.NUM;
        if (tp == 0 && res.number.isEmpty())
            res.number = res.passNumber;

        // Created last, so the row locks are not held while an operator is thinking.
        CardChange change(desk.database, desk.send);
        runChange(desk, change, rp, a, tp, res);
        // An exception in runChange skips this line, and neither card is then changed.
        change.commit();
        return true;
    });
    // Some fields of res may be filled by now, so the editor must go by replaced and not by them.
    if (outcome != cards::Outcome::Done)
        return res;
    res.replaced = true;
    res.cliN = a.cliN;
    res.hex = cardcode::toHex(a.code);
    res.code = a.code;
    res.level = a.card.level;
    return res;
}

} // namespace cardreplace
