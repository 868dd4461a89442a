/*
 * Lets the operator pick one of three list filters and reports the pick as a number through
 * choice(), which the caller reads after the dialog is accepted.
 */
#include "cards/TFFiltrCard.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

TFFiltrCard::TFFiltrCard(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Фильтр"));
    auto* box = new QGroupBox(QStringLiteral("Показывать"), this);
    RBAll = new QRadioButton(QStringLiteral("Все"), box);
    RBFree = new QRadioButton(QStringLiteral("Только свободные"), box);
    RBLost = new QRadioButton(QStringLiteral("Только неисправные"), box);
    // The group is exclusive by default, so at most one button is checked and the order of the
    // tests in choice() does not matter.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {RBAll, RBFree, RBLost})
        group->addButton(b);
    auto* v = new QVBoxLayout(box);
    v->addWidget(RBAll);
    v->addWidget(RBFree);
    v->addWidget(RBLost);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Установить"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);
}

int TFFiltrCard::choice() const
{
    if (RBAll->isChecked())
        return 0;
    if (RBFree->isChecked())
        return 1;
    if (RBLost->isChecked())
        return 2;
    // No button is checked at the start, so accepting at once gets here; TFFreeCard then leaves
    // its filter alone.
    return -1;
}
