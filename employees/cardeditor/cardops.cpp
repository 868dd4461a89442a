/*
 * Annuls, reports lost, blocks and unblocks the card the editor shows, and changes its pass
 * number. An operation settles its refusals and its question first, then hands a body to run,
 * which executes it as one card change through cards::runChange. The body starts with
 * cards::lockHeld on the shown person, card and status and writes through the change's
 * transaction, so its rows stand or fall together. After a Done outcome the operation builds
 * Result::after for the editor; with another outcome after stays at its defaults and must not be
 * shown.
 */
#include "employees/cardeditor/cardops.h"

#include "cards/holder.h"
#include "cards/passnumber.h"
#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/cardchange/freecard.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "employees/cardeditor/cardissue.h"
#include "employees/cardeditor/usercard.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/personname.h"
#include "shared/refusal.h"
#include "vehicles/autopass.h"

#include <functional>

namespace cardops
{

namespace opsql
{
// pSts, pLevel, pID
inline const char* const QUpdSts = "update PERSONNEL set CARD_STS=?, LEVEL_KD=? where USER_ID=?";
// pNum, pID
inline const char* const QNumPers = "update PERSONNEL set CELLPOSITION=? where USER_ID=?";
// pNum, pID: the pass number as the number field of an outside employee
// that has none
inline const char* const QNumOrg = "update PERSONNEL set NUM=? where USER_ID=? and (NUM is null or NUM='')";
// pNew, pOld, pID
inline const char* const QNumHist = "update HIST_PCARD set CELLPOSITION=? where CELLPOSITION=? and "
                                    "USER_ID=? and DATE_END is null";
} // namespace opsql

namespace
{

// The caption doubles as state: block compares ShownCard::blockCaption with this text to learn
// what the operator was offered for a delayed block. A button labelled differently would turn
// blocking into a no-op there.
const QString blockText = QStringLiteral("Заблокировать");
const QString unblockText = QStringLiteral("Разблокировать");

// Builds the row for cardfree::FreeCard; annul passes Free and loss passes Lost. With firmId 7,
// indication "1" gives firm 7, while "0" or an empty indication gives firm 0.
cardfree::FreeCardRow freeRow(const ShownCard& shown, CardState state)
{
    // Only staff cards take the firm of the plant shown, as the replacement does.
    const int firm = shown.indication == QLatin1String("1") ? shown.firmId : 0;
    // The values are matched by position, so their order must follow the fields of FreeCardRow.
    return {shown.cliN, CardStateName(state), firm, shown.cliKind, shown.typeName};
}

// A status change of the held card: its open periods close and the next
// opens now with the pass number shown.
void addHistCard(CardDesk& desk, db::Transaction& tr, const ShownCard& shown, int status)
{
    // One clock reading serves as the end of the old period and the start of the new one, so the
    // history has neither a gap nor an overlap.
    const QDateTime now = desk.clock.now();
    cardissue::AddHistCard(tr, desk.session.OperFio, status, now, now, shown.uid, shown.cliN,
                           shown.passNumber);
}

// The editor after annulment or loss: no card, status 0, no validity,
// replacements 0, level 1.
ShownCard withoutCard(const ShownCard& shown)
{
    // Starting from a copy keeps the person, the typed names and the card type on screen; only
    // what belongs to the card is reset. The pass number is left to the caller, because annulment
    // and loss treat it differently.
    ShownCard after = shown;
    after.cliN = 0;
    after.status = csNotIssued;
    after.hex.clear();
    after.validUntil = QDateTime();
    after.lost = 0;
    after.level = 1;
    // The same caption StatusChange gives for csNotIssued through its default branch.
    after.blockCaption = blockText;
    return after;
}

// Runs one change in the desk's runner.
template <typename Body> Result run(CardDesk& desk, const cards::ErrorText& errorText, Body body)
{
    // The body receives this object by reference and may fill it before the commit. A failed
    // change can therefore leave a level in it that was never stored, so callers test done()
    // before using it.
    Result result;
    result.outcome = cards::runChange(desk, errorText, [&](CardChange& change) { body(change, result); });
    return result;
}

// True means stop: the operator has already been warned and the caller returns Refused.
bool refuseLetters(CardDesk& desk, bool allowed)
{
    if (allowed)
        return false;
    desk.messages.warning(noRightText());
    return true;
}

// The shown texts a journal row names, checked (composed in place); a
// refusal told.
bool refuseTexts(CardDesk& desk, ShownCard& shown)
{
    // The check may rewrite the fields of shown, so callers pass a copy of their own. Loss, block
    // and changeNumber then journal from that same copy, which keeps the journal to the texts that
    // passed.
    const QString refusal = journalTextRefusal(shown);
    if (refusal.isEmpty())
        return false;
    desk.messages.warning(refusal);
    return true;
}

} // namespace

QString ShownCard::fio() const
{
    return personname::full(fName, sName, mName);
}

QString journalTextRefusal(ShownCard& shown)
{
    // Trimmed, so a surname made only of spaces counts as missing.
    if (shown.fName.trimmed().isEmpty())
        return QStringLiteral("Укажите фамилию сотрудника!");
    // The last argument is true for every indication except "0", so an empty one is checked like
    // "1". In freeRow an empty indication goes the other way, with "0".
    return usercard::checkNameTexts(shown.fName, shown.sName, shown.mName, shown.number,
                                    shown.indication != QLatin1String("0"));
}

// For csBlockedDelayed the answer depends on the time: with validUntil 10:00 the button offers
// blocking at 09:59 and unblocking from 10:00 on.
BlockButton StatusChange(int status, const QDateTime& validUntil, const QDateTime& now)
{
    switch (status) {
    case csIssued:
        return {blockText, true};
    case csBlocked:
        return {unblockText, true};
    case csBlockedDelayed:
        // Without the isValid test a card with no end date could pass for expired, since an
        // invalid QDateTime sorts before valid ones.
        return {validUntil.isValid() && validUntil <= now ? unblockText : blockText, true};
    default:
        // Reached by -1 and csNotIssued: there is no card to act on, so the button is off.
        return {blockText, false};
    }
}

bool mayReplace(const QString& letters)
{
    // The match is case-sensitive, here and in the two functions below: a lower-case "z" grants
    // nothing.
    return letters.contains(QLatin1Char('Z'));
}

bool mayAnnul(const QString& letters)
{
    return letters.contains(QLatin1Char('V')) || letters.contains(QLatin1Char('Z'));
}

bool mayChangeNumber(const QString& letters, int operId)
{
    // The code point pins the Cyrillic letter; the look-alike digit 3 does not match. Operator 1
    // passes whatever the letters are.
    return letters.contains(QChar(0x0417)) || operId == 1; // З
}

// Also used by cardreplace::BBChangeClick, so a refused replacement reads the same as a refused
// operation here.
QString noRightText()
{
    return QStringLiteral("Недостаточно прав для выполнения операции!");
}

// The journal rows are built from the stored holders and not from the editor's fields, so the
// typed names need no refuseTexts check here.
Result annul(CardDesk& desk, const ShownCard& shown)
{
    if (refuseLetters(desk, mayAnnul(desk.session.OperPriv)))
        return {Outcome::Refused};
    // The question stands first in the condition, so it is asked even when no card is shown;
    // without a card the result is then Cancelled and nothing is written.
    if (!desk.messages.question(QStringLiteral("Аннулировать карту?")) || shown.cliN <= 0)
        return {};
    const TOperatorSession& session = desk.session;
    Result result = run(
        desk, [](const QString& t) { return QStringLiteral("Ошибка при выполнении операции:\n") + t; },
        [&](CardChange& change, Result&) {
            // Comes before the other steps because they rely on the card still being held as the
            // editor shows it.
            cards::lockHeld(change, shown.uid, shown.cliN, shown.status);
            db::Transaction& tr = change.transaction();
            const QDateTime now = desk.clock.now();
            autopass::EndAutoCard(tr, session, desk.clock, shown.cliN, shown.hex,
                                  QStringLiteral("Аннулирован %1 оператором %2")
                                      .arg(now.toString(QStringLiteral("dd.MM.yy")), session.OperFio));
            // Every holder, also a second one that old data gave the card.
            const QList<QVariantList> holders =
                db::selectAll(tr, QString::fromUtf8(mdmsql::QFUserByCli), {shown.cliN});
            // Must follow the select above: once the holders are cleared, a lookup by card would
            // find nobody to journal.
            cards::releaseHolder(tr, shown.cliN);
            for (const QVariantList& h : holders)
                histuser::InsHistUser(
                    tr, session, desk.clock,
                    {.CEv = histuser::heCardReturned,
                     .UID = h.value(0).toInt(),
                     .SHex = shown.hex,
                     .FIO = personname::full(h, 1),
                     .UIN = TMainDM::QFPersByCliCalcFields(h.value(4).toString().trimmed(),
                                                           h.value(5).toString(), h.value(6).toString()),
                     .Ev = QStringLiteral("возврат карты пользователем")});
            cardfree::FreeCard(tr, freeRow(shown, CardState::Free));
            cardrows::clearCardPhotos(tr, shown.cliN);
            // An annulled card closes its period with an empty reason, where loss passes
            // reason::Loss. The time is the same reading that dates the vehicle pass comment.
            cardperiod::close(tr, shown.cliN, now, QString(), session.OperFio);
            regEditAction(tr, desk.clock, shown.cliN, now);
            // Names the card for the command row and the notice that go with the commit;
            // changeNumber leaves this call out because it needs neither.
            change.touch(shown.cliN);
        });
    if (result.done()) {
        result.after = withoutCard(shown);
        result.after.passNumber.clear();
    }
    return result;
}

// Runs the same steps as annul with three differences: the card row becomes Lost instead of Free,
// the period gets a reason, and only the person shown is journalled, under the texts on screen.
// Those texts are therefore checked before the question.
Result loss(CardDesk& desk, const ShownCard& asShown)
{
    if (refuseLetters(desk, mayAnnul(desk.session.OperPriv)))
        return {Outcome::Refused};
    // A copy, because refuseTexts composes the names in place and the journal row below must use
    // the composed form.
    ShownCard shown = asShown;
    // The texts matter only when a journal row will be written, so with no card shown the check is
    // skipped.
    if (shown.cliN > 0 && refuseTexts(desk, shown))
        return {Outcome::Refused};
    if (!desk.messages.question(QStringLiteral("Оформить утерю карты?")) || shown.cliN <= 0)
        return {};
    const TOperatorSession& session = desk.session;
    Result result = run(
        desk, [](const QString& t) { return QStringLiteral("Ошибка при офрмлении утери карты:\n") + t; },
        [&](CardChange& change, Result&) {
            cards::lockHeld(change, shown.uid, shown.cliN, shown.status);
            db::Transaction& tr = change.transaction();
            const QDateTime now = desk.clock.now();
            autopass::EndAutoCard(tr, session, desk.clock, shown.cliN, shown.hex,
                                  QStringLiteral("Оформлена утеря %1 оператором %2")
                                      .arg(now.toString(QStringLiteral("dd.MM.yy")), session.OperFio));
            cards::releaseHolder(tr, shown.cliN);
            cardfree::FreeCard(tr, freeRow(shown, CardState::Lost));
            cardrows::clearCardPhotos(tr, shown.cliN);
            cardperiod::close(tr, shown.cliN, now, reason::Loss, session.OperFio);
            regEditAction(tr, desk.clock, shown.cliN, now);
            histuser::InsHistUser(tr, session, desk.clock,
                                  {.CEv = histuser::heCardLost,
                                   .UID = shown.uid,
                                   .SHex = shown.hex,
                                   .FIO = shown.fio(),
                                   .UIN = shown.number,
                                   .Ev = QStringLiteral("утеря карты пользователем")});
            change.touch(shown.cliN);
        });
    if (result.done())
        result.after = withoutCard(shown); // the pass number stays on screen
    return result;
}

// Turns the button press into a direction, using the status and, for a delayed block, the caption.
// The level in force is parked in the person's LEVEL_KD while the card is blocked and is taken
// from the person when it is unblocked.
Result block(CardDesk& desk, const ShownCard& asShown)
{
    ShownCard shown = asShown;
    if (shown.cliN <= 0 || shown.status <= csNotIssued)
        return {};
    // Status 1 blocks whatever the caption says. Status 3 blocks only under "Заблокировать", and
    // status 2 makes this false and goes on to unblocking.
    const bool blocking =
        shown.status == csIssued || (shown.status == csBlockedDelayed && shown.blockCaption == blockText);
    if (!blocking && shown.status != csBlocked)
        return {}; // status 3 offered as "Разблокировать": nothing to do
    if (refuseTexts(desk, shown))
        return {Outcome::Refused};
    IMessages& messages = desk.messages;
    if (!messages.question(blocking ? QStringLiteral("Заблокировать пропуск?")
                                    : QStringLiteral("Снять блокировку пропуска?")))
        return {};
    const TOperatorSession& session = desk.session;
    Result done = run(
        desk,
        [](const QString& t) {
            return QStringLiteral("Ошибка: ") + t + QStringLiteral("\nОперация не выполнена!");
        },
        [&](CardChange& change, Result& result) {
            // The snapshot supplies the level as stored in the card row, which may differ from the
            // one in the editor's spin box.
            const CardSnapshot card = cards::lockHeld(change, shown.uid, shown.cliN, shown.status);
            db::Transaction& tr = change.transaction();
            db::Query sts(tr, QString::fromUtf8(opsql::QUpdSts));
            QString event;
            if (blocking) {
                // Saves the level before setLevel overwrites it on the card: a card at level 5
                // leaves 5 in LEVEL_KD and itself gets cardlevel::Blocked.
                sts.exec({csBlocked, card.level, shown.uid});
                cardrows::setLevel(tr, shown.cliN, cardlevel::Blocked);
                addHistCard(desk, tr, shown, csBlocked);
                result.level = cardlevel::Blocked;
                event = QStringLiteral("блокировка карты пользователя");
            } else {
                // Must be read before the person row is updated below, because that update empties
                // LEVEL_KD.
                const int kept =
                    cardfree::unblockLevel(db::scalar(tr, QString::fromUtf8(mdmsql::QGetLevel), {shown.uid}));
                cardrows::setLevel(tr, shown.cliN, kept);
                // The null QVariant clears LEVEL_KD, so no parked level outlives the block.
                sts.exec({csIssued, QVariant(), shown.uid});
                addHistCard(desk, tr, shown, csIssued);
                result.level = kept;
                event = QStringLiteral("новый уровень доступа - %1").arg(kept);
            }
            // Both directions are journalled as the same event, a change of access level; only the
            // text tells them apart.
            histuser::InsHistUser(tr, session, desk.clock,
                                  {.CEv = histuser::heAccessLevelChanged,
                                   .UID = shown.uid,
                                   .SHex = shown.hex,
                                   .FIO = shown.fio(),
                                   .UIN = shown.number,
                                   .Ev = event});
            change.touch(shown.cliN);
        });
    if (done.done()) {
        done.after = shown;
        done.after.status = blocking ? csBlocked : csIssued;
        done.after.level = done.level;
        // The caption is derived from the new status, so the next press goes the opposite way:
        // after blocking it reads "Разблокировать".
        done.after.blockCaption = StatusChange(done.after.status, shown.validUntil, desk.clock.now()).caption;
    }
    return done;
}

Result changeNumber(CardDesk& desk, const ShownCard& asShown, const QString& newNumber)
{
    const TOperatorSession& session = desk.session;
    // Tested here as well as in BNewNumClick, since this function can be called directly with a
    // number already chosen.
    if (refuseLetters(desk, mayChangeNumber(session.OperPriv, session.OperId)))
        return {Outcome::Refused};
    if (asShown.uid == 0 || asShown.cliN == 0 || newNumber == asShown.passNumber)
        return {};
    ShownCard shown = asShown;
    if (refuseTexts(desk, shown))
        return {Outcome::Refused};
    // A null type converts to 0, and that value goes into the number check and the prefix lookup.
    const int tp = shown.cliKind.toInt();
    Result result = run(
        desk, [](const QString& t) { return QStringLiteral("Ошибка при изменении номера пропуска:\n") + t; },
        [&](CardChange& change, Result&) {
            cards::lockHeld(change, shown.uid, shown.cliN, shown.status);
            db::Transaction& tr = change.transaction();
            // Taken by somebody else since the dialog looked.
            const QString refusal = cards::checkPassNumber(tr, shown.uid, tp, newNumber);
            // Nothing has been written yet at this point, and the exception leaves the body before
            // the commit.
            if (!refusal.isEmpty())
                throw Refusal(refusal);
            db::Query q(tr, QString::fromUtf8(opsql::QNumPers));
            q.exec({newNumber, shown.uid});
            // QNumOrg touches only an empty NUM: with new number 15 an empty NUM becomes 15, while
            // a NUM of 77 stays.
            if (shown.indication == QLatin1String("0")) {
                q.setSql(QString::fromUtf8(opsql::QNumOrg));
                q.exec({newNumber, shown.uid});
            }
            cardrows::setPassNumber(tr, shown.cliN, newNumber);
            q.setSql(QString::fromUtf8(opsql::QNumHist));
            // Binds new, old, person. Only an open period still carrying the old number is
            // renamed, so closed periods keep the number they were issued under.
            q.exec({newNumber, shown.passNumber, shown.uid});
            cards::adjustCounter(tr, tp, db::scalar(tr, QString::fromUtf8(mdmsql::QPrefics), {tp}).toString(),
                                 shown.passNumber, newNumber);
            histuser::InsHistUser(tr, session, desk.clock,
                                  {.CEv = histuser::hePassNumberChanged,
                                   .UID = shown.uid,
                                   .SHex = shown.hex,
                                   .FIO = shown.fio(),
                                   .UIN = shown.number,
                                   .Ev = QStringLiteral("новый номер пропуска - ") + newNumber});
            // No command row and no notice: the ACS keeps no pass number.
        });
    if (result.done()) {
        result.passNumber = newNumber;
        result.after = shown;
        result.after.passNumber = newNumber;
        // Mirrors the condition of QNumOrg, so the editor shows what the row now holds.
        if (shown.indication == QLatin1String("0") && shown.number.isEmpty())
            result.after.number = newNumber;
        desk.messages.information(QStringLiteral("Номер пропуска изменен."));
    }
    return result;
}

// With no card the third value is true: cliN 0, uid 12 and a shown department give {0, 12, true,
// 1}.
cards::PrintCardRequest BBPrintClick(int cliN, int uid, bool departmentShown)
{
    return {cliN, uid, cliN == 0, departmentShown ? 1 : 0};
}

Result BNewNumClick(CardDesk& desk, const ShownCard& shown, const NumberDialog& ask)
{
    const TOperatorSession& session = desk.session;
    if (refuseLetters(desk, mayChangeNumber(session.OperPriv, session.OperId)))
        return {Outcome::Refused};
    if (shown.uid == 0 || shown.cliN == 0)
        return {};
    // The journal's texts before the dialog: a refusal asks no number.
    if (ShownCard checked = shown; refuseTexts(desk, checked))
        return {Outcome::Refused};
    // An empty optional means the dialog was cancelled; that and an unchanged number both end as
    // Cancelled.
    const std::optional<QString> number = ask(shown.uid, shown.cliKind.toInt(), shown.passNumber);
    if (!number || *number == shown.passNumber)
        return {};
    // Hands on the card as shown, not the checked copy, because changeNumber composes and checks
    // its own.
    return changeNumber(desk, shown, *number);
}

} // namespace cardops
