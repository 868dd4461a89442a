#pragma once
// "Отчет "Списки дубликатов"": the choices of the duplicate passes report
// (employees/group/listdubl.h) and the spreadsheet application it fills, held
// while the window is open.

#include "core/office/reportwindow.h"
#include "employees/group/listdubl.h"

class QComboBox;
class QDateEdit;
class QRadioButton;
class TDMOper;

class TFListDubl : public ReportWindow
{
    Q_OBJECT
public:
    TFListDubl(const Services& services, TDMOper& oper, QWidget* parent = nullptr);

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
};
