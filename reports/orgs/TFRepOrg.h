#pragma once
// "Отчет по сторонним организациям": the choice of the outside organisations
// report (reports/orgs/reporg.h) and the spreadsheet application held from
// the first report until the window closes.

#include "reports/orgs/reporg.h"

#include <QDialog>

#include <memory>

class IClock;
class IErrorReporter;
class IMessages;
class QComboBox;
class QPushButton;
class QRadioButton;
class TMainDM;
struct TOperatorSession;

namespace printing
{
class ExcelTemplateReport;
class SpreadsheetStarter;
} // namespace printing

class TFRepOrg : public QDialog
{
    Q_OBJECT
public:
    TFRepOrg(TMainDM& dm, const TOperatorSession& session, IMessages& messages, IErrorReporter& reporter,
             const IClock& clock, printing::SpreadsheetStarter& starter, QWidget* parent = nullptr);
    ~TFRepOrg() override;

    QRadioButton* RBAll;
    QRadioButton* RBOrg;
    QComboBox* ComboOrg;
    QPushButton* BBNext;
    QPushButton* BBClose;

    reporg::Request request() const;
    // "Создать".
    void BBNextClick();

private:
    TMainDM& m_dm;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_reporter;
    const IClock& m_clock;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
};
