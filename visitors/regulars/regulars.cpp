/*
 * Builds the list's query and carries a visitor between the VISITORS row and the card's Form.
 * Reading goes from fill through visitorRow to a Form; writing goes from save through its checks
 * and rowOf back to a row, with the photo stored last. QWork supplies the query as separate lines,
 * and listStatement puts the conditions and the order into two of them by index. The remaining
 * functions are small rules for the card, the search and the export, which keep no state between
 * calls.
 */
#include "visitors/regulars/regulars.h"

#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/listsheet.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/personname.h"
#include "shared/refusal.h"

#include <cmath>

namespace regulars
{

namespace
{

using namespace whom;

// Columns where NULL has a meaning of its own, such as APPLIER and APPDEPT, stay QVariant; the
// plain texts become strings.
VisitorRow visitorRow(const Row& r)
{
    VisitorRow v;
    v.N = r("N").toInt();
    v.DEPTORENT = r.str("DEPTORENT");
    v.FAMNAME = r.str("FAMNAME");
    v.GIVENNAME = r.str("GIVENNAME");
    v.MIDNAME = r.str("MIDNAME");
    v.NAMESPEC = r("NAMESPEC");
    v.WHOLEDAY = r("WHOLEDAY");
    v.APPLIER = r("APPLIER");
    v.APPDEPT = r("APPDEPT");
    v.ISHOST = r("ISHOST");
    v.BLOCK = r("BLOCK");
    v.PASSPORT = r.str("PASSPORT");
    v.WRPHONE = r.str("WRPHONE");
    v.COMM = r.str("COMM");
    v.PLANT_ID = r("PLANT_ID");
    return v;
}

// The form's values over row `base` (the columns the card does not show
// kept).
// The card's text fields and their VISITORS columns.
const std::pair<const char*, const char*> textColumns[] = {
    {"F_NAME", "FAMNAME"},    {"S_NAME", "GIVENNAME"},  {"M_NAME", "MIDNAME"}, {"DEPTORENT", "DEPTORENT"},
    {"NAMESPEC", "NAMESPEC"}, {"PASSPORT", "PASSPORT"}, {"COMM", "COMM"}};

// Columns not assigned here, such as WHOLEDAY and BLOCK, pass through from base. An update
// therefore hands in the stored row, and an insert an empty one.
VisitorRow rowOf(const Form& form, VisitorRow base)
{
    // Kept texts change from the card's field name to the column name on the way: a value kept
    // under "F_NAME" is handed on under "FAMNAME".
    for (const auto& [field, column] : textColumns)
        if (const auto it = form.kept.constFind(QLatin1String(field)); it != form.kept.constEnd())
            base.kept.insert(QLatin1String(column), *it);
    base.N = form.CodVis;
    base.FAMNAME = form.F_NAME;
    base.GIVENNAME = form.S_NAME;
    base.MIDNAME = form.M_NAME;
    base.DEPTORENT = form.DEPTORENT;
    base.NAMESPEC = form.NAMESPEC;
    base.PASSPORT = form.PASSPORT;
    base.COMM = form.COMM;
    // Anything but Writing is stored as "P", NoOrder included.
    base.WRPHONE = form.wt == Writing ? QStringLiteral("W") : QStringLiteral("P");
    base.PLANT_ID = form.tp == OutsideEmployee ? 0 : plantOf(form.plant);
    const QVariant applier = orNull(form.applier);
    // The three applicant columns are set together or are all NULL, so a row has no department
    // without an applicant.
    if (applier.isNull() || (form.tp != StaffEmployee && form.tp != OutsideEmployee)) {
        base.APPLIER = base.APPDEPT = base.ISHOST = QVariant();
    } else {
        base.APPLIER = applier;
        base.ISHOST = form.tp == StaffEmployee ? 1 : 0;
        // ISHOST tells which table APPDEPT points into: 1 means DEPARTMENT.CODE, 0 means
        // AlienOrg.ORG_ID. The OrgZ expression in QWork relies on the same rule.
        base.APPDEPT = form.tp == StaffEmployee ? orNull(form.dep) : orNull(form.alOrg);
    }
    return base;
}

} // namespace

QStringList sql::QWork()
{
    // The positions in this list matter: counted from 0, element 4 is the "on" line that WhereLine
    // extends and element 5 the order that OrderLine replaces. Pieces joined with + form one
    // element; splitting one would shift both constants. The left join keeps visitors who have no
    // applicant.
    return {
        QStringLiteral("select v.*,"),
        personname::sql(QStringLiteral("p.F_NAME"), QStringLiteral("p.S_NAME"), QStringLiteral("p.M_NAME")) +
            QStringLiteral(" as FioZ,"),
        QStringLiteral("p.F_NAME, p.S_NAME, ") +
            personname::sql(QStringLiteral("v.FAMNAME"), QStringLiteral("v.GIVENNAME"),
                            QStringLiteral("v.MIDNAME")) +
            QStringLiteral(
                " as FIO, "
                "case when v.APPLIER is null or v.APPDEPT is null then '' "
                "when v.ISHOST=1 then coalesce((select NAME from DEPARTMENT where CODE=v.APPDEPT), '') "
                "when v.ISHOST=0 then coalesce((select NAME from AlienOrg where ORG_ID=v.APPDEPT), '') "
                "else '' end as OrgZ, "
                "(select NAME from PLANTS where PLANT_ID=v.PLANT_ID) as Plant, "
                "case when v.WRPHONE='W' then 'письменно' when v.WRPHONE='P' then 'по телефону' "
                "else 'другое' end as WT"),
        QStringLiteral("from VISITORS v left join PERSONNEL p"),
        QStringLiteral("on v.APPLIER=p.USER_ID"),
        QStringLiteral("order by v.FAMNAME, v.GIVENNAME"),
    };
}

// --- the list ----------------------------------------------------------------

QString filterWarning(const Filter& filter)
{
    // The value of an unticked box is ignored. With both boxes ticked and empty, the organization
    // is asked for first.
    if (filter.byOrg && filter.org.isEmpty())
        return QStringLiteral("Выберите организацию!");
    if (filter.byPlant && (filter.plant.isNull() || !filter.plant.isValid()))
        return QStringLiteral("Выберите предприятие заявителя!");
    return {};
}

Filter applied(const Filter& current, const Filter& chosen)
{
    return chosen.isSet() ? chosen : current;
}

Statement listStatement(const TOperatorSession& session, const Filter& filter, const QString& order)
{
    QStringList lines = sql::QWork();
    Statement st;
    QStringList conditions;
    // Each condition appends its value to params in the same step, because the question marks are
    // bound by position. For an operator of enterprise 3 who filters by organization, the text has
    // "v.PLANT_ID in (?,0)" before the DEPTORENT condition, and params holds 3, then the name.
    if (!session.IsSuperAdmin) {
        if (session.OperPlantId != 0) {
            conditions << QStringLiteral("v.PLANT_ID in (?,0)");
            st.params << session.OperPlantId;
        } else {
            conditions << QStringLiteral("v.PLANT_ID=0");
        }
    }
    // The filter is joined to the scope with "and", so it can narrow the list but not widen it: an
    // operator of enterprise 3 who filters by 5 gets no rows.
    if (filter.byPlant) {
        conditions << QStringLiteral("(v.PLANT_ID=?)");
        st.params << filter.plant.toInt();
    }
    if (filter.byOrg) {
        // The cast gives the parameter a type and length of its own instead of leaving them to be
        // derived from the column.
        conditions << QStringLiteral("(v.DEPTORENT=cast(? as varchar(1024)))");
        st.params << filter.org;
    }
    // The conditions go after the join's "on" line, before the order. With no conditions, as for a
    // superadmin without a filter, the line stays as it is.
    if (!conditions.isEmpty())
        lines[sql::WhereLine] += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    lines[sql::OrderLine] = order;
    st.sql = lines.join(u'\n');
    return st;
}

QString orderBy(const QString& field)
{
    const auto is = [&field](const char* name) { return isField(field, name); };
    // qualified: the employee's table may share a column name
    if (is("FIO"))
        return QStringLiteral("order by v.FAMNAME, v.GIVENNAME");
    // The surname is the second key, so visitors of one organization or job stand in alphabetical
    // order.
    for (const char* f : {"DEPTORENT", "NAMESPEC", "PASSPORT"})
        if (is(f))
            return QStringLiteral("order by v.") + QLatin1String(f) + QStringLiteral(", v.FAMNAME");
    if (is("FIOZ"))
        return QStringLiteral("order by p.F_NAME, p.S_NAME, v.FAMNAME");
    // The sort uses the stored key, not the name shown: visitors of one unit stand together, but
    // the units are not in alphabetical order.
    if (is("ORGZ"))
        return QStringLiteral("order by v.APPDEPT, v.FAMNAME");
    return {};
}

int findRow(const QStringList& surnames, const QString& text)
{
    const QString prefix = text.trimmed();
    if (prefix.isEmpty())
        return surnames.isEmpty() ? -1 : 0;
    // The first match in list order wins: with "Иванов" and "Иваненко" in that order, "ива" gives
    // 0 and "иване" gives 1.
    for (int i = 0; i < surnames.size(); ++i)
        if (surnames.at(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    return -1;
}

QString wtText(const QVariant& wrPhone)
{
    // These texts repeat the WT expression in QWork, so a change of wording has to be made in both
    // places.
    const QString v = wrPhone.toString().trimmed();
    if (v == u"W")
        return QStringLiteral("письменно");
    if (v == u"P")
        return QStringLiteral("по телефону");
    return QStringLiteral("другое");
}

QString deleteQuestion(const QString& fio)
{
    return QStringLiteral("Удалить посетителя ") + fio + QStringLiteral(" из списка?");
}

void remove(db::Database& database, int n)
{
    // Photo and row share one transaction: if either deletion throws, commit is not reached and
    // both stay.
    db::Transaction tr(database);
    TDMBuro::deletePhoto(tr, TDMBuro::PhotoTab::Visitor, n);
    findlist::deleteVisitor(tr, n);
    tr.commit();
}

blacklist::Entry blackListEntry(const VisitorRow& row)
{
    // COMMENT starts empty; the visitor's own COMM is not carried over.
    return {.F_NAME = row.FAMNAME,
            .S_NAME = row.GIVENNAME,
            .M_NAME = row.MIDNAME,
            .N_ORG = row.DEPTORENT,
            .JOB = row.NAMESPEC.toString(),
            .PASSPORT = row.PASSPORT,
            .COMMENT = {}};
}

// --- the card ------------------------------------------------------------------

void applyType(Form& form, int tp, int operPlantId)
{
    form.tp = tp;
    if (tp == StaffEmployee) {
        // An enterprise already on the form wins: with operPlantId 3, a plant of 0 becomes 3 and a
        // plant of 5 stays 5.
        if (operPlantId > 0 && plantOf(form.plant) == 0)
            form.plant = operPlantId;
    } else if (tp == OutsideEmployee) {
        form.plant = 0;
    }
}

Form newForm(const TOperatorSession& session)
{
    Form form;
    // The plant has to be set before applyType runs, because the staff rule there looks at it.
    form.plant = session.IsSuperAdmin ? QVariant() : QVariant(session.OperPlantId);
    applyType(form, StaffEmployee, session.OperPlantId);
    return form;
}

Form fill(db::Database& database, int n)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, text(sql::QVis));
    q.exec({n});
    if (!q.next())
        throw Refusal(QStringLiteral("Посетитель не найден в списке!"));
    const VisitorRow v = visitorRow(Row{q});
    Form form;
    // The raw values are taken while the query still stands on the row, so this must come before
    // q.close().
    for (const auto& [field, column] : textColumns)
        form.stored.insert(QLatin1String(field), q.value(QLatin1String(column)));
    q.close();
    form.FEdit = true;
    form.CodVis = n;
    form.F_NAME = v.FAMNAME;
    form.S_NAME = v.GIVENNAME;
    form.M_NAME = v.MIDNAME;
    form.DEPTORENT = v.DEPTORENT;
    form.NAMESPEC = v.NAMESPEC.toString();
    form.PASSPORT = v.PASSPORT;
    form.COMM = v.COMM;
    form.plant = plantOf(v.PLANT_ID);
    const QString wt = v.WRPHONE.trimmed();
    form.wt = wt == u"W" ? Writing : wt == u"P" ? Phone : NoOrder;
    // ISHOST is looked at only when there is an applicant. Without one the form keeps its
    // defaults: staff type, with no department and no organization.
    if (!v.APPLIER.isNull()) {
        form.tp = v.ISHOST.toInt() == 1 ? StaffEmployee : OutsideEmployee;
        if (form.tp == StaffEmployee)
            form.dep = orNull(v.APPDEPT);
        else
            form.alOrg = orNull(v.APPDEPT);
        form.applier = v.APPLIER;
    }
    try {
        form.photo = TDMBuro::photo(tr, TDMBuro::PhotoTab::Visitor, n);
    } catch (const db::Error& e) {
        // A lost connection ends the filling. After another database error the card has no photo
        // and FPhoto stays false, so a save does not write the photo unless it is changed first.
        if (e.isConnectionLost())
            throw;
        // the card opens without its picture; the stored one is untouched
    }
    tr.commit();
    return form;
}

Lookups readLookups(db::Database& database, TDMFirm& firm, TDMOper& oper, bool fullNames)
{
    Lookups l;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    l.orgs = TDMBuro::visitorOrgs(tr);
    l.jobs = TDMBuro::visitorJobs(tr);
    l.deps = whom::departments(tr, firm.QDep, fullNames);
    l.alienOrgs = whom::alienOrgs(tr);
    l.plants = whom::plants(tr, oper.QMyPlant);
    {
        db::Query q(tr, text(sql::QSt));
        q.exec();
        const Row r{q};
        while (q.next())
            l.staff << Employee{r("USER_ID").toInt(), fio(r.str("F_NAME"), r.str("S_NAME"), r.str("M_NAME")),
                                r.str("INDICATION").trimmed(), plantOf(r("PLANT_ID"))};
    }
    tr.commit();
    return l;
}

QList<Employee> employeesFor(const QList<Employee>& all, int tp, const QVariant& depPlant, bool chosen)
{
    if (!chosen)
        return all;
    QList<Employee> out;
    const int plant = plantOf(depPlant);
    for (const Employee& e : all) {
        // With a department of enterprise 3, staff of enterprises 3 and 0 pass and staff of 5 do
        // not. Any type other than staff takes the other branch, where the enterprise plays no
        // part.
        if (tp == StaffEmployee) {
            if (e.INDICATION == u"1" && (e.PLANT_ID == 0 || e.PLANT_ID == plant))
                out << e;
        } else if (e.INDICATION == u"0") {
            out << e;
        }
    }
    return out;
}

QRect ResizeImage(const QSize& picture, const QSize& panel)
{
    const int pw = panel.width(), ph = panel.height();
    // Without a picture the area is the whole panel less a margin of 2 on each side.
    if (picture.isEmpty())
        return {2, 2, pw - 4, ph - 4};
    const double w = picture.width(), h = picture.height();
    // A wide picture fills the width and is centred vertically: 400 by 200 in a panel of 204 by
    // 204 gives width 200, height 200 / 400 * 200 = 100 and top (204 - 100) / 2 = 52.
    if (w > h) {
        const int width = pw - 4;
        const int height = static_cast<int>(std::trunc(h / w * width));
        return {2, static_cast<int>(std::trunc((ph - height) / 2.0)), width, height};
    }
    // Tall and square pictures fill the height and are centred horizontally: 200 by 400 in the
    // same panel becomes 100 by 200 with its left edge at 52.
    const int height = ph - 4;
    const int width = static_cast<int>(std::trunc(w * height / h));
    return {static_cast<int>(std::trunc((pw - width) / 2.0)), 2, width, height};
}

QString duplicateQuestion(const VisitorRow& found)
{
    return QStringLiteral("В списке уже есть посетитель ") +
           fio(found.FAMNAME, found.GIVENNAME, found.MIDNAME) + QStringLiteral(" из организации ") + u'"' +
           found.DEPTORENT + u'"' + QStringLiteral(". Отменить запись?");
}

// Runs the checks, then the write, then the photo, and returns at the first step that stops it.
// After checkNamesAndKind the work is done on the copy out, which goes back into form only at the
// end; a refused, cancelled or failed save so leaves CodVis and FEdit as they were.
SaveResult save(db::Database& database, Form& form, const SaveHooks& hooks)
{
    const auto refused = [](const QString& message) { return SaveResult{Outcome::Refused, message, {}}; };
    // 1 to 3: the names and whom
    if (const QString refusal = checkNamesAndKind(form, fieldtext::Rest::Lowered); !refusal.isEmpty())
        return refused(refusal);
    Form out = form;
    out.DEPTORENT = out.DEPTORENT.trimmed();
    out.NAMESPEC = out.NAMESPEC.trimmed();
    out.PASSPORT = out.PASSPORT.trimmed();
    out.COMM = out.COMM.trimmed();
    const QString bad = fieldtext::check({{QStringLiteral("Фамилия"), &out.F_NAME, len::Name},
                                          {QStringLiteral("Имя"), &out.S_NAME, len::Name},
                                          {QStringLiteral("Отчество"), &out.M_NAME, len::Name},
                                          {QStringLiteral("Организация"), &out.DEPTORENT, len::Org},
                                          {QStringLiteral("Должность"), &out.NAMESPEC, len::Job},
                                          {QStringLiteral("Паспортные данные"), &out.PASSPORT, len::Passport},
                                          {QStringLiteral("Примечание"), &out.COMM, len::Comment}});
    if (!bad.isEmpty())
        return refused(bad);

    // A lost connection leaves save as an exception; other database errors become a Failed result
    // with their text, and the card can stay open.
    const auto failed = [](const db::Error& e) {
        if (e.isConnectionLost())
            throw e;
        return SaveResult{Outcome::Failed, QStringLiteral("Ошибка записи: ") + e.text(), {}};
    };
    if (out.FEdit) {
        // 4: the row as stored keeps what the card does not show
        try {
            // The row is read and updated in one transaction. If it has been deleted meanwhile,
            // the return leaves without a commit and nothing is written.
            db::Transaction tr(database);
            db::Query q(tr, text(sql::QVis));
            q.exec({out.CodVis});
            if (!q.next())
                return {Outcome::Failed, QStringLiteral("Ошибка записи: посетитель удалён из списка."), {}};
            const VisitorRow stored = visitorRow(Row{q});
            q.close();
            findlist::updateVisitor(tr, rowOf(out, stored));
            tr.commit();
        } catch (const db::Error& e) {
            return failed(e);
        }
    } else {
        // 5.1 the duplicate question
        {
            // This transaction ends before the question is put, so none stays open while the user
            // thinks. Without a hook, duplicates do not stop the save.
            db::Transaction tr(database, db::Transaction::ReadOnly);
            const QList<VisitorRow> found = TDMBuro::sameVisitors(tr, out.F_NAME, out.S_NAME, out.M_NAME);
            tr.commit();
            if (!found.isEmpty() && hooks.cancelForDuplicate &&
                hooks.cancelForDuplicate(duplicateQuestion(found.first())))
                return {Outcome::Cancelled, {}, {}};
        }
        // 5.2
        try {
            // The new key is drawn in the transaction that inserts the row. If the insert fails,
            // the number is dropped along with out.
            db::Transaction tr(database);
            out.CodVis = TDMBuro::nextRequestKey(tr);
            TDMBuro::insertVisitor(tr, rowOf(out, VisitorRow{}));
            tr.commit();
        } catch (const db::Error& e) {
            return failed(e);
        }
        out.FEdit = true;
    }
    // 6: the photo
    SaveResult result{Outcome::Saved, {}, {}};
    // The photo comes after the row's commit because it is stored under CodVis, which a new
    // visitor has only now. An error returned here goes into photoError, and the outcome stays
    // Saved since the row is already written.
    if (out.FPhoto) {
        out.FPhoto = false;
        result.photoError = storePhoto(database, TDMBuro::PhotoTab::Visitor, out.CodVis, out.photo,
                                       QStringLiteral("Ошибка при записи фотографии: "));
    }
    form = out;
    return result;
}

// --- export ------------------------------------------------------------------

QList<QVariantList> readExportRows(db::Database& database, const Statement& statement)
{
    return readLines(database, statement.sql, statement.params, [](const Row& r) {
        // The order of the values must match the headings in exportList. The grid's last two
        // columns, PLANT and WT, are left out.
        return QVariantList{r.str("FIO"),      r.str("DEPTORENT"), r.str("NAMESPEC"),
                            r.str("PASSPORT"), r.str("FIOZ"),      r.str("ORGZ")};
    });
}

std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QList<QVariantList>& rows,
                                               const QDateTime& now)
{
    // Six headings fill columns A to F, so D to F are the passport data, the applicant and the
    // department.
    return listsheet::exportList(
        excel, QStringLiteral("Список постоянных посетителей"),
        {QStringLiteral("ФИО"), QStringLiteral("Организация"), QStringLiteral("Должность"),
         QStringLiteral("Паспортные данные"), QStringLiteral("ФИО заявителя"),
         QStringLiteral("Подразделение заявителя")},
        blacklist::sheetRows(rows),
        listsheet::Dated{.now = now, .wrapFirst = QStringLiteral("D"), .wrapLast = QStringLiteral("F")});
}

} // namespace regulars
