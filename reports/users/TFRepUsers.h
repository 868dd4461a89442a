#pragma once
// "Отчет о пользователях системы": the choices of the system users report
// (reports/users/repusers.h). The fourteen column boxes are remembered in the
// settings file; each report renews the spreadsheet application and leaves
// its workbook with the operator. The office is the frame's
// (core/office/reportwindow.h).

#include "core/cardchange/doormask.h"
#include "core/office/reportwindow.h"
#include "reports/users/repusers.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class TDMOper;

class TFRepUsers : public ReportWindow
{
    Q_OBJECT
public:
    TFRepUsers(const Services& services, TDMOper& oper, QWidget* parent = nullptr);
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
    QAction* NCheck;   // "Выделить все"
    QAction* NUnCheck; // "Снять выделение"

    repusers::Request request() const;
    // "Выделить все" (true), "Снять выделение" (false).
    void CheckClick(bool checked);
    // "Очистить".
    void BBClearClick();
    // "Создать".
    void BBDoItClick();

private:
    void setMode(int mode);

    QString m_guest;
    QList<Door> m_doors;
    int m_mode = 0;
};
