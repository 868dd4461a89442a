/*
 * Builds the surname prompt and turns the pressed button into a number in TFind. "Найти" and
 * "Найти далее" both close with accept(), so the caller tells them apart by TFind and not by the
 * dialog's result.
 */
#include "visitors/requests/TFFindFio.h"

#include "shared/actionbutton.h"
#include "shared/buttonbox.h"
#include "shared/keycaption.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFFindFio::TFFindFio(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Поиск"));
    EName = new QLineEdit(this);
    EName->setMinimumWidth(240);
    BBFind = new QPushButton(QStringLiteral("Найти"), this);
    BBNext = new QPushButton(QStringLiteral("Найти далее"), this);
    BBNext->setObjectName(QStringLiteral("BBNext"));
    BBCancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* box = new QDialogButtonBox(this);
    box->addButton(BBFind, QDialogButtonBox::AcceptRole);
    box->addButton(BBNext, QDialogButtonBox::ActionRole);
    box->addButton(BBCancel, QDialogButtonBox::RejectRole);
    // Enter in the surname field presses this button, so it gives TFind 1.
    BBFind->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("По фамилии"), EName);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
    connect(BBFind, &QPushButton::clicked, this, [this] {
        TFind = 1;
        accept();
    });
    addKeyButtonCommand(this, BBNext, Qt::Key_F3, [this] {
        TFind = 2;
        accept();
    });
    // Esc closes the dialog without a click here, so TFind keeps its old value unless the caller
    // zeroes it before the run.
    connect(BBCancel, &QPushButton::clicked, this, [this] {
        TFind = 0;
        reject();
    });
}
