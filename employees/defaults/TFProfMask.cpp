/*
 * Lets the operator pick a profession and a set of doors and writes that mask to the staffing
 * positions of the profession. The chosen plant only narrows the list of professions: plantChanged
 * refills ComboProf, and the update itself gets just the profession and the mask. BBRunClick
 * checks the choice, runs staffing::professionMask under a wait window and reports the outcome.
 */
#include "employees/defaults/TFProfMask.h"

#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardpush.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/plants.h"
#include "employees/defaults/staffing.h"
#include "shared/TFWait.h"
#include "shared/bookbox.h"
#include "shared/messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFProfMask::TFProfMask(TMainDM& dm, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_messages(messages)
{
    setObjectName(QStringLiteral("FProfMask"));
    setWindowTitle(QStringLiteral("Присвоение маски проходов по умолчанию по коду профессии"));
    const TOperatorSession& session = dm.session();
    ComboPlant = bookBox(this);
    ComboPlant->setObjectName(QStringLiteral("ComboPlant"));
    ComboProf = bookBox(this);
    ComboProf->setObjectName(QStringLiteral("ComboProf"));
    Doors = new DoorCheckList(this);
    auto* buttons = new QDialogButtonBox(this);
    BBRun = buttons->addButton(QStringLiteral("Выполнить"), QDialogButtonBox::AcceptRole);
    BBRun->setObjectName(QStringLiteral("BBRun"));
    BBExit = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    BBExit->setObjectName(QStringLiteral("BBExit"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Предприятие:"), ComboPlant);
    form->addRow(QStringLiteral("Выберите профессию:"), ComboProf);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Доступные турникеты"), this));
    layout->addWidget(Doors);
    layout->addWidget(buttons);

    for (const plants::Plant& p : plants::read(dm.database()))
        ComboPlant->addItem(p.name, p.id);
    // An operator who is not a super administrator is held to his own plant by the disabled box.
    // If findData does not find the plant, the index is -1, the current data is null and
    // plantChanged lists professions without a plant filter.
    const int plant = session.IsSuperAdmin ? 0 : session.OperPlantId;
    ComboPlant->setCurrentIndex(ComboPlant->findData(plant));
    ComboPlant->setEnabled(session.IsSuperAdmin);
    // Called by hand because the signal is connected only further down; otherwise the profession
    // list would start empty.
    plantChanged();
    {
        db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
        Doors->buildMaskList(tr, session);
        tr.commit();
    }
    connect(ComboPlant, &QComboBox::currentIndexChanged, this, &TFProfMask::plantChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFProfMask::BBRunClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFProfMask::plantChanged()
{
    ComboProf->clear();
    const QVariant plant = ComboPlant->currentData();
    for (const auto& [id, name] : staffing::professions(
             m_dm.database(), plant.isNull() ? std::nullopt : std::optional<int>(plant.toInt())))
        ComboProf->addItem(name, id);
    // Adding to an empty box makes its first item current. Resetting to -1 forces a deliberate
    // choice, so that a change of plant cannot leave another profession selected unnoticed.
    ComboProf->setCurrentIndex(-1);
}

void TFProfMask::setProfession(int professionId)
{
    ComboProf->setCurrentIndex(ComboProf->findData(professionId));
}

// No selection gives 0, which BBRunClick refuses together with negative ids.
int TFProfMask::profession() const
{
    return ComboProf->currentIndex() < 0 ? 0 : ComboProf->currentData().toInt();
}

bool TFProfMask::BBRunClick()
{
    if (profession() <= 0) {
        m_messages.error(QStringLiteral("Выберите профессию!"));
        return false;
    }
    try {
        // The wait window belongs to the try block, so it is gone before an error or the success
        // message appears.
        TFWait wait(this);
        wait.showWith(QStringLiteral("Ждите! Идет обновление..."));
        staffing::professionMask(m_dm.database(), profession(), Doors->mask());
    } catch (const std::exception& e) {
        // When handleLostConnection returns true the loss has been dealt with there, and a second
        // message is not shown.
        if (const auto* d = dynamic_cast<const db::Error*>(&e); d && m_dm.handleLostConnection(*d))
            return false;
        m_messages.error(cardpush::errorText(e));
        return false;
    }
    m_messages.information(QStringLiteral("Обновление выполнено!"));
    return true;
}
