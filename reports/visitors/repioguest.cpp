/*
 * Lists the passages of each guest card issued in a period, a block of rows to a card. make checks
 * the period and then the search bound, and fill reads the rows and their events, writes all
 * blocks in one go and only then merges and borders them. The events and the block lengths are
 * matched to the rows by index, so these lists must stay in step. Row 5 lends its format to every
 * block and may be deleted only after fill is done.
 */
#include "reports/visitors/repioguest.h"

#include "core/data/session.h"
#include "core/office/officerun.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "shared/timefield.h"

#include <algorithm>

namespace repioguest
{

const templatereport::Report& report()
{
    // toldOpenFailure goes with the callback in make, which shows the open failure itself and
    // returns false.
    static const templatereport::Report r{
        .templateName = TemplateName,
        .missingBox = templatereport::Box::Warning,
        .copyWording = templatereport::CopyWording::CreatingFileQuoted,
        .onFailure = templatereport::OnFailure::Leave,
        .toldOpenFailure = true,
    };
    return r;
}

// An empty error means the bound may be used. It is compared with the start of the period only,
// not with its end.
BoundResult searchBound(const QDate& date, const QTime& time, const QDateTime& periodStart)
{
    BoundResult b;
    b.bound = timefield::at(date, time);
    if (!b.bound.isValid()) {
        b.error = QStringLiteral("Некорректно указано время в группе \"Искать входы-выходы до\"!");
        return b;
    }
    // The bound must lie strictly after the start: with a period from 00:00, a bound of 00:00 the
    // same day is refused and 00:01 passes.
    if (b.bound <= periodStart)
        b.error = QStringLiteral("Некорректная дата окончания поиска событий!");
    return b;
}

// The date only ever moves forward. With DE2 at the 10th, an end date of the 5th becomes the 10th
// and one of the 12th stays; an invalid end date takes DE2's, and an invalid DE2 changes nothing.
QDate deEndAfterDe2Exit(const QDate& deEnd, const QDate& de2)
{
    return de2.isValid() && (!deEnd.isValid() || de2 > deEnd) ? de2 : deEnd;
}

// The second date in the name is that of the search bound, not the period's d2.
QString reportPath(const QString& exeDir, const Request& r, const QDateTime& bound)
{
    return exeDir + QStringLiteral("Входы-выходы посетителей ") + guestlog::fileDate(r.d1) +
           QStringLiteral(" - ") + guestlog::fileDate(bound.date()) + QStringLiteral(".xls");
}

QString eventText(const guestlog::PassageEvent& e)
{
    QString kind;
    switch (e.kind) {
    case guestlog::PassageKind::Entry:
        kind = QStringLiteral(" вход");
        break;
    case guestlog::PassageKind::Exit:
        kind = QStringLiteral(" выход");
        break;
    case guestlog::PassageKind::CollectorExit:
        kind = QStringLiteral(" выход через картоприемник");
        break;
    }
    return guestlog::timeText(e.DT) + kind;
}

int fill(guestlog::JournalRun& run, printing::Sheet& sheet, const Request& r, const guestlog::Period& period,
         const QDateTime& bound, const Progress& progress)
{
    guestlog::JournalStatement statement;
    statement.form = guestlog::PeriodForm::Open;
    statement.period = period;
    statement.filter.add(QStringLiteral(")"));
    const guestlog::Clause scope = run.journal().plantScope(r.plant);
    statement.filter.add(scope.text, scope.params);
    statement.order =
        r.byFio ? QStringLiteral("order by FAMNAME, GIVENNAME, DT") : QStringLiteral("order by DT, FAMNAME");
    QList<guestlog::JournalRow> rows;
    // Paper passes are dropped before the events are read, so that events[i] below belongs to
    // rows[i].
    for (const guestlog::JournalRow& row : run.rows(statement))
        if (!row.paper())
            rows.append(row);
    // The passages of every card row, in one read; none after the bound.
    const QList<QList<guestlog::PassageEvent>> events =
        run.events(guestlog::capped(run.useWindows(rows, bound), bound), true, progress);
    progress.begin(static_cast<int>(rows.size()));
    const QString format = QStringLiteral("dd.MM.yyyy hh:mm");
    sheet.setCell(1, 1,
                  QStringLiteral("Входы-выходы посетителей с гостевыми картами, выданными в период ") +
                      period.start.toString(format) + QStringLiteral(" - ") + period.end.toString(format));
    // Every block's rows in one write: the pass in A to E of its first row,
    // an event a row in F to H.
    QList<QVariantList> all;
    QList<int> lengths;
    lengths.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const guestlog::JournalRow& row = rows[i];
        stepOrStop(progress.step);
        const guestlog::VisitorDetails d = run.details(row);
        QVariantList pass{row.DT.isValid() ? QVariant(row.DT) : QVariant(), QLatin1Char('\'') + row.CARDNUM,
                          row.fio(), run.placeWithApplicant(row, d.applicant),
                          row.DT_RETURN.isValid() ? QVariant(row.DT_RETURN) : QVariant()};
        // A card without events still gets its row, with the five pass values alone.
        if (events[i].isEmpty()) {
            all.append(pass);
        } else {
            for (const guestlog::PassageEvent& e : events[i]) {
                all.append(pass + QVariantList{eventText(e), e.POBJ_TEXT, e.CLI_TEXT});
                // Five empty values take the place of the pass after its first row, which keeps
                // the later events in F to H.
                pass = QVariantList(5);
            }
        }
        // Must equal the number of rows just appended, or the ranges below drift off their blocks.
        // Event counts of 0, 3 and 1 give lengths 1, 3 and 1, so the blocks start in rows 6, 7 and
        // 10 and the next free row is 11.
        lengths.append(std::max<int>(1, static_cast<int>(events[i].size())));
    }
    const int first = 6;
    if (!all.isEmpty()) {
        sheet.copy(QStringLiteral("A5:H5"), QStringLiteral("A%1:H%2").arg(first).arg(first + all.size() - 1));
        officerun::setRows(sheet, first, 1, all);
    }
    // Then each card's block of several rows: A to E below its first row
    // plain again (the merge hides them), each column merged down the block
    // with thin borders; all blocks' ranges in a few calls.
    QStringList plain;
    QStringList columns;
    int q = first;
    for (const int length : lengths) {
        if (length > 1) {
            // A block of three rows from row 7 clears A8:E9 and merges A7:A9 to E7:E9.
            plain << QStringLiteral("A%1:E%2").arg(q + 1).arg(q + length - 1);
            for (const char* col : {"A", "B", "C", "D", "E"})
                columns << QStringLiteral("%1%2:%1%3").arg(QLatin1String(col)).arg(q).arg(q + length - 1);
        }
        q += length;
    }
    // Clearing comes first, while the cells are still separate.
    officerun::eachRanges(plain, [&](const QStringList& part) { sheet.clearEach(part); });
    officerun::eachRanges(columns, [&](const QStringList& part) {
        sheet.mergeEach(part);
        sheet.setBordersEach(part, printing::LineStyle::Continuous, printing::BorderWeight::Thin);
    });
    return q;
}

