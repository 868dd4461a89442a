/*
 * Carries the pass requests between the database, the editor's form and the list. A form is
 * produced by fill, from defaults alone or from a stored row, and goes back through save, which
 * checks it, asks its hooks when the request is new and updates the form to match what was
 * written. For the list, listStatement puts the period, the operator's plant, one filter and the
 * order into the lines of sql::QWork; a statement of that shape also feeds readExportRows, whose
 * rows exportList lays out on a sheet. Nothing is remembered here between calls: the state travels
 * in the arguments, above all in Form.
 */
#include "visitors/requests/requests.h"

#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/officerun.h"
#include "core/params/factors.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "shared/personname.h"
#include "shared/refusal.h"
#include "shared/timefield.h"

namespace requests
{

namespace
{

using namespace whom;

// A null moment gives an empty string, so the exported cell stays blank. 5 March 2024, 09:07
// becomes "05.03.24 09:07".
QString shortMoment(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd.MM.yy hh:mm"));
}

// The reverse of received for the two stored codes. Other has no code of its own and gives a null
// string; save tests for it and binds NULL in the update.
QString wrPhone(Received wt)
{
    switch (wt) {
    case Received::Writing:
        return QStringLiteral("W");
    case Received::Phone:
        return QStringLiteral("P");
    case Received::Other:
        break;
    }
    return {};
}

// The match is exact and case-sensitive. Whatever is neither "W" nor "P", an empty column
// included, reads as Other, so saving such a request after an edit writes NULL in place of the old
// code.
Received received(const QString& stored)
{
    if (stored == u"W")
        return Received::Writing;
    if (stored == u"P")
        return Received::Phone;
    return Received::Other;
}

} // namespace

// The statement is kept as separate lines because listStatement overwrites three of them by index:
// the lone bracket, the empty line and the order. Adding or moving an element means adjusting
// those index constants. The where line leaves its second bracket open, and whatever replaces the
// next line has to begin by closing it.
QStringList sql::QWork()
{
    return {
        QStringLiteral("select z.*, ") +
            personname::sql(QStringLiteral("p.F_NAME"), QStringLiteral("p.S_NAME"),
                            QStringLiteral("p.M_NAME")) +
            QStringLiteral(" as FioZ,"),
        QStringLiteral("p.F_NAME as FZ, p.S_NAME as SZ, ") +
            personname::sql(QStringLiteral("z.F_NAME"), QStringLiteral("z.S_NAME"),
                            QStringLiteral("z.M_NAME")) +
            QStringLiteral(
                " as FIO, "
                "case when z.APPLIER is not null then "
                "(case when p.USER_ID is null then '' when p.INDICATION='1' then d.NAME else a.NAME end) "
                "when z.APPDEPT is null then '' when z.INDICATION='1' then d.NAME else a.NAME end as OrgZ, "
                "pl.NAME as Plant"),
        QStringLiteral(
            "from BP_REQUEST z left join PERSONNEL p on z.APPLIER=p.USER_ID "
            "left join DEPARTMENT d on d.CODE=z.APPDEPT left join AlienOrg a on a.ORG_ID=z.APPDEPT "
            "left join PLANTS pl on pl.PLANT_ID=z.PLANT_ID"),
        QStringLiteral("where (z.DATE_START<=?) and (z.DATE_END>=?"),
        QStringLiteral(")"),
        QString(),
        QStringLiteral("order by z.DATE_START, z.DATE_END, z.F_NAME"),
    };
}

// --- the editor ----------------------------------------------------------------

Defaults defaults(db::Database& database, const TOperatorSession& session, const IClock& clock)
{
    const IniFile none(QString{});
    const factors::Params p = factors::read(database, session, none);
    // The date is read from the clock once, so both default days of a new form, today and
    // tomorrow, are counted from the same day.
    return {.today = clock.now().date(),
            .tStart = p.guestStart,
            .tEnd = p.guestEnd,
            .operPlantId = session.OperPlantId,
            .visReq = p.visReq,
            .cliGuest = p.cliGuest};
}

// Only a staff request keeps a plant; for another type, NoType included, it is reset to 0. The
// operator's plant merely fills a gap: with operPlantId 3, a form with plant 0 gets 3, while a
// form with plant 5 keeps 5.
void applyType(Form& form, int tp, int operPlantId)
{
    form.tp = tp;
    if (tp == StaffEmployee) {
        if (operPlantId > 0 && plantOf(form.plant) == 0)
            form.plant = operPlantId;
    } else {
        form.plant = 0;
    }
}

// New ignores n and reads nothing. Edit and Copy both read the stored row, but the period,
// comment, multi-use mark, used mark and VIS are handed over for Edit only, so a copy starts with
// today, tomorrow and the default times set at the top. A row that no longer exists ends in a
// Refusal. The photo is read in the caller's transaction, like the row.
Form fill(db::Transaction& tr, Filling kind, int n, const Defaults& d)
{
    Form form;
    form.D1 = d.today;
    form.D2 = d.today.addDays(1);
    form.T1 = d.tStart;
    form.T2 = d.tEnd;
    if (kind == Filling::New) {
        applyType(form, StaffEmployee, d.operPlantId);
        return form;
    }
    db::Query q(tr, text(sql::QReq));
    q.exec({n});
    if (!q.next())
        throw Refusal(QStringLiteral("Заявка не найдена!"));
    const Row r{q};
    form.F_NAME = r.str("F_NAME");
    form.S_NAME = r.str("S_NAME");
    form.M_NAME = r.str("M_NAME");
    form.N_ORG = r.str("N_ORG");
    form.JOB = r.str("JOB");
    form.PASSPORT = r.str("PASSPORT");
    form.wt = received(r.str("WRPHONE"));
    const QString ind = r.str("INDICATION").trimmed();
    // INDICATION also tells what APPDEPT means: "1" makes it a department, "0" an outside
    // organisation. With another value the type is NoType and neither dep nor alOrg is filled, as
    // the code could not be attributed to either.
    const int tp = ind == u"1" ? StaffEmployee : ind == u"0" ? OutsideEmployee : NoType;
    if (tp == StaffEmployee) {
        form.dep = orNull(r("APPDEPT"));
        if (plantOf(r("PLANT_ID")) > 0)
            form.plant = r("PLANT_ID");
    } else if (tp == OutsideEmployee) {
        form.alOrg = orNull(r("APPDEPT"));
    }
    // Has to follow the reading of PLANT_ID: a stored plant above 0 is then already in the form
    // and wins, and the operator's plant is used only for a staff request stored without one.
    applyType(form, tp, d.operPlantId);
    form.applier = orNull(r("APPLIER"));
    // The remaining columns are copied into locals while the query still stands on the row,
    // because r reads through q and q is closed before the photo is fetched.
    const bool multi = r("REPEATED").toInt() == 1;
    const bool used = !r("USE_DT").isNull();
    const QDateTime start = r("DATE_START").toDateTime();
    const QDateTime end = r("DATE_END").toDateTime();
    const QString comment = r.str("COMMENT");
    const QString vis = r.str("VIS").trimmed();
    fieldtext::Kept storedText;
    for (const char* field : {"F_NAME", "S_NAME", "M_NAME", "N_ORG", "JOB", "PASSPORT", "COMMENT"})
        storedText.insert(QLatin1String(field), r(field));
    q.close();
    form.photo = TDMBuro::photo(tr, TDMBuro::PhotoTab::Request, n);
    if (kind == Filling::Edit) {
        // The untouched column values go along with an edit only. A copy will become a row of its
        // own and has no stored text to relate to.
        for (const char* field : {"F_NAME", "S_NAME", "M_NAME", "N_ORG", "JOB", "PASSPORT", "COMMENT"})
            form.stored.insert(QLatin1String(field), storedText.value(QLatin1String(field)));
        // FEdit and CodVis together steer save into its update branch and name the row to be
        // updated. A copy gets neither here, so it does not take over the identity of its source.
        form.FEdit = true;
        form.CodVis = n;
        form.D1 = start.date();
        form.D2 = end.date();
        form.T1 = start.time().toString(QStringLiteral("hh:mm"));
        form.T2 = end.time().toString(QStringLiteral("hh:mm"));
        form.COMMENT = comment;
        form.multi = multi;
        form.used = used;
        form.VIS = vis;
    } else {
        // The copied photo belongs to the source request. Setting FPhoto makes save store it again
        // under the key of the new one; without it the copy would show a photo that is never
        // written.
        form.FPhoto = !form.photo.isEmpty();
    }
    return form;
}

// Wraps the reading in a read-only transaction of its own, for callers that have none open. A
// Refusal for a missing row passes through to the caller before the commit is reached.
Form fill(db::Database& database, Filling kind, int n, const Defaults& d)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    Form form = fill(tr, kind, n, d);
    tr.commit();
    return form;
}

