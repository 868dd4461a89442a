/*
 * Shows the employee filter dialog and turns its controls into the filter kept in SRes. The
 * constructor lays out the controls and couples them by signals, so that picking a value ticks the
 * choice it belongs to and clears those that conflict with it; presetPlant and setDepartment lean
 * on the same signals. On confirmation BBSetClick checks the dates, takes a snapshot with state(),
 * passes it with the department-children function to listusers::buildSRes and accepts the dialog.
 * Clearing resets the controls but leaves the dialog open and SRes as it was.
 */
#include "employees/list/TFFiltr.h"

#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/datefield.h"
#include "shared/keycaption.h"
#include "shared/messages.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

QComboBox* lookupBox(const QList<QPair<int, QString>>& items, QWidget* parent)
{
    auto* box = bookBox(parent);
    for (const auto& item : items)
        box->addItem(item.second, item.first);
    // Qt makes the first item added to an empty combo box current, so the selection is taken back
    // to none; otherwise a box nobody touched would yield a key.
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

TFFiltr::TFFiltr(const FiltrLookups& lookups, listusers::DepChildren children, QWidget* parent)
    : QDialog(parent), m_children(std::move(children))
{
    setWindowTitle(QStringLiteral("Фильтр"));

    auto* depBox = new QGroupBox(this);
    RBDep = new QRadioButton(QStringLiteral("По подразделению"), depBox);
    RBOrg = new QRadioButton(QStringLiteral("По организации"), depBox);
    // The ids given here and to the other two groups are what state() passes on as RGDep, RGTip
    // and RGUser, so renumbering a button changes the filter it stands for.
    m_dep = new QButtonGroup(this);
    m_dep->addButton(RBDep, 0);
    m_dep->addButton(RBOrg, 1);
    ComboDep = lookupBox(lookups.departments, depBox);
    ChIn = new QCheckBox(QStringLiteral("Включая вложенные"), depBox);
    SBDep = new QToolButton(depBox);
    SBDep->setText(QStringLiteral("..."));
    SBDep->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    ComboOrg = lookupBox(lookups.organisations, depBox);
    auto* depGrid = new QGridLayout(depBox);
    depGrid->addWidget(RBDep, 0, 0);
    depGrid->addWidget(ComboDep, 0, 1);
    depGrid->addWidget(SBDep, 0, 2);
    depGrid->addWidget(ChIn, 1, 1);
    depGrid->addWidget(RBOrg, 2, 0);
    depGrid->addWidget(ComboOrg, 2, 1, 1, 2);

    RBPlant = new QRadioButton(QStringLiteral("По предприятию"), this);
    // This button belongs to no group. Without auto-exclusion it can be switched off on its own,
    // by a click or by the handlers below.
    RBPlant->setAutoExclusive(false);
    ComboPlant = lookupBox(lookups.plants, this);

    auto* tipBox = new QGroupBox(QStringLiteral("По типу пользователя"), this);
    RBTip = new QRadioButton(QStringLiteral("Тип"), tipBox);
    RBStaff = new QRadioButton(QStringLiteral("Все штатные"), tipBox);
    RBOutside = new QRadioButton(QStringLiteral("Все сторонние"), tipBox);
    m_tip = new QButtonGroup(this);
    m_tip->addButton(RBTip, 0);
    m_tip->addButton(RBStaff, 1);
    m_tip->addButton(RBOutside, 2);
    ComboTip = lookupBox(lookups.types, tipBox);
    auto* tipGrid = new QGridLayout(tipBox);
    tipGrid->addWidget(RBTip, 0, 0);
    tipGrid->addWidget(ComboTip, 0, 1);
    tipGrid->addWidget(RBStaff, 1, 0);
    tipGrid->addWidget(RBOutside, 2, 0);

    ChLevel = new QCheckBox(QStringLiteral("По уровню доступа"), this);
    SLevel = new QSpinBox(this);
    SLevel->setRange(0, 256);
    ChCard = new QCheckBox(QStringLiteral("По дате выдачи карты"), this);
    DE1 = new DateField(this);
    DE2 = new DateField(this);

    auto* userBox = new QGroupBox(QStringLiteral("Выбирать пользователей"), this);
    auto* userLayout = new QVBoxLayout(userBox);
    m_user = new QButtonGroup(this);
    const QStringList users{QStringLiteral("Всех"), QStringLiteral("Заблокированных"),
                            QStringLiteral("Заблокированных с отсрочкой"), QStringLiteral("С пропусками"),
                            QStringLiteral("Без пропусков")};
    for (int i = 0; i < users.size(); ++i) {
        auto* rb = new QRadioButton(users[i], userBox);
        m_user->addButton(rb, i);
        userLayout->addWidget(rb);
        RGUser << rb;
    }
    RGUser.first()->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    BBSet = buttons->addButton(QStringLiteral("Установить"), QDialogButtonBox::AcceptRole);
    BBClear = buttons->addButton(QStringLiteral("Очистить"), QDialogButtonBox::ResetRole);
    BBCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BBSet->setDefault(true);
    BBSet->setObjectName(QStringLiteral("BBSet"));
    BBClear->setObjectName(QStringLiteral("BBClear"));
    BBCancel->setObjectName(QStringLiteral("BBCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(RBPlant, 0, 0);
    grid->addWidget(ComboPlant, 0, 1);
    grid->addWidget(ChLevel, 1, 0);
    grid->addWidget(SLevel, 1, 1);
    grid->addWidget(ChCard, 2, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("с"), this));
    dates->addWidget(DE1);
    dates->addWidget(new QLabel(QStringLiteral("по"), this));
    dates->addWidget(DE2);
    grid->addLayout(dates, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(depBox);
    layout->addLayout(grid);
    layout->addWidget(tipBox);
    layout->addWidget(userBox);
    layout->addWidget(buttons);

    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The button box's accepted signal is left unconnected: confirming has to go through
    // BBSetClick, which may refuse the dates and must build SRes before the dialog closes.
    addKeyButtonCommand(this, BBSet, Qt::Key_F9, [this] { BBSetClick(); });
    addKeyButtonCommand(this, BBClear, Qt::Key_F12, [this] { BBClearClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(SBDep, &QToolButton::clicked, this, &TFFiltr::SBDepClick);

    // Coupling of the controls.
    connect(ComboDep, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Clearing a box also fires this signal, with -1. Ignoring it stops the department and
        // organisation handlers, which clear each other, from ticking the wrong button.
        if (i < 0)
            return;
        RBDep->setChecked(true);
        ComboOrg->setCurrentIndex(-1);
    });
    connect(ComboOrg, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            return;
        RBOrg->setChecked(true);
        ComboDep->setCurrentIndex(-1);
        // An organisation excludes a plant. The plant handler ignores -1, so clearing its box does
        // not untick RBPlant and that has to be done separately.
        ComboPlant->setCurrentIndex(-1);
        RBPlant->setChecked(false);
    });
    connect(ComboPlant, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            RBPlant->setChecked(true);
    });
    connect(ComboTip, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            RBTip->setChecked(true);
    });
    // Choosing all staff drops the single type. Picking a type later ticks RBTip, and the
    // exclusive group then unticks this button.
    connect(RBStaff, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ComboTip->setCurrentIndex(-1);
    });
    connect(RBOutside, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        ComboTip->setCurrentIndex(-1);
        ComboPlant->setCurrentIndex(-1);
        RBPlant->setChecked(false);
    });
    connect(SLevel, &QSpinBox::valueChanged, this, [this](int v) {
        // Zero is ignored so that BBClearClick can reset the value without ticking the box again.
        // Going back to 0 by hand likewise leaves the box as it is.
        if (v > 0)
            ChLevel->setChecked(true);
    });
    // A date typed or picked ticks its box.
    for (DateField* edit : {DE1, DE2})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            // Text that is not yet a full date does nothing, and emptying a field does not untick
            // the box.
            if (edit->date().isValid())
                ChCard->setChecked(true);
        });
}

