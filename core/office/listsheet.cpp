/*
 * Lays a titled table out on a sheet and wraps that in exports to a new workbook. Both exportList
 * overloads end in officerun::addAndFill, which calls lay and then the optional finish step; the
 * dated overload only supplies such a step. Row numbers are fixed throughout: title 1, headers 3,
 * body from 4, so n rows end at row n + 3.
 */
#include "core/office/listsheet.h"

#include "core/office/officerun.h"
#include "printing/spreadsheet.h"

namespace listsheet
{

QString bodyRange(int columns, int rows)
{
    // Without this check, zero rows in three columns would give A4:C3, a range reaching back into
    // the headers. Two rows give A4:C5.
    if (rows <= 0)
        return {};
    return QStringLiteral("A4:") + printing::cellAddress(rows + 3, columns);
}

QString lay(printing::Sheet& sh, const QString& title, const QStringList& headers,
            const QList<QVariantList>& rows)
{
    using namespace printing;
    // The headers alone set the width: cells of a row longer than them are written but get no
    // border or fitting.
    const int columns = static_cast<int>(headers.size());
    const int n = static_cast<int>(rows.size());
    const QString last = columnLetters(columns);
    sh.setCell(1, 1, title);
    QVariantList head;
    for (const QString& h : headers)
        head << h;
    sh.setValues(3, 1, {head});
    // A stop request can leave from here, before any formatting is done.
    officerun::setRows(sh, 4, 1, rows);
    const QString titleRange = QStringLiteral("A1:") + last + QLatin1Char('1');
    sh.setBold(titleRange);
    sh.merge(titleRange);
    sh.setHorizontalAlignment(titleRange, HAlign::Center);
    // The headers are bold before the columns are fitted: fitted to the
    // plain text, a bold header wraps inside its word.
    const QString headRange = QStringLiteral("A3:") + last + QLatin1Char('3');
    sh.setBold(headRange);
    // The range starts at row 3 to keep the title out, as a long title would otherwise count
    // towards the width of column A.
    sh.autoFitColumns(QStringLiteral("A3:") + cellAddress(n + 3, columns));
    sh.setBorders(headRange, LineStyle::Continuous, BorderWeight::Medium);
    sh.setWrapText(headRange);
    sh.setHorizontalAlignment(headRange, HAlign::Center);
    sh.setVerticalAlignment(headRange, VAlign::Center);
    const QString body = bodyRange(columns, n);
    if (!body.isEmpty())
        sh.setBorders(body, LineStyle::Continuous, BorderWeight::Thin);
    return body;
}

void landscape(printing::Sheet& sh)
{
    try {
        sh.setOrientation(printing::Orientation::Landscape);
    } catch (const printing::SpreadsheetError&) {
        // no printer set up
    }
}

std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QString& title,
                                               const QStringList& headers, const QList<QVariantList>& rows,
                                               const Finish& finish)
{
    return officerun::addAndFill(excel, [&](printing::Sheet& sh) {
        const QString body = lay(sh, title, headers, rows);
        // An empty std::function throws when called, and finish is empty by default.
        if (finish)
            finish(sh, body);
    });
}

std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QString& title,
                                               const QStringList& headers, const QList<QVariantList>& rows,
                                               const Dated& dated)
{
    const int n = static_cast<int>(rows.size());
    return exportList(excel, title, headers, rows, [&](printing::Sheet& sh, const QString& body) {
        // With 10 rows the body ends at row 13, row 14 stays blank and the moment goes into row
        // 15.
        sh.setCell(n + 5, dated.nowColumn, dated.now);
        if (!body.isEmpty()) {
            sh.setVerticalAlignment(body, printing::VAlign::Center);
            sh.setWrapText(dated.wrapFirst + QLatin1Char('4') + QLatin1Char(':') + dated.wrapLast +
                           QString::number(n + 3));
        }
        landscape(sh);
    });
}

} // namespace listsheet
