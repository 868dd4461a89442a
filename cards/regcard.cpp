/*
 * Registers card codes in CLITAB and describes what the table holds for a code. registerCard works
 * inside one CardChange: it answers early for a known code, chooses the row to write (the caller's
 * faulty card, a lost card or a new one), adds the journal row and commits last. A card's state is
 * kept in F_NAME, which otherwise holds a name, so registerCard and testCard both compare that
 * column with CardStateName.
 */
#include "cards/regcard.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/data/TMainDM.h"
#include "core/journal/histuser.h"
#include "shared/clock.h"
#include "shared/refusal.h"

namespace regcard
{

namespace
{

const QString journalText = QStringLiteral("регистрация карты в системе");

// The lost card to reuse, locked and still lost; 0 when there is none.
int lockLostCard(CardChange& change)
{
    const QString lost = CardStateName(CardState::Lost);
    // A card another workstation took between the look-up and the lock is
    // no longer lost: look again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QVariant n =
            db::scalar(change.transaction(), QString::fromUtf8(regcardsql::QBreakCard), {lost});
        if (n.isNull())
            return 0;
        const CardSnapshot s = change.lock(n.toInt());
        // The conditions of QBreakCard are tested again, now on the locked row; a mismatch starts
        // another look-up.
        if (s.fName == lost && s.level == cardlevel::Blocked && s.holderId == 0)
            return s.cliN;
    }
    // Ten look-ups that each lost their card end in a refusal; returning 0 here would make
    // registerCard insert a new row instead.
    throw Refusal(CardChange::busyText());
}

} // namespace

QDateTime newCardExpiry(const QDate& today)
{
    return QDateTime(today.addYears(1), QTime(0, 0), Qt::UTC);
}

QString knownText()
{
    return QStringLiteral("Ошибка! Карта с таким кодом уже зарегистрирована!");
}

QString failurePrefix()
{
    return QStringLiteral("Ошибка при регистрации карты! ");
}

QString heldText()
{
    return QStringLiteral("Неисправная карта ещё числится за пользователем! Замена не возможна.");
}

QString zeroCodeText()
{
    return QStringLiteral("Код карты 0 не может быть зарегистрирован!");
}

Result registerCard(db::Database& database, const NoticeSender& send, const TOperatorSession& session,
                    const IClock& clock, const Request& request)
{
    if (request.code == 0)
        throw Refusal(zeroCodeText());
    const QString hex = cardcode::toHex(request.code);
    const QString freeName = CardStateName(CardState::Free);
    CardChange change(database, send);
    db::Transaction& tr = change.transaction();
    // Nothing is written yet, so leaving without a commit changes no row.
    if (!db::scalar(tr, QString::fromUtf8(mdmsql::QFindNbyCode), {request.code}).isNull())
        return {Outcome::Known, 0, false};

    Result r{Outcome::Registered, 0, false};
    if (request.nCli != 0) {
        // The holder is tested before the state, so a card that is still held gets heldText even
        // when its F_NAME has changed too.
        const CardSnapshot s = change.lock(request.nCli);
        // The faulty card must still be one: another workstation may have
        // replaced or reissued it meanwhile.
        if (s.holderId != 0)
            throw Refusal(heldText());
        if (s.fName != CardStateName(CardState::Lost))
            throw Refusal(CardChange::changedText());
        r.cliN = s.cliN;
    } else {
        r.cliN = lockLostCard(change);
    }

    if (r.cliN != 0) {
        r.reused = true;
        // The update clears the personal fields but does not name the three date columns, and no
        // expiry row is written on this path.
        db::Query q(tr, QString::fromUtf8(regcardsql::QChangeCard));
        q.exec({request.code, hex, freeName, r.cliN});
    } else {
        // One fixed day fills DATE_BRS, DATE_KD and ISSUEDAY; the validity of the new card is
        // written separately by writeValidity.
        const QDateTime day(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
        db::Query q(tr, QString::fromUtf8(regcardsql::QRegCard));
        // The insert passes 0 as N, so the card's number is taken from "returning N";
        // writeValidity and touch below need it.
        r.cliN = q.scalar({request.code, hex, freeName, day, day, day}).toInt();
        cardrows::writeValidity(tr, r.cliN, newCardExpiry(clock.now().date()));
    }
    histuser::InsHistUser(tr, session, clock,
                          histuser::Row{.CEv = histuser::heCardRegistered, .SHex = hex, .Ev = journalText});
    change.touch(r.cliN);
    // Two workstations registering the same code at once: only one of them
    // may keep it.
    if (db::scalar(tr, QStringLiteral("select count(*) from CLITAB where CODE=?"), {request.code}).toInt() >
        1)
        throw Refusal(knownText());
    change.commit();
    return r;
}

// Lost and Free are settled before the card kind is looked up, because F_NAME then holds a state
// and not a surname or a vehicle number. After that the kind's indication picks the wording.
QString testCard(db::Transaction& tr, qint32 code)
{
    db::Query q(tr, QString::fromUtf8(mdmsql::QFindCard));
    q.exec({code});
    if (!q.next())
        return QStringLiteral("Карта не зарегистрирована в системе.");
    const int n = q.value(QStringLiteral("N")).toInt();
    const QVariant kind = q.value(QStringLiteral("CLI_KIND"));
    const QString f = q.value(QStringLiteral("F_NAME")).toString();
    const QString s = q.value(QStringLiteral("S_NAME")).toString();
    const QString m = q.value(QStringLiteral("M_NAME")).toString();
    // The values are copied out before this, because q is used again below for the holder.
    q.close();
    if (f == CardStateName(CardState::Lost))
        return QStringLiteral("Эта карта числится как утерянная (неисправная).");
    if (f == CardStateName(CardState::Free))
        return QStringLiteral("Это свободная карта.");
    const QString ind = db::scalar(tr, QString::fromUtf8(mdmsql::QInd), {kind}).toString().trimmed();
    if (ind == QLatin1String("4"))
        return QStringLiteral("Это гостевая карта.");
    if (ind == QLatin1String("3"))
        return QStringLiteral("Карта выдана на транспортное средство номер ") + f;
    QString text = QStringLiteral("Владелец карты ");
    if (ind == QLatin1String("1"))
        text += QStringLiteral("сотрудник ");
    else if (ind == QLatin1String("0"))
        text += QStringLiteral("сотрудник сторонней организации ");
    // A row found here supplies the names; without one the card's own are used. Empty parts keep
    // their blanks, so "A" with two empty names gives "A" and two blanks.
    q.setSql(QString::fromUtf8(mdmsql::QFUserByCli));
    q.exec({n});
    if (q.next())
        return text + QStringList{q.value(QStringLiteral("F_NAME")).toString(),
                                  q.value(QStringLiteral("S_NAME")).toString(),
                                  q.value(QStringLiteral("M_NAME")).toString()}
                          .join(QLatin1Char(' '));
    return text + QStringList{f, s, m}.join(QLatin1Char(' '));
}

} // namespace regcard