// Only a single-use request is locked by its use. A multi-use one stays editable after the first
// visit, and an empty string means that editing may go on.
QString editRefusal(bool used, bool multi)
{
    return used && !multi ? QStringLiteral("Заявка выполнена, редактированию не подлежит!") : QString();
}

// The organisations are read by position, so the first column of QBPOrg has to stay the name.
// fullNames affects the departments alone.
Lookups readLookups(db::Database& database, TDMOper& oper, bool fullNames)
{
    Lookups l;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& row : db::selectAll(tr, oper.QBPOrg.sql(), oper.QBPOrg.params()))
        l.orgs << row.value(0).toString();
    l.jobs = TDMBuro::requestJobs(tr);
    l.deps = whom::departments(tr, oper.QTDep, fullNames);
    l.alienOrgs = whom::alienOrgs(tr);
    l.plants = whom::plants(tr, oper.QMyPlant);
    tr.commit();
    return l;
}

// tp decides how code is understood: as a department for StaffEmployee, as an outside organisation
// for any other value. The statements must return the key first and then the three name parts,
// since the columns are taken by position.
QList<Choice> employees(db::Database& database, int tp, int code)
{
    QList<Choice> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const char* statement = tp == StaffEmployee ? orgsql::QStDep : orgsql::QStAlOrg;
    for (const QVariantList& row : db::selectAll(tr, text(statement), {code}))
        out << Choice{
            row.value(0), fio(row.value(1).toString(), row.value(2).toString(), row.value(3).toString()), {}};
    tr.commit();
    return out;
}

