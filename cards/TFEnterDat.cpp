#include "cards/TFEnterDat.h"

#include <QDateEdit>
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
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(DE1);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
}

QDate TFEnterDat::ask(const QString& label, const QDate& offered, QWidget* parent)
{
    TFEnterDat dialog(parent);
    dialog.Label1->setText(label);
    dialog.DE1->setDate(offered);
    dialog.exec();
    return dialog.DE1->date();
}
