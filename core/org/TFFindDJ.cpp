/*
 * Builds a search dialog that takes either a name or a code and keeps text in only one of its two
 * edits. Typing, a click on a radio button and setRGch() each choose the mode and clear the other
 * edit. BBFindClick() then checks the edit of the chosen mode before accepting.
 */
#include "core/org/TFFindDJ.h"

#include "shared/messages.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFFindDJ::TFFindDJ(IMessages& messages, QWidget* parent) : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FFindDJ"));
    setWindowTitle(QStringLiteral("Поиск"));
    RByName = new QRadioButton(QStringLiteral("По наименованию"), this);
    RByCode = new QRadioButton(QStringLiteral("По коду"), this);
    m_group = new QButtonGroup(this);
    m_group->addButton(RByName, 0);
    m_group->addButton(RByCode, 1);
    RByName->setChecked(true);
    EName = new QLineEdit(this);
    EName->setObjectName(QStringLiteral("EName"));
    EKod = new QLineEdit(this);
    EKod->setObjectName(QStringLiteral("EKod"));
    auto* buttons = new QDialogButtonBox(this);
    BBFind = buttons->addButton(QStringLiteral("Найти"), QDialogButtonBox::AcceptRole);
    BBFind->setObjectName(QStringLiteral("BBFind"));
    BBFind->setDefault(true);
    BBCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(RByName, 0, 0);
    grid->addWidget(EName, 0, 1);
    grid->addWidget(RByCode, 1, 0);
    grid->addWidget(EKod, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // textEdited reports typing only, not clear() or setText(), so emptying the other edit does
    // not set off its handler and switch the mode back.
    connect(EName, &QLineEdit::textEdited, this, [this] {
        RByName->setChecked(true);
        EKod->clear();
    });
    connect(EKod, &QLineEdit::textEdited, this, [this] {
        RByCode->setChecked(true);
        EName->clear();
    });
    // The ids are those given to addButton(), the same 0 and 1 that RGch() returns.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { (id == 0 ? EKod : EName)->clear(); });
    // Enter in either edit reaches "Найти" as the default button.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFFindDJ::BBFindClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int TFFindDJ::RGch() const
{
    return RByCode->isChecked() ? 1 : 0;
}

// setChecked() does not raise idClicked, so the other edit is cleared here. An index other than 1
// means by name.
void TFFindDJ::setRGch(int index)
{
    (index == 1 ? RByCode : RByName)->setChecked(true);
    (index == 1 ? EName : EKod)->clear();
}

void TFFindDJ::BBFindClick()
{
    // Returning without accept() keeps the dialog open with its contents.
    if (RGch() == 0 && EName->text().isEmpty()) {
        m_messages.error(QStringLiteral("Укажите наименование!"));
        return;
    }
    if (RGch() == 1 && EKod->text().isEmpty()) {
        m_messages.error(QStringLiteral("Укажите код!"));
        return;
    }
    accept();
}
