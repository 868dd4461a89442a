/*
 * Moves one visitor's record between a Form and the inputs, and saves it. setForm keeps the record
 * in m_form and fills the inputs; form() lays the inputs over a copy of m_form, so the photo and
 * keys no input shows survive; BBSaveClick passes that copy to save. While m_filling is set the
 * combo handlers return at once, because a half-filled card would make them overwrite the
 * enterprise or employee being loaded.
 */
#include "visitors/regulars/TFGuestCard.h"

#include "core/data/session.h"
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
#include <QVBoxLayout>

using namespace regulars;

namespace
{

const QString Writes = QStringLiteral("письменно");
const QString Phones = QStringLiteral("по телефону");

} // namespace

TFGuestCard::TFGuestCard(const Services& services, const Lookups& lookups, QWidget* parent)
    : VisitorFormFrame(
          {services.session, services.messages, services.errors, services.tree, services.devices}, parent),
      m_s(services), m_staff(lookups.staff)
{
    setWindowTitle(QStringLiteral("Карточка постоянного посетителя"));
    help::setHelpContext(this, 133);

    QGroupBox* visitor =
        visitorBox(lookups.orgs, lookups.jobs, {len::Name, len::Org, len::Job, len::Passport});

    // the photo: ImageF placed inside Panel1 by ResizeImage
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedSize(164, 200);
    ImageF = new QLabel(Panel1);
    ImageF->setScaledContents(true);
    photoButton(this);
    auto* pl = new QVBoxLayout;
    pl->addWidget(Panel1, 0, Qt::AlignHCenter);
    pl->addWidget(BBPhoto);
    pl->addStretch();

    QGroupBox* whomGroup =
        whomBox(QStringLiteral("Заявитель"), lookups.deps, lookups.alienOrgs, lookups.plants);
    ComboWT = new QComboBox(whomGroup);
    ComboWT->setEditable(true);
    ComboWT->setInsertPolicy(QComboBox::NoInsert);
    // setForm uses the form's wt as an index into this list, so the order must match the values of
    // Writing and Phone.
    ComboWT->addItems({Writes, Phones});
    ComboWT->setCurrentIndex(-1);
    REComm = new QLineEdit(whomGroup);
    REComm->setMaxLength(len::Comment);
    m_whomGrid->addWidget(new QLabel(QStringLiteral("Пропуск заказан:"), whomGroup), 4, 0);
    m_whomGrid->addWidget(ComboWT, 4, 1, 1, 2);
    auto* comm = new QFormLayout;
    comm->addRow(QStringLiteral("Примечание:"), REComm);

    saveButton();
    auto* box = buttonBox();

    auto* top = new QHBoxLayout;
    top->addWidget(visitor, 1);
    top->addLayout(pl);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(whomGroup);
    layout->addLayout(comm);
    layout->addWidget(box);
    setMinimumWidth(640);
    connectFrame();

    // a bound operator keeps the enterprise
    ComboPlant->setEnabled(m_s.session.IsSuperAdmin);
    // Comes last because setForm writes to the inputs created above.
    setForm(newForm(m_s.session));
}

TFGuestCard::~TFGuestCard() = default;

void TFGuestCard::setForm(const Form& form)
{
    m_filling = true;
    m_form = form;
    showPerson(form);
    showText(ComboOrg, form.stored, QStringLiteral("DEPTORENT"), form.DEPTORENT);
    showText(ComboJob, form.stored, QStringLiteral("NAMESPEC"), form.NAMESPEC);
    showText(REComm, form.stored, QStringLiteral("COMM"), form.COMM);
    if (form.wt == Writing || form.wt == Phone)
        ComboWT->setCurrentIndex(form.wt);
    else
        ComboWT->setCurrentIndex(-1);
    showWhom(form);
    // Cleared before the next two calls, since ComboTpChange and fillEmployees do nothing while it
    // is set. ComboTpChange keeps whatever employee the list showed before; the following
    // fillEmployees then selects the record's own applier.
    m_filling = false;
    ComboTpChange();
    fillEmployees(form.applier);
    showPhoto();
}

