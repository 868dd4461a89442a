/*
 * Builds an Excel report of goods documents in a copy of a template workbook. make drives the
 * work: it checks the keys, has the documents read on a second thread while the office starts,
 * turns them into full rows with cells, and lets fill drop the unticked columns and write what is
 * left. The reading thread's result must be taken before the fill, which builds its rows from it.
 */
#include "vehicles/goods/goodsreport.h"

#include "core/office/officerun.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/termination.h"

#include <QFileInfo>

#include <future>

namespace goodsreport
{

using namespace goodsfilter;

const templatereport::Report& report()
{
    static const templatereport::Report r{
        .templateName = TemplateName,
        .copyWording = templatereport::CopyWording::CreatingFileLineFeed,
        .startText = QString::fromUtf8(templatereport::NoLink),
        .release = printing::ReleaseKind::Quit,
        .start = templatereport::Start::Renew,
        .onFailure = templatereport::OnFailure::Leave,
    };
    return r;
}

QString targetPath(const QString& exeDir, int direction, const QDate& today)
{
    return exeDir + reportTitle(direction) + u'_' + today.toString(QStringLiteral("dd.MM.yyyy")) +
           QStringLiteral(".xls");
}

// The rows keep their full width whatever is ticked. fill picks out the cells whose columns
// survive, so a cell's place in a row has to match its template column.
QList<QVariantList> cells(const QList<ReportDoc>& docs, const Ticks& ticks, int direction,
                          const std::function<void()>& step)
{
    QList<QVariantList> rows;
    rows.reserve(docs.size());
    int i = 0;
    for (const ReportDoc& d : docs) {
        rows << reportRow(++i, d, ticks, direction);
        stepOrStop(step);
    }
    return rows;
}

int fill(printing::Sheet& sheet, const Keys& keys, const QList<QVariantList>& rows, const Ticks& ticks)
{
    sheet.setCell(1, 1, reportTitle(keys.direction));
    sheet.setCell(2, 1, caption(keys));
    sheet.setCell(4, 17, plantHeading(keys.direction));
    // The template's unticked columns go before the rows are written: a
    // deletion over written rows takes as long as the rows.
    QList<bool> kept(33, true);
    // kept is indexed by template column, 1 to 32, with element 0 unused; left counts the columns
    // still on the sheet. Deleting C:E clears kept[3] to kept[5] and brings left from 32 to 29.
    int left = 32;
    try {
        for (const QString& range : deletedColumns(ticks)) {
            // The deletion runs before the bookkeeping, so a range that fails is neither cleared
            // in kept nor taken off left. The letters are then read as template columns, which
            // agrees with the sheet only while each range lies left of those already deleted.
            sheet.deleteColumns(range);
            const printing::CellRange r =
                printing::CellRange::parse(range.contains(u':') ? range : range + u':' + range);
            for (int c = r.left; c <= r.right; ++c)
                kept[c] = false;
            left -= rangeWidth(range);
        }
    } catch (const printing::SpreadsheetError&) {
        // The numbering covers the columns counted so far.
    }
    QList<QVariantList> shown;
    shown.reserve(rows.size());
    for (const QVariantList& row : rows) {
        QVariantList cells;
        cells.reserve(left);
        for (int c = 1; c <= 32; ++c)
            if (kept[c])
                cells << row.value(c - 1);
        shown << cells;
    }
    const int n = static_cast<int>(rows.size());
    const QString last = printing::columnLetters(left);
    // Row 6 is copied down before any values go in, so no document's data is carried along. With 3
    // rows and 29 columns left, A6:AC6 goes to A7:AC8. With one row or none the target would end
    // above row 7, so nothing is copied.
    if (n > 1)
        sheet.copy(QStringLiteral("A6:") + last + u'6', QStringLiteral("A7:%1%2").arg(last).arg(n + 5));
    officerun::setRows(sheet, 6, 1, shown);
    QVariantList numbers;
    for (int c = 1; c <= left; ++c)
        numbers << c;
    sheet.setValues(5, 1, {numbers});
    return left;
}

std::unique_ptr<printing::Workbook> make(db::Database& database, printing::ExcelTemplateReport& excel,
                                         const QString& exeDir, const QDate& today, const Keys& keys,
                                         const Ticks& ticks, IMessages& messages, const Progress& progress)
{
    const QString wrongTime = timeError(keys);
    if (!wrongTime.isEmpty()) {
        messages.error(wrongTime);
        return nullptr;
    }
    // If the run ends before the result is taken, the future's destructor still waits for the
    // thread, so its references to database, keys and ticks do not outlive this call.
    std::future<QList<ReportDoc>> reading;
    QList<ReportDoc> docs;
    templatereport::Steps steps;
    // The documents are read while the office starts. Until the result is
    // taken the database is the reading thread's alone: nothing here runs
    // the event loop meanwhile.
    steps.afterCopy = [&] {
        progress.begin(-1);
        reading = std::async(std::launch::async, [&] {
            db::Transaction tr(database, db::Transaction::ReadOnly);
            const std::optional<int> cardN = usesCard(keys) ? findCardN(tr, keys.cardCode) : std::nullopt;
            QList<ReportDoc> read = readReportDocs(tr, keys, cardN, needsPassLog(ticks), ticks[ChFr]);
            tr.commit();
            return read;
        });
    };
    // A failed read is reported before a failed start.
    steps.afterStart = [&] {
        // get waits for the thread and rethrows its exception here. It relies on afterCopy having
        // started the read.
        docs = reading.get();
        progress.begin(static_cast<int>(docs.size()));
    };
    return templatereport::run(
        report(), excel, exeDir + QString::fromUtf8(TemplateName), targetPath(exeDir, keys.direction, today),
        messages,
        [&](printing::Workbook& book) {
            const QList<QVariantList> rows = cells(docs, ticks, keys.direction, progress.step);
            fill(*book.sheet(1), keys, rows, ticks);
            return true;
        },
        steps);
}

} // namespace goodsreport
