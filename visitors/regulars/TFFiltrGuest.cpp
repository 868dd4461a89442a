/*
 * Asks for the two conditions of the visitor filter and hands them back as one Filter. The inputs
 * are gathered by choice(), judged by filterWarning, and copied to m_result when there is no
 * warning. The caller reads result() after the dialog was accepted; a cancel leaves it as it was.
 */
#include "visitors/regulars/TFFiltrGuest.h"

#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/buttonbox.h"
#include "shared/keycaption.h"
#include "shared/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace regulars;

TFFiltrGuest::TFFiltrGuest(const QList<Choice>& plants, const QStringList& orgs, IMessages& messages,
                           QWidget* parent)
    : QDialog(parent), m_messages(messages)
{
    setWindowTitle(QStringLiteral("Фильтр"));
    ChPlant = new QCheckBox(QStringLiteral("По предприятию заявителя"), this);
    ComboPlant = bookBox(this);
    for (const Choice& c : plants)
        ComboPlant->addItem(c.name, c.key);
    // Adding the first item to an empty combo box selects it, so the selection is cleared;
    // otherwise the first enterprise would look chosen.
    ComboPlant->setCurrentIndex(-1);
    ChOrg = new QCheckBox(QStringLiteral("По организации"), this);
    ComboOrg = bookBox(this);
    ComboOrg->addItems(orgs);
    ComboOrg->setCurrentIndex(-1);
    for (QComboBox* c : {ComboPlant, ComboOrg})
        c->setMinimumWidth(300);

    BBSet = new QPushButton(QStringLiteral("Установить"), this);
    BBSet->setObjectName(QStringLiteral("BBSet"));
    BBCancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* box = new NoDefaultButtonBox(this);
    // ActionRole does not close the dialog by itself, which leaves BBSetClick free to refuse.
    box->addButton(BBSet, QDialogButtonBox::ActionRole);
    box->addButton(BBCancel, QDialogButtonBox::RejectRole);

    auto* grid = new QGridLayout;
    grid->addWidget(ChPlant, 0, 0);
    grid->addWidget(ComboPlant, 1, 0);
    grid->addWidget(ChOrg, 2, 0);
    grid->addWidget(ComboOrg, 3, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(box);

    // activated fires for the user's choice, not for setCurrentIndex, so filling the lists from
    // code does not tick the boxes.
    connect(ComboPlant, &QComboBox::activated, this, [this] { ChPlant->setChecked(true); });
    connect(ComboOrg, &QComboBox::activated, this, [this] { ChOrg->setChecked(true); });
    addKeyButtonCommand(this, BBSet, Qt::Key_F9, [this] { BBSetClick(); });
    // The dialog's own cancel key rejects; the caption names it.
    BBCancel->setText(keyCaption(BBCancel->text(), QKeySequence(QKeySequence::Cancel)));
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::reject);
}

Filter TFFiltrGuest::choice() const
{
    Filter f;
    f.byPlant = ChPlant->isChecked();
    // No selection gives an invalid value, which lets a ticked box without a choice be recognised.
    f.plant = ComboPlant->currentIndex() >= 0 ? ComboPlant->currentData() : QVariant();
    f.byOrg = ChOrg->isChecked();
    f.org = ComboOrg->currentIndex() >= 0 ? ComboOrg->currentText() : QString();
    return f;
}

void TFFiltrGuest::BBSetClick()
{
    const Filter f = choice();
    const QString warning = filterWarning(f);
    if (!warning.isEmpty()) {
        m_messages.warning(warning);
        return;
    }
    // Stored before accept(), so the result is in place when the caller's exec() returns.
    m_result = f;
    accept();
}
