#include "visitors/regulars/TFGuestCard.h"

#include "core/org/TFFindDep.h"
#include "core/session.h"
#include "photo/TFLPhoto.h"
#include "photo/pictops.h"
#include "shared/buttonbox.h"
#include "shared/errorreport.h"
#include "shared/help.h"
#include "shared/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace regulars;

namespace
{

const QString Writes = QStringLiteral("письменно");
const QString Phones = QStringLiteral("по телефону");

void fillChoices(QComboBox* combo, const QList<Choice>& choices)
{
    combo->clear();
    combo->addItem(QString(), QVariant());
    for (const Choice& c : choices)
        combo->addItem(c.name, c.key);
}

void selectKey(QComboBox* combo, const QVariant& key)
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

QComboBox* editableList(const QStringList& items, int length, QWidget* parent)
{
    auto* c = new QComboBox(parent);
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

TFGuestCard::TFGuestCard(const Services& services, const Lookups& lookups, QWidget* parent)
    : QDialog(parent), m_s(services), m_staff(lookups.staff)
{
    setWindowTitle(QStringLiteral("Карточка постоянного посетителя"));
    help::setHelpContext(this, 133);

    // the visitor
    auto* visitor = new QGroupBox(QStringLiteral("Посетитель"), this);
    EF_Name = line(len::Name, visitor);
    ES_Name = line(len::Name, visitor);
    EM_Name = line(len::Name, visitor);
    ComboOrg = editableList(lookups.orgs, len::Org, visitor);
    ComboJob = editableList(lookups.jobs, len::Job, visitor);
    REPass = line(len::Passport, visitor);
    auto* vf = new QFormLayout(visitor);
    vf->addRow(QStringLiteral("Фамилия:"), EF_Name);
    vf->addRow(QStringLiteral("Имя:"), ES_Name);
    vf->addRow(QStringLiteral("Отчество:"), EM_Name);
    vf->addRow(QStringLiteral("Организация:"), ComboOrg);
    vf->addRow(QStringLiteral("Должность:"), ComboJob);
    vf->addRow(QStringLiteral("Паспортные данные:"), REPass);

    // the photo: ImageF placed inside Panel1 by ResizeImage
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedSize(164, 200);
    ImageF = new QLabel(Panel1);
    ImageF->setScaledContents(true);
    BBPhoto = new QPushButton(QStringLiteral("Назначить фото - F4"), this);
    BBPhoto->setShortcut(Qt::Key_F4);
    auto* pl = new QVBoxLayout;
    pl->addWidget(Panel1, 0, Qt::AlignHCenter);
    pl->addWidget(BBPhoto);
    pl->addStretch();

    // whom
    auto* whom = new QGroupBox(QStringLiteral("Заявитель"), this);
    ComboTp = new QComboBox(whom);
    ComboTp->addItems(
        {QStringLiteral("сотрудник сторонней организации"), QStringLiteral("штатный сотрудник")});
    LDep = new QLabel(QStringLiteral("Подразделение:"), whom);
    ComboDep = new QComboBox(whom);
    fillChoices(ComboDep, lookups.deps);
    for (int i = 1; i <= lookups.deps.size(); ++i)
        ComboDep->setItemData(i, lookups.deps.at(i - 1).plant, Qt::UserRole + 1);
    SBFind = new QToolButton(whom);
    SBFind->setText(QStringLiteral("..."));
    SBFind->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    ComboAlOrg = new QComboBox(whom);
    fillChoices(ComboAlOrg, lookups.alienOrgs);
    LPlant = new QLabel(QStringLiteral("Предприятие:"), whom);
    ComboPlant = new QComboBox(whom);
    fillChoices(ComboPlant, lookups.plants);
    ComboFIO = new QComboBox(whom);
    ComboWT = new QComboBox(whom);
    ComboWT->setEditable(true);
    ComboWT->setInsertPolicy(QComboBox::NoInsert);
    ComboWT->addItems({Writes, Phones});
    ComboWT->setCurrentIndex(-1);
    REComm = line(len::Comment, whom);
    auto* wg = new QGridLayout(whom);
    wg->addWidget(new QLabel(QStringLiteral("Тип:"), whom), 0, 0);
    wg->addWidget(ComboTp, 0, 1, 1, 2);
    wg->addWidget(LDep, 1, 0);
    wg->addWidget(ComboDep, 1, 1);
    wg->addWidget(ComboAlOrg, 1, 1);
    wg->addWidget(SBFind, 1, 2);
    wg->addWidget(LPlant, 2, 0);
    wg->addWidget(ComboPlant, 2, 1, 1, 2);
    wg->addWidget(new QLabel(QStringLiteral("ФИО:"), whom), 3, 0);
    wg->addWidget(ComboFIO, 3, 1, 1, 2);
    wg->addWidget(new QLabel(QStringLiteral("Пропуск заказан:"), whom), 4, 0);
    wg->addWidget(ComboWT, 4, 1, 1, 2);
    wg->setColumnStretch(1, 1);
    auto* comm = new QFormLayout;
    comm->addRow(QStringLiteral("Примечание:"), REComm);

    BBSave = new QPushButton(QStringLiteral("Записать - F9"), this);
    BBSave->setShortcut(Qt::Key_F9);
    BBExit = new QPushButton(QStringLiteral("Выход"), this);
    auto* box = new NoDefaultButtonBox(this);
    box->addButton(BBSave, QDialogButtonBox::ActionRole);
    box->addButton(BBExit, QDialogButtonBox::RejectRole);

    auto* top = new QHBoxLayout;
    top->addWidget(visitor, 1);
    top->addLayout(pl);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(whom);
    layout->addLayout(comm);
    layout->addWidget(box);
    setMinimumWidth(640);

    connect(BBSave, &QPushButton::clicked, this, &TFGuestCard::BBSaveClick);
    connect(BBExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BBPhoto, &QPushButton::clicked, this, &TFGuestCard::BBPhotoClick);
    connect(SBFind, &QToolButton::clicked, this, &TFGuestCard::SBFindClick);
    connect(ComboTp, &QComboBox::activated, this, &TFGuestCard::ComboTpChange);
    connect(ComboDep, &QComboBox::currentIndexChanged, this, &TFGuestCard::ComboDepChange);
    connect(ComboAlOrg, &QComboBox::currentIndexChanged, this, &TFGuestCard::ComboAlOrgChange);

    choosePhoto = [this](QImage& picture) {
        if (!m_s.session.Ini)
            return 0;
        return photo::TFLPhoto::choose(*m_s.session.Ini, m_s.messages, m_s.session.ExeDir, m_s.devices, this,
                                       picture);
    };
    execFindDep = [](TFFindDep& d) { return d.exec(); };

    // a bound operator keeps the enterprise
    ComboPlant->setEnabled(m_s.session.IsSuperAdmin);
    setForm(newForm(m_s.session));
}

TFGuestCard::~TFGuestCard() = default;

void TFGuestCard::setForm(const Form& form)
{
    m_filling = true;
    m_form = form;
    EF_Name->setText(form.F_NAME);
    ES_Name->setText(form.S_NAME);
    EM_Name->setText(form.M_NAME);
    ComboOrg->setEditText(form.DEPTORENT);
    ComboJob->setEditText(form.NAMESPEC);
    REPass->setText(form.PASSPORT);
    REComm->setText(form.COMM);
    if (form.wt == Writing || form.wt == Phone)
        ComboWT->setCurrentIndex(form.wt);
    else
        ComboWT->setCurrentIndex(-1);
    ComboTp->setCurrentIndex(form.tp);
    selectKey(ComboDep, form.dep);
    selectKey(ComboAlOrg, form.alOrg);
    selectKey(ComboPlant, form.plant);
    m_filling = false;
    ComboTpChange();
    fillEmployees(form.applier);
    showPhoto();
}

Form TFGuestCard::form() const
{
    Form f = m_form;
    f.F_NAME = EF_Name->text();
    f.S_NAME = ES_Name->text();
    f.M_NAME = EM_Name->text();
    f.DEPTORENT = ComboOrg->currentText();
    f.NAMESPEC = ComboJob->currentText();
    f.PASSPORT = REPass->text();
    f.COMM = REComm->text();
    const QString wt = ComboWT->currentText().trimmed();
    f.wt = wt == Writes ? Writing : wt == Phones ? Phone : NoOrder;
    f.tp = ComboTp->currentIndex();
    f.dep = f.tp == StaffEmployee ? ComboDep->currentData() : QVariant();
    f.alOrg = f.tp == OutsideEmployee ? ComboAlOrg->currentData() : QVariant();
    f.plant = ComboPlant->currentData();
    f.applier = ComboFIO->currentData();
    return f;
}

void TFGuestCard::showPhoto()
{
    QPixmap p;
    if (!m_form.photo.isEmpty())
        p.loadFromData(m_form.photo);
    ImageF->setGeometry(ResizeImage(p.size(), Panel1->size()));
    ImageF->setPixmap(p);
    ImageF->update();
}

void TFGuestCard::ComboTpChange()
{
    if (m_filling)
        return;
    const int tp = ComboTp->currentIndex();
    const bool staff = tp == StaffEmployee;
    ComboDep->setVisible(staff);
    SBFind->setVisible(staff);
    ComboAlOrg->setVisible(!staff);
    LPlant->setVisible(staff);
    ComboPlant->setVisible(staff);
    LDep->setText(staff ? QStringLiteral("Подразделение:") : QStringLiteral("Организация:"));
    Form f = form();
    applyType(f, tp, m_s.session.OperPlantId);
    selectKey(ComboPlant, f.plant);
    fillEmployees(ComboFIO->currentData());
}

void TFGuestCard::fillEmployees(const QVariant& applier)
{
    if (m_filling)
        return;
    const int tp = ComboTp->currentIndex();
    const bool staff = tp == StaffEmployee;
    const QVariant code = staff ? ComboDep->currentData() : ComboAlOrg->currentData();
    const bool chosen = !code.isNull() && code.isValid();
    const QVariant depPlant = staff ? ComboDep->currentData(Qt::UserRole + 1) : QVariant();
    ComboFIO->clear();
    ComboFIO->addItem(QString(), QVariant());
    for (const Employee& e : employeesFor(m_staff, tp, depPlant, chosen))
        ComboFIO->addItem(e.FIO, e.USER_ID);
    selectKey(ComboFIO, applier);
}

void TFGuestCard::ComboDepChange()
{
    if (m_filling)
        return;
    const QVariant plant = ComboDep->currentData(Qt::UserRole + 1);
    if (ComboDep->currentIndex() > 0 && ComboPlant->currentData().toInt() != plant.toInt())
        selectKey(ComboPlant, plant);
    fillEmployees(ComboFIO->currentData());
}

void TFGuestCard::ComboAlOrgChange()
{
    if (m_filling)
        return;
    fillEmployees(ComboFIO->currentData());
}

void TFGuestCard::SBFindClick()
{
    if (!m_s.tree)
        return;
    TFFindDep picker(m_s.tree, m_s.messages, this);
    if (execFindDep(picker) != QDialog::Accepted || picker.CdDep == 0)
        return;
    selectKey(ComboDep, picker.CdDep);
}

void TFGuestCard::BBPhotoClick()
{
    QImage picture;
    const int res = choosePhoto(picture);
    if (res == 1) {
        try {
            m_form.photo = photo::encodeJpeg(picture);
        } catch (const std::exception& e) {
            m_s.errors.report(e);
            return;
        }
    } else if (res == 2) {
        m_form.photo = photo::noPhotoJpeg();
    } else {
        return;
    }
    m_form.FPhoto = true;
    showPhoto();
}

void TFGuestCard::BBSaveClick()
{
    Form f = form();
    SaveResult r;
    try {
        r = save(m_s.database, f,
                 {.cancelForDuplicate = [this](const QString& q) { return m_s.messages.question(q); }});
    } catch (const std::exception& e) {
        m_s.errors.report(e);
        return;
    }
    // the names as stored (or as the refusal left them)
    EF_Name->setText(f.F_NAME);
    ES_Name->setText(f.S_NAME);
    EM_Name->setText(f.M_NAME);
    if (r.outcome == Outcome::Refused || r.outcome == Outcome::Failed) {
        m_s.messages.error(r.message);
        return;
    }
    if (r.outcome == Outcome::Cancelled)
        return;
    m_form = f;
    if (!r.photoError.isEmpty())
        m_s.messages.error(r.photoError);
    accept();
}
