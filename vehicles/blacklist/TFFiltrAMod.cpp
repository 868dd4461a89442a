/*
 * Lets the user pick one make from a list the caller has read, so the dialog needs no database.
 * BBSetClick copies the choice into CM and NM and accepts; the caller reads them only after
 * Accepted, as they keep their initial values otherwise.
 */
#include "vehicles/blacklist/TFFiltrAMod.h"

#include "shared/bookbox.h"
#include "shared/messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFFiltrAMod::TFFiltrAMod(const QList<std::pair<int, QString>>& models, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FFiltrAMod"));
    setWindowTitle(QStringLiteral("Фильтр"));
    auto* group = new QGroupBox(QStringLiteral("Выбирать по марке транспортного средства "), this);
    CBModel = bookBox(group);
    CBModel->setObjectName(QStringLiteral("CBModel"));
    CBModel->setMaxVisibleItems(14);
    CBModel->setMinimumWidth(280);
    // The code travels as the item's data, so BBSetClick gets it from the chosen item without a
    // second lookup.
    for (const auto& [code, name] : models)
        CBModel->addItem(name, code);
    // A combo box selects its first item as soon as one is added; this undoes it, so that a make
    // has to be chosen on purpose.
    CBModel->setCurrentIndex(-1);
    auto* g = new QVBoxLayout(group);
    g->addWidget(CBModel);
    BBSet = new QPushButton(QStringLiteral("Установить"), this);
    BBSet->setObjectName(QStringLiteral("BBSet"));
    BBSet->setToolTip(QStringLiteral("Установить фильтр"));
    BBClear = new QPushButton(QStringLiteral("Очистить"), this);
    BBClear->setObjectName(QStringLiteral("BBClear"));
    BBClear->setToolTip(QStringLiteral("Очистить условия фильтра"));
    BBCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BBSet);
    buttons->addWidget(BBClear);
    buttons->addStretch();
    buttons->addWidget(BBCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(BBSet, &QPushButton::clicked, this, &TFFiltrAMod::BBSetClick);
    // Clearing only empties the choice and keeps the dialog open; it does not lift a filter
    // already set in the calling window.
    connect(BBClear, &QPushButton::clicked, this, [this] { CBModel->setCurrentIndex(-1); });
    connect(BBCancel, &QPushButton::clicked, this, &TFFiltrAMod::reject);
}

void TFFiltrAMod::BBSetClick()
{
    // Index -1 means no choice, either from the start or after clearing. The dialog stays open for
    // another try.
    if (CBModel->currentIndex() < 0) {
        m_messages.error(QStringLiteral("Укажите марку транспортного средства!"));
        return;
    }
    CM = CBModel->currentData().toInt();
    NM = CBModel->currentText();
    accept();
}
