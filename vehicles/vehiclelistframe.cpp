/*
 * Runs an export to Excel for the vehicle lists and ends the office session with the window.
 */
#include "vehicles/vehiclelistframe.h"

#include "core/office/officerun.h"
#include "printing/spreadsheet.h"
#include "shared/messages.h"

VehicleListFrame::VehicleListFrame(const Services& services, QWidget* parent)
    : QDialog(parent), m_db(services.database), m_session(services.session), m_messages(services.messages),
      m_errors(services.errors), m_clock(services.clock),
      m_excel(std::make_unique<printing::ExcelTemplateReport>(services.starter))
{
}

// Defined here because the header only declares the workbook and Excel types, and unique_ptr needs
// them complete to delete them.
VehicleListFrame::~VehicleListFrame() = default;

void VehicleListFrame::toExcel(
    const std::function<std::unique_ptr<printing::Workbook>(printing::Spreadsheet& excel)>& fill)
{
    if (!m_excel->ensureStarted()) {
        m_messages.error(QStringLiteral("Нет связи с MS Excel!"));
        return;
    }
    try {
        m_workbook = fill(m_excel->Excel());
        m_excel->Excel().setVisible(true);
    } catch (const printing::SpreadsheetError&) {
        // setVisible can throw after the workbook was stored, so it is dropped before the failed
        // office is dealt with.
        m_workbook.reset();
        officerun::failed(*m_excel, [this] { m_messages.error(QStringLiteral("Ошибка MS Excel!")); });
    }
}

void VehicleListFrame::done(int result)
{
    // The workbook goes before the Excel it belongs to.
    m_workbook.reset();
    if (m_excel->IXLS())
        m_excel->ReleaseExcel();
    QDialog::done(result);
}
