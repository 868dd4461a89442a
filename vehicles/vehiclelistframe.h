#pragma once
// The frame of the vehicle lists (TFAutoBlackL, TFListAutoC): what they run
// on, and the list as shown put in a new workbook that stays open for the
// operator; the window's office is released when the window closes.

#include "vehicles/services.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace printing
{
class ExcelTemplateReport;
class Spreadsheet;
class Workbook;
} // namespace printing

class VehicleListFrame : public QDialog
{
    Q_OBJECT
public:
    using Services = VehicleServices;
    ~VehicleListFrame() override;
    // The workbook of the last export, left open for the operator.
    printing::Workbook* lastWorkbook() const { return m_workbook.get(); }

protected:
    VehicleListFrame(const Services& services, QWidget* parent);
    // The office started and the workbook fill makes shown; each failure
    // told.
    void
    toExcel(const std::function<std::unique_ptr<printing::Workbook>(printing::Spreadsheet& excel)>& fill);
    void done(int result) override;

    db::Database& m_db;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_errors;
    const IClock& m_clock;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    std::unique_ptr<printing::Workbook> m_workbook;
};
