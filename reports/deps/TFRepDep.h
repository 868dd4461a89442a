#pragma once
// "Отчет по штатным подразделениям": the choices of the department passes
// report (reports/deps/repdep.h), its progress in the window's bottom panel,
// and the spreadsheet application held from the first report until the
// window closes.

#include "reports/deps/repdep.h"

#include <QDialog>

#include <functional>
#include <memory>

class IClock;
class IErrorReporter;
class IMessages;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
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

class TFRepDep : public QDialog
{
    Q_OBJECT
public:
    // mainTree: the main window's organisation tree, for the department finder.
    TFRepDep(TMainDM& dm, TDMFirm& firm, const QTreeWidget* mainTree, const TOperatorSession& session,
             IMessages& messages, IErrorReporter& reporter, const IClock& clock,
             printing::SpreadsheetStarter& starter, QWidget* parent = nullptr);
    ~TFRepDep() override;

    QRadioButton* RBAll;
    QRadioButton* RBDep;
    QCheckBox* ChIn;
    QComboBox* ComboDep;
    QToolButton* SBFindDep;
    QComboBox* ComboTp;
    QLabel* LL;
    QProgressBar* PBar;
    QPushButton* BBNext;
    QPushButton* BBClose;

    repdep::Request request() const;
    // "Создать".
    void BBNextClick();
    void SBFindDepClick();

    // Shows the department finder; exec() unless replaced.
    std::function<int(TFFindDep&)> execFind;

private:
    TMainDM& m_dm;
    TDMFirm& m_firm;
    const QTreeWidget* m_mainTree;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_reporter;
    const IClock& m_clock;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
};
