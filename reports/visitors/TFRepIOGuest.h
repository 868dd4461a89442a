#pragma once
// "Отчет о входах-выходах посетителей": the choices of the visitors'
// entries and exits (reports/visitors/repioguest.h). The spreadsheet
// application is started by the first report and kept for the next ones;
// "Создать" is disabled while a report runs.

#include "reports/visitors/repioguest.h"

#include <QDialog>

#include <memory>

class IClock;
class IErrorReporter;
class IMessages;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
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

class TFRepIOGuest : public QDialog
{
    Q_OBJECT
public:
    TFRepIOGuest(TMainDM& dm, TDMOper& oper, const TOperatorSession& session, IMessages& messages,
                 IErrorReporter& reporter, const IClock& clock, printing::SpreadsheetStarter& starter,
                 QWidget* parent = nullptr);
    ~TFRepIOGuest() override;

    guestwindow::PeriodGroup* period;
    QDateEdit* DE1;
    QLineEdit* METime1;
    QDateEdit* DE2;
    QLineEdit* METime2;
    QDateEdit* DEEnd;
    QLineEdit* MEEnd;
    QComboBox* ComboPlant;
    QToolButton* SB1;
    QRadioButton* RBDat;
    QRadioButton* RBFio;
    QProgressBar* PBar;
    QPushButton* BBNext;
    QPushButton* BBExit;

    repioguest::Request request() const;
    void BBNextClick();
    void DE2Exit();

private:
    IMessages& m_messages;
    IErrorReporter& m_reporter;
    std::unique_ptr<guestlog::VisitorJournal> m_journal;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
};
