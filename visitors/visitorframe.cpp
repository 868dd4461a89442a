/*
 * Builds the input groups the visitor forms share and carries clicks and choices between those
 * inputs and the window derived from it. The builder methods create the widgets and connectFrame()
 * wires them, so it comes last, and buttonBox() needs the button saveButton() makes. Choices in
 * the combos and the save go to virtual methods of the window, while the photo and department
 * pickers run here and hand on only their result. Item 0 of each filled choice list is empty and
 * stands for nothing chosen, which selectKey() and the reading of the form build on.
 */
#include "visitors/visitorframe.h"

#include "core/data/session.h"
#include "core/org/TFFindDep.h"
#include "photo/TFLPhoto.h"
#include "photo/pictops.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/buttonbox.h"
#include "shared/errorreport.h"
#include "shared/keycaption.h"
#include "shared/messages.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace
{

// The empty first item carries a null key, so choices.at(0) lands at index 1. Code that goes from
// a choice to its item has to add that one.
void fillChoices(QComboBox* combo, const QList<whom::Choice>& choices)
{
    combo->clear();
    combo->addItem(QString(), QVariant());
    for (const whom::Choice& c : choices)
        combo->addItem(c.name, c.key);
}

// The list only suggests: NoInsert keeps typed text from becoming an item, and index -1 starts the
// field blank instead of on the first suggestion. setEditable() has to come before lineEdit(),
// which is null for a combo that is not editable.
QComboBox* editableList(const QStringList& items, int length, QWidget* parent)
{
    auto* c = bookBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->lineEdit()->setMaxLength(length);
    return c;
}

QLineEdit* line(int length, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setMaxLength(length);
    return e;
}

} // namespace

// Session, messages and errors are kept as references and the tree as a plain pointer, so they
// must outlive the window. Both pickers are replaceable functions, which lets a caller run the
// form without opening the real dialogs.
VisitorFormFrame::VisitorFormFrame(const Services& services, QWidget* parent)
    : QDialog(parent), m_session(services.session), m_frameMessages(services.messages),
      m_frameErrors(services.errors), m_tree(services.tree), m_devices(services.devices)
{
    choosePhoto = [this](QImage& picture) {
        // Without settings no chooser opens, and the 0 makes BBPhotoClick() leave the photo as it
        // is.
        if (!m_session.Ini)
            return 0;
        return photo::TFLPhoto::choose(*m_session.Ini, m_frameMessages, m_session.ExeDir, m_devices, this,
                                       picture);
    };
    execFindDep = [](TFFindDep& d) { return d.exec(); };
}

QGroupBox* VisitorFormFrame::visitorBox(const QStringList& orgs, const QStringList& jobs,
                                        const Lengths& lengths)
{
    auto* visitor = new QGroupBox(QStringLiteral("Посетитель"), this);
    EF_Name = line(lengths.name, visitor);
    ES_Name = line(lengths.name, visitor);
    EM_Name = line(lengths.name, visitor);
    ComboOrg = editableList(orgs, lengths.org, visitor);
    ComboJob = editableList(jobs, lengths.job, visitor);
    REPass = line(lengths.passport, visitor);
    auto* vf = new QFormLayout(visitor);
    vf->addRow(QStringLiteral("Фамилия:"), EF_Name);
    vf->addRow(QStringLiteral("Имя:"), ES_Name);
    vf->addRow(QStringLiteral("Отчество:"), EM_Name);
    vf->addRow(QStringLiteral("Организация:"), ComboOrg);
    vf->addRow(QStringLiteral("Должность:"), ComboJob);
    vf->addRow(QStringLiteral("Паспортные данные:"), REPass);
    return visitor;
}

void VisitorFormFrame::photoButton(QWidget* parent)
{
    BBPhoto = new QPushButton(QStringLiteral("Назначить фото"), parent);
    BBPhoto->setObjectName(QStringLiteral("BBPhoto"));
}

QGroupBox* VisitorFormFrame::whomBox(const QString& title, const QList<whom::Choice>& deps,
                                     const QList<whom::Choice>& alienOrgs, const QList<whom::Choice>& plants)
{
    auto* w = new QGroupBox(title, this);
    ComboTp = new QComboBox(w);
    // The item order is part of the data: showKind() compares the index with whom::StaffEmployee
    // and readWhom() stores it as the kind.
    ComboTp->addItems(
        {QStringLiteral("сотрудник сторонней организации"), QStringLiteral("штатный сотрудник")});
    LDep = new QLabel(QStringLiteral("Подразделение:"), w);
    ComboDep = bookBox(w);
    fillChoices(ComboDep, deps);
    // Each department also carries its enterprise in the role after the key. Item i belongs to
    // deps.at(i - 1) because of the empty item: item 1 gets the enterprise of deps.at(0).
    for (int i = 1; i <= deps.size(); ++i)
        ComboDep->setItemData(i, deps.at(i - 1).plant, Qt::UserRole + 1);
    SBFind = new QToolButton(w);
    SBFind->setText(QStringLiteral("..."));
    SBFind->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    ComboAlOrg = bookBox(w);
    fillChoices(ComboAlOrg, alienOrgs);
    LPlant = new QLabel(QStringLiteral("Предприятие:"), w);
    ComboPlant = bookBox(w);
    fillChoices(ComboPlant, plants);
    ComboFio = bookBox(w);
    m_whomGrid = new QGridLayout(w);
    m_whomGrid->addWidget(new QLabel(QStringLiteral("Тип:"), w), 0, 0);
    m_whomGrid->addWidget(ComboTp, 0, 1, 1, 2);
    m_whomGrid->addWidget(LDep, 1, 0);
    m_whomGrid->addWidget(ComboDep, 1, 1);
    // Shares the cell with ComboDep; showKind() leaves just one of the two visible.
    m_whomGrid->addWidget(ComboAlOrg, 1, 1);
    m_whomGrid->addWidget(SBFind, 1, 2);
    m_whomGrid->addWidget(LPlant, 2, 0);
    m_whomGrid->addWidget(ComboPlant, 2, 1, 1, 2);
    m_whomGrid->addWidget(new QLabel(QStringLiteral("ФИО:"), w), 3, 0);
    m_whomGrid->addWidget(ComboFio, 3, 1, 1, 2);
    m_whomGrid->setColumnStretch(1, 1);
    return w;
}

