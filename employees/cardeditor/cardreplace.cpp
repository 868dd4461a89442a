#include "employees/cardeditor/cardreplace.h"

#include "core/cardchange.h"
#include "core/cardmodel.h"
#include "core/cardrows.h"
#include "core/doormask.h"
#include "core/freecard.h"
#include "core/journal/histuser.h"
#include "core/session.h"
#include "employees/cardeditor/cardops.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/refusal.h"

namespace cardreplace
{

namespace
{

using Answers = cardissue::IssueAnswers;

void runChange(cardissue::CardOffice& office, const ReplacePerson& rp, const Answers& a, int tp,
               ReplaceResult& res)
{
    const TOperatorSession& session = office.session;
    const cardissue::IssuePerson& person = rp.person;
    const int uid = person.row.USER_ID;
    CardChange change(office.dm.database(), office.send);
    db::Transaction& tr = change.transaction();

    // The old card still held by the person as shown; the new card held by
    // the person the operator was asked about, or by nobody.
    cardops::lockHeld(change, uid, rp.cliN, rp.status);
    const CardSnapshot fresh = change.lock(a.cliN);
    if (fresh.holderId != (a.holder ? a.holder->userId : 0))
        throw Refusal(cardissue::changedText());

    // The journal names the card as its row keeps it: 8 upper-case digits.
    const QString hex = cardcode::toHex(a.code);
    const QString oldHex = person.heldHex;
    const QDateTime now = office.clock.now();
    const QString fio = personName(person.row.F_NAME, person.row.S_NAME, person.row.M_NAME);
    const cardissue::JournalSubject subject{uid, hex, fio, res.number};

    if (a.holder)
        cardissue::takeFromHolder(tr, session, office.clock, a.cliN, *a.holder, hex);
    cardissue::EndAutoCard(tr, session, office.clock, a.cliN, hex, cardissue::endAutoComment(tp));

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
    cardperiod::close(tr, rp.cliN, now, a.card.reason, session.OperFio);

    histuser::InsHistUser(tr, session, office.clock,
                          {.CEv = histuser::heCardLost,
                           .UID = uid,
                           .SHex = oldHex,
                           .FIO = fio,
                           .UIN = res.number,
                           .Ev = QStringLiteral("утеря/поломка карты пользователем")});
    cardissue::journalIssued(tr, session, office.clock, subject, is);

    res.validUntil = cardissue::validityMoment(a.until, now);
    cardissue::writeValidity(tr, session, office.clock, a.cliN, res.validUntil, subject);

    // Staff keep the list as shown (the old card's doors with any change
    // made); an outside employee gets the organisation's mask.
    const QList<Door> doors = doormask::readDoors(tr);
    const doormask::CardDoors held = doormask::readCard(tr, doors, rp.cliN, session.HasUsrDoorAccess);
    QList<bool> ticks;
    if (tp == 1 && person.doors)
        ticks = *person.doors;
    else if (tp == 1)
        ticks = held.ticks;
    else
        ticks = cardissue::orgTicks(tr, doors, person);
    res.maskOld = SetDoors(tr, session, office.clock, doors, cardissue::fitted(ticks, doors), a.cliN,
                           rp.maskOld.isEmpty() ? held.maskOld : rp.maskOld, subject);

    cardissue::finishIssue(tr, office, person, tp, is, subject, now);

    change.touch(rp.cliN);
    change.touch(a.cliN);
    change.commit();
}

} // namespace

QString failureText(const QString& databaseText)
{
    return QStringLiteral("Ошибка при замене карты:\n") + databaseText;
}

ReplaceResult BBChangeClick(cardissue::CardOffice& office, cardissue::IssueQuestions& questions,
                            const ReplacePerson& rp, const cardissue::ReaderInput& reader)
{
    ReplaceResult res;
    IMessages& messages = office.messages;
    const TOperatorSession& session = office.session;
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
    std::optional<qint32> typed;
    if (!reader.dec.trimmed().isEmpty())
        typed = cardcode::fromDecimal(reader.dec).code;
    else if (!reader.hex.trimmed().isEmpty())
        typed = cardcode::fromHex(reader.hex);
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
    if (!cardissue::readerReady(reader, messages))
        return res;
    const std::optional<qint32> code = cardissue::typedCode(reader, messages, res.focusDec);
    if (!code)
        return res;
    a.code = *code;

    const QDate today = office.clock.now().date();
    try {
        db::Transaction look(office.dm.database(), db::Transaction::ReadOnly);
        look.start();
        cardissue::GetCardRequest request =
            cardissue::cardRequest(look, person, tp, reader.hex, a.code, today, session.Use256Levels);
        request.replacement = true;
        request.helpContext = 125;
        const std::optional<cardissue::GetCardAnswer> answer = questions.getCard(request);
        if (!answer)
            return res;
        a.card = *answer;
        if (!a.card.date.isValid())
            a.card.date = today;
        if (!cardlevel::valid(a.card.level, session.Use256Levels)) {
            messages.warning(cardlevel::rangeMessage(session.Use256Levels));
            return res;
        }
        const std::optional<int> cliN = cardissue::registeredCard(look, messages, a.code);
        if (!cliN)
            return res;
        a.cliN = *cliN;
        // The same card by its number, whatever its code looked like.
        if (a.cliN == rp.cliN) {
            messages.warning(sameCard);
            return res;
        }
        if (!cardissue::CheckVCard(look, messages, a.cliN, a.holder))
            return res;

        const QDate leaseEnd = cardissue::orgLeaseEnd(look, person, tp);
        look.commit();
        a.until = cardissue::askValidity(
            questions, cardissue::validityRule(a.card.date, today, tp == 0, person.orgName, leaseEnd));

        res.issueDate = a.card.date;
        res.issueDay = person.row.P_ISSUEDAY.isValid() ? person.row.P_ISSUEDAY : QDate(2000, 1, 1);
        res.lost = rp.lost + 1;
        res.passNumber = cardissue::passNumber(office.dm, person.row.CLI_KIND.value_or(0));
        res.number = tp == 1 ? person.row.TABN : person.row.NUM;
        if (tp == 0 && res.number.isEmpty())
            res.number = res.passNumber;

        runChange(office, rp, a, tp, res);
    } catch (const Refusal& r) {
        messages.warning(r.text());
        return res;
    } catch (const db::Error& e) {
        if (office.dm.handleLostConnection(e))
            return res;
        if (e.isLockConflict())
            messages.warning(CardChange::busyText());
        else
            messages.error(failureText(e.text()));
        return res;
    }
    res.replaced = true;
    res.cliN = a.cliN;
    res.hex = cardcode::toHex(a.code);
    res.code = a.code;
    res.level = a.card.level;
    return res;
}

} // namespace cardreplace