void TFFiltr::selectIn(QComboBox* box, const QVariant& key)
{
    // findData gives -1 for an unknown key, so such a key clears the selection.
    box->setCurrentIndex(box->findData(key));
}

// A null variant means nothing is selected, which keeps that case apart from an item whose key is
// 0.
QVariant TFFiltr::keyOf(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QVariant() : box->currentData();
}

void TFFiltr::setDate(DateField* edit, const QDate& date)
{
    edit->setDate(date);
}

void TFFiltr::uncheck(QButtonGroup* group)
{
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted for
    // the loop and then restored.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

listusers::FilterState TFFiltr::state() const
{
    listusers::FilterState s;
    // checkedId() is -1 when no button of the group is checked, and RGDep and RGTip carry that on
    // as "no choice". RGUser is raised to 0 instead, the first button. Keys and values are copied
    // whether or not their button or box is ticked.
    s.RGDep = m_dep->checkedId();
    s.dep = keyOf(ComboDep);
    s.ChIn = ChIn->isChecked();
    s.org = keyOf(ComboOrg);
    s.RBPlant = RBPlant->isChecked();
    s.plant = keyOf(ComboPlant);
    s.RGTip = m_tip->checkedId();
    s.tip = keyOf(ComboTip);
    s.ChLevel = ChLevel->isChecked();
    s.SLevel = SLevel->value();
    s.ChCard = ChCard->isChecked();
    s.DE1 = DE1->date();
    s.DE2 = DE2->date();
    s.RGUser = std::max(0, m_user->checkedId());
    return s;
}

void TFFiltr::presetPlant(int plantId)
{
    selectIn(ComboPlant, plantId);
    // The combo's handler ticks the button only when the index changes to a real item. Ticking it
    // here also covers a plant that was already current or is not in the list; in the latter case
    // state() reports a null plant.
    RBPlant->setChecked(true);
}

void TFFiltr::setDepartment(int code)
{
    // Selecting the item is enough: the box's handler ticks RBDep and clears the organisation. A
    // code not in the list just clears the department.
    selectIn(ComboDep, code);
}

void TFFiltr::SBDepClick()
{
    if (!pickDepartment)
        return;
    const int code = pickDepartment();
    // A result of 0 or less leaves the current department as it was.
    if (code > 0)
        setDepartment(code);
}

void TFFiltr::BBSetClick()
{
    // The date check runs only when messages is set. A refusal leaves the dialog open and SRes
    // unchanged.
    if (messages && !checkDates(*messages, {DE1, DE2}))
        return;
    SRes = listusers::buildSRes(state(), m_children);
    accept();
}

void TFFiltr::BBClearClick()
{
    ComboDep->setCurrentIndex(-1);
    ComboOrg->setCurrentIndex(-1);
    ComboPlant->setCurrentIndex(-1);
    // The combo handlers ignore -1, so clearing the boxes leaves the radio buttons ticked and both
    // groups need clearing themselves. The empty dates and the zero level set below are ignored by
    // their handlers too, so nothing ticks itself again.
    uncheck(m_dep);
    uncheck(m_tip);
    ComboTip->setCurrentIndex(-1);
    setDate(DE1, {});
    setDate(DE2, {});
    ChIn->setChecked(false);
    RBPlant->setChecked(false);
    ChLevel->setChecked(false);
    ChCard->setChecked(false);
    SLevel->setValue(0);
    RGUser.first()->setChecked(true);
}
