/*
 * Modal dialog that asks for a new card expiry date and, when the caller allows it, whether to
 * unblock cards. The accept button goes through a date check that can keep the dialog open; after
 * acceptance the caller reads date() and unblock().
 */
#include "employees/expiry/TFParTermin.h"

#include "employees/expiry/termin.h"
#include "shared/messages.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

TFParTermin::TFParTermin(IMessages& messages, const QDate& today, bool showUnblock, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_today(today)
{
    setWindowTitle(QStringLiteral("Увеличение срока действия карт"));
    DEDate = new QDateEdit(termin::proposedDate(today), this);
    DEDate->setCalendarPopup(true);
    DEDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ChUnblock = new QCheckBox(QStringLiteral("Разблокировать заблокированные карты"), this);
    ChUnblock->setVisible(showUnblock);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Продлить срок действия карт до:"), DEDate);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Выполнить"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFParTermin::BBOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ChUnblock);
    layout->addWidget(buttons);
}

QDate TFParTermin::date() const
{
    return DEDate->date();
}

bool TFParTermin::unblock() const
{
    // isHidden() tells whether the box itself was hidden, so the answer still holds once exec()
    // has closed the dialog; isVisible() would then be false.
    return !ChUnblock->isHidden() && ChUnblock->isChecked();
}

void TFParTermin::BBOkClick()
{
    // A refused date warns and returns before accept(), leaving the dialog open for correction.
    if (!termin::dateAccepted(date(), m_today)) {
        m_messages.warning(termin::dateRefusedText());
        return;
    }
    accept();
}