Form TFGuestCard::form() const
{
    Form f = m_form;
    readPerson(f);
    f.DEPTORENT = ComboOrg->currentText();
    f.NAMESPEC = ComboJob->currentText();
    f.COMM = REComm->text();
    f.kept = m_loaded.kept();
    const QString wt = ComboWT->currentText().trimmed();
    // The box is editable, so the text is compared, not the index. Spaces around it are dropped
    // but case counts; any other text becomes NoOrder.
    f.wt = wt == Writes ? Writing : wt == Phones ? Phone : NoOrder;
    readWhom(f);
    return f;
}

void TFGuestCard::showPhoto()
{
    const QPixmap p = QPixmap::fromImage(photo::decodePicture(m_form.photo));
    // The label stretches its pixmap to its own size, so this rectangle decides how large the
    // photo appears inside Panel1.
    ImageF->setGeometry(ResizeImage(p.size(), Panel1->size()));
    ImageF->setPixmap(p);
    ImageF->update();
}

void TFGuestCard::ComboTpChange()
{
    if (m_filling)
        return;
    showKind();
    Form f = form();
    // applyType works on a local copy and just the enterprise is taken back into the card; m_form
    // stays untouched until a save.
    applyType(f, ComboTp->currentIndex(), m_s.session.OperPlantId);
    selectKey(ComboPlant, f.plant);
    fillEmployees(ComboFio->currentData());
}

void TFGuestCard::fillEmployees(const QVariant& applier)
{
    if (m_filling)
        return;
    const int tp = ComboTp->currentIndex();
    const bool staff = tp == StaffEmployee;
    // The employee list depends on one of two pickers. For a staff employee with department 5 of
    // enterprise 2 chosen, employeesFor gets enterprise 2 and chosen = true; for another type the
    // organisation's key sets chosen and the enterprise stays empty.
    const QVariant code = staff ? ComboDep->currentData() : ComboAlOrg->currentData();
    const bool chosen = !code.isNull() && code.isValid();
    const QVariant depPlant = staff ? ComboDep->currentData(Qt::UserRole + 1) : QVariant();
    ComboFio->clear();
    // An empty first entry lets the operator leave the employee unset.
    ComboFio->addItem(QString(), QVariant());
    for (const Employee& e : employeesFor(m_staff, tp, depPlant, chosen))
        ComboFio->addItem(e.FIO, e.USER_ID);
    selectKey(ComboFio, applier);
}

void TFGuestCard::ComboDepChange()
{
    if (m_filling)
        return;
    const QVariant plant = ComboDep->currentData(Qt::UserRole + 1);
    // Index 0 or no selection leaves the enterprise alone. With enterprise 2 shown, a department
    // of enterprise 3 switches the box to 3; one of enterprise 2 changes nothing.
    if (ComboDep->currentIndex() > 0 && ComboPlant->currentData().toInt() != plant.toInt())
        selectKey(ComboPlant, plant);
    fillEmployees(ComboFio->currentData());
}

void TFGuestCard::ComboAlOrgChange()
{
    if (m_filling)
        return;
    // currentData() returns a copy, so the chosen key survives the clearing of the list and can be
    // selected again.
    fillEmployees(ComboFio->currentData());
}

void TFGuestCard::photoChosen(const QByteArray& jpeg)
{
    m_form.photo = jpeg;
    // Set together with the bytes; form() carries both to the save because it starts from m_form.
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
        // After an exception the card stays open with the inputs as typed, so the operator can try
        // again.
        m_s.errors.report(e);
        return;
    }
    // the names as stored (or as the refusal left them)
    showNames(f);
    if (!saved(r))
        return;
    // Taken over once the save succeeded, so CodVis() gives the caller the key from the saved
    // form.
    m_form = f;
    accept();
}
