/*
 * Collects one search key for a card: a hex code, a decimal code or a surname. Typing a code, or a
 * card read while the window polls the reader, selects that kind of code and resets the other box
 * and the surname. BBFindClick() checks the chosen key and accepts; the search itself is left to
 * the caller, which reads RGch() and the boxes afterwards.
 */
#include "cards/TFFindCard.h"

#include "cards/cardpolling.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "core/reader/cardreader.h"
#include "shared/clock.h"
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
    : QDialog(parent), m_messages(messages)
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

    // No hold here: the moment of a read is not used.
    static SystemClock clock;
    // The clock is static, so it outlives this window and its polling; without an ini the default
    // ReaderSettings are used.
    m_polling = new CardPolling(reader, clock, messages, ini ? ReaderSettings::read(*ini) : ReaderSettings{},
                                {}, this);
    // setText() does not emit textEdited, so decEdited() is called by hand to select the decimal
    // code and drop a typed hex one or surname.
    m_polling->onCard = [this](const CardRead& read) {
        EDec->setText(QString::number(read.code));
        decEdited();
    };
    Timer1 = m_polling->timer();
    HID = m_polling->settings().hid;
    m_polling->start();
    FStart = m_polling->isOpen();
}

TFFindCard::~TFFindCard() = default;

int TFFindCard::RGch() const
{
    return RBDec->isChecked() ? 1 : 0;
}

void TFFindCard::Timer1Timer()
{
    m_polling->tick();
}

// Clearing and setting from code emit no textEdited, so this and decEdited() do not set each other
// off. The hex text is not converted; EDec just gets 0.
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
    // The surname comes first: when its group is visible and ticked, the codes are not checked at
    // all. A name of blanks only counts as empty.
    if (GBFio->isVisible() && ChFio->isChecked()) {
        if (EFio->text().trimmed().isEmpty()) {
            m_messages.information(QStringLiteral("Укажите фамилию посетителя!"));
            return;
        }
        accept();
        return;
    }
    // An empty decimal box is taken as 0 and not refused, unlike an empty hex box; a text that
    // gives no code keeps the window open with its error.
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