// Each part is a case-insensitive prefix and all four must fit; a blank part fits everyone. The
// typed "ив" with the rest blank keeps "Иванов" and "Ивлев" and drops "Петров"; four blank parts
// return the whole list.
QList<TDMBuro::RequestPerson> matching(const QList<TDMBuro::RequestPerson>& people, const QString& f,
                                       const QString& s, const QString& m, const QString& org)
{
    const QString tf = f.trimmed(), ts = s.trimmed(), tm = m.trimmed(), to = org.trimmed();
    const auto starts = [](const QString& value, const QString& prefix) {
        return prefix.isEmpty() || value.startsWith(prefix, Qt::CaseInsensitive);
    };
    QList<TDMBuro::RequestPerson> out;
    for (const TDMBuro::RequestPerson& p : people)
        if (starts(p.F_NAME, tf) && starts(p.S_NAME, ts) && starts(p.M_NAME, tm) && starts(p.N_ORG, to))
            out << p;
    return out;
}

// Passport, job and photo all come from the last request in the list, so the order in which
// earlierRequests returns them decides which one is offered. Note the argument order of that call:
// the organisation stands between the surname and the other two name parts.
std::optional<Earlier> earlier(db::Database& database, const TDMBuro::RequestPerson& person)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QList<TDMBuro::EarlierRequest> found =
        TDMBuro::earlierRequests(tr, person.F_NAME, person.N_ORG, person.S_NAME, person.M_NAME);
    if (found.isEmpty())
        return std::nullopt;
    Earlier e{found.last().PASSPORT, found.last().JOB,
              TDMBuro::photo(tr, TDMBuro::PhotoTab::Request, found.last().N)};
    tr.commit();
    return e;
}

// The question is worded so that a yes drops the new request. The hook's true therefore means
// cancel, and save stops on it.
QString duplicateQuestion(const Form& form, const TDMBuro::RequestPeriod& found)
{
    const QString format = QStringLiteral("dd.MM.yyyy hh:mm:ss");
    return QStringLiteral("В системе уже найдена заявка на посетителя ") +
           fio(form.F_NAME, form.S_NAME, form.M_NAME) + QStringLiteral(" из организации ") + u'"' +
           form.N_ORG.trimmed() + u'"' + QStringLiteral(", действительная с ") +
           found.DATE_START.toString(format) + QStringLiteral(" по ") + found.DATE_END.toString(format) +
           QStringLiteral(" . Отменить запись новой заявки?");
}

// Shared by save and decide, which both recognise a deleted request by an update that touched no
// row.
QString deletedText()
{
    return QStringLiteral("Заявка удалена на другом рабочем месте! Изменения не записаны.");
}

