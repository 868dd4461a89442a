/*
 * Runs a modal dialog that confirms the issue or replacement of a card and collects its date,
 * level and reason. ask builds the dialog from the request, executes it and calls answer after
 * acceptance. BitBtn1Click stands between the "Да" button and accept, so a date that cannot be
 * read does not leave the dialog.
 */
#include "employees/cardeditor/TFGetCard.h"

#include "core/cardchange/cardmodel.h"
#include "shared/datefield.h"
#include "shared/help.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFGetCard::TFGetCard(const cardissue::GetCardRequest& request, const QDate& today, QWidget* parent)
    : QDialog(parent), m_today(today)
{
    setWindowTitle(request.replacement ? QStringLiteral("Замена карты") : QStringLiteral("Выдача карты"));
    help::setHelpContext(this, request.helpContext);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(request.question, this);
    Label1->setWordWrap(true);
    layout->addWidget(Label1);

    auto* form = new QFormLayout;
    DEDat = new DateField(this);
    DEDat->today = [today] { return today; };
    DEDat->setDate(request.date.isValid() ? request.date : today);
    DEDat->setEnabled(request.dateEnabled);
    form->addRow(QStringLiteral("Дата выдачи:"), DEDat);

    SpinLevel = new QSpinBox(this);
    // The range comes before the value because QSpinBox clamps: a requested level of 0 shows, and
    // is answered, as 1.
    SpinLevel->setRange(1, request.maxLevel);
    SpinLevel->setValue(request.level);
    form->addRow(QStringLiteral("Уровень доступа:"), SpinLevel);

    LRes = new QLabel(QStringLiteral("Причина замены:"), this);
    ComboRes = new QComboBox(this);
    ComboRes->addItems(reasonTexts());
    // Preselected for an issue too, where the box is hidden, so answer then gives the reason "1".
    ComboRes->setCurrentIndex(1);
    form->addRow(LRes, ComboRes);
    LRes->setVisible(request.replacement);
    ComboRes->setVisible(request.replacement);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setCenterButtons(true);
    // The button box emits accepted for YesRole and rejected for NoRole, which the two connections
    // below rely on.
    BitBtn1 = buttons->addButton(QStringLiteral("Да"), QDialogButtonBox::YesRole);
    BitBtn1->setDefault(true);
    BitBtn2 = buttons->addButton(QStringLiteral("Нет"), QDialogButtonBox::NoRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFGetCard::BitBtn1Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFGetCard::BitBtn1Click()
{
    if (!DEDat->acceptable()) {
        // messages may be null; the dialog then stays open without a text and just moves the focus
        // to the date.
        if (messages)
            checkDates(*messages, {DEDat});
        DEDat->setFocus();
        return;
    }
    if (DEDat->isEmpty())
        DEDat->setDate(m_today);
    accept();
}

cardissue::GetCardAnswer TFGetCard::answer() const
{
    cardissue::GetCardAnswer a;
    // answer can be called at any time, so an empty or unreadable date falls back to today here as
    // well.
    a.date = DEDat->date().isValid() ? DEDat->date() : m_today;
    a.level = SpinLevel->value();
    a.reason = QString::number(ComboRes->currentIndex());
    return a;
}

std::optional<cardissue::GetCardAnswer> TFGetCard::ask(const cardissue::GetCardRequest& request,
                                                       const QDate& today, QWidget* parent,
                                                       IMessages* messages)
{
    TFGetCard dialog(request, today, parent);
    dialog.messages = messages;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}
