#pragma once
// "Отчет о входах-выходах": the choices of the entries and exits report
// (reports/inout/inout.h), its progress in the window's bottom panel, and
// the spreadsheet application held from the first report until the window
// closes.

#include "reports/inout/inout.h"

#include <QDialog>

#include <functional>
#include <memory>

class DateField;
class IErrorReporter;
class IMessages;
class IClock;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TDMFirm;
class TFFindDep;
class TMainDM;
struct TOperatorSession;

namespace printing
{
class ExcelTemplateReport;
class SpreadsheetStarter;
} // namespace printing

class TFRepInOut : public QDialog
{
    Q_OBJECT
public:
    // mainTree: the main window's organisation tree, for the department finder.
    TFRepInOut(TMainDM& dm, TDMFirm& firm, const QTreeWidget* mainTree, const TOperatorSession& session,
               IMessages& messages, IErrorReporter& reporter, const IClock& clock,
               printing::SpreadsheetStarter& starter, QWidget* parent = nullptr);
    ~TFRepInOut() override;

    QRadioButton* RBDep;
    QRadioButton* RBOrg;
    DateField* DE1;
    DateField* DE2;
    QComboBox* ComboDep;
    QComboBox* ComboOrg;
    QPushButton* BBFind;
    QCheckBox* ChIn;
    QCheckBox* ChIO;
    QCheckBox* ChLvrd;
    QLabel* LL;
    QProgressBar* PBar;
    QPushButton* BBNext;
    QPushButton* BBClose;

    inout::Request request() const;
    // "Создать".
    void BBNextClick();
    void BBFindClick();
    void DE1Exit();
    void DE2Exit();

    // Shows the department finder; exec() unless replaced.
    std::function<int(TFFindDep&)> execFind;

private:
    TMainDM& m_dm;
    TDMFirm& m_firm;
    const QTreeWidget* m_mainTree;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_reporter;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
};