// All refusals come before the first access to the database. On the way the form itself may
// change: an end date before the start is raised and the plant may be reset, even if a later check
// refuses. The trimmed texts, the new key and the edit mark are put into the form only after the
// row has been committed, so a cancelled or failed save leaves it as new or as edited as it was.
SaveResult save(db::Database& database, const TOperatorSession& session, const IClock& clock, Form& form,
                const SaveHooks& hooks, bool orgOnCard)
{
    const auto refused = [](const QString& message) { return SaveResult{Outcome::Refused, message, {}}; };
    // 1 to 3: the names and whom
    if (const QString refusal = checkNamesAndKind(form, fieldtext::Rest::Kept); !refusal.isEmpty())
        return refused(refusal);
    // dep and alOrg may both hold something after the type was switched in the form; only the one
    // belonging to the current type is written to APPDEPT.
    const QVariant appDept = form.tp == StaffEmployee ? orNull(form.dep) : orNull(form.alOrg);
    if (appDept.isNull())
        return refused(QStringLiteral("Укажите подразделение заявителя!"));
    // 4, 5: the period
    if (!form.D1.isValid() || !form.D2.isValid())
        return refused(QStringLiteral("Укажите период действия!"));
    // An end before the start is not refused but moved to the start: from 10 May to 8 May becomes
    // 10 May to 10 May. The form's own date is changed, so the caller can show what was stored.
    if (form.D2 < form.D1)
        form.D2 = form.D1;
    const QTime t1 = timefield::read(form.T1).time, t2 = timefield::read(form.T2).time;
    if (!t1.isValid() || !t2.isValid())
        return refused(QStringLiteral("Некорректно указано время!"));
    // The typed hours are taken as UTC, as are the bounds in listStatement, so no zone or
    // daylight-saving shift creeps in: 08:00 typed is 08:00 compared.
    const QDateTime start(form.D1, t1, Qt::UTC), end(form.D2, t2, Qt::UTC);
    // 6: an outside organisation has no enterprise
    if (form.tp == OutsideEmployee || plantOf(form.plant) == 0)
        form.plant = 0;
    // Trimmed copies are checked and written, while the form keeps the typed text until the write
    // has succeeded.
    QString org = form.N_ORG.trimmed(), job = form.JOB.trimmed(), pass = form.PASSPORT.trimmed(),
            comment = form.COMMENT.trimmed();
    // The organisation has two possible limits: orgOnCard chooses len::CardOrg in place of
    // len::Org.
    const QString bad =
        fieldtext::check({{QStringLiteral("Фамилия"), &form.F_NAME, len::IssuedName},
                          {QStringLiteral("Имя"), &form.S_NAME, len::IssuedName},
                          {QStringLiteral("Отчество"), &form.M_NAME, len::IssuedName},
                          {QStringLiteral("Организация"), &org, orgOnCard ? len::CardOrg : len::Org},
                          {QStringLiteral("Должность"), &job, len::Job},
                          {QStringLiteral("Паспортные данные"), &pass, len::Passport},
                          {QStringLiteral("Комментарий"), &comment, len::Comment}});
    if (!bad.isEmpty())
        return refused(bad);

    const QString ind = form.tp == StaffEmployee ? QStringLiteral("1") : QStringLiteral("0");
    // A null variant makes the update store NULL for Other instead of an empty text.
    const QVariant wt = form.wt == Received::Other ? QVariant() : QVariant(wrPhone(form.wt));
    const QVariant applier = orNull(form.applier);
    const QVariant oper = session.OperId > 0 ? QVariant(session.OperId) : QVariant();
    const int multi = form.multi ? 1 : 0;
    int n = form.CodVis;
    if (form.FEdit) {
        // 7
        try {
            db::Transaction tr(database);
            db::Query q(tr, text(sql::QUpdReq));
            // Looks up form.kept under the column's name, so the name passed here must be the one
            // the entry was stored under. The insert further down has no earlier row and writes
            // the texts directly.
            const auto keep = [&](const char* field, const QString& typed) {
                return fieldtext::keptOr(form.kept, QLatin1String(field), typed);
            };
            // The values are bound by position: their order has to follow the question marks of
            // QUpdReq, with the key of the request last.
            q.exec({start, end, keep("F_NAME", form.F_NAME), keep("S_NAME", form.S_NAME),
                    keep("M_NAME", form.M_NAME), keep("N_ORG", org), keep("JOB", job), keep("PASSPORT", pass),
                    wt, keep("COMMENT", comment), applier, appDept, ind, oper, session.OperNick, multi,
                    form.plant, n});
            // Deleted meanwhile: nothing is written, the typed request stays.
            if (q.rowsAffected() == 0)
                return {Outcome::Failed, deletedText(), {}};
            tr.commit();
        } catch (const db::Error& e) {
            // A lost connection is not a matter of this one request, so it is passed on to the
            // caller. Other database errors become a Failed result with their text, and the
            // operator can try again with the form intact.
            if (e.isConnectionLost())
                throw;
            return {Outcome::Failed, QStringLiteral("Ошибка записи: ") + e.text(), {}};
        }
    } else {
        // 8.1 the duplicate question
        {
            db::Transaction tr(database, db::Transaction::ReadOnly);
            const QList<TDMBuro::RequestPeriod> found = TDMBuro::duplicateRequests(
                tr, {start, end, form.F_NAME, form.S_NAME, form.M_NAME, org, form.plant});
            // The transaction ends before the question is put, so none is held open here while the
            // operator thinks about the answer.
            tr.commit();
            // Only the first period found is quoted. Without a hook nothing is asked and the save
            // goes on, just as it does when the operator declines to cancel.
            if (!found.isEmpty() && hooks.cancelForDuplicate &&
                hooks.cancelForDuplicate(duplicateQuestion(form, found.first())))
                return {Outcome::Cancelled, {}, {}};
        }
        // 8.2 the black list
        if (!blacklist::check(database, form.F_NAME, form.S_NAME, form.M_NAME, hooks.blackList))
            return {Outcome::Cancelled, {}, {}};
        // 8.3
        try {
            // The key is drawn and the row inserted in one transaction, and the key enters the
            // form only after the commit.
            db::Transaction tr(database);
            n = TDMBuro::nextRequestKey(tr);
            TDMBuro::insertRequest(tr, {.N = n,
                                        .Give_DT = clock.now(),
                                        .DATE_START = start,
                                        .DATE_END = end,
                                        .F_NAME = form.F_NAME,
                                        .S_NAME = form.S_NAME,
                                        .M_NAME = form.M_NAME,
                                        .N_ORG = org,
                                        .JOB = job,
                                        .PASSPORT = pass,
                                        .WRPHONE = wt.toString(),
                                        .APPLIER = applier,
                                        .APPDEPT = appDept,
                                        .INDICATION = ind,
                                        .OPERID = oper,
                                        .NickName = session.OperNick,
                                        .COMMENT = comment,
                                        .REPEATED = multi,
                                        .PLANT_ID = form.plant});
            tr.commit();
        } catch (const db::Error& e) {
            if (e.isConnectionLost())
                throw;
            return {Outcome::Failed, QStringLiteral("Ошибка записи: ") + e.text(), {}};
        }
        // From here on the form stands for the stored row. A second save of the same form updates
        // it instead of inserting another request.
        form.CodVis = n;
        form.FEdit = true;
    }
    form.N_ORG = org;
    form.JOB = job;
    form.PASSPORT = pass;
    form.COMMENT = comment;
    // 9: the photo
    SaveResult result{Outcome::Saved, {}, {}};
    // The photo follows once the request is committed, because it needs the key n, which a new
    // request has only by then. A failure here does not undo the request: the outcome stays Saved
    // and the text travels separately in photoError.
    if (form.FPhoto) {
        form.FPhoto = false;
        result.photoError = storePhoto(database, TDMBuro::PhotoTab::Request, n, form.photo,
                                       QStringLiteral("Ошибка записи фотографии: "));
    }
    return result;
}