std::unique_ptr<printing::Workbook> make(guestlog::VisitorJournal& journal,
                                         printing::ExcelTemplateReport& excel, const Request& r,
                                         IMessages& messages, const Progress& progress)
{
    const guestlog::PeriodResult period = guestlog::reportPeriod(r);
    if (!period.ok()) {
        messages.warning(period.error);
        return nullptr;
    }
    // Needs the start of a valid period, so it follows the period check.
    const BoundResult bound = searchBound(r.dEnd, r.tEnd, period.period.start);
    if (!bound.error.isEmpty()) {
        messages.warning(bound.error);
        return nullptr;
    }
    const QString exeDir = journal.session().ExeDir;
    const QString target = reportPath(exeDir, r, bound.bound);
    return templatereport::run(report(), excel, exeDir + QString::fromUtf8(TemplateName), target, messages,
                               [&](printing::Workbook& wb) {
                                   std::unique_ptr<printing::Sheet> sheet;
                                   try {
                                       sheet = wb.sheet(1);
                                       // The texts read are not used. A sheet that cannot be read
                                       // throws here, inside the try, so it is told before the
                                       // journal is queried.
                                       sheet->cellTexts(QStringLiteral("A5:H5"));
                                   } catch (const printing::SpreadsheetError& e) {
                                       messages.error(templatereport::openFailureText(target, e.text()));
                                       return false;
                                   }
                                   guestlog::JournalRun run(journal);
                                   fill(run, *sheet, r, period.period, bound.bound, progress);
                                   // Has to wait for fill, which copies the format from this row.
                                   // The shift brings the first block from row 6 to row 5, so the
                                   // row number fill returns no longer holds afterwards.
                                   sheet->deleteCells(QStringLiteral("A5:H5"), printing::Shift::Up);
                                   return true;
                               });
}

} // namespace repioguest
