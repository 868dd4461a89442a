/*
 * Lets the user choose one criterion for the list of requests out of five, each a radio button
 * with its own list. Choosing in a list checks its button through listChosen, and checking a
 * button clears the lists of the other box through radioChecked, so the two handlers keep buttons
 * and lists in step. BBSetClick turns the checked pair into a Filter, has it checked by
 * filterWarning, and leaves it in m_result before accepting. BBClearClick empties everything and
 * keeps the dialog open.
 */
#include "visitors/requests/TFFiltrReq.h"

#include "core/org/TFFindDep.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/buttonbox.h"
#include "shared/keycaption.h"
#include "shared/messages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace requests;

namespace
{

QComboBox* list(QWidget* parent)
{
    auto* c = bookBox(parent);
    c->setMinimumWidth(280);
    return c;
}

// The text doubles as the item's data, so BBSetClick can read currentData from each list alike.
// The index is reset at the end because a combo box selects its first item by itself when it is
// filled.
void fill(QComboBox* combo, const QStringList& items)
{
    for (const QString& i : items)
        combo->addItem(i, i);
    combo->setCurrentIndex(-1);
}

// The key becomes the item's data; SBFindDepClick relies on this when it looks up a department by
// its code.
void fill(QComboBox* combo, const QList<Choice>& items)
{
    for (const Choice& c : items)
        combo->addItem(c.name, c.key);
    combo->setCurrentIndex(-1);
}

} // namespace

TFFiltrReq::TFFiltrReq(const FilterLists& lists, IMessages& messages, const QTreeWidget* tree,
                       QWidget* parent)
    : QDialog(parent), m_messages(messages), m_tree(tree)
{
    setWindowTitle(QStringLiteral("Фильтр"));
    auto* outer = new QGroupBox(QStringLiteral("Выбирать заявки"), this);
    RBOrg = new QRadioButton(QStringLiteral("По организации"), outer);
    RBOper = new QRadioButton(QStringLiteral("По оператору"), outer);
    RBWhom = new QRadioButton(QStringLiteral("По полю \"К кому\""), outer);
    ComboOrg = list(outer);
    ComboOper = list(outer);
    ComboWhom = list(outer);
    fill(ComboOrg, lists.orgs);
    fill(ComboOper, lists.opers);
    fill(ComboWhom, lists.whom);
    auto* inner = new QGroupBox(QStringLiteral("По полю \"Куда\""), outer);
    RBDepZ = new QRadioButton(QStringLiteral("в штатное подразделение"), inner);
    RBOrgZ = new QRadioButton(QStringLiteral("в стороннюю организацию"), inner);
    ComboDepZ = list(inner);
    ComboOrgZ = list(inner);
    fill(ComboDepZ, lists.deps);
    fill(ComboOrgZ, lists.alienOrgs);
    SBFindDep = new QToolButton(inner);
    SBFindDep->setText(QStringLiteral("..."));
    SBFindDep->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    auto* ig = new QGridLayout(inner);
    ig->addWidget(RBDepZ, 0, 0);
    ig->addWidget(ComboDepZ, 0, 1);
    ig->addWidget(SBFindDep, 0, 2);
    ig->addWidget(RBOrgZ, 1, 0);
    ig->addWidget(ComboOrgZ, 1, 1);
    auto* og = new QGridLayout(outer);
    og->addWidget(RBOrg, 0, 0);
    og->addWidget(ComboOrg, 0, 1);
    og->addWidget(RBOper, 1, 0);
    og->addWidget(ComboOper, 1, 1);
    og->addWidget(RBWhom, 2, 0);
    og->addWidget(ComboWhom, 2, 1);
    og->addWidget(inner, 3, 0, 1, 2);
    // The buttons sit in two group boxes, and Qt makes radio buttons exclusive only within one
    // parent. The shared group makes all five exclusive.
    m_group = new QButtonGroup(this);
    for (QRadioButton* r : {RBOrg, RBOper, RBWhom, RBDepZ, RBOrgZ}) {
        m_group->addButton(r);
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            // The signal also comes from the button being switched off; only the one switched on
            // should clear lists.
            if (on)
                radioChecked(r);
        });
    }
    for (QComboBox* c : {ComboOrg, ComboOper, ComboWhom, ComboDepZ, ComboOrgZ})
        connect(c, &QComboBox::activated, this, [this, c] { listChosen(c); });

    BBSet = new QPushButton(QStringLiteral("Установить"), this);
    BBSet->setObjectName(QStringLiteral("BBSet"));
    BBClear = new QPushButton(QStringLiteral("Очистить"), this);
    BBClear->setObjectName(QStringLiteral("BBClear"));
    BBCancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* box = new NoDefaultButtonBox(this);
    // The action role does not close the dialog, which lets BBSetClick keep it open when a value
    // is missing.
    box->addButton(BBSet, QDialogButtonBox::ActionRole);
    box->addButton(BBClear, QDialogButtonBox::ActionRole);
    box->addButton(BBCancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(outer);
    layout->addWidget(box);

    addKeyButtonCommand(this, BBSet, Qt::Key_F9, [this] { BBSetClick(); });
    addKeyButtonCommand(this, BBClear, Qt::Key_F12, [this] { BBClearClick(); });
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SBFindDep, &QToolButton::clicked, this, &TFFiltrReq::SBFindDepClick);
    execFindDep = [](TFFindDep& d) { return d.exec(); };
}