// Needs both the visReq setting and the operator's right C. A form with unsaved changes is turned
// away because the decision is written to the stored row, which would differ from what is on the
// screen. An empty string means the decision was stored.
QString decide(db::Database& database, const TOperatorSession& session, bool visReq, int codVis, bool unsaved,
               Decision decision)
{
    if (!visReq || !session.hasRight(u'C'))
        return QStringLiteral("Недостаточно прав для выполнения операции!");
    if (codVis <= 0 || unsaved)
        return QStringLiteral("Сначала запишите заявку!");
    db::Transaction tr(database);
    db::Query q(tr, text(sql::QVis));
    q.exec({QString::number(int(decision)), codVis});
    // Deleted meanwhile: refused as the save refuses it.
    if (q.rowsAffected() == 0)
        return deletedText();
    tr.commit();
    return {};
}

// --- the list ------------------------------------------------------------------

FilterLists readFilterLists(db::Database& database, TDMOper& oper, TDMFirm& firm)
{
    // The people in whom carry their key as the value and the composed name as the text, whereas
    // organisations and operators are plain texts that are compared as such in the list's filter.
    FilterLists l;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& row : db::selectAll(tr, oper.QBPOrg.sql(), oper.QBPOrg.params()))
        l.orgs << row.value(0).toString();
    for (const QVariantList& row : db::selectAll(tr, oper.QBPOper.sql(), oper.QBPOper.params()))
        l.opers << row.value(0).toString();
    for (const QVariantList& row : db::selectAll(tr, oper.QBPWhom.sql(), oper.QBPWhom.params()))
        l.whom << Choice{
            row.value(0), fio(row.value(1).toString(), row.value(2).toString(), row.value(3).toString()), {}};
    l.deps = whom::departments(tr, firm.QDep, false);
    l.alienOrgs = whom::alienOrgs(tr);
    tr.commit();
    return l;
}

