/*
 * Shows one request Form in its inputs, reads it back and passes it to the requests functions that
 * save or decide it. setForm() loads the widgets while m_filling silences the change handlers,
 * then runs the dependent steps once. form() goes the other way, starting from m_form so that
 * values without an input survive. m_saved is the state that unsaved edits are measured against.
 * The search of earlier people works on m_people, read once in the constructor, and its matches go
 * to the grid through RequestPeopleModel.
 */
#include "visitors/requests/TFNewReq.h"

#include "core/data/session.h"
#include "photo/pictops.h"
#include "shared/actionbutton.h"
#include "shared/buttonbox.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/errorreport.h"
#include "shared/formposition.h"
#include "shared/gridcolumns.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "shared/timefield.h"
#include "visitors/blacklist/TFFInBlack.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace requests;

// The earlier requests' people the search shows.
class RequestPeopleModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Replaces the whole list inside a model reset, so the view drops its old indexes, the current
    // row among them. Pointers handed out earlier by person() are invalid afterwards.
    void setPeople(QList<TDMBuro::RequestPerson> people)
    {
        beginResetModel();
        m_people = std::move(people);
        endResetModel();
    }
    // Gives null for a row outside the list, which includes the -1 that BBFillClick() passes when
    // no row is current. The pointer holds only until the next setPeople().
    const TDMBuro::RequestPerson* person(int row) const
    {
        return row >= 0 && row < m_people.size() ? &m_people.at(row) : nullptr;
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A table has no child rows, so a valid parent has to answer 0.
        return parent.isValid() ? 0 : static_cast<int>(m_people.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const TDMBuro::RequestPerson& p = m_people.at(index.row());
        switch (index.column()) {
        case 0:
            return p.F_NAME;
        case 1:
            return p.S_NAME;
        case 2:
            return p.M_NAME;
        default:
            return p.N_ORG;
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        static const char* const titles[] = {"Фамилия", "Имя", "Отчество", "Организация"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(titles[section]);
        return QAbstractTableModel::headerData(section, o, role);
    }

private:
    QList<TDMBuro::RequestPerson> m_people;
};

namespace
{

// The window's place in the settings file.
const QString Section = QStringLiteral("TFNewReq");

} // namespace

// Builds the widgets first, then the commands that the buttons follow, then the search
// connections, and only then loads a new request. setForm() at the end touches nearly all of
// these, so it has to stay after them.
TFNewReq::TFNewReq(const Services& services, const Defaults& defaults, const Lookups& lookups,
                   QWidget* parent)
    : VisitorFormFrame(
          {services.session, services.messages, services.errors, services.tree, services.devices}, parent),
      m_s(services), m_defaults(defaults)
{
    setWindowTitle(QStringLiteral("Заявка"));
    help::setHelpContext(this, 131);

    QGroupBox* visitor =
        visitorBox(lookups.orgs, lookups.jobs, {len::Name, len::Org, len::Job, len::Passport});

    // the photo
    auto* photoBox = new QGroupBox(QStringLiteral("Фотография"), this);
    ImageF = new QLabel(photoBox);
    ImageF->setFixedSize(151, 168);
    ImageF->setAlignment(Qt::AlignCenter);
    ImageF->setFrameShape(QFrame::StyledPanel);
    photoButton(photoBox);
    auto* pl = new QVBoxLayout(photoBox);
    pl->addWidget(ImageF, 0, Qt::AlignHCenter);
    pl->addWidget(BBPhoto);

    // validity
    auto* validity = new QGroupBox(this);
    DE1 = new DateField(validity);
    DE2 = new DateField(validity);
    // "Today" comes from the injected clock, the same one that is passed to save(), and not from
    // the system date directly.
    DE1->today = DE2->today = [this] { return m_s.clock.now().date(); };
    ET1 = new TimeField(validity);
    ET2 = new TimeField(validity);
    EComm = new QLineEdit(validity);
    EComm->setMaxLength(len::Comment);
    ComboWT = new QComboBox(validity);
    ComboWT->addItems({QStringLiteral("письменно"), QStringLiteral("по телефону"), QStringLiteral("другое")});
    ChMulti = new QCheckBox(QStringLiteral("Многоразовая"), validity);
    ChClose = new QCheckBox(QStringLiteral("Востребована"), validity);
    // A display only: ticked and disabled for good. setForm() changes just its visibility, showing
    // it for a used request.
    ChClose->setChecked(true);
    ChClose->setEnabled(false);
    ChClose->hide();
    auto* vg = new QGridLayout(validity);
    vg->addWidget(new QLabel(QStringLiteral("Действительна:  с"), validity), 0, 0);
    vg->addWidget(DE1, 0, 1);
    vg->addWidget(ET1, 0, 2);
    vg->addWidget(new QLabel(QStringLiteral("по"), validity), 0, 3);
    vg->addWidget(DE2, 0, 4);
    vg->addWidget(ET2, 0, 5);
    vg->addWidget(new QLabel(QStringLiteral("Комментарий:"), validity), 1, 0);
    vg->addWidget(EComm, 1, 1, 1, 5);
    vg->addWidget(new QLabel(QStringLiteral("Принята:"), validity), 2, 0);
    vg->addWidget(ComboWT, 2, 1);
    vg->addWidget(ChMulti, 2, 2, 1, 2);
    vg->addWidget(ChClose, 2, 4, 1, 2);
    vg->setColumnStretch(1, 1);
    vg->setColumnStretch(4, 1);

    QGroupBox* whomGroup = whomBox(QStringLiteral("К кому"), lookups.deps, lookups.alienOrgs, lookups.plants);

    // the search of earlier requests
    ChFind = new QCheckBox(QStringLiteral("автоматический поиск посетителя"), this);
    // Without a settings file, or without a stored value, the search is on. done() writes the
    // choice back under the same key.
    ChFind->setChecked(!m_s.ini ||
                       m_s.ini->readBool(QStringLiteral("Заявки"), QStringLiteral("Поиск"), true));
    m_found = new RequestPeopleModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setModel(m_found);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    // names and organisation whole; the organisation takes what is left
    fitColumnsWhenFilled(DBGrid1, 3);
    BBFill = new QPushButton(QStringLiteral("Заполнить поля"), this);
    BBFill->setObjectName(QStringLiteral("BBFill"));
    BBClear = new QPushButton(QStringLiteral("Очистить поля"), this);
    BBClear->setObjectName(QStringLiteral("BBClear"));

    saveButton();
    BBVis = new QPushButton(QStringLiteral("Разрешить"), this);
    BBNoVis = new QPushButton(QStringLiteral("Отклонить"), this);
    BBVis->setObjectName(QStringLiteral("BBVis"));
    BBNoVis->setObjectName(QStringLiteral("BBNoVis"));
    auto* box = buttonBox({BBVis, BBNoVis});

    auto* top = new QHBoxLayout;
    top->addWidget(visitor, 1);
    top->addWidget(photoBox);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(validity);
    left->addWidget(whomGroup);
    auto* right = new QVBoxLayout;
    right->addWidget(ChFind);
    right->addWidget(DBGrid1, 1);
    auto* fillRow = new QHBoxLayout;
    fillRow->addWidget(BBFill);
    fillRow->addWidget(BBClear);
    right->addLayout(fillRow);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(box);

    connectFrame();
    NVis = addCommand(this, QStringLiteral("Разрешить"), Qt::Key_F5, [this] { BBVisClick(); });
    NNoVis = addCommand(this, QStringLiteral("Отклонить"), Qt::Key_F6, [this] { BBNoVisClick(); });
    NFill = addCommand(this, QStringLiteral("Заполнить поля"), Qt::Key_F7, [this] { BBFillClick(); });
    NClear = addCommand(this, QStringLiteral("Очистить поля"), Qt::Key_F12, [this] { BBClearClick(); });
    followActionWithKey(BBVis, NVis);
    followActionWithKey(BBNoVis, NNoVis);
    followActionWithKey(BBFill, NFill);
    followActionWithKey(BBClear, NClear);
    // m_endorse is still false here, so both decision commands start hidden until
    // showEndorse(true).
    updateCommands();
    for (QLineEdit* e : {EF_Name, ES_Name, EM_Name})
        connect(e, &QLineEdit::textChanged, this, &TFNewReq::searchChange);
    connect(ComboOrg, &QComboBox::editTextChanged, this, &TFNewReq::searchChange);
    connect(ChFind, &QCheckBox::toggled, this, &TFNewReq::searchChange);
    connect(DE1, &QLineEdit::editingFinished, this, &TFNewReq::DE1Exit);
    connect(DE2, &QLineEdit::editingFinished, this, &TFNewReq::DE2Exit);

    blackList = TFFInBlack::asking(this);

    // One read for the life of the window: each later keystroke filters this list in memory
    // without a query. After a failure m_people stays empty.
    try {
        db::Transaction tr(m_s.database, db::Transaction::ReadOnly);
        m_people = TDMBuro::requestPeople(tr);
        tr.commit();
    } catch (const db::Error&) {
        // the search is a help: without it the request is still typed in full
    }
    // The window is a usable new request from the start; a caller with another filling replaces it
    // through setForm().
    setForm(fill(m_s.database, Filling::New, 0, m_defaults));
    formposition::restore(this, m_s.ini, Section);
}

TFNewReq::~TFNewReq() = default;

// Loads a filling in two phases. With m_filling set, the handlers fired by the setters return at
// once, so half-loaded inputs start no query and overwrite no plant. With it cleared, the steps
// that depend on several inputs run once, in order: kind, employees, photo, snapshot, search.
void TFNewReq::setForm(const Form& form)
{
    m_filling = true;
    m_form = form;
    m_saved = form;
    showPerson(form);
    showText(ComboOrg, form.stored, QStringLiteral("N_ORG"), form.N_ORG);
    showText(ComboJob, form.stored, QStringLiteral("JOB"), form.JOB);
    DE1->setDate(form.D1);
    DE2->setDate(form.D2);
    ET1->setText(form.T1);
    ET2->setText(form.T2);
    showText(EComm, form.stored, QStringLiteral("COMMENT"), form.COMMENT);
    // The index is the Received value itself, so the items of ComboWT must stay in the order of
    // that enum. form() casts the index back.
    ComboWT->setCurrentIndex(int(form.wt));
    ChMulti->setChecked(form.multi);
    ChClose->setVisible(form.used);
    showWhom(form);
    m_filling = false;
    ComboTpChange();
    // ComboTpChange() has just rebuilt the employee list around whatever ComboFio held before, so
    // it is filled again to select the applier of this form.
    fillEmployees(form.applier);
    showPhoto();
    // The snapshot is read back from the widgets and not taken from the argument. A value that an
    // input shows differently, such as a text cut to its maximum length, would otherwise count as
    // an unsaved edit in decide().
    m_saved = this->form();
    searchChange();
}

// Starts from m_form, so CodVis, VIS, the photo and its flag pass through, and then overwrites
// what the inputs hold.
Form TFNewReq::form() const
{
    Form f = m_form;
    readPerson(f);
    f.N_ORG = ComboOrg->currentText();
    f.JOB = ComboJob->currentText();
    f.D1 = DE1->date();
    f.D2 = DE2->date();
    f.T1 = ET1->text();
    f.T2 = ET2->text();
    f.COMMENT = EComm->text();
    f.kept = m_loaded.kept();
    // A combo box without a selection has index -1; it is read as 0, the first way of receiving.
    f.wt = Received(std::max(0, ComboWT->currentIndex()));
    f.multi = ChMulti->isChecked();
    readWhom(f);
    return f;
}

// Call it after setForm(), because the title depends on the VIS of the loaded form: "1" is
// endorsed, "2" is declined, and other values leave the title as it is.
void TFNewReq::showEndorse(bool show)
{
    m_endorse = show;
    updateCommands();
    if (show && m_form.VIS == u"1")
        setWindowTitle(QStringLiteral("Заявка разрешена"));
    else if (show && m_form.VIS == u"2")
        setWindowTitle(QStringLiteral("Заявка отклонена"));
}

// A hidden QAction does not answer its shortcut either, so F5 and F6 do nothing while the window
// is not endorsing. BBSaveClick() also reads this visibility.
void TFNewReq::updateCommands()
{
    NVis->setVisible(m_endorse);
    NNoVis->setVisible(m_endorse);
}

// An empty or undecodable photo gives a null image, and the stock picture takes its place. Scaling
// keeps the proportions inside the 151 by 168 label: a 302 by 168 picture is shown as 151 by 84.
void TFNewReq::showPhoto()
{
    QImage image = photo::decodePicture(m_form.photo);
    if (image.isNull())
        image = photo::decodePicture(photo::noPhotoJpeg());
    const QPixmap p = QPixmap::fromImage(image);
    ImageF->setPixmap(p.scaled(ImageF->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFNewReq::ComboTpChange()
{
    if (m_filling)
        return;
    showKind();
    // applyType() works on a copy of the inputs. Just the plant it settles on is shown; the rest
    // of the copy is dropped.
    Form f = form();
    applyType(f, ComboTp->currentIndex(), m_defaults.operPlantId);
    selectKey(ComboPlant, f.plant);
    // The employee chosen so far is passed on, to be selected again if the new list has the same
    // key.
    fillEmployees(ComboFio->currentData());
}

// Rebuilds the employee list for the chosen department, or for the chosen outside organisation
// when the type is not StaffEmployee. The blank first item with a null key stands for no employee,
// and it is the sole item when there is no type or no code.
void TFNewReq::fillEmployees(const QVariant& applier)
{
    if (m_filling)
        return;
    const int tp = ComboTp->currentIndex();
    const QVariant code = tp == StaffEmployee ? ComboDep->currentData() : ComboAlOrg->currentData();
    // The applier may come from this very combo box, but currentData() returns a copy, so clearing
    // the items does not harm it.
    ComboFio->clear();
    ComboFio->addItem(QString(), QVariant());
    if (code.isNull() || tp == NoType)
        return;
    try {
        for (const Choice& c : employees(m_s.database, tp, code.toInt()))
            ComboFio->addItem(c.name, c.key);
    } catch (const std::exception& e) {
        m_s.errors.report(e);
    }
    selectKey(ComboFio, applier);
}

void TFNewReq::ComboDepChange()
{
    if (m_filling)
        return;
    // The second user role of a department item carries its plant. A null, zero or negative plant
    // leaves the current choice alone.
    const QVariant plant = ComboDep->currentData(Qt::UserRole + 1);
    if (!plant.isNull() && plant.toInt() > 0)
        selectKey(ComboPlant, plant);
    // The old employee belonged to the previous department, so nobody is preselected.
    fillEmployees({});
}

void TFNewReq::ComboAlOrgChange()
{
    fillEmployees({});
}

// The field just left wins: with a period from the 10th to the 12th, entering the 15th as the
// start moves the end to the 15th. Equal dates are a valid one-day period, and an empty or invalid
// date is not corrected.
void TFNewReq::DE1Exit()
{
    if (DE1->date().isValid() && DE2->date().isValid() && DE2->date() < DE1->date())
        DE2->setDate(DE1->date());
}

// The mirror of DE1Exit(): with a start on the 10th, entering the 8th as the end moves the start
// to the 8th.
void TFNewReq::DE2Exit()
{
    if (DE1->date().isValid() && DE2->date().isValid() && DE2->date() < DE1->date())
        DE1->setDate(DE2->date());
}

// With the tick off it returns early, so the grid keeps the last matches instead of being emptied.
void TFNewReq::searchChange()
{
    if (m_filling || !ChFind->isChecked())
        return;
    m_found->setPeople(
        matching(m_people, EF_Name->text(), ES_Name->text(), EM_Name->text(), ComboOrg->currentText()));
}

int TFNewReq::foundCount() const
{
    return m_found->rowCount();
}

// Copies the selected person into the inputs, then adds passport, job and photo from an earlier
// request if the database has one.
void TFNewReq::BBFillClick()
{
    const QModelIndex at = DBGrid1->currentIndex();
    const TDMBuro::RequestPerson* p = m_found->person(at.isValid() ? at.row() : -1);
    if (!p || p->F_NAME.isEmpty())
        return;
    // A copy, because p points into the model's list, which the next setPeople() replaces.
    const TDMBuro::RequestPerson person = *p;
    // Without the flag each setter would run the search and reset the grid the person was picked
    // from.
    m_filling = true;
    EF_Name->setText(person.F_NAME);
    ES_Name->setText(person.S_NAME);
    EM_Name->setText(person.M_NAME);
    ComboOrg->setEditText(person.N_ORG);
    m_filling = false;
    try {
        if (const std::optional<Earlier> e = earlier(m_s.database, person)) {
            REPass->setText(e->PASSPORT);
            ComboJob->setEditText(e->JOB);
            // The photo has no input of its own, so it goes into m_form, from where form() picks
            // it up. FPhoto is not raised here, unlike in photoChosen().
            m_form.photo = e->photo;
            showPhoto();
        }
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            m_s.errors.report(e);
        // else: the fill is a help, the names are already in place
    }
}

// Empties the person and the texts and puts the default times back. The dates, the way of
// receiving and the "Многоразовая" tick stay.
void TFNewReq::BBClearClick()
{
    m_filling = true;
    for (QLineEdit* e : {EF_Name, ES_Name, EM_Name, REPass, EComm})
        e->clear();
    ComboOrg->setEditText(QString());
    ComboJob->setEditText(QString());
    ComboDep->setCurrentIndex(0);
    ComboAlOrg->setCurrentIndex(0);
    ET1->setText(m_defaults.tStart);
    ET2->setText(m_defaults.tEnd);
    m_filling = false;
    // Has to follow the reset of m_filling, since fillEmployees() returns at once while it is set.
    fillEmployees({});
    m_form.photo.clear();
    showPhoto();
    searchChange();
}

void TFNewReq::photoChosen(const QByteArray& jpeg)
{
    m_form.photo = jpeg;
    m_form.FPhoto = true;
    showPhoto();
}

// Saves a copy of the inputs. An exception or a refusal leaves the window open with m_form and
// m_saved untouched, so the operator can correct the input and try again.
void TFNewReq::BBSaveClick()
{
    Form f = form();
    SaveResult r;
    try {
        // The duplicate question and the black-list window are handed in as callbacks, so they
        // appear in the middle of the save and their answers steer it.
        r = save(m_s.database, m_s.session, m_s.clock, f,
                 {.cancelForDuplicate = [this](const QString& q) { return m_s.messages.question(q); },
                  .blackList = blackList},
                 m_defaults.cliGuest);
    } catch (const std::exception& e) {
        m_s.errors.report(e);
        return;
    }
    // the names as stored (or as the refusal left them)
    m_filling = true;
    showNames(f);
    m_filling = false;
    if (!saved(r))
        return;
    // Takes over the form as save() left it, so that CodVis() and a following decide() work with
    // the stored request.
    m_form = f;
    DE2->setDate(f.D2);
    // The list reads this flag and not the dialog's result, so a request saved here is reloaded
    // even if the window is then cancelled.
    FChange = true;
    if (NVis->isVisible()) {
        // An endorser stays in the window to decide. The new snapshot makes the form count as
        // unedited, which decide() passes on.
        m_saved = form();
        m_s.messages.information(QStringLiteral("Заявка записана."));
    } else {
        accept();
    }
}

// Hands the decision over together with whether the inputs differ from m_saved. A non-empty answer
// is a refusal to show, and the window stays open; an empty one means success.
void TFNewReq::decide(Decision decision)
{
    QString refusal;
    try {
        // The qualifier is needed: this member hides the function of the same name.
        refusal = requests::decide(m_s.database, m_s.session, m_defaults.visReq, m_form.CodVis,
                                   !(form() == m_saved), decision);
    } catch (const std::exception& e) {
        m_s.errors.report(e);
        return;
    }
    if (!refusal.isEmpty()) {
        m_s.messages.error(refusal);
        return;
    }
    FChange = true;
    accept();
}

void TFNewReq::BBVisClick()
{
    decide(Decision::Endorse);
}

void TFNewReq::BBNoVisClick()
{
    decide(Decision::Decline);
}

// accept() and reject() both end here, so the position and the search tick are kept however the
// window closes.
void TFNewReq::done(int result)
{
    formposition::save(this, m_s.ini, Section);
    if (m_s.ini) {
        try {
            m_s.ini->writeBool(QStringLiteral("Заявки"), QStringLiteral("Поиск"), ChFind->isChecked());
        } catch (const IniWriteError&) {
            // the search setting only: the next editor opens with the default
        }
    }
    QDialog::done(result);
}
