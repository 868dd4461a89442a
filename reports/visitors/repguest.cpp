/*
 * Makes a spreadsheet of a period's guest passes, one line a journal row. make refuses an
 * incomplete request first, then hands templatereport::run a callback in which collect gathers all
 * lines and fill writes them from row 5 on. The order of values in collect, the Column enum and
 * the letters of the template must agree, because fill turns an enum value into a column letter by
 * a fixed offset. report and orderLine also serve the selective report in repvguest.cpp.
 */
#include "reports/visitors/repguest.h"

#include "core/data/session.h"
#include "core/office/officerun.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/messages.h"
#include "shared/termination.h"

namespace repguest
{

namespace
{

// An invalid moment becomes an empty value, so its cell stays blank.
QVariant dateValue(const QDateTime& moment)
{
    return moment.isValid() ? QVariant(moment) : QVariant();
}

QString eventText(guestlog::JournalRun& run, const std::optional<guestlog::PassageEvent>& e)
{
    if (!e)
        return {};
    return guestlog::timeText(e->DT) + QStringLiteral("  ") + run.deviceName(e->POBJ_N);
}

} // namespace

// The index goes straight into the table, so the lines must keep the order of the combo's items.
// An index outside 0 to 6, such as -1 for no selection, sorts by DT alone.
QString orderLine(int sort)
{
    static const char* const lines[] = {"order by DT, FAMNAME",   "order by FAMNAME, GIVENNAME, DT",
                                        "order by DEPTORENT, DT", "order by DEPARTMENT_ID, ORG_ID, DT",
                                        "order by CARDNUM, DT",   "order by NICKNAME, DT",
                                        "order by BLANK, DT"};
    if (sort >= 0 && sort < static_cast<int>(std::size(lines)))
        return QString::fromUtf8(lines[sort]);
    return QStringLiteral("order by DT");
}

// The parts are joined as they are, so exeDir must already end with a separator. qBound keeps the
// index inside the table: -1 would take the first name and 3 the third.
QString reportPath(const QString& exeDir, const Request& r)
{
    static const char* const names[] = {"Отчет по посетителям ", "Отчет по посетителям (по списку) ",
                                        "Отчет по востребованным заявкам на пропуска "};
    return exeDir + QString::fromUtf8(names[qBound(0, r.zl, 2)]) + guestlog::fileDate(r.d1) +
           QStringLiteral(" - ") + guestlog::fileDate(r.d2) + QStringLiteral(".xls");
}

// Expects the events in time order. Exits before the first entry are skipped and each exit after
// it replaces the one before: exit 08:00, entry 09:00, exit 12:00, entry 13:00 gives 09:00 and
// 12:00. A collector exit counts as an exit, since only the Entry kind is told apart.
FirstLast firstEntryLastExit(const QList<guestlog::PassageEvent>& events)
{
    FirstLast f;
    for (const guestlog::PassageEvent& e : events) {
        if (!f.first) {
            if (e.kind == guestlog::PassageKind::Entry)
                f.first = e;
        } else if (e.kind != guestlog::PassageKind::Entry) {
            f.last = e;
        }
    }
    // Reached with no entry in the list: exits at 10:00 and 11:00 leave first empty and give 11:00
    // as last.
    if (!f.first && !events.isEmpty() && events.last().kind != guestlog::PassageKind::Entry)
        f.last = events.last();
    return f;
}

QList<QVariantList> collect(guestlog::JournalRun& run, const Request& r, const guestlog::Period& period,
                            const Progress& progress)
{
    guestlog::JournalStatement statement;
    statement.form = guestlog::PeriodForm::Open;
    statement.period = period;
    // The bracket goes in before the conditions, so those added after it stand outside it. It
    // belongs to the Open form; the Closed form in repvguest.cpp is used without it.
    statement.filter.add(QStringLiteral(")"));
    if (r.zl == 1 || r.zl == 2)
        statement.filter.add(QStringLiteral(" and (REASON=?)"), {r.zl});
    const guestlog::Clause scope = run.journal().plantScope(r.plant);
    statement.filter.add(scope.text, scope.params);
    statement.order = orderLine(r.sort);
    QList<guestlog::JournalRow> rows;
    for (const guestlog::JournalRow& row : run.rows(statement)) {
        // Only a key of 1 or more counts as set; null and 0 do not. A row with neither an
        // organisation nor a department therefore passes both this test and the next.
        if (r.tip == 1 && !row.ORG_ID.isNull() && row.ORG_ID.toInt() >= 1)
            continue;
        if (r.tip == 2 && !row.DEPARTMENT_ID.isNull() && row.DEPARTMENT_ID.toInt() >= 1)
            continue;
        rows.append(row);
    }
    // The passages of every card row, in one read.
    QList<QList<guestlog::PassageEvent>> events;
    // events runs parallel to rows by index, so the rows must be filtered before this read and not
    // be reordered after it. With neither time column ticked the list stays empty, and the loop
    // below tests inOut() again before it indexes it.
    if (r.inOut())
        events = run.events(run.useWindows(rows, period.end), false, progress);
    progress.begin(static_cast<int>(rows.size()));
    QList<QVariantList> lines;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const guestlog::JournalRow& row = rows[i];
        stepOrStop(progress.step);
        const guestlog::VisitorDetails d = run.details(row);
        QString place = run.placeDepartmentFirst(row);
        if (row.DEPARTMENT_ID.isNull() && row.ORG_ID.isNull())
            place = QStringLiteral(" ");
        QString first, last;
        if (r.inOut() && !row.paper()) {
            const FirstLast fl = firstEntryLastExit(events[i]);
            first = eventText(run, fl.first);
            last = eventText(run, fl.last);
        }
        // Sixteen values in the order of the Column enum. fill puts the running number in front,
        // so value 0 lands in column B and value 15 in column Q.
        lines.append({dateValue(row.DT), row.fio(), d.passport, row.DEPTORENT, d.job, place, d.applicant,
                      guestlog::passText(row), row.NICKNAME, guestlog::orderWayText(row.WRPHONE),
                      row.BLANK.isNull() ? QVariant() : QVariant(row.BLANK.toInt()), dateValue(row.DT_RETURN),
                      row.FIO_OPER_RETURN, first, last, row.COMM});
    }
    return lines;
}

