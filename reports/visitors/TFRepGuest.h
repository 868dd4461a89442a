#pragma once
// "Отчет о посетителях": the choices of the visitor report
// (reports/visitors/repguest.h); the spreadsheet application is renewed
// before each report.

#include "reports/visitors/repguest.h"

#include <QDialog>

#include <array>
#include <memory>

class IClock;
class IErrorReporter;
class IMessages;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDMOper;
class TMainDM;
struct TOperatorSession;

namespace guestwindow
{
class PeriodGroup;
}
namespace printing
{
class ExcelTemplateReport;
class SpreadsheetStarter;
} // namespace printing

class TFRepGuest : public QDialog
{
    Q_OBJECT
public:
    TFRepGuest(TMainDM& dm, TDMOper& oper, const TOperatorSession& session, IMessages& messages,
               IErrorReporter& reporter, const IClock& clock, printing::SpreadsheetStarter& starter,
               QWidget* parent = nullptr);
    ~TFRepGuest() override;

    guestwindow::PeriodGroup* period;
    QDateEdit* DE1;
    QLineEdit* METime1;
    QDateEdit* DE2;
    QLineEdit* METime2;
    QComboBox* ComboPlant;
    QToolButton* SB1;
    QButtonGroup* RGZL;
    QButtonGroup* RGTip;
    QComboBox* ComboSort;
    // ChDT ... ChComm, in the order of repguest::Column.
    std::array<QCheckBox*, repguest::ColumnCount> columnBoxes;
    QPushButton* BBNext;
    QPushButton* BBExit;

    repguest::Request request() const;
    // "Создать".
    void BBNextClick();
    void DE2Exit();

private:
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_reporter;
    std::unique_ptr<guestlog::VisitorJournal> m_journal;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
};
