#pragma once
// What the report windows share beside their frame (core/office/reportwindow.h):
// the office a report window holds, the combos filled from a statement and
// the ending of a report that failed. A window that cannot be a
// ReportWindow (a journal that also reports) holds its office the same way
// through ReportOffice.

#include <QString>
#include <QVariantList>

#include <exception>
#include <memory>

class IErrorReporter;
class QComboBox;

namespace db
{
class Transaction;
}
namespace printing
{
class ExcelTemplateReport;
class SpreadsheetStarter;
enum class ReleaseKind;
} // namespace printing

namespace reportwindow
{

// Fills combo with the rows of a look-up: the text and key columns, and a
// column kept in extraRole when extra is given; nothing chosen.
void fillCombo(QComboBox* combo, db::Transaction& tr, const QString& sql, const QVariantList& params,
               const QString& text, const QString& key, const QString& extra = {}, int extraRole = 0);

// Reports the failure; an office failure also releases the office, so that
// the next report starts a new one.
void reportFailure(IErrorReporter& reporter, printing::ExcelTemplateReport& excel, const std::exception& e);

} // namespace reportwindow

// The office of a report window: started by its first report, released by
// the window's release kind when the window closes (release()) or is gone,
// and released at once after an office failure (fail()), so that the next
// report starts a new one. Reached as the ExcelTemplateReport it holds.
class ReportOffice
{
public:
    ReportOffice(printing::SpreadsheetStarter& starter, printing::ReleaseKind release,
                 IErrorReporter& reporter);
    ~ReportOffice();
    ReportOffice(const ReportOffice&) = delete;
    ReportOffice& operator=(const ReportOffice&) = delete;

    printing::ExcelTemplateReport& excel() const { return *m_excel; }
    printing::ExcelTemplateReport& operator*() const { return *m_excel; }
    printing::ExcelTemplateReport* operator->() const { return m_excel.get(); }

    // A report ended by e: reported, and an office failure releases the
    // office.
    void fail(const std::exception& e) const;
    // The window closes: the office held is released by the release kind.
    void release() const;

private:
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    IErrorReporter& m_reporter;
};
