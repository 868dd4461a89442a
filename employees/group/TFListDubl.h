#pragma once
// "Отчет "Списки дубликатов"": the choices of the duplicate passes report
// (employees/listdubl.h) and the spreadsheet application it fills, held
// while the window is open.

#include "employees/group/listdubl.h"

#include <QDialog>

#include <memory>

class IClock;
class IErrorReporter;
class IMessages;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class TDMOper;
class TMainDM;
struct TOperatorSession;

namespace printing
{
class ExcelTemplateReport;
class SpreadsheetStarter;
} // namespace printing

class TFListDubl : public QDialog
{
    Q_OBJECT
public:
    TFListDubl(TMainDM& dm, TDMOper& oper, const TOperatorSession& session, IMessages& messages,
               IErrorReporter& reporter, const IClock& clock, printing::SpreadsheetStarter& starter,
               QWidget* parent = nullptr);
    ~TFListDubl() override;

    QRadioButton* RBAll;
    QRadioButton* RBStaff;
    QRadioButton* RBOutside;
    QRadioButton* RBPlant;
    QComboBox* ComboPlant;
    QDateEdit* DE1;
    QDateEdit* DE2;
    QRadioButton* RBAllDup;
    QRadioButton* RBReason;
    QComboBox* ComboRes;
    QPushButton* BBCreate;
    QPushButton* BBExit;

    listdubl::Request request() const;
    // "Создать".
    void BBCreateClick();
    // Leaving the date fields.
    void DE1Exit();
    void DE2Exit();

private:
    TMainDM& m_dm;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_reporter;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
};