// Only a missing value is reported, and zero is not missing: 0 turns into the text "0", which is
// not empty. FilterKind::None needs no value and passes.
QString filterWarning(const Filter& filter)
{
    const bool empty = filter.value.isNull() || filter.value.toString().isEmpty();
    if (!empty)
        return {};
    switch (filter.kind) {
    case FilterKind::None:
        return {};
    case FilterKind::Org:
        return QStringLiteral("Выберите организацию!");
    case FilterKind::Oper:
        return QStringLiteral("Выберите оператора!");
    case FilterKind::Whom:
        return QStringLiteral("Укажите к кому!");
    case FilterKind::DepZ:
        return QStringLiteral("Выберите подразделение!");
    case FilterKind::OrgZ:
        return QStringLiteral("Выберите стороннюю организацию!");
    }
    return {};
}

// Selects by overlap, not containment: a request must start no later than the last second of D2
// and end no earlier than midnight of D1. For 1 to 5 May, one starting on 5 May at 20:00 is
// listed, and one that ended on 30 April at 23:00 is not. D2 is bound first because the where line
// compares DATE_START first.
Statement listStatement(const TOperatorSession& session, const ListState& state)
{
    QStringList lines = sql::QWork();
    Statement st;
    st.params << QDateTime(state.D2, QTime(23, 59, 59), Qt::UTC) << QDateTime(state.D1, QTime(0, 0), Qt::UTC);
    QString line;
    // Each variant first closes the bracket left open by the where line. A super administrator
    // sees every plant, an operator with a plant sees that one and the requests stored with plant
    // 0, and an operator without a plant sees only the latter.
    if (session.IsSuperAdmin) {
        line = QStringLiteral(")");
    } else if (session.OperPlantId != 0) {
        line = QStringLiteral(") and (z.PLANT_ID in (?,0))");
        st.params << session.OperPlantId;
    } else {
        line = QStringLiteral(") and (z.PLANT_ID=0)");
    }
    switch (state.filter.kind) {
    case FilterKind::None:
        break;
    case FilterKind::Org:
        line += QStringLiteral(" and (z.N_ORG=cast(? as varchar(1024)))");
        break;
    case FilterKind::Oper:
        line += QStringLiteral(" and (z.NICKNAME=cast(? as varchar(1024)))");
        break;
    case FilterKind::Whom:
        line += QStringLiteral(" and (z.APPLIER=?)");
        break;
    case FilterKind::DepZ:
        // APPDEPT holds department codes and organisation keys alike, so INDICATION has to be
        // tested with it. Otherwise department 7 would also bring up the requests of outside
        // organisation 7.
        line += QStringLiteral(" and (z.INDICATION='1') and (z.APPDEPT=?)");
        break;
    case FilterKind::OrgZ:
        line += QStringLiteral(" and (z.INDICATION='0') and (z.APPDEPT=?)");
        break;
    }
    // The filter's value comes after the plant, since its question mark stands later in the same
    // line. With a plant and a filter there are four values: end, start, plant, filter.
    if (state.filter.kind != FilterKind::None)
        st.params << state.filter.value;
    // The three lines are replaced even when there is nothing to put in them, so an empty
    // state.order drops the default ordering of QWork as well.
    lines[sql::FilterLine] = line;
    lines[sql::UnusedLine] = state.onlyUnused ? QStringLiteral(" and (z.Use_DT is null)") : QString();
    lines[sql::OrderLine] = state.order;
    st.sql = lines.join(u'\n');
    return st;
}

