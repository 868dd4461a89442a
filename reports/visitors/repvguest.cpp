/*
 * Makes the selective visitor report, where the operator ticks the conditions a pass must meet. It
 * shares the template and its description with repguest, but drops the two passage columns and
 * reads no events. make checks the period and the conditions, then collect queries the journal
 * with the clause built by filter, and fill writes the lines. filter relies on check having
 * passed, because it reads the chosen keys without testing them.
 */
#include "reports/visitors/repvguest.h"

#include "core/data/session.h"
#include "core/office/officerun.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "reports/visitors/repguest.h"
#include "shared/fieldtext.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "visitors/TDMBuro.h"

namespace repvguest
{

// 7 lies past the end of the shared table, where it would fall back to DT alone, so it is caught
// here.
QString orderLine(int sort)
{
    if (sort == 7)
        return QStringLiteral("order by DT_RETURN, DT");
    return repguest::orderLine(sort);
}

// Returns the first refusal, or an empty text when the request may run. A condition is looked at
// only when its box is ticked, so a value left in an unticked field stops nothing.
QString check(const Request& r)
{
    if (r.chFio && r.fio.trimmed().isEmpty())
        return QStringLiteral("Укажите фамилию!");
    if (r.chDep && !r.dep)
        return QStringLiteral("Укажите подразделение!");
    if (r.chOrg && !r.org)
        return QStringLiteral("Укажите организацию заявителя!");
    if (r.chOrgP && r.orgP.isEmpty())
        return QStringLiteral("Укажите организацию посетителя!");
    if (r.chPlant && !r.plant)
        return QStringLiteral("Укажите предприятие!");
    if (r.chTp && (r.tp < 0 || r.tp > 1))
        return QStringLiteral("Укажите тип пропуска!");
    // The keys the statement binds: a text its column cannot hold fails the
    // statement, so it is refused before any file is made.
    QString fio = r.chFio ? r.fio.trimmed() : QString();
    // An unticked field is passed on as an empty text, so what was left in it is not measured. The
    // surname is measured trimmed, the way filter binds it.
    QString orgP = r.chOrgP ? r.orgP : QString();
    return fieldtext::check({{QStringLiteral("По фамилии"), &fio, FamNameLength},
                             {QStringLiteral("По организации посетителя"), &orgP, DeptOrEntLength}});
}

// Call only after check has accepted the request: *r.dep and *r.org are read here with no test of
// their own. The plant scope is always part of the clause, with no key when the box is unticked.
guestlog::Clause filter(const guestlog::VisitorJournal& journal, const Request& r)
{
    guestlog::Clause c = journal.plantScope(r.chPlant ? r.plant : std::nullopt);
    // Both sides are in upper case, so case does not matter, but the whole surname must match, not
    // just its beginning.
    if (r.chFio)
        c.add(QStringLiteral(" and (UPPER(FAMNAME)=?)"), {r.fio.trimmed().toUpper()});
    if (r.chDep)
        c.add(QStringLiteral(" and (DEPARTMENT_ID=?)"), {*r.dep});
    if (r.chOrg)
        c.add(QStringLiteral(" and (ORG_ID=?)"), {*r.org});
    if (r.chOrgP)
        c.add(QStringLiteral(" and (DEPTORENT=?)"), {r.orgP});
    if (r.chTp)
        c.add(r.tp == 0 ? QStringLiteral(" and (CARDNUM='NoCard')")
                        : QStringLiteral(" and ") + QString::fromUtf8(burosql::CardRow));
    // With both boxes ticked the returned passes win; with neither, returned and unreturned passes
    // both stay.
    if (r.chIz)
        c.add(QStringLiteral(" and (DT_RETURN is not null)"));
    else if (r.chNIz)
        c.add(QStringLiteral(" and (DT_RETURN is null)"));
    return c;
}

QString reportPath(const QString& exeDir, const Request& r)
{
    return exeDir + QStringLiteral("Выборочный отчет по посетителям ") + guestlog::fileDate(r.d1) +
           QStringLiteral(" - ") + guestlog::fileDate(r.d2) + QStringLiteral(".xls");
}

QList<QVariantList> collect(guestlog::JournalRun& run, const Request& r, const guestlog::Period& period,
                            const std::function<void(int total)>& start, const std::function<void()>& step)
{
    guestlog::JournalStatement statement;
    statement.form = guestlog::PeriodForm::Closed;
    statement.period = period;
    // The Closed form takes the conditions directly, with no leading bracket.
    statement.filter = filter(run.journal(), r);
    statement.order = orderLine(r.sort);
    const QList<guestlog::JournalRow> rows = run.rows(statement);
    // The total is known only after the query, so the count starts here; an empty start is
    // skipped.
    if (start)
        start(static_cast<int>(rows.size()));
    QList<QVariantList> lines;
    int n = 0;
    for (const guestlog::JournalRow& row : rows) {
        stepOrStop(step);
        const guestlog::VisitorDetails d = run.details(row);
        // Fifteen values for A to O, the running number already among them. There are no entry and
        // exit values, so COMM comes fifteenth.
        lines.append({++n, row.DT.isValid() ? QVariant(row.DT) : QVariant(), row.fio(), d.passport,
                      row.DEPTORENT, d.job, run.placeDepartmentFirst(row), d.applicant,
                      guestlog::passText(row), row.NICKNAME, guestlog::orderWayText(row.WRPHONE),
                      row.BLANK.isNull() ? QVariant() : QVariant(row.BLANK.toInt()),
                      row.DT_RETURN.isValid() ? QVariant(row.DT_RETURN) : QVariant(), row.FIO_OPER_RETURN,
                      row.COMM});
    }
    return lines;
}

void fill(printing::Sheet& sheet, const guestlog::Period& period, const QList<QVariantList>& lines)
{
    sheet.setCell(1, 1,
                  QStringLiteral("Выборочный отчет по посетителям за период ") +
                      guestlog::timeText(period.start) + QStringLiteral(" - ") +
                      guestlog::timeText(period.end));
    // Must come before the lines are written: it moves the template's column Q to O, where the
    // fifteenth value goes, and the copy below then takes the format of the narrowed row.
    sheet.deleteColumns(QStringLiteral("O:P"));
    const int n = static_cast<int>(lines.size());
    // Three lines copy row 5 over A5:O7; a single line uses row 5 as it stands.
    if (n > 1)
        sheet.copy(QStringLiteral("A5:O5"), QStringLiteral("A5:O%1").arg(n + 4));
    officerun::setRows(sheet, 5, 1, lines);
}

std::unique_ptr<printing::Workbook> make(guestlog::VisitorJournal& journal,
                                         printing::ExcelTemplateReport& excel, Request r, IMessages& messages,
                                         const Progress& progress)
{
    // Without a selection the first order applies, DT then FAMNAME; a -1 left as it is would sort
    // by DT alone. r is taken by value so that this change stays local.
    if (r.sort < 0)
        r.sort = 0;
    const guestlog::PeriodResult period = guestlog::reportPeriod(r);
    if (!period.ok()) {
        messages.warning(period.error);
        return nullptr;
    }
    // Comes before templatereport::run, so a refused condition starts no report.
    const QString refused = check(r);
    if (!refused.isEmpty()) {
        messages.warning(refused);
        return nullptr;
    }
    const QString exeDir = journal.session().ExeDir;
    return templatereport::run(repguest::report(), excel, exeDir + QString::fromUtf8(repguest::TemplateName),
                               reportPath(exeDir, r), messages, [&](printing::Workbook& wb) {
                                   guestlog::JournalRun run(journal);
                                   const QList<QVariantList> lines =
                                       collect(run, r, period.period, progress.start, progress.step);
                                   fill(*wb.sheet(1), period.period, lines);
                                   return true;
                               });
}

} // namespace repvguest
