#pragma once
// "Отчет по сторонним организациям": the choice of the outside organisations
// report (reports/orgs/reporg.h) and the spreadsheet application held from
// the first report until the window closes.

#include "core/office/reportwindow.h"
#include "reports/orgs/reporg.h"

class QComboBox;
class QRadioButton;

class TFRepOrg : public ReportWindow
{
    Q_OBJECT
public:
    explicit TFRepOrg(const Services& services, QWidget* parent = nullptr);

    QRadioButton* RBAll;
    QRadioButton* RBOrg;
    QComboBox* ComboOrg;
    QPushButton* BBNext;
    QPushButton* BBClose;

    reporg::Request request() const;
    // "Создать".
    void BBNextClick();
};
