/*
 * Fills the choices of a report from database rows and decides what a failed report does to the
 * office. ReportOffice keeps one ExcelTemplateReport for its whole life and passes failures and
 * the release on to it.
 */
#include "core/office/reportwindowparts.h"

#include "core/office/officerun.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "shared/errorreport.h"

#include <QComboBox>

namespace reportwindow
{

void fillCombo(QComboBox* combo, db::Transaction& tr, const QString& sql, const QVariantList& params,
               const QString& text, const QString& key, const QString& extra, int extraRole)
{
    db::Query q(tr, sql);
    q.exec(params);
    while (q.next()) {
        combo->addItem(q.value(text).toString(), q.value(key));
        if (!extra.isEmpty())
            combo->setItemData(combo->count() - 1, q.value(extra), extraRole);
    }
    q.close();
    // Qt selects the first item added to an empty combo, so the choice is cleared after the last
    // row.
    combo->setCurrentIndex(-1);
}

void reportFailure(IErrorReporter& reporter, printing::ExcelTemplateReport& excel, const std::exception& e)
{
    // Any other failure, such as one from the database, leaves the office held for the next
    // report.
    if (dynamic_cast<const printing::SpreadsheetError*>(&e))
        officerun::failed(excel, [&] { reporter.report(e); });
    else
        reporter.report(e);
}

} // namespace reportwindow

ReportOffice::ReportOffice(printing::SpreadsheetStarter& starter, printing::ReleaseKind release,
                           IErrorReporter& reporter)
    : m_excel(std::make_unique<printing::ExcelTemplateReport>(starter, release)), m_reporter(reporter)
{
}

ReportOffice::~ReportOffice() = default;

void ReportOffice::fail(const std::exception& e) const
{
    reportwindow::reportFailure(m_reporter, *m_excel, e);
}

void ReportOffice::release() const
{
    m_excel->ReleaseExcel();
}