void VisitorFormFrame::saveButton()
{
    BBSave = new QPushButton(QStringLiteral("Записать"), this);
    BBSave->setObjectName(QStringLiteral("BBSave"));
}

NoDefaultButtonBox* VisitorFormFrame::buttonBox(std::initializer_list<QPushButton*> actions)
{
    BBExit = new QPushButton(QStringLiteral("Выход"), this);
    auto* box = new NoDefaultButtonBox(this);
    box->addButton(BBSave, QDialogButtonBox::ActionRole);
    for (QPushButton* b : actions)
        box->addButton(b, QDialogButtonBox::ActionRole);
    box->addButton(BBExit, QDialogButtonBox::RejectRole);
    return box;
}

void VisitorFormFrame::connectFrame()
{
    NSave = addCommand(this, QStringLiteral("Записать"), Qt::Key_F9, [this] { BBSaveClick(); });
    NPhoto = addCommand(this, QStringLiteral("Назначить фото"), Qt::Key_F4, [this] { BBPhotoClick(); });
    followActionWithKey(BBSave, NSave);
    followActionWithKey(BBPhoto, NPhoto);
    connect(BBExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(SBFind, &QToolButton::clicked, this, &VisitorFormFrame::SBFindClick);
    // activated fires only for the user's choice, whereas currentIndexChanged below also fires
    // when the program moves the index, as selectKey() does. m_filling is there to mark such
    // changes.
    connect(ComboTp, &QComboBox::activated, this, &VisitorFormFrame::ComboTpChange);
    connect(ComboDep, &QComboBox::currentIndexChanged, this, &VisitorFormFrame::ComboDepChange);
    connect(ComboAlOrg, &QComboBox::currentIndexChanged, this, &VisitorFormFrame::ComboAlOrgChange);
}

// Keys are compared as integers from item 1 on, and the first match wins. With keys 5 and 9 in the
// list, 9 selects index 2, while 7, being absent, selects the empty item just as a null key does.
void VisitorFormFrame::selectKey(QComboBox* combo, const QVariant& key)
{
    int at = 0;
    if (!key.isNull() && key.isValid())
        for (int i = 1; i < combo->count(); ++i)
            if (combo->itemData(i).toInt() == key.toInt()) {
                at = i;
                break;
            }
    combo->setCurrentIndex(at);
}

// Changes only what is visible; a hidden combo keeps its selection. readWhom() therefore takes the
// department or the organisation by kind, but reads the enterprise for either kind.
void VisitorFormFrame::showKind()
{
    const bool staff = ComboTp->currentIndex() == whom::StaffEmployee;
    ComboDep->setVisible(staff);
    SBFind->setVisible(staff);
    ComboAlOrg->setVisible(!staff);
    LPlant->setVisible(staff);
    ComboPlant->setVisible(staff);
    LDep->setText(staff ? QStringLiteral("Подразделение:") : QStringLiteral("Организация:"));
}

void VisitorFormFrame::SBFindClick()
{
    if (!m_tree)
        return;
    TFFindDep picker(m_tree, m_frameMessages, this);
    if (execFindDep(picker) != QDialog::Accepted || picker.CdDep == 0)
        return;
    // Moving the index triggers ComboDepChange() as a choice by hand would. A department missing
    // from the combo selects the empty item.
    selectKey(ComboDep, picker.CdDep);
}

void VisitorFormFrame::BBPhotoClick()
{
    QImage picture;
    const int res = choosePhoto(picture);
    if (res == 1) {
        QByteArray jpeg;
        try {
            jpeg = photo::encodeJpeg(picture);
        } catch (const std::exception& e) {
            // A picture that cannot be encoded is reported and photoChosen() is not called, so the
            // window keeps the photo it had.
            m_frameErrors.report(e);
            return;
        }
        photoChosen(jpeg);
    } else if (res == 2) {
        photoChosen(photo::noPhotoJpeg());
    }
}

bool VisitorFormFrame::saved(const whom::SaveResult& result)
{
    if (result.outcome == whom::Outcome::Refused || result.outcome == whom::Outcome::Failed) {
        m_frameMessages.error(result.message);
        return false;
    }
    if (result.outcome == whom::Outcome::Cancelled)
        return false;
    // The record is already written at this point, so a photo that failed to store is shown as an
    // error but the result still counts as saved.
    if (!result.photoError.isEmpty())
        m_frameMessages.error(result.photoError);
    return true;
}

void VisitorFormFrame::showText(QWidget* field, const fieldtext::Kept& stored, const QString& key,
                                const QString& text)
{
    // Only a text found in stored goes through m_loaded, which is what lets readPerson() return it
    // as kept. Other text is simply displayed, in whichever of the two widget kinds field is.
    if (stored.contains(key)) {
        m_loaded.load(field, key, stored.value(key));
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(field))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(field))
        c->setEditText(text);
}