// The result is assembled from fixed names only; the field passed in is merely compared. ORGZ and
// PLANT sort by the stored codes, which groups equal ones together but does not put the shown
// names in alphabetical order. A field without an ordering, such as COMMENT or REPEATED, gives an
// empty string.
QString orderBy(const QString& field)
{
    const auto is = [&field](const char* name) { return isField(field, name); };
    if (is("FIO"))
        return QStringLiteral("order by z.F_NAME, z.S_NAME, z.DATE_START");
    for (const char* f : {"N_ORG", "JOB", "PASSPORT", "DATE_END", "GIVE_DT"})
        if (is(f))
            return QStringLiteral("order by z.") + QLatin1String(f) + QStringLiteral(", z.F_NAME, z.S_NAME");
    if (is("DATE_START"))
        return QStringLiteral("order by z.DATE_START, z.DATE_END, z.F_NAME");
    if (is("FIOZ"))
        return QStringLiteral("order by p.F_NAME, p.S_NAME, z.DATE_START, z.F_NAME");
    if (is("ORGZ"))
        return QStringLiteral("order by z.APPDEPT, z.F_NAME, z.S_NAME");
    if (is("NICKNAME"))
        return QStringLiteral("order by z.NICKNAME, z.Give_DT, z.F_NAME");
    if (is("USE_DT"))
        return QStringLiteral("order by z.USE_DT, z.DATE_START, z.F_NAME");
    if (is("PLANT"))
        return QStringLiteral("order by z.PLANT_ID, z.DATE_START, z.F_NAME");
    return {};
}

