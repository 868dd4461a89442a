/*
 * Runs a guest card's issue from the code read to the journal row. lookUp turns a code into a
 * HeldCard that remembers how the card looked when shown. For the desk by request, issueByRequest
 * runs the cheap refusals and the questions first, then packs the answers into an Issue. issue()
 * hands that to write(), which locks the card, compares it with the HeldCard and makes each change
 * in one transaction. A Refusal thrown inside write() leaves before the caller commits, so checks
 * and writes there share one unit. The message texts come from small functions, so the checks
 * before the change and those inside it word a refusal alike.
 */
#include "visitors/desk/guestdesk.h"

#include "cards/runner.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/cardchange/doormask.h"
#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/messages.h"
#include "shared/personname.h"
#include "shared/refusal.h"
#include "shared/timefield.h"

#include <tuple>

namespace guestdesk
{

namespace
{

QString sqlText(const char* text)
{
    return QString::fromUtf8(text);
}

// CARDLOG's text columns.
namespace len
{
// These widths are also the limits textRefusal tests before any question is asked, so a change
// here moves both the early check and the insert.
constexpr int Org = 100;
constexpr int Name = 32;
constexpr int CardNum = 6;
constexpr int Nick = 25;
constexpr int Phone = 1;
constexpr int Comm = 255;
constexpr int Comp = 50;
constexpr int FioApplier = 180;
// Bounds the names completed in the request row, not a journal text. Names typed at the desk by
// request have already passed the narrower Name limit of 32.
constexpr int RequestName = 64;
constexpr int Passport = 128;
} // namespace len

// For texts that may be shortened without telling the operator: an empty one is bound as NULL, a
// longer one loses its tail. A 30-character nick keeps its first 25.
QVariant cutOrNull(const QString& text, int width)
{
    return text.isEmpty() ? QVariant() : QVariant(text.left(width));
}

// No value is bound as NULL, while a held 0 is still written as 0.
QVariant optionalInt(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// Reads by column name, so the column order of QRequest and QLockRequest is free, but both must
// select every name used here.
Request requestRow(const db::Query& q)
{
    const auto s = [&](const char* c) { return q.value(QString::fromLatin1(c)).toString(); };
    const auto v = [&](const char* c) { return q.value(QString::fromLatin1(c)); };
    Request r;
    r.N = v("N").toInt();
    r.F_NAME = s("F_NAME");
    r.S_NAME = s("S_NAME");
    r.M_NAME = s("M_NAME");
    r.N_ORG = s("N_ORG");
    r.PASSPORT = s("PASSPORT");
    r.WRPHONE = s("WRPHONE");
    r.INDICATION = s("INDICATION");
    r.COMMENT = s("COMMENT");
    // These three stay variants so that NULL can be told from 0; applierName relies on it, the
    // other readers take NULL as 0.
    r.APPLIER = v("APPLIER");
    r.APPDEPT = v("APPDEPT");
    r.PLANT_ID = v("PLANT_ID");
    r.USE_DT = v("USE_DT").toDateTime();
    r.DATE_START = v("DATE_START").toDateTime();
    r.DATE_END = v("DATE_END").toDateTime();
    // NULL becomes 0, and useRequest treats anything but 1 as single-use.
    r.REPEATED = v("REPEATED").toInt();
    return r;
}

// Serves the plain read and the locking read; with QLockRequest the row stays locked until the
// caller's transaction ends.
std::optional<Request> requestBy(db::Transaction& tr, const char* statement, int n)
{
    db::Query q(tr, sqlText(statement));
    q.exec({n});
    if (!q.next())
        return std::nullopt;
    return requestRow(q);
}

// The card's latest card journal row: its N and whether it is open.
std::pair<int, bool> latestLog(db::Transaction& tr, int code)
{
    // The last element is taken as the latest row. A card never journalled gives {0, false}, which
    // is also what an untouched HeldCard holds.
    const QList<TDMBuro::CardLogRow> log = TDMBuro::cardLog(tr, code);
    if (log.isEmpty())
        return {0, false};
    return {log.last().N, !log.last().DT_RETURN.isValid()};
}

} // namespace

QString noCardText()
{
    return QStringLiteral("Поднесите карту к считывателю!");
}

QString noRequestText()
{
    return QStringLiteral("Выберите заявку в списке!");
}

QString surnameText()
{
    return QStringLiteral("Несовпадение фамилии посетителя с заявкой!");
}

QString orgText()
{
    return QStringLiteral("Несовпадение названия организации посетителя с заявкой!");
}

QString requestOrgTooLongText()
{
    // The limit shown is the card row's width, which is a different one from the journal's 100 for
    // the same text.
    return QStringLiteral("Организация в заявке длиннее %1 символов и не помещается на карту. "
                          "Исправьте поле \"Организация\" заявки в редакторе заявок.")
        .arg(cardrows::len::Name);
}

QString timeText()
{
    return QStringLiteral("Некорректно указано время!");
}

QString expiredText()
{
    return QStringLiteral("Попытка выдать пропуск с истекшим сроком действия!");
}

QString noLevelText()
{
    return QStringLiteral(
        "Для этого типа гостевых карт не задан уровень доступа! Укажите его в окне \"Параметры\".");
}

QString lostCardText()
{
    return QStringLiteral("Карту нельзя выдать, т.к. она отмечена как утерянная (неисправная)!");
}

QString noDoorsText()
{
    return QStringLiteral("Для карты не определены двери: маска турникетов предприятия (подразделения) не "
                          "задана! Карта не выдана.");
}

QString noPlantText()
{
    return QStringLiteral(
        "Для карты не определены двери: не определено предприятие (оно не указано, а у оператора нет "
        "своего предприятия). Выберите маску турникетов \"по подразделению\" (двери сторонней организации "
        "задаются в \"Настройки\" - \"Справочник сторонних организаций\") или назначьте оператору "
        "предприятие в \"Настройки\" - \"Операторы\". Карта не выдана.");
}

QString requestBusyText()
{
    return QStringLiteral(
        "Заявка сейчас используется на другом рабочем месте (выдаётся карта или пропуск)! Повторите "
        "операцию.");
}

QString usedText()
{
    return QStringLiteral("Заявка уже использована на другом рабочем месте! Операция не выполнена.");
}

QString requestGoneText()
{
    return QStringLiteral("Заявка удалена на другом рабочем месте! Операция не выполнена.");
}

QString issuedText()
{
    return QStringLiteral("Карта выдана.");
}

QString failureText(const QString& databaseText)
{
    return QStringLiteral("Ошибка при выдаче карты: ") + databaseText;
}

QString photoErrorText(const QString& text)
{
    return QStringLiteral("Ошибка записи фотографии: ") + text;
}

QString returnNote()
{
    // The leading blank separates the note from the comment it is appended to in write().
    return QStringLiteral(" Изъята автоматически при следующей выдаче.");
}

QString blackListNote(const QString& comm)
{
    // The mark stands first so that the cut falls on the note. The mark takes 27 characters, so a
    // note of 255 keeps its first 228.
    return (QStringLiteral("Человек из черного списка! ") + comm).left(len::Comm);
}

QString badDateText(const QString& text)
{
    return QStringLiteral("Некорректная дата \"") + text + QLatin1Char('"');
}

QString noCardShown()
{
    return QStringLiteral("нет карты");
}

bool isLost(const HeldCard& card)
{
    // A lost card is recognised by its surname field holding the state's name, so this judges the
    // snapshot taken when the card was shown, not the row as it is now.
    return card.shown.fName == CardStateName(CardState::Lost);
}

QList<GuestType> guestTypes(db::Transaction& tr)
{
    QList<GuestType> out;
    for (const QVariantList& r : db::selectAll(tr, sqlText(sql::QGTp))) {
        GuestType t;
        t.cliKind = r.value(0).toInt();
        t.name = r.value(1).toString();
        // A NULL level stays unset rather than becoming 0: level 0 can be issued, an unset one is
        // refused with noLevelText().
        if (!r.value(2).isNull())
            t.level = r.value(2).toInt();
        out << t;
    }
    return out;
}

LookUp lookUp(db::Transaction& tr, const TOperatorSession& session, const QList<GuestType>& types,
              const QString& hex)
{
    LookUp out;
    const qint32 code = cardcode::fromHex(hex);
    // The key is rebuilt from the number, so the search and HeldCard::hex use one spelling
    // whatever form the code was typed in.
    const QString key = cardcode::toHex(code);
    db::Query q(tr, sqlText(mdmsql::QFCardByHex));
    q.exec({key});
    // Code 0 counts as no card even if a row would match it.
    if (code == 0 || !q.next()) {
        out.found = Found::NotRegistered;
        out.cardText = out.hexText = QStringLiteral("не зарегистрирована");
        return out;
    }
    const int n = q.value(0).toInt();
    const QVariant kind = q.value(1);
    const QString number = q.value(2).toString();
    const int firm = q.value(4).toInt();
    q.close();
    const GuestType* type = nullptr;
    // The null test matters because a NULL CLI_KIND would read as 0 and could match a type
    // numbered 0.
    for (const GuestType& t : types)
        if (!kind.isNull() && t.cliKind == kind.toInt())
            type = &t;
    if (!type) {
        out.found = Found::NotGuest;
        out.cardText = out.hexText = QStringLiteral("не гостевая карта");
        return out;
    }
    // Comes after the type test, so another firm's card that is not a guest card is reported as
    // not a guest card. Firm 0, or NULL read as 0, is open to every operator.
    if (!session.IsSuperAdmin && firm != 0 && firm != session.OperFirmId) {
        out.found = Found::OtherFirm;
        out.cardText = QStringLiteral("карта другого предприятия");
        out.hexText = QStringLiteral("чужая карта");
        return out;
    }
    HeldCard& c = out.card;
    c.shown = readCardSnapshot(tr, n);
    c.code = code;
    c.hex = key;
    c.number = number;
    c.level = type->level;
    // PURPOSE and DATE_KD are kept beside the snapshot because write() compares them again under
    // the lock.
    q.setSql(sqlText(sql::QHeldCard));
    q.exec({n});
    if (q.next()) {
        c.purpose = q.value(3).toString();
        c.dateKd = q.value(4).toDateTime();
    }
    q.close();
    // Keeps both the row's number and its open state, since a return elsewhere changes the state
    // but not the number.
    std::tie(c.lastLog, c.lastLogOpen) = latestLog(tr, code);
    out.found = Found::Held;
    out.cardText = number;
    out.hexText = key;
    return out;
}

std::optional<Request> readRequest(db::Transaction& tr, int n)
{
    return requestBy(tr, sql::QRequest, n);
}

std::optional<RequestFill> readFill(db::Database& database, int n)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    std::optional<Request> r = readRequest(tr, n);
    std::optional<RequestFill> fill;
    if (r)
        fill = RequestFill{*r, TDMBuro::photo(tr, TDMBuro::PhotoTab::Request, r->N)};
    tr.commit();
    return fill;
}

bool toDepartment(const Request& request)
{
    // Only the exact text "0" means an outside organisation; an empty or NULL INDICATION counts as
    // a department.
    return request.INDICATION != QLatin1String("0");
}

int requestPlant(const Request& request, const TOperatorSession& session)
{
    const int plant = request.PLANT_ID.toInt();
    if (plant != 0)
        return plant;
    // Stricter than toDepartment: the operator's enterprise stands in only for the exact text "1".
    // With an empty INDICATION and no PLANT_ID the result is 0, which the journal stores, though
    // guestMask then still takes the operator's enterprise for its doors.
    return request.INDICATION == QLatin1String("1") ? session.OperPlantId : 0;
}

QString applierName(db::Transaction& tr, const QVariant& applier)
{
    if (applier.isNull())
        return {};
    // An employee who is not found gives the same empty name as no employee, and insertLog writes
    // that as NULL.
    const std::optional<TDMBuro::Applier> a = TDMBuro::applier(tr, applier.toInt());
    if (!a)
        return {};
    return personname::full(a->F_NAME, a->S_NAME, a->M_NAME);
}

// The order decides which message the operator sees when several things are wrong. Nothing is read
// from the database here; useRequest repeats the request checks on the locked row.
QString requestRefusal(const HeldCard& card, const std::optional<Request>& request, const Typed& typed,
                       const QDateTime& now, QDateTime* end, bool orgOnCard)
{
    if (!card.held())
        return noCardText();
    if (!request)
        return noRequestText();
    if (typed.f.trimmed() != request->F_NAME)
        return surnameText();
    // A shortened organisation would not match the request: the request is mended.
    if (orgOnCard && fieldtext::composed(request->N_ORG.trimmed()).size() > cardrows::len::Name)
        return requestOrgTooLongText();
    if (typed.org.trimmed() != request->N_ORG)
        return orgText();
    const QDateTime until = timefield::at(typed.endDate, typed.endTime);
    if (!until.isValid())
        return timeText();
    // Strictly later, so a pass ending at this very moment still passes.
    if (now > until)
        return expiredText();
    if (!card.level)
        return noLevelText();
    if (isLost(card))
        return lostCardText();
    // Set only after every check has passed; a caller without interest in the moment may give
    // null.
    if (end)
        *end = until;
    return {};
}

QString textRefusal(const Typed& typed, const QString& passportCaption, bool orgOnCard)
{
    // Trimmed copies, because the check takes pointers to its texts while typed is const. The
    // copies end here, so issueByRequest trims again for what it stores.
    QString f = typed.f.trimmed(), s = typed.s.trimmed(), m = typed.m.trimmed(), org = typed.org.trimmed(),
            passport = typed.passport.trimmed(), comm = typed.comm.trimmed();
    return fieldtext::check({{QStringLiteral("Фамилия"), &f, len::Name},
                             {QStringLiteral("Имя"), &s, len::Name},
                             {QStringLiteral("Отчество"), &m, len::Name},
                             {QStringLiteral("Откуда"), &org, orgOnCard ? cardrows::len::Name : len::Org},
                             {passportCaption, &passport, len::Passport},
                             {QStringLiteral("Примечание"), &comm, len::Comm}});
}

QByteArray guestMask(db::Transaction& tr, const TOperatorSession& session, const MaskChoice& choice)
{
    // Any value but 1 means the enterprise's mask, with the operator's enterprise when none is
    // chosen.
    if (choice.rgMask != 1) {
        const int plant = choice.plantId != 0 ? choice.plantId : session.OperPlantId;
        return db::scalar(tr, sqlText(sql::QPlantDoors), {plant}).toByteArray();
    }
    if (choice.appDept == 0)
        return {};
    // The same appDept number is a key into two different tables, so the destination flag must
    // come from the same request as the number.
    const char* statement = choice.toDepartment ? orgsql::QFindDepDoor : mdmsql::QOrgDoors;
    return db::scalar(tr, sqlText(statement), {choice.appDept}).toByteArray();
}

QByteArray doorMaskOrRefuse(db::Transaction& tr, const TOperatorSession& session, const MaskChoice& choice)
{
    const QByteArray mask = guestMask(tr, session, choice);
    // The mask is judged by the doors that exist: a blob whose set bits match no listed door is
    // refused just like an empty one.
    const QList<bool> ticks = doormask::ticksFromBlob(doormask::readDoors(tr), mask);
    if (!ticks.contains(true)) {
        // Tells a missing enterprise from a mask without doors. With rgMask 0, plantId 0 and an
        // operator without enterprise the text says where to set one; with rgMask 1 the enterprise
        // plays no part.
        const bool noPlant = choice.rgMask != 1 && choice.plantId == 0 && session.OperPlantId == 0;
        throw Refusal(noPlant ? noPlantText() : noDoorsText());
    }
    return mask;
}

MaskChoice requestMask(const Request& request, int rgMask, const TOperatorSession& session)
{
    // Folds every value but 1 to 0, so a radio group with nothing chosen (-1) means the
    // enterprise's mask.
    return {.rgMask = rgMask == 1 ? 1 : 0,
            .plantId = requestPlant(request, session),
            .toDepartment = toDepartment(request),
            .appDept = request.APPDEPT.toInt()};
}

QString cardRefusal(db::Database& database, const TOperatorSession& session, const HeldCard& card,
                    const MaskChoice& choice)
{
    if (isLost(card))
        return lostCardText();
    db::Transaction tr(database, db::Transaction::ReadOnly);
    try {
        // Asked for its refusal only. write() works the mask out again in its own transaction, as
        // the masks may change while the operator answers questions. A database error is not
        // caught here and goes to the runner.
        doorMaskOrRefuse(tr, session, choice);
    } catch (const Refusal& r) {
        return r.text();
    }
    tr.commit();
    return {};
}

void insertLog(db::Transaction& tr, const LogRow& r)
{
    const Journal& j = r.journal;
    db::Query q(tr, sqlText(sql::QInsLog));
    using fieldtext::column;
    // The values follow the placeholders of QInsLog one by one, 18 in all; N comes from the
    // generator. Names, organisation and note go through the text rule with their captions, while
    // derived texts such as nick and computer are simply cut.
    q.exec({r.dt, column(QStringLiteral("Откуда"), j.deptOrEnt, len::Org),
            column(QStringLiteral("Фамилия"), j.fam, len::Name),
            column(QStringLiteral("Имя"), j.given, len::Name),
            column(QStringLiteral("Отчество"), j.mid, len::Name), cutOrNull(r.cardNum, len::CardNum),
            r.cardCode, r.reason, r.reasonId, cutOrNull(r.nick, len::Nick), optionalInt(j.departmentId),
            optionalInt(j.orgId), cutOrNull(j.wrPhone, len::Phone), j.plantId,
            column(QStringLiteral("Примечание"), j.comm.trimmed(), len::Comm), cutOrNull(r.comp, len::Comp),
            optionalInt(j.blank), cutOrNull(j.fioApplier, len::FioApplier)});
}

// Overwrites what the request decides and leaves comm and blank alone, so the desk's note
// survives. Call it after useRequest, so that names just completed reach the journal.
void requestJournal(db::Transaction& tr, const TOperatorSession& session, const Request& request, Journal& j)
{
    j.deptOrEnt = request.N_ORG;
    j.fam = request.F_NAME;
    j.given = request.S_NAME;
    j.mid = request.M_NAME;
    j.wrPhone = request.WRPHONE;
    // Both are cleared first, so at most one destination is set afterwards; an APPDEPT of 0 or
    // NULL leaves both NULL.
    j.departmentId.reset();
    j.orgId.reset();
    const int appDept = request.APPDEPT.toInt();
    if (appDept != 0)
        (toDepartment(request) ? j.departmentId : j.orgId) = appDept;
    j.plantId = requestPlant(request, session);
    j.fioApplier = applierName(tr, request.APPLIER);
}

Request useRequest(db::Transaction& tr, const RequestUse& use)
{
    std::optional<Request> r;
    try {
        // The lock is taken before any check, so what is judged below cannot be changed by another
        // desk until this transaction ends.
        r = requestBy(tr, sql::QLockRequest, use.n);
    } catch (const db::Error& e) {
        // Another desk's issue holds the request, not the card.
        if (e.isLockConflict())
            throw Refusal(requestBusyText());
        // Other database errors pass on unchanged and are not mistaken for a busy request.
        throw;
    }
    if (!r)
        throw Refusal(requestGoneText());
    // A multi-use request (REPEATED 1) passes although USE_DT is set from an earlier issue.
    if (r->USE_DT.isValid() && r->REPEATED != 1)
        throw Refusal(usedText());
    if (use.surname != r->F_NAME)
        throw Refusal(surnameText());
    if (use.org != r->N_ORG)
        throw Refusal(orgText());
    // Each text completed is bound; the others stay null and keep what is stored.
    bool completed = false;
    // Returns the value to bind, or null when nothing was typed or the request already has text;
    // stored blanks count as empty. With S_NAME empty, "Иван" typed and M_NAME filled, the update
    // binds "Иван" and null, and coalesce keeps M_NAME.
    const auto complete = [&](QString& stored, const char* caption, const QString& typed, int width) {
        if (typed.isEmpty() || !stored.trimmed().isEmpty())
            return QVariant();
        const QVariant value = fieldtext::column(QString::fromUtf8(caption), typed, width);
        // The row in memory takes the text exactly as bound, so the returned Request matches the
        // table without a second read.
        stored = value.toString();
        completed = true;
        return value;
    };
    const QVariant passport = complete(r->PASSPORT, "Паспорт.данные", use.passport, len::Passport);
    const QVariant sName = complete(r->S_NAME, "Имя", use.sName, len::RequestName);
    const QVariant mName = complete(r->M_NAME, "Отчество", use.mName, len::RequestName);
    if (completed) {
        db::Query q(tr, sqlText(sql::QCompleteReq));
        q.exec({passport, sName, mName, r->N});
    }
    return *r;
}

namespace
{

// The card's doors: rows of the mask's doors, or the blob unless equal.
void writeDoors(db::Transaction& tr, int cliN, const QByteArray& mask, bool rowForm)
{
    // The mask is turned into ticks over the present doors, so bits that belong to no door are
    // dropped before anything is compared or written.
    const QList<Door> doors = doormask::readDoors(tr);
    const QList<bool> ticks = doormask::ticksFromBlob(doors, mask);
    if (!rowForm) {
        const QByteArray blob = doormask::blobFromTicks(doors, ticks);
        db::Query q(tr, sqlText(mdmsql::QFindDoor));
        q.exec({cliN});
        // A NULL blob never counts as equal, so it is written even when the new one is empty. The
        // row form skips this comparison and is always written.
        if (q.next() && !q.isNull(0) && q.value(0).toByteArray() == blob)
            return;
    }
    doormask::writeCard(tr, doors, ticks, cliN, rowForm);
}

} // namespace

// Works wholly in the caller's transaction and never commits. Each failure is an exception, so a
// caller must not commit after one. The order is locks and comparisons, request, doors, then the
// card's rows.
void write(CardDesk& desk, CardChange& change, const Issue& in)
{
    const TOperatorSession& session = desk.session;
    db::Transaction& tr = change.transaction();
    const HeldCard& card = in.card;
    const int cliN = card.shown.cliN;
    // These checks are made again because write() can be called without the desk's own refusals
    // before it; the level is dereferenced further down.
    if (!card.held())
        throw Refusal(noCardText());
    if (!card.level)
        throw Refusal(noLevelText());

    if (isLost(card))
        throw Refusal(lostCardText());
    // Must precede the re-reads below, which would otherwise compare values that another desk
    // could still change.
    change.lock(card.shown);
    {
        db::Query q(tr, sqlText(sql::QCardAgain));
        q.exec({cliN});
        if (!q.next() || q.value(0).toString() != card.purpose || q.value(1).toDateTime() != card.dateKd)
            throw Refusal(CardChange::changedText());
    }
    // Compares number and state together: a shown row 7 that was open and is now closed differs
    // just as a new row 8 does.
    if (latestLog(tr, card.code) != std::pair<int, bool>(card.lastLog, card.lastLogOpen))
        throw Refusal(CardChange::changedText());

    // The record's number has three sources, the later one winning: the Issue, the locked request,
    // then inUnit. It ends up in the photo, PURPOSE and REASON_ID, so it must be final before
    // those are written.
    int recordN = in.recordN;
    std::optional<Request> request;
    if (in.request) {
        request = useRequest(tr, *in.request);
        recordN = request->N;
    }
    // The doors before any row: a card that would open none is refused.
    const MaskChoice mask = request ? requestMask(*request, in.mask.rgMask, session) : in.mask;
    const QByteArray doors = doorMaskOrRefuse(tr, session, mask);
    if (in.inUnit)
        recordN = in.inUnit(change);

    if (recordN != 0 && in.photo.kind == Photo::Store)
        TDMBuro::storePhoto(tr, in.photoTab, recordN, in.photo.jpeg);
    // Done at every issue, whether or not a new photo follows, so the previous guest's picture is
    // not carried over. It has to come before NewPhoto.
    TDMBuro::ClearPhoto(tr, cliN);
    if (in.photoOnCard && in.photo.kind == Photo::Store)
        TDMBuro::NewPhoto(tr, cliN, in.photo.jpeg);

    // Read once and used for the automatic return, the issue, the journal, the event row and
    // USE_DT, so all of them carry the same moment.
    const QDateTime at = desk.clock.now();
    QList<TDMBuro::CardLogRow> log = TDMBuro::cardLog(tr, card.code);
    // Closes the previous issue before insertLog adds the new row; the other order would leave two
    // open rows for a while and make last() the wrong one.
    if (!log.isEmpty() && !log.last().DT_RETURN.isValid()) {
        TDMBuro::CardLogRow& open = log.last();
        open.DT_RETURN = at;
        open.FIO_OPER_RETURN = session.OperFio;
        open.COMP_RETURN = session.LocalHostName;
        // The cut takes from the end, so the old comment has priority: one already 255 characters
        // long stays as it is.
        open.COMM = (open.COMM + returnNote()).left(len::Comm);
        TDMBuro::postCardLog(tr, open);
    }

    cardrows::GuestCardRow row;
    row.cliN = cliN;
    row.level = *card.level;
    row.issued = at;
    // Digits joined as text, not added: reason 2 with request 1507 gives "21507".
    row.purpose = QString::number(in.reason) + QString::number(recordN);
    row.names = in.writeNames;
    row.holderOnly = in.holderOnly;
    row.fName = in.f;
    row.sName = in.s;
    row.mName = in.m;
    if (in.writeDepar)
        row.depar = in.org;
    cardrows::writeGuestCard(tr, row);
    cardrows::writeValidity(tr, cliN, in.end);

    // The operator's HasUsrDoorAccess selects the row form; otherwise the doors go into the blob.
    writeDoors(tr, cliN, doors, session.HasUsrDoorAccess);

    LogRow logRow;
    logRow.dt = at;
    logRow.journal = in.journal;
    // The journal prepared by the desk is overlaid with the locked, completed request, so the
    // listed copy never reaches CARDLOG.
    if (request)
        requestJournal(tr, session, *request, logRow.journal);
    logRow.cardNum = card.number;
    logRow.cardCode = card.code;
    logRow.reason = in.reason;
    logRow.reasonId = recordN;
    logRow.nick = session.OperNick;
    logRow.comp = session.LocalHostName;
    insertLog(tr, logRow);

    regEditAction(tr, desk.clock, cliN, at);
    // Multi-use requests are stamped too, so USE_DT holds the latest issue.
    if (request) {
        db::Query q(tr, sqlText(sql::QUseReq));
        q.exec({at, request->N});
    }
    {
        db::Query q(tr, sqlText(mdmsql::QPassB));
        q.exec({cliN});
    }
    change.touch(cliN);
}

// Removal wins over the picture given. A conversion failure is not fatal: the result is Keep and
// the issue can go on. error is written only in that case and may be null.
Photo photoToStore(bool set, bool removed, const photo::Picture& picture, QString* error)
{
    if (!set)
        return {};
    if (removed)
        return {Photo::Store, photo::noPhotoJpeg()};
    try {
        return {Photo::Store, photo::pictureBytes(picture)};
    } catch (const std::exception& e) {
        if (error)
            *error = photoErrorText(QString::fromUtf8(e.what()));
        return {};
    }
}

bool issueByRequest(CardDesk& desk, const RequestIssue& in, const RequestHooks& hooks)
{
    QDateTime end;
    const QString refusal =
        requestRefusal(in.card, in.request, in.typed, desk.clock.now(), &end, in.cliGuest);
    if (!refusal.isEmpty()) {
        desk.messages.error(refusal);
        return false;
    }
    // Asked before the text check, so the hook may have shown its own photo error even when a text
    // is refused next.
    const Photo photo = hooks.photo ? hooks.photo() : in.photo;
    if (const QString bad = textRefusal(in.typed, QStringLiteral("Паспорт.данные"), in.cliGuest);
        !bad.isEmpty()) {
        desk.messages.error(bad);
        return false;
    }
    // The choice is saved before the card and black-list checks, so it is remembered even when the
    // issue then stops.
    if (hooks.saveMask)
        hooks.saveMask(in.rgMask);
    const QString f = in.typed.f.trimmed(), s = in.typed.s.trimmed(), m = in.typed.m.trimmed();
    QString comm = in.typed.comm.trimmed();
    bool goOn = true;
    // Nothing is changed in this block. Returning false yields an outcome other than Done, which
    // ends the click without a further message from here.
    const cards::Outcome checked = cards::run(desk, failureText, [&] {
        const QString refused = cardRefusal(desk.database, desk.session, in.card,
                                            requestMask(*in.request, in.rgMask, desk.session));
        if (!refused.isEmpty()) {
            desk.messages.error(refused);
            return false;
        }
        bool hit = false;
        // hit records that the window was asked for, since goOn alone cannot tell a clean name
        // from a confirmed hit. With no hits hook a hit stops the issue.
        goOn = blacklist::check(desk.database, f, s, m, [&](const QList<TDMBuro::BlackListHit>& rows) {
            hit = true;
            return hooks.hits ? hooks.hits(rows) : false;
        });
        if (goOn && hit)
            comm = blackListNote(comm);
        return goOn;
    });
    if (checked != cards::Outcome::Done)
        return false;

    Issue issue;
    issue.card = in.card;
    issue.reason = ReasonRequest;
    issue.recordN = in.request->N;
    // Carries what was typed rather than the listed row, so useRequest can compare the operator's
    // texts with the request as it stands under the lock.
    issue.request = RequestUse{.n = in.request->N,
                               .surname = f,
                               .org = in.typed.org.trimmed(),
                               .passport = in.typed.passport.trimmed(),
                               .sName = s,
                               .mName = m};
    issue.f = f;
    issue.s = s;
    issue.m = m;
    issue.org = in.typed.org.trimmed();
    // One setting decides all three: without cliGuest the card row gets neither names nor
    // organisation nor photo, while the journal still has the visitor.
    issue.writeNames = issue.writeDepar = issue.photoOnCard = in.cliGuest;
    issue.end = end;
    issue.mask.rgMask = in.rgMask == 1 ? 1 : 0;
    issue.photo = photo;
    issue.photoTab = TDMBuro::PhotoTab::Request;
    // Only the note is needed here; requestJournal fills the request's columns inside the change.
    issue.journal.comm = comm;
    return guestdesk::issue(desk, issue);
}

bool issue(CardDesk& desk, const Issue& in)
{
    const cards::Outcome outcome =
        cards::runChange(desk, failureText, [&](CardChange& change) { write(desk, change, in); });
    if (outcome != cards::Outcome::Done)
        return false;
    // Shown only once the runner reports Done, so the operator never reads of an issue that was
    // refused or failed.
    desk.messages.information(issuedText());
    return true;
}

} // namespace guestdesk
