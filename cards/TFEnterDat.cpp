/*
 * Shows the caller's text above a date box that starts at an offered date, and hands back the date
 * left there; ask() builds, fills, runs and reads the dialog in one call.
 */
#include "cards/TFEnterDat.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFEnterDat::TFEnterDat(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ввод даты"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("Укажите дату, до которой действителен пропуск:"), this);
    DE1 = new QDateEdit(this);
    DE1->setCalendarPopup(true);
    DE1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->setCenterButtons(true);
    BitBtn1 = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    BitBtn1->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(DE1);
    layout->addWidget(buttons);
}

QDate TFEnterDat::ask(const QString& label, const QDate& offered, QWidget* parent)
{
    TFEnterDat dialog(parent);
    dialog.Label1->setText(label);
    dialog.DE1->setDate(offered);
    // The result of exec() is not looked at: closing by Esc also returns the date then in the box,
    // so callers get no sign of a cancel.
    dialog.exec();
    return dialog.DE1->date();
}
