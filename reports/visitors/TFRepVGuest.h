#pragma once
// "Выборочный отчет по посетителям": the filters of the selective visitor
// report (reports/visitors/repvguest.h); they stay between reports until
// "Очистить". The spreadsheet application is renewed before each report.

#include "reports/visitors/repvguest.h"

#include <QDialog>

#include <functional>
#include <memory>

class IClock;
class IErrorReporter;
class IMessages;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TDMFirm;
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

class TFRepVGuest : public QDialog
{
    Q_OBJECT
public:
    TFRepVGuest(TMainDM& dm, TDMFirm& firm, TDMOper& oper, const QTreeWidget* tree,
                const TOperatorSession& session, IMessages& messages, IErrorReporter& reporter,
                const IClock& clock, printing::SpreadsheetStarter& starter, QWidget* parent = nullptr);
    ~TFRepVGuest() override;

    guestwindow::PeriodGroup* period;
    QDateEdit* DE1;
    QLineEdit* METime1;
    QDateEdit* DE2;
    QLineEdit* METime2;
    QCheckBox* ChFIO;
    QLineEdit* EFio;
    QCheckBox* ChDep;
    QComboBox* ComboDep;
    QToolButton* SBFind;
    QCheckBox* ChOrg;
    QComboBox* ComboOrg;
    QCheckBox* ChOrgP;
    QComboBox* ComboOrgP;
    QCheckBox* ChPlant;
    QComboBox* ComboPlant;
    QCheckBox* ChTp;
    QComboBox* ComboTp;
    QCheckBox* ChIz;
    QCheckBox* ChNIz;
    QComboBox* ComboSort;
    QPushButton* BBClear;
    QPushButton* BBNext;
    QPushButton* BBExit;

    // The department picker; returns the chosen department, 0 when none.
    std::function<int()> findDep;

    repvguest::Request request() const;
    void BBNextClick();
    void BBClearClick();
    void SBFindClick();
    void DE2Exit();

private:
    IMessages& m_messages;
    IErrorReporter& m_reporter;
    std::unique_ptr<guestlog::VisitorJournal> m_journal;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
};
