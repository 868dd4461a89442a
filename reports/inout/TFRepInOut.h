#pragma once
// "Отчет о входах-выходах": the choices of the entries and exits report
// (reports/inout/inout.h), its progress in the window's bottom panel, and
// the spreadsheet application held from the first report until the window
// closes.

#include "reports/departmentwindow.h"
#include "reports/inout/inout.h"

class DateField;
class QRadioButton;

class TFRepInOut : public DepartmentReportWindow
{
    Q_OBJECT
public:
    // mainTree: the main window's organisation tree, for the department finder.
    TFRepInOut(const Services& services, TDMFirm& firm, const QTreeWidget* mainTree,
               QWidget* parent = nullptr);

    QRadioButton* RBDep;
    QRadioButton* RBOrg;
    DateField* DE1;
    DateField* DE2;
    QComboBox* ComboOrg;
    QPushButton* BBFind;
    QCheckBox* ChIO;
    QCheckBox* ChLvrd;

    inout::Request request() const;
    void BBFindClick() { findDepartment(); }
    void DE1Exit();
    void DE2Exit();

protected:
    void make(const Progress& progress) override;
};
