#pragma once
// The frame of the department report windows (TFRepDep, TFRepInOut): the
// department box (ComboDep) with its finder button and "Включая вложенные"
// (ChIn), the bottom panel with the current item (LL) and the progress bar
// (PBar), "Создать" and "Выход" (BBNext, BBClose). "Создать" runs the
// window's report with the panel's hooks; a failure is reported (an office
// failure releases the office) and the panel is cleared however it ends.

#include "core/office/reportwindow.h"
#include "shared/progress.h"

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QTreeWidget;
class TDMFirm;
class TFFindDep;

namespace db
{
class Transaction;
}

class DepartmentReportWindow : public ReportWindow
{
    Q_OBJECT
public:
    ~DepartmentReportWindow() override;

    QComboBox* ComboDep;
    QCheckBox* ChIn;
    QLabel* LL;
    QProgressBar* PBar;
    QPushButton* BBNext;
    QPushButton* BBClose;

    // "Создать".
    void BBNextClick();
    // The finder's department shown in ComboDep (added when the list lacks it).
    void findDepartment();

    // Shows the department finder; exec() unless replaced.
    std::function<int(TFFindDep&)> execFind;

protected:
    // mainTree: the main window's organisation tree, for the department finder.
    DepartmentReportWindow(const Services& services, TDMFirm& firm, const QTreeWidget* mainTree,
                           printing::ReleaseKind release, QWidget* parent);

    // The department box, named and wide.
    QComboBox* departmentBox(QWidget* parent);
    // ChIn.
    QCheckBox* withSubBox(QWidget* parent);
    // The finder button: "...", its hint, findDepartment on a click.
    void finderButton(QAbstractButton* button, const QString& name);
    // The bottom panel named panelName and the buttons at the foot.
    void addPanelAndButtons(const QString& panelName);
    // The departments of the operator's view, by the text column given.
    void fillDepartments(db::Transaction& tr, const QString& textColumn);

    // The window's report for "Создать".
    virtual void make(const Progress& progress) = 0;

    TDMFirm& m_firm;

private:
    const QTreeWidget* m_mainTree;
};
