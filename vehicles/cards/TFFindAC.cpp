/*
 * Collects one search condition from five fields, each with its own radio button, and reports
 * which of the two search buttons closed the dialog. Typing goes through choose(), which checks
 * the field's button and clears the other fields; state() then reads the field of the checked
 * button. Both search buttons end in close(), which accepts once the text passes its check. The
 * caller reads TFind and state() after Accepted.
 */
#include "vehicles/cards/TFFindAC.h"

#include "core/cardchange/cardmodel.h"
#include "shared/messages.h"
#include "vehicles/books/platevalidator.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFFindAC::TFFindAC(IMessages& messages, QWidget* parent) : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FFindAC"));
    setWindowTitle(QStringLiteral("Поиск"));
    const char* const items[] = {"По коду карты (hex)", "По коду карты (dec)", "По номеру карты",
                                 "По № автомобиля", "По ФИО водителя"};
    auto* radios = new QButtonGroup(this);
    auto* grid = new QGridLayout;
    // The index i ties a radio button to the field in the same grid row, and the order of the
    // lists below has to match it. state() also casts it to vehiclelist::FindMode, so a new item
    // must be placed alike in all of them.
    for (int i = 0; i < 5; ++i) {
        RBItem[i] = new QRadioButton(QString::fromUtf8(items[i]), this);
        radios->addButton(RBItem[i], i);
        grid->addWidget(RBItem[i], i, 0);
    }
    RBItem[0]->setChecked(true);
    EHex = new QLineEdit(this);
    EHex->setMaxLength(8);
    EDec = new QLineEdit(this);
    cardcode::setUpBoxes(EHex, EDec);
    ETab = new QLineEdit(this);
    ETab->setMaxLength(32);
    ENum = new QLineEdit(this);
    ENum->setMaxLength(20);
    ENum->setValidator(new PlateValidator(ENum));
    EFio = new QLineEdit(this);
    EFio->setMaxLength(64);
    const QList<QWidget*> fields{EHex, EDec, ETab, ENum, EFio};
    const char* const names[] = {"EHex", "EDec", "ETab", "ENum", "EFio"};
    for (int i = 0; i < 5; ++i) {
        fields[i]->setObjectName(QString::fromLatin1(names[i]));
        fields[i]->setMinimumWidth(200);
        grid->addWidget(fields[i], i, 1);
    }
    // textEdited is sent for the user's typing and not for clear(), so choose() does not set off
    // these slots for the fields it clears. Emptying a field by hand leaves the chosen item and
    // the other fields alone.
    for (QLineEdit* e : {EHex, EDec, ETab, ENum, EFio})
        connect(e, &QLineEdit::textEdited, this, [this, fields, e](const QString& text) {
            if (!text.isEmpty())
                choose(static_cast<int>(fields.indexOf(e)));
        });
    auto* box = new QDialogButtonBox(this);
    BBFind = box->addButton(QStringLiteral("Найти"), QDialogButtonBox::ActionRole);
    BBFindNext = box->addButton(QStringLiteral("Найти далее"), QDialogButtonBox::ActionRole);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BBFind->setObjectName(QStringLiteral("BBFind"));
    BBFindNext->setObjectName(QStringLiteral("BBFindNext"));
    BBFind->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(box);
    connect(BBFind, &QPushButton::clicked, this, [this] { close(1); });
    connect(BBFindNext, &QPushButton::clicked, this, [this] { close(2); });
    connect(box, &QDialogButtonBox::rejected, this, &TFFindAC::reject);
}

void TFFindAC::choose(int item)
{
    RBItem[item]->setChecked(true);
    const QList<QLineEdit*> texts{EHex, EDec, ETab, ENum, EFio};
    for (int i = 0; i < 5; ++i)
        if (i != item)
            texts[i]->clear();
}

vehiclelist::Find TFFindAC::state() const
{
    // The buttons exclude one another, so the loop stops at the checked one, and at 4 without
    // testing the last. Clicking a button clears nothing: with text in ETab and button 3 clicked,
    // the text returned is that of ENum.
    int item = 0;
    while (item < 4 && !RBItem[item]->isChecked())
        ++item;
    const QList<QLineEdit*> texts{EHex, EDec, ETab, ENum, EFio};
    // A code of either sign, as the card's CODE holds it.
    return {static_cast<vehiclelist::FindMode>(item), texts[item]->text().trimmed(),
            cardcode::decimalOrZero(EDec->text())};
}

// TFind is set before the check, so it counts only once the dialog is accepted. A decimal text
// that gives no code is refused with the converter's own message; an empty one, and the other
// modes, go to vehiclelist::findCheck.
void TFFindAC::close(int tFind)
{
    TFind = tFind;
    const vehiclelist::Find f = state();
    const cardcode::Decimal typed = cardcode::fromDecimal(f.text);
    const QString message = f.mode == vehiclelist::FindMode::Dec && !f.text.isEmpty() && !typed.code
                                ? typed.error
                                : vehiclelist::findCheck(f);
    if (!message.isEmpty()) {
        m_messages.error(message);
        return;
    }
    accept();
}