// With today at 15 May 2024, a blank setting gives 1 to 17 May, "20.04.2024" gives 20 April to 17
// May, and a text that is no such date gives the whole month, 1 to 31 May. The last day is found
// by going to the first of the next month and one day back, which suits months of any length.
std::pair<QDate, QDate> openingRange(const QString& stored, const QDate& today)
{
    const QDate first(today.year(), today.month(), 1);
    if (stored.trimmed().isEmpty())
        return {first, today.addDays(2)};
    const QDate d = QDate::fromString(stored.trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        return {first, first.addMonths(1).addDays(-1)};
    return {d, today.addDays(2)};
}

// The first matching rule wins, so grey hides a decision: a used single-use request or an expired
// one is grey whatever vis holds. A used multi-use request is not grey until its end has passed.
// Teal and red appear only with fVis on, and bold is independent of the shade.
Look look(const QVariant& useDt, int repeated, const QDateTime& end, const QString& vis, bool fVis,
          const QDateTime& now)
{
    Look l;
    l.bold = repeated == 1;
    if (!useDt.isNull() && repeated != 1)
        l.shade = Shade::Grey;
    else if (end.isValid() && end < now)
        l.shade = Shade::Grey;
    else if (fVis && vis.trimmed() == u"1")
        l.shade = Shade::Teal;
    else if (fVis && vis.trimmed() == u"2")
        l.shade = Shade::Red;
    return l;
}

QString deleteQuestion(const QString& fio)
{
    return QStringLiteral("Удалить заявку на посетителя ") + fio + u'?';
}

// Photo and request go in one transaction, so a failure between the two leaves both in place.
// Errors are left to the caller, which has removeErrorText for the message.
void remove(db::Database& database, int n)
{
    db::Transaction tr(database);
    TDMBuro::deletePhoto(tr, TDMBuro::PhotoTab::Request, n);
    TDMBuro::deleteRequest(tr, n);
    tr.commit();
}

QString removeErrorText(const QString& reason)
{
    return QStringLiteral("Ошибка при удалении заявки: ") + reason;
}

// The photo is removed in either case, but the request itself only if it was never used; a used
// one remains in the list as a record of the visit.
void afterBlackList(db::Database& database, int n, bool used)
{
    db::Transaction tr(database);
    TDMBuro::deletePhoto(tr, TDMBuro::PhotoTab::Request, n);
    if (!used)
        TDMBuro::deleteRequest(tr, n);
    tr.commit();
}

// --- export ------------------------------------------------------------------

bool isFragment(const TOperatorSession& session, const Filter& filter)
{
    // The organisation filter alone leaves the statement whole.
    return !session.IsSuperAdmin || (filter.kind != FilterKind::None && filter.kind != FilterKind::Org);
}

// Two independent marks choose one of four beginnings. D1 and D2 are inserted as the texts they
// are, so the caller decides on the date format.
QString exportTitle(const ExportHead& head)
{
    QString title = head.fragment
                        ? (head.onlyUnused ? QStringLiteral("Фрагмент списка не востребованных заявок")
                                           : QStringLiteral("Фрагмент списка заявок"))
                        : (head.onlyUnused ? QStringLiteral("Список не востребованных заявок")
                                           : QStringLiteral("Список заявок"));
    return title + QStringLiteral(" на пропуска за период с ") + head.D1 + QStringLiteral(" по ") + head.D2;
}

// Thirteen values per row, for the columns A to M. Their order must match the headings in
// exportList, which also addresses columns by letter. The plant is not exported, though the
// statement selects it.
QList<QVariantList> readExportRows(db::Database& database, const Statement& statement)
{
    return readLines(database, statement.sql, statement.params, [](const Row& r) {
        return QVariantList{shortMoment(r("DATE_START")),
                            shortMoment(r("DATE_END")),
                            r.str("FIO"),
                            r.str("N_ORG"),
                            r.str("JOB"),
                            r.str("PASSPORT"),
                            r.str("FIOZ"),
                            r.str("ORGZ"),
                            shortMoment(r("GIVE_DT")),
                            r("REPEATED").toInt() == 1 ? QStringLiteral("да") : QString(),
                            r.str("NICKNAME"),
                            shortMoment(r("USE_DT")),
                            r.str("COMMENT")};
    });
}

std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const ExportHead& head,
                                               const QList<QVariantList>& rows, const QDateTime& now)
{
    using namespace printing;
    const int n = static_cast<int>(rows.size());
    // The data starts in row 5, below the headings in row 4, so n rows end in row n + 4. Ten
    // requests fill rows 5 to 14, row 15 stays blank and the moment of the export goes into row
    // 16.
    const QString last = QString::number(n + 4);
    return officerun::addAndFill(excel, [&](printing::Sheet& sh) {
        sh.setCell(1, 1, exportTitle(head));
        if (!head.org.isEmpty())
            sh.setCell(2, 1, QStringLiteral("по организации ") + u'"' + head.org + u'"');
        sh.setValues(
            4, 1,
            {{QStringLiteral("Действительна с"), QStringLiteral("Действительна по"), QStringLiteral("ФИО"),
              QStringLiteral("Организация"), QStringLiteral("Должность"), QStringLiteral("Паспортные данные"),
              QStringLiteral("К кому"), QStringLiteral("Куда"), QStringLiteral("Дата подачи заявки"),
              QStringLiteral("Многоразовая"), QStringLiteral("Оператор"), QStringLiteral("Дата выполнения"),
              QStringLiteral("Комментарий")}});
        officerun::setRows(sh, 5, 1, blacklist::sheetRows(rows));
        sh.setCell(n + 6, 3, now);

        for (const char* a : {"A1:M1", "A2:M2"}) {
            sh.setBold(QLatin1String(a));
            sh.merge(QLatin1String(a));
        }
        sh.setBorders(QStringLiteral("A4:M4"), LineStyle::Continuous, BorderWeight::Medium);
        sh.setBold(QStringLiteral("A4:M4"));
        sh.setWrapText(QStringLiteral("A4:M4"));
        sh.setVerticalAlignment(QStringLiteral("A4:M4"), VAlign::Center);
        // Without rows the range would read A5:M4 and reach back into the headings, so the data
        // formatting is skipped. The titles, headings and the moment in row 6 are still written.
        if (n > 0) {
            sh.autoFitColumns(QStringLiteral("A5:M") + last);
            sh.setBorders(QStringLiteral("A5:M") + last, LineStyle::Continuous, BorderWeight::Thin);
            sh.setVerticalAlignment(QStringLiteral("A5:M") + last, VAlign::Center);
            sh.setWrapText(QStringLiteral("H5:H") + last);
        }
        // Column L is the date of use, which is blank in every row when only unused requests are
        // listed. It is deleted after the formatting because the ranges above are written for
        // thirteen columns; earlier, the comments would already have moved from M to L.
        if (head.onlyUnused)
            sh.deleteColumns(QStringLiteral("L"));
        try {
            sh.setOrientation(Orientation::Landscape);
            sh.setMargins({15, 15, 15, 15});
        } catch (const SpreadsheetError&) {
            // no printer set up: the page stays as it is, the list is still there
        }
    });
}

} // namespace requests
