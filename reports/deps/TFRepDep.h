#pragma once
// "Отчет по штатным подразделениям": the choices of the department passes
// report (reports/deps/repdep.h), its progress in the window's bottom panel,
// and the spreadsheet application held from the first report until the
// window closes.

#include "reports/departmentwindow.h"
#include "reports/deps/repdep.h"

class QRadioButton;
class QToolButton;

class TFRepDep : public DepartmentReportWindow
{
    Q_OBJECT
public:
    // mainTree: the main window's organisation tree, for the department finder.
    TFRepDep(const Services& services, TDMFirm& firm, const QTreeWidget* mainTree, QWidget* parent = nullptr);

    QRadioButton* RBAll;
    QRadioButton* RBDep;
    QToolButton* SBFindDep;
    QComboBox* ComboTp;

    repdep::Request request() const;
    void SBFindDepClick() { findDepartment(); }

protected:
    void make(const Progress& progress) override;
};