void fill(printing::Sheet& sheet, const Request& r, const guestlog::Period& period,
          const QList<QVariantList>& lines)
{
    // The period is appended to the template's own title, so a second call on the same sheet would
    // add it twice.
    sheet.setCell(1, 1,
                  sheet.cell(1, 1).toString() + QLatin1Char(' ') + guestlog::timeText(period.start) +
                      QStringLiteral(" - ") + guestlog::timeText(period.end));
    const int m = static_cast<int>(lines.size());
    if (m > 0) {
        QList<QVariantList> block;
        block.reserve(m);
        int n = 0;
        for (const QVariantList& line : lines)
            block.append(QVariantList{++n} + line);
        const QString last = printing::columnLetters(ColumnCount + 1);
        // Row 5 already has its format, so one line needs no copy. Three lines copy A5:Q5 over
        // A5:Q7.
        if (m > 1)
            sheet.copy(QStringLiteral("A5:") + last + QStringLiteral("5"),
                       QStringLiteral("A5:%1%2").arg(last).arg(m + 4));
        officerun::setRows(sheet, 5, 1, block);
    }
    // Right to left, so the letters stay those of the template.
    if (!r.columns[ChComm])
        sheet.deleteColumns(QStringLiteral("Q"));
    // The two time columns go as a pair and only when neither is ticked; one tick keeps both.
    if (!r.inOut())
        sheet.deleteColumns(QStringLiteral("O:P"));
    // The offset of 2 skips column A and the count from 0: ChDT (0) is column 2, B, and ChOperR
    // (12) is column 14, N.
    for (int c = ChOperR; c >= ChDT; --c)
        if (!r.columns[c])
            sheet.deleteColumns(printing::columnLetters(c + 2));
}

const templatereport::Report& report()
{
    static const templatereport::Report r{
        .templateName = TemplateName,
        .copyWording = templatereport::CopyWording::CreatingFileLineFeed,
        .start = templatereport::Start::Renew,
    };
    return r;
}

std::unique_ptr<printing::Workbook> make(guestlog::VisitorJournal& journal,
                                         printing::ExcelTemplateReport& excel, const Request& r,
                                         IMessages& messages, const Progress& progress)
{
    // A radio group with nothing chosen gives -1. These checks and the period's come before
    // templatereport::run, so a refused request starts no report.
    if (r.zl < 0) {
        messages.error(QStringLiteral("Укажите по заявкам или по списку будем формировать отчет!"));
        return nullptr;
    }
    if (r.tip < 0) {
        messages.error(QStringLiteral("Укажите по каким сотрудникам будем формировать отчет!"));
        return nullptr;
    }
    const guestlog::PeriodResult period = guestlog::reportPeriod(r);
    if (!period.ok()) {
        messages.error(period.error);
        return nullptr;
    }
    const QString exeDir = journal.session().ExeDir;
    return templatereport::run(report(), excel, exeDir + QString::fromUtf8(TemplateName),
                               reportPath(exeDir, r), messages, [&](printing::Workbook& wb) {
                                   guestlog::JournalRun run(journal);
                                   // All lines are gathered before fill touches the sheet.
                                   const QList<QVariantList> lines = collect(run, r, period.period, progress);
                                   fill(*wb.sheet(1), r, period.period, lines);
                                   return true;
                               });
}

} // namespace repguest
