/*
 * Asks which kind of person is to be added and leaves the answer in TP for the caller to read
 * after the dialog is accepted.
 */
#include "visitors/blacklist/TFChTipBL.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFChTipBL::TFChTipBL(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Добавление в черный список"));
    auto* group = new QGroupBox(QStringLiteral("Добавить в черный список"), this);
    RBEmployee =
        new QRadioButton(QStringLiteral("штатного сотрудника или сотрудника организации-арендатора"), group);
    RBVisitor = new QRadioButton(QStringLiteral("посетителя"), group);
    // The two buttons share a parent and so exclude each other; with one checked from the start,
    // there is always an answer.
    RBEmployee->setChecked(true);
    auto* items = new QVBoxLayout(group);
    items->addWidget(RBEmployee);
    items->addWidget(RBVisitor);
    auto* buttons = new QDialogButtonBox(this);
    BBNext = buttons->addButton(QStringLiteral("Далее"), QDialogButtonBox::AcceptRole);
    BBCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFChTipBL::BBNextClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFChTipBL::BBNextClick()
{
    // TP is set only here, so after a cancel it is still false, the same as for an employee;
    // callers must test the dialog's result first.
    TP = RBVisitor->isChecked();
    accept();
}
