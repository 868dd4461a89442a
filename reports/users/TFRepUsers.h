#pragma once
// "Отчет о пользователях системы": the choices of the system users report
// (reports/users/repusers.h). The fourteen column boxes are remembered in the
// settings file; each report renews the spreadsheet application and leaves
// its workbook with the operator.

#include "core/cardchange/doormask.h"
#include "reports/users/repusers.h"

#include <QDialog>

#include <memory>

class IErrorReporter;
class IMessages;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class TDMOper;
class TMainDM;
struct TOperatorSession;

namespace printing
{
class ExcelTemplateReport;
class SpreadsheetStarter;
} // namespace printing

class TFRepUsers : public QDialog
{
    Q_OBJECT
public:
    TFRepUsers(TMainDM& dm, TDMOper& oper, const TOperatorSession& session, IMessages& messages,
               IErrorReporter& reporter, printing::SpreadsheetStarter& starter, QWidget* parent = nullptr);
    ~TFRepUsers() override;

    QButtonGroup* RG;
    QComboBox* ComboDep;
    QComboBox* ComboPlant;
    QCheckBox* ChTp;
    QComboBox* ComboTp;
    QCheckBox* ChDoor;
    QComboBox* ComboDoor;
    QList<QCheckBox*> boxes; // by repusers::Box
    QPushButton* BBClear;
    QPushButton* BBDoIt;
    QPushButton* BBStop;

    repusers::Request request() const;
    // "Выделить все" (true), "Снять выделение" (false).
    void CheckClick(bool checked);
    // "Очистить".
    void BBClearClick();
    // "Создать".
    void BBDoItClick();

private:
    void setMode(int mode);

    TMainDM& m_dm;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_reporter;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    QString m_guest;
    QList<Door> m_doors;
    int m_mode = 0;
};
