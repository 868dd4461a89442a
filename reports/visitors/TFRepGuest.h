#pragma once
// "Отчет о посетителях": the choices of the visitor report
// (reports/visitors/repguest.h); the spreadsheet application is renewed
// before each report.

#include "reports/visitors/guestwindow.h"
#include "reports/visitors/repguest.h"

#include <array>

class QButtonGroup;
class QCheckBox;

class TFRepGuest : public GuestReportWindow
{
    Q_OBJECT
public:
    TFRepGuest(const Services& services, TDMOper& oper, QWidget* parent = nullptr);

    QComboBox* ComboPlant;
    QToolButton* SB1;
    QButtonGroup* RGZL;
    QButtonGroup* RGTip;
    QComboBox* ComboSort;
    // ChDT ... ChComm, in the order of repguest::Column.
    std::array<QCheckBox*, repguest::ColumnCount> columnBoxes;

    repguest::Request request() const;
    void BBNextClick() override;
};
