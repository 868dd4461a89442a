#pragma once
// "Добавление в черный список": whether an employee (the first item,
// preselected) or a visitor is to be entered; "Далее" closes with OK and TP.

#include <QDialog>

class QPushButton;
class QRadioButton;

class TFChTipBL : public QDialog
{
    Q_OBJECT
public:
    explicit TFChTipBL(QWidget* parent = nullptr);

    QRadioButton* RBEmployee;
    QRadioButton* RBVisitor;
    QPushButton* BBNext;
    QPushButton* BBCancel;

    // True when a visitor is to be entered.
    bool TP = false;

    void BBNextClick();
};
