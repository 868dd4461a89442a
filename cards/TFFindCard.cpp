#include "cards/TFFindCard.h"

#include "core/TMainDM.h"
#include "core/cardmodel.h"
#include "core/reader/cardpolling.h"
#include "core/reader/cardreader.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

TFFindCard::TFFindCard(const IniFile* ini, IMessages& messages, CardReader& reader, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_reader(reader)
{
    setWindowTitle(QStringLiteral("Поиск карты"));
    RBHex = new QRadioButton(QStringLiteral("Код карты, hex"), this);
    RBDec = new QRadioButton(QStringLiteral("Код карты, dec"), this);
    RBHex->setChecked(true);
    EHex = new QLineEdit(this);
    EDec = new QLineEdit(this);
    cardcode::setUpBoxes(EHex, EDec);
    GBFio = new QGroupBox(this);
    ChFio = new QCheckBox(QStringLiteral("По фамилии"), GBFio);
    EFio = new QLineEdit(GBFio);
    auto* fio = new QHBoxLayout(GBFio);
    fio->addWidget(ChFio);
    fio->addWidget(EFio);
    GBFio->setVisible(false);
    auto* buttons = new QDialogButtonBox(this);
    BBFind = buttons->addButton(QStringLiteral("Найти"), QDialogButtonBox::AcceptRole);
    BBFind->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    Timer1 = new QTimer(this);

    auto* grid = new QGridLayout;
    grid->addWidget(RBHex, 0, 0);
    grid->addWidget(EHex, 0, 1);
    grid->addWidget(RBDec, 1, 0);
    grid->addWidget(EDec, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(GBFio);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &TFFindCard::BBFindClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(EHex, &QLineEdit::textEdited, this, &TFFindCard::hexEdited);
    connect(EDec, &QLineEdit::textEdited, this, &TFFindCard::decEdited);
    connect(EFio, &QLineEdit::textEdited, this, [this] { ChFio->setChecked(true); });
    connect(EHex, &QLineEdit::returnPressed, this, &TFFindCard::BBFindClick);
    connect(EDec, &QLineEdit::returnPressed, this, &TFFindCard::BBFindClick);
    connect(EFio, &QLineEdit::returnPressed, this, &TFFindCard::BBFindClick);
    connect(Timer1, &QTimer::timeout, this, &TFFindCard::Timer1Timer);

    if (ini) {
        const ReaderSettings s = ReaderSettings::read(*ini);
        HID = s.hid;
        Timer1->setInterval(s.timeout);
        if (!s.port.isEmpty()) {
            QString reason;
            FStart = m_reader.open(s.port, reason);
            if (FStart)
                Timer1->start();
            else
                m_messages.warning(
                    QStringLiteral("Не удалось открыть порт считывателя \"%1\": %2.").arg(s.port, reason));
        }
    }
}

TFFindCard::~TFFindCard()
{
    Timer1->stop();
    if (FStart)
        m_reader.close();
}

int TFFindCard::RGch() const
{
    return RBDec->isChecked() ? 1 : 0;
}

void TFFindCard::Timer1Timer()
{
    QString code = m_reader.takeCode();
    if (code.isEmpty())
        return;
    if (HID)
        code = rotateHid(code);
    EDec->setText(QString::number(TMainDM::Hex2Dec(code)));
    decEdited();
}

void TFFindCard::hexEdited()
{
    RBHex->setChecked(true);
    EDec->setText(QStringLiteral("0"));
    ChFio->setChecked(false);
    EFio->clear();
}

void TFFindCard::decEdited()
{
    RBDec->setChecked(true);
    EHex->clear();
    ChFio->setChecked(false);
    EFio->clear();
}

void TFFindCard::BBFindClick()
{
    if (GBFio->isVisible() && ChFio->isChecked()) {
        if (EFio->text().trimmed().isEmpty()) {
            m_messages.information(QStringLiteral("Укажите фамилию посетителя!"));
            return;
        }
        accept();
        return;
    }
    if (RGch() == 1) {
        const cardcode::Decimal d =
            cardcode::fromDecimal(EDec->text().isEmpty() ? QStringLiteral("0") : EDec->text());
        if (!d.code) {
            m_messages.error(d.error);
            return;
        }
        accept();
        return;
    }
    if (EHex->text().isEmpty()) {
        m_messages.information(QStringLiteral("Укажите код карты!"));
        return;
    }
    accept();
}