void TFFiltrReq::radioChecked(QRadioButton* radio)
{
    if (m_quiet)
        return;
    // Only the lists of the other box are cleared: RBDepZ empties the organization, operator and
    // "К кому" lists but leaves ComboOrgZ alone.
    const bool innerGroup = radio == RBDepZ || radio == RBOrgZ;
    const QList<QComboBox*> other = innerGroup ? QList<QComboBox*>{ComboOrg, ComboOper, ComboWhom}
                                               : QList<QComboBox*>{ComboDepZ, ComboOrgZ};
    for (QComboBox* c : other)
        c->setCurrentIndex(-1);
}

void TFFiltrReq::listChosen(QComboBox* combo)
{
    const QList<std::pair<QComboBox*, QRadioButton*>> pairs{{ComboOrg, RBOrg},
                                                            {ComboOper, RBOper},
                                                            {ComboWhom, RBWhom},
                                                            {ComboDepZ, RBDepZ},
                                                            {ComboOrgZ, RBOrgZ}};
    // Checking the button may run radioChecked at once. If ComboOper is chosen while RBDepZ is on,
    // RBOper goes on, radioChecked clears both inner lists, and the code below then clears
    // ComboOrg and ComboWhom.
    for (const auto& [c, r] : pairs)
        if (c == combo)
            r->setChecked(true);
    if (combo == ComboOrg || combo == ComboOper || combo == ComboWhom)
        for (QComboBox* c : {ComboOrg, ComboOper, ComboWhom})
            if (c != combo)
                c->setCurrentIndex(-1);
}

void TFFiltrReq::BBClearClick()
{
    m_quiet = true;
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop. m_quiet mutes radioChecked meanwhile, since all the lists are cleared below
    // anyway.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
    m_quiet = false;
    for (QComboBox* c : {ComboOrg, ComboOper, ComboWhom, ComboDepZ, ComboOrgZ})
        c->setCurrentIndex(-1);
}

void TFFiltrReq::SBFindDepClick()
{
    if (!m_tree)
        return;
    TFFindDep picker(m_tree, m_messages, this);
    if (execFindDep(picker) != QDialog::Accepted || picker.CdDep == 0)
        return;
    // A department that is not in the list gives -1, which leaves ComboDepZ empty and the buttons
    // as they were. For a found one listChosen is called by hand, because setCurrentIndex does not
    // send activated.
    const int at = ComboDepZ->findData(picker.CdDep);
    ComboDepZ->setCurrentIndex(at);
    if (at >= 0)
        listChosen(ComboDepZ);
}

void TFFiltrReq::BBSetClick()
{
    const QList<std::tuple<QRadioButton*, QComboBox*, FilterKind>> choices{
        {RBOrg, ComboOrg, FilterKind::Org},
        {RBOper, ComboOper, FilterKind::Oper},
        {RBWhom, ComboWhom, FilterKind::Whom},
        {RBDepZ, ComboDepZ, FilterKind::DepZ},
        {RBOrgZ, ComboOrgZ, FilterKind::OrgZ}};
    // The group is exclusive, so at most one pair gets past the test below. With no button checked
    // the loop runs out and the dialog stays open.
    for (const auto& [radio, combo, kind] : choices) {
        if (!radio->isChecked())
            continue;
        // A checked button with nothing chosen gives an empty value, on which filterWarning can
        // base its message.
        const Filter f{kind, combo->currentIndex() >= 0 ? combo->currentData() : QVariant()};
        const QString warning = filterWarning(f);
        if (!warning.isEmpty()) {
            m_messages.warning(warning);
            return;
        }
        // The result is stored before accept, so it is in place when exec returns to the caller.
        m_result = f;
        accept();
        return;
    }
}
