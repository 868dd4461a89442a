/*
 * Issues a card to a person: checks whether it may be done, asks the operator for level, dates and
 * consent, then writes the card, the person, the door rights, the history and the journal in one
 * change. BBGetClick drives the path: its guards run first, a read-only transaction supplies the
 * questions, and runChange repeats the decisive checks under locks before writing. IssueAnswers
 * carries what the operator agreed to into the change, and IssueResult collects what was used and
 * written. The smaller functions take the caller's transaction and do not commit it, so their
 * writes stand or fall together.
 */
#include "employees/cardeditor/cardissue.h"

#include "cards/runner.h"
#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TDMFirm.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "vehicles/autopass.h"

namespace cardissue
{

namespace
{

QByteArray blobOf(const QVariant& v)
{
    return v.isNull() ? QByteArray() : v.toByteArray();
}

// The row is written in the caller's transaction, so an entry disappears with the change it
// describes if that is rolled back.
void journal(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, histuser::Row row)
{
    histuser::InsHistUser(tr, session, clock, row);
}

} // namespace

// A department takes precedence: the organization is looked up only when CDep is below 1.
// FindLevel(tr, 0, 0, 7) therefore asks for organization 7. With neither given, or with no stored
// level, the result is 1.
int FindLevel(db::Transaction& tr, int CDep, int CJob, int COrg)
{
    QVariant level;
    if (CDep >= 1)
        level = db::scalar(tr, QString::fromUtf8(orgsql::QFindStateL), {CDep, CJob});
    else if (COrg >= 1)
        level = db::scalar(tr, QString::fromUtf8(orgsql::QFindOrgL), {COrg});
    return level.isNull() ? 1 : level.toInt();
}

// For Tp 1 the position's own mask replaces the department's mask and is not merged with it. The
// department's stays in force when the position has no row or an empty mask. Other values of Tp
// use the organization alone. An empty result means that no default mask was found.
QByteArray DefDoors(db::Transaction& tr, int Tp, int CDep, int CJob, int COrg)
{
    QByteArray mask;
    if (Tp == 1) {
        if (CDep <= 0)
            return mask;
        db::Query q(tr, QString::fromUtf8(orgsql::QFindDepDoor));
        q.exec({CDep});
        if (q.next())
            mask = blobOf(q.value(0));
        q.close();
        // The same query object is used again, which is why it is closed before it gets the second
        // text.
        q.setSql(QString::fromUtf8(orgsql::QFindStateDoor));
        q.exec({CDep, CJob});
        if (q.next()) {
            const QByteArray position = blobOf(q.value(1));
            if (!position.isEmpty())
                mask = position;
        }
        return mask;
    }
    if (COrg < 1)
        return mask;
    return blobOf(db::scalar(tr, QString::fromUtf8(mdmsql::QOrgDoors), {COrg}));
}

void AddHistCard(db::Transaction& tr, const QString& operFio, int sts, const QDateTime& dEnd,
                 const QDateTime& dBeg, int uid, int cliN, const QString& cellPosition)
{
    // The closing call is given only the card number, so it runs before the new period of that
    // same card exists.
    cardperiod::close(tr, cliN, dEnd, QString(), operFio);
    cardperiod::open(tr, {uid, cliN, dBeg, sts, operFio, cellPosition});
}

// The normal term is one year from the issue date. An outsider's valid lease end replaces it,
// whether earlier or later. If the lease has ended, the operator is to be asked: with today
// 10.03.2025 and a lease end of 01.03.2025, the offered date is 10.03.2026. The function only
// decides; askValidity does the asking.
Validity validityRule(const QDate& issueDate, const QDate& today, bool outside, const QString& orgName,
                      const QDate& leaseEnd)
{
    Validity v;
    // QDate::addYears turns 29 February into 28 February of a common year.
    v.until = issueDate.addYears(1);
    // Staff, a person without an organization name, and a lease end that is invalid or not after
    // 30.12.1899 all keep the one-year term.
    if (!outside || orgName.isEmpty() || !leaseEnd.isValid() || leaseEnd <= QDate(1899, 12, 30))
        return v;
    v.until = leaseEnd;
    // A lease that ends today already counts as ended.
    if (today >= leaseEnd) {
        v.ask = true;
        v.question = QStringLiteral("Срок окончания аренды для организации ") + orgName +
                     QStringLiteral(" уже наступил.");
        v.offered = today.addDays(365);
        v.until = v.offered;
    }
    return v;
}

QDateTime validityMoment(const QDate& until, const QDateTime& now)
{
    // Seconds are dropped, so 14:35:20 becomes 14:35:00 on the until date. The value is marked
    // UTC, which has no daylight-saving gaps that could shift the hour.
    return QDateTime(until, QTime(now.time().hour(), now.time().minute()), Qt::UTC);
}

void writeValidity(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int cliN,
                   const QDateTime& until, const JournalSubject& subject)
{
    // The new term and its journal entry belong together, so callers go through this function and
    // not straight to cardrows.
    cardrows::writeValidity(tr, cliN, until);
    journal(tr, session, clock,
            {.CEv = histuser::heExpiryChanged,
             .UID = subject.uid,
             .SHex = subject.hexCode,
             .FIO = subject.fio,
             .UIN = subject.uin,
             .Ev = QStringLiteral("новый срок действия карты пользователя по ") +
                   until.toString(QStringLiteral("dd.MM.yyyy hh:mm"))});
}

void savePersonPhoto(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int uid,
                     const QByteArray& jpeg, const QString& fio, const QString& uin)
{
    cardrows::savePersonPhoto(tr, uid, jpeg);
    journal(tr, session, clock,
            {.CEv = histuser::hePhotoChanged,
             .UID = uid,
             .FIO = fio,
             .UIN = uin,
             .Ev = QStringLiteral("изменение фотографии пользователя ") + fio});
}

QString failureText(const QString& databaseText)
{
    return QStringLiteral("Ошибка при выдаче карты:\n") + databaseText;
}

QString issueQuestion(const IssuePerson& p, const QString& hex, qint32 code)
{
    // INDICATION "1" selects the staff wording with department and profession; other values name
    // the organization and the job typed for the person.
    QString text = QStringLiteral("Выдать пользователю ") + p.row.F_NAME + QLatin1Char(' ') + p.row.S_NAME +
                   QLatin1Char(' ') + p.row.M_NAME;
    if (p.row.INDICATION == QLatin1String("1"))
        text += QStringLiteral(" (подразделение: ") + p.depName + QStringLiteral(", должность: ") +
                p.profName + QLatin1Char(')');
    else
        text += QStringLiteral(" (организация: ") + p.orgName + QStringLiteral(", должность: ") + p.row.JOB +
                QLatin1Char(')');
    return text + QStringLiteral(" карту с кодом ") + hex + QStringLiteral(" (hex), ") +
           QString::number(code) + QStringLiteral(" (dec)?");
}

namespace
{

using Answers = IssueAnswers;

// The change itself, in one card-change unit.
void runChange(CardDesk& desk, CardChange& change, const IssuePerson& person, const Answers& a, int tp,
               IssueResult& res)
{
    // Runs after the operator's dialogs, during which another workplace may have changed the card
    // or the person. A thrown Refusal leaves before change.commit() is reached.
    const TOperatorSession& session = desk.session;
    const int uid = person.row.USER_ID;
    db::Transaction& tr = change.transaction();

    // The card and the person as the operator was asked about them.
    const CardSnapshot card = change.lock(a.cliN);
    // Holder id 0 stands for a free card. If the operator saw a free card and it now belongs to
    // person 12, then 12 differs from 0 and the issue is refused.
    if (card.holderId != (a.holder ? a.holder->userId : 0))
        throw Refusal(cards::staleText());
    change.lockPerson(uid);
    // Read after lockPerson, so the answer cannot become outdated before the writes below. A null
    // or 0 means that the person holds no card.
    const QVariant own = db::scalar(tr, QString::fromUtf8(issuesql::QPersonCard), {uid});
    if (!own.isNull() && own.toInt() != 0)
        throw Refusal(cards::staleText());

    // The card's code as the card row keeps it (NUM_KD), whatever case the reader sent.
    const QString hex = cardcode::toHex(a.code);
    // Taken once, so the validity time, the closed period and the new period all carry the same
    // moment.
    const QDateTime now = desk.clock.now();
    const JournalSubject subject{
        uid, hex, personName(person.row.F_NAME, person.row.S_NAME, person.row.M_NAME), res.number};

    // The previous holder is released before the card row is overwritten with the new person's
    // data.
    if (a.holder)
        cards::takeFromHolder(
            tr, session, desk.clock, a.cliN, *a.holder, hex,
            QStringLiteral("возврат карты пользователем в связи с выдачей другому пользователю"));
    autopass::EndAutoCard(tr, session, desk.clock, a.cliN, hex, autopass::endAutoComment(tp));

    const Issued is{.cliN = a.cliN,
                    .level = a.card.level,
                    .lost = 0,
                    .number = res.number,
                    .birth = res.birth,
                    .issueDate = res.issueDate,
                    .issueDay = res.issueDay,
                    .passNumber = res.passNumber};
    cardrows::writeCard(tr, issuedCardRow(person, tp, is, cardDepartment(tr, person, tp)));
    journalIssued(tr, session, desk.clock, subject, is);

    // The date comes from the operator's answers and the time of day from the moment of issue.
    res.validUntil = validityMoment(a.until, now);
    writeValidity(tr, session, desk.clock, a.cliN, res.validUntil, subject);

    const QList<Door> doors = doormask::readDoors(tr);
    QList<bool> ticks;
    // Door ticks set for a staff member win over the defaults of department and position. For an
    // outsider the ticks come from the organization, even if person.doors is set.
    if (tp == 1 && person.doors)
        ticks = *person.doors;
    else if (tp == 1)
        ticks = doormask::ticksFromBlob(
            doors, DefDoors(tr, 1, person.row.DEPARTMENT_ID.value_or(0),
                            person.row.DEPARTMENT_ID ? person.row.PROFESSION_ID.value_or(0) : 0, 0));
    else
        ticks = orgTicks(tr, doors, person);
    // The person held no card: every allowed door is journalled.
    res.maskOld = SetDoors(tr, session, desk.clock, doors, fitted(ticks, doors), a.cliN, QString(), subject);

    finishIssue(tr, desk, person, tp, is, subject, now);

    change.touch(a.cliN);
}

} // namespace

QString cardDepartment(db::Transaction& tr, const IssuePerson& person, int tp)
{
    // Staff: the department's NAME, whatever the list shows.
    if (tp == 1 && person.row.DEPARTMENT_ID)
        return db::scalar(tr, QString::fromUtf8(issuesql::QDepName), {*person.row.DEPARTMENT_ID}).toString();
    // Outsiders get the organization's name in the department field; staff without a department
    // get an empty text.
    return tp == 0 ? person.orgName : QString();
}

cardrows::CardRow issuedCardRow(const IssuePerson& person, int tp, const Issued& is, const QString& depar)
{
    // Builds the card row without touching the database. The job is the profession's name for
    // staff and the typed text for others, and only staff carry a firm id.
    cardrows::CardRow row;
    row.cliN = is.cliN;
    row.fName = person.row.F_NAME;
    row.sName = person.row.S_NAME;
    row.mName = person.row.M_NAME;
    row.number = is.number;
    row.depar = cardrows::textOrNone(depar);
    row.job = tp == 1 ? person.profName : person.row.JOB;
    row.cliKind = person.row.CLI_KIND.value_or(0);
    row.typeName = person.typeName;
    row.birth = is.birth;
    row.level = is.level;
    row.lost = QString::number(is.lost);
    row.issueDate = is.issueDate;
    row.serNo = person.row.P_NUM;
    row.issued = person.row.P_ISSUED;
    row.issueDay = is.issueDay;
    row.hAddr = person.row.H_ADDR;
    row.hPhone = person.row.H_PHONE;
    row.wPhone = person.row.W_PHONE;
    row.registration = person.row.REGISTRATION;
    row.cellPosition = cardrows::textOrNone(is.passNumber);
    row.firmId = tp == 1 ? person.firmId : 0;
    return row;
}

void journalIssued(db::Transaction& tr, const TOperatorSession& session, const IClock& clock,
                   const JournalSubject& subject, const Issued& is)
{
    // The number journalled is the one in is, not subject.uin, so a caller must fill both
    // consistently.
    journal(tr, session, clock,
            {.CEv = histuser::heCardIssued,
             .UID = subject.uid,
             .SHex = subject.hexCode,
             .FIO = subject.fio,
             .UIN = is.number,
             .Ev = QStringLiteral("выдача карты пользователю: ур.доступа=") + QString::number(is.level) +
                   QStringLiteral(" № пропуска=") + is.passNumber});
}

QList<bool> orgTicks(db::Transaction& tr, const QList<Door>& doors, const IssuePerson& person)
{
    // An organization id without a name counts as no organization. It is passed as 0, for which
    // DefDoors returns an empty mask.
    return doormask::ticksFromBlob(
        doors, DefDoors(tr, 0, 0, 0, person.orgName.isEmpty() ? 0 : person.row.ORG_ID.value_or(0)));
}

QList<bool> fitted(QList<bool> ticks, const QList<Door>& doors)
{
    // The ticks are matched to doors by position, so the lengths must agree. With 5 doors, 3 ticks
    // gain two false ones and 7 ticks lose the last two.
    while (ticks.size() < doors.size())
        ticks << false;
    return ticks.mid(0, doors.size());
}

void finishIssue(db::Transaction& tr, CardDesk& desk, const IssuePerson& person, int tp, const Issued& is,
                 const JournalSubject& subject, const QDateTime& now)
{
    const int uid = person.row.USER_ID;
    // A new photo is stored with the person first, because the copy to the card is made from
    // there. The copy also runs without a new photo.
    if (person.photo)
        savePersonPhoto(tr, desk.session, desk.clock, uid, *person.photo, subject.fio, is.number);
    cardrows::copyPhotoToCard(tr, uid, is.cliN);

    regEditAction(tr, desk.clock, is.cliN, now);

    // A copy of the row is edited, so the caller's person stays as it was shown. The fields of the
    // other kind are cleared: a staff member loses organization, job and NUM, an outsider loses
    // department, profession, TABN and plant.
    PersonRow p = person.row;
    p.INDICATION = QString::number(tp);
    if (tp == 1) {
        p.ORG_ID.reset();
        p.JOB.clear();
        p.NUM.clear();
        p.TABN = is.number;
    } else {
        p.DEPARTMENT_ID.reset();
        p.PROFESSION_ID.reset();
        p.TABN.clear();
        p.PLANT_ID = 0;
        p.NUM = is.number;
    }
    p.DATE_BRS = is.birth;
    p.P_ISSUEDAY = is.issueDay;
    p.CARD_STS = csIssued;
    p.LOST_KD = QString::number(is.lost);
    p.CLI_N = is.cliN;
    p.GettingDATE = is.issueDate;
    p.CELLPOSITION = is.passNumber;
    updatePerson(tr, p);
    // The type change is journalled only when the type differs from the one stored. A missing type
    // is compared as -1.
    if (person.storedType != person.row.CLI_KIND.value_or(-1))
        journal(tr, desk.session, desk.clock,
                {.CEv = histuser::heUserTypeChanged,
                 .UID = uid,
                 .SHex = subject.hexCode,
                 .UIN = is.number.trimmed(),
                 .Ev = QStringLiteral("новый тип пользователя - ") + person.typeName});

    // The same moment closes the card's old period and opens the new one, so the history has no
    // gap between them.
    AddHistCard(tr, desk.session.OperFio, csIssued, now, now, uid, is.cliN, is.passNumber);
}

GetCardRequest cardRequest(db::Transaction& tr, const IssuePerson& person, int tp, const QString& hex,
                           qint32 code, const QDate& today, bool use256Levels)
{
    GetCardRequest request;
    // Staff need both department and profession for a lookup, outsiders an organization with a
    // name. Otherwise the request keeps its default level.
    if (tp == 1 && person.row.DEPARTMENT_ID && person.row.PROFESSION_ID)
        request.level = FindLevel(tr, *person.row.DEPARTMENT_ID, *person.row.PROFESSION_ID, 0);
    else if (tp == 0 && person.row.ORG_ID && !person.orgName.isEmpty())
        request.level = FindLevel(tr, 0, 0, *person.row.ORG_ID);
    request.question = issueQuestion(person, hex, code);
    request.date = today;
    request.maxLevel = cardlevel::maximum(use256Levels);
    return request;
}

QDate orgLeaseEnd(db::Transaction& tr, const IssuePerson& person, int tp)
{
    // Stays invalid for staff, for a missing organization and for a null lease end; validityRule
    // reads that as no lease limit.
    QDate leaseEnd;
    if (tp == 0 && person.row.ORG_ID && !person.orgName.isEmpty()) {
        db::Query q(tr, QString::fromUtf8(issuesql::QOrgLease));
        q.exec({*person.row.ORG_ID});
        if (q.next() && !q.value(1).isNull())
            leaseEnd = q.value(1).toDateTime().date();
    }
    return leaseEnd;
}

QDate askValidity(IssueQuestions& questions, const Validity& v)
{
    if (v.ask) {
        // A cancelled or unreadable entry gives an invalid date and falls through to v.until,
        // which equals the offered date in this case.
        const QDate typed = questions.enterDate(v.question, v.offered);
        if (typed.isValid())
            return typed;
    }
    return v.until;
}

IssueResult BBGetClick(CardDesk& desk, IssueQuestions& questions, const IssuePerson& person,
                       const cards::ReaderInput& reader, const std::function<void(const IssueResult&)>& shown)
{
    IssueResult res;
    IMessages& messages = desk.messages;
    const TOperatorSession& session = desk.session;
    // The guards down to the typed code end with res.issued unset and res.failed untouched, so the
    // caller can tell a declined request from a failed one.
    if (!session.hasRight(QLatin1Char('V'))) {
        messages.warning(QStringLiteral("Нет права на выдачу карты!"));
        return res;
    }
    if (person.black) {
        messages.warning(QStringLiteral("Пользователь в чёрном списке! Выдача карты запрещена."));
        return res;
    }
    if (person.notSaved) {
        messages.warning(QStringLiteral("Запишите данные о сотруднике перед выдачей карты!"));
        return res;
    }
    if (!person.row.CLI_KIND) {
        messages.warning(QStringLiteral("Тип пользователя не определен! Запись не возможна."));
        return res;
    }
    // Everything except "1" is treated as an outsider. This tp decides the level, the doors, the
    // lease and the number from here on.
    const int tp = person.row.INDICATION == QLatin1String("1") ? 1 : 0;
    // An empty birth or passport date stays empty: none is made up.
    res.birth = person.row.DATE_BRS;
    if (!cards::readerReady(reader, messages))
        return res;
    if (!person.heldHex.isEmpty()) {
        messages.warning(QStringLiteral("Данному пользователю уже выдана карта с кодом ") + person.heldHex +
                         QStringLiteral(" (hex), ") + person.heldDec +
                         QStringLiteral(" (dec)! Для замены используйте кнопку \"Замена карты\"."));
        return res;
    }
    // Filled step by step inside the lambda and read again after the run, so it has to live
    // outside it.
    Answers a;
    const std::optional<qint32> code = cards::typedCode(reader, messages, res.focusDec);
    if (!code)
        return res;
    a.code = *code;

    const QDate today = desk.clock.now().date();
    const cards::Outcome outcome = cards::run(desk, failureText, [&] {
        // This transaction only reads what the questions need. It is committed before the validity
        // question and before the change opens its own.
        db::Transaction look(desk.database, db::Transaction::ReadOnly);
        look.start();
        const GetCardRequest request =
            cardRequest(look, person, tp, reader.hex, a.code, today, session.Use256Levels);
        const std::optional<GetCardAnswer> answer = questions.getCard(request);
        if (!answer)
            return false;
        a.card = *answer;
        // A date left empty in the dialog means today, and the validity term is then counted from
        // today.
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
        if (!cards::CheckVCard(look, messages, a.cliN, a.holder))
            return false;

        const QDate leaseEnd = orgLeaseEnd(look, person, tp);
        look.commit();
        a.until = askValidity(questions, validityRule(a.card.date, today, tp == 0, person.orgName, leaseEnd));

        // runChange takes these values from res, so they must be set before it is called.
        res.issueDate = a.card.date;
        res.issueDay = person.row.P_ISSUEDAY;
        res.passNumber = newPassNumber(desk.database, person.row.CLI_KIND.value_or(0));
        // Staff are numbered by TABN, outsiders by NUM. An outsider with an empty NUM gets the new
        // pass number, so pass number 57 also becomes the personal number 57.
        res.number = tp == 1 ? person.row.TABN : person.row.NUM;
        if (tp == 0 && res.number.isEmpty())
            res.number = res.passNumber;

        CardChange change(desk.database, desk.send);
        runChange(desk, change, person, a, tp, res);
        change.commit();
        return true;
    });
    if (outcome != cards::Outcome::Done) {
        // Only a refusal or an error marks the result as failed; other unfinished outcomes leave
        // the flag alone.
        res.failed = outcome == cards::Outcome::Refused || outcome == cards::Outcome::Failed;
        return res;
    }
    res.issued = true;
    res.cliN = a.cliN;
    res.hex = cardcode::toHex(a.code);
    res.code = a.code;
    res.level = a.card.level;
    // Called after the commit and before the closing message, so the caller can show the new card
    // while the message is still open.
    if (shown)
        shown(res);
    messages.information(QStringLiteral("Карта выдана."));
    return res;
}

} // namespace cardissue
