/*
 * Offers three look-ups, each paired with a radio button, and turns the chosen pair into one
 * vehiclelist::Filter. Picking a value checks its button and empties the other look-ups, so values
 * do not pile up across conditions. BBSetClick takes the condition from state(), puts it to
 * vehiclelist::filterCheck and closes with Res filled; a refused condition leaves the dialog open.
 * Res is meaningful after Accepted, since cancelling does not write it.
 */
#include "vehicles/cards/TFFiltrAC.h"

#include "shared/bookbox.h"
#include "shared/messages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

QComboBox* lookUp(const QString& name, const QStringList& items, int rows, QWidget* parent)
{
    // A combo box makes its first item current once filled, so the index goes back to -1;
    // otherwise an untouched look-up would already hold a value.
    auto* c = bookBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setMaxVisibleItems(rows);
    c->setMinimumWidth(280);
    return c;
}

} // namespace

TFFiltrAC::TFFiltrAC(const QStringList& models, const QStringList& orgs, const QStringList& schemes,
                     IMessages& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FFiltrAC"));
    setWindowTitle(QStringLiteral("Фильтр"));
    auto* group = new QGroupBox(QStringLiteral("Выбирать пропуска"), this);
    RBMod = new QRadioButton(QStringLiteral("по марке автомобиля"), group);
    RBPart = new QRadioButton(QStringLiteral("по организации"), group);
    RBSch = new QRadioButton(QStringLiteral("по схеме проезда"), group);
    auto* radios = new QButtonGroup(this);
    for (QRadioButton* r : {RBMod, RBPart, RBSch})
        radios->addButton(r);
    ComboMod = lookUp(QStringLiteral("ComboMod"), models, 14, group);
    ComboPart = lookUp(QStringLiteral("ComboPart"), orgs, 14, group);
    ComboSch = lookUp(QStringLiteral("ComboSch"), schemes, 10, group);
    auto* g = new QGridLayout(group);
    // Captured by value below, because the slots outlive the constructor. QComboBox::activated
    // answers the user's choice and not setCurrentIndex, so emptying the other look-ups does not
    // run their slots in turn.
    const QList<std::pair<QRadioButton*, QComboBox*>> rows{
        {RBMod, ComboMod}, {RBPart, ComboPart}, {RBSch, ComboSch}};
    for (int i = 0; i < rows.size(); ++i) {
        g->addWidget(rows[i].first, i, 0);
        g->addWidget(rows[i].second, i, 1);
        // A value chosen in one look-up chooses its item and empties the others.
        connect(rows[i].second, &QComboBox::activated, this, [this, rows, i] {
            rows[i].first->setChecked(true);
            for (int j = 0; j < rows.size(); ++j)
                if (j != i)
                    rows[j].second->setCurrentIndex(-1);
        });
    }
    auto* box = new QDialogButtonBox(this);
    BBSet = box->addButton(QStringLiteral("Установить"), QDialogButtonBox::AcceptRole);
    BBClear = box->addButton(QStringLiteral("Очистить"), QDialogButtonBox::ResetRole);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BBSet->setObjectName(QStringLiteral("BBSet"));
    BBClear->setObjectName(QStringLiteral("BBClear"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &TFFiltrAC::BBSetClick);
    connect(box, &QDialogButtonBox::rejected, this, &TFFiltrAC::reject);
    // Leaves the dialog open and the radio button as it was: state() then still gives the chosen
    // kind, with an empty text.
    connect(BBClear, &QPushButton::clicked, this, [this] {
        for (QComboBox* c : {ComboMod, ComboPart, ComboSch})
            c->setCurrentIndex(-1);
    });
}

// Goes by the checked button, not by which look-up holds a value. No button is checked when the
// dialog opens, and the result is then a default Filter.
vehiclelist::Filter TFFiltrAC::state() const
{
    using vehiclelist::FilterKind;
    if (RBMod->isChecked())
        return {FilterKind::Model, ComboMod->currentText()};
    if (RBPart->isChecked())
        return {FilterKind::Org, ComboPart->currentText()};
    if (RBSch->isChecked())
        return {FilterKind::Scheme, ComboSch->currentText()};
    return {};
}

void TFFiltrAC::BBSetClick()
{
    const vehiclelist::Filter f = state();
    const QString message = vehiclelist::filterCheck(f);
    if (!message.isEmpty()) {
        m_messages.error(message);
        return;
    }
    Res = f;
    accept();
}
