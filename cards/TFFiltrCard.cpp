#include "cards/TFFiltrCard.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFFiltrCard::TFFiltrCard(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Фильтр"));
    auto* box = new QGroupBox(QStringLiteral("Показывать"), this);
    RBAll = new QRadioButton(QStringLiteral("Все"), box);
    RBFree = new QRadioButton(QStringLiteral("Только свободные"), box);
    RBLost = new QRadioButton(QStringLiteral("Только неисправные"), box);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {RBAll, RBFree, RBLost})
        group->addButton(b);
    auto* v = new QVBoxLayout(box);
    v->addWidget(RBAll);
    v->addWidget(RBFree);
    v->addWidget(RBLost);
    auto* ok = new QPushButton(QStringLiteral("Установить"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
}

int TFFiltrCard::choice() const
{
    if (RBAll->isChecked())
        return 0;
    if (RBFree->isChecked())
        return 1;
    if (RBLost->isChecked())
        return 2;
    return -1;
}
