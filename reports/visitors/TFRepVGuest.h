#pragma once
// "Выборочный отчет по посетителям": the filters of the selective visitor
// report (reports/visitors/repvguest.h); they stay between reports until
// "Очистить". The spreadsheet application is renewed before each report.

#include "reports/visitors/guestwindow.h"
#include "reports/visitors/repvguest.h"

class QCheckBox;
class QLineEdit;
class QTreeWidget;
class TDMFirm;

class TFRepVGuest : public GuestReportWindow
{
    Q_OBJECT
public:
    TFRepVGuest(const Services& services, TDMFirm& firm, TDMOper& oper, const QTreeWidget* tree,
                QWidget* parent = nullptr);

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

    // The department picker; returns the chosen department, 0 when none.
    std::function<int()> findDep;

    repvguest::Request request() const;
    void BBNextClick() override;
    void BBClearClick();
    void SBFindClick();
};
