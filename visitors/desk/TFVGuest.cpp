/*
 * Issues guest cards and paper passes to visitors picked from a register or typed in. openList
 * queries the register, narrowed by the typed names while ChFind is ticked, and BBFillClick copies
 * the current row into the form, keeping its key in m_loadedN and its texts in m_loaded.
 * BBGetClick and BBImitClick gather the form through typed, pass it to listdesk and let takeBack
 * put the names back into the boxes. A successful round reloads the list. The widgets must exist
 * before the lookups fill them, so the constructor calls build first.
 */
#include "visitors/desk/TFVGuest.h"

#include "core/data/TDMOper.h"
#include "core/data/session.h"
#include "core/params/factors.h"
#include "shared/bookbox.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/personname.h"
#include "shared/querymodel.h"
#include "shared/timefield.h"
#include "visitors/desk/paperpass.h"
#include "visitors/requests/requests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Gives 0 when nothing is chosen; plant and showOwnPlant read 0 as no enterprise.
int keyOf(const QComboBox* box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

// The grid's columns: "ФИО", "Паспорт", "Организация", "На предприятие".
const char* const Shown[] = {"FIO", "PASSPORT", "DEPTORENT", "PLANT"};
// Paired with Shown by index. The loops in build and openList run to a fixed 4, so a new column
// needs both arrays and both loops changed.
const char* const Titles[] = {"ФИО", "Паспорт", "Организация", "На предприятие"};

} // namespace

TFVGuest::TFVGuest(Env env, QWidget* parent)
    : GuestDeskWindow(std::move(env), QStringLiteral("TFVGuest"), parent)
{
    build();
    const TOperatorSession& s = m_env.desk.session;
    db::Database& d = m_env.desk.database;

    findVis = [](const QList<VisitorRow>&, bool) { return listvisitor::FindAnswer{}; };
    // The default reads as a cancelled picker in SBFindClick; an empty std::function would throw
    // when called there.
    findDep = [] { return std::optional<std::pair<int, QString>>(); };

    ChFind->setChecked(m_env.ini.readBool(QStringLiteral("Выдача пропуска"), QStringLiteral("Поиск"), true));
    restoreMask();
    ComboPlant->setEnabled(s.IsSuperAdmin);
    // One failure ends the remaining lookups and is reported, but the desk still starts and the
    // list is still opened below, with whatever was filled by then.
    try {
        const factors::Params p = readFactors();
        m_context = listdesk::context(s, m_env.oper.QFindList, p.cliGuest, p.nameGuest);
        db::Transaction tr(d, db::Transaction::ReadOnly);
        m_types = guestdesk::guestTypes(tr);
        ComboOrg->addItems(TDMBuro::visitorOrgs(tr));
        ComboOrg->setCurrentIndex(-1);
        {
            db::Query q(tr, m_env.oper.QStReal.sql());
            q.exec(m_env.oper.QStReal.params({4}));
            while (q.next()) {
                ComboFio->addItem(personname::full(q.value(QStringLiteral("F_NAME")).toString(),
                                                   q.value(QStringLiteral("S_NAME")).toString(),
                                                   q.value(QStringLiteral("M_NAME")).toString()),
                                  q.value(QStringLiteral("USER_ID")));
                // The applicant's enterprise travels with the entry in a second role, next to the
                // USER_ID in the default one; ComboFioChange reads it back from there.
                ComboFio->setItemData(ComboFio->count() - 1, q.value(QStringLiteral("PLANT_ID")),
                                      Qt::UserRole + 1);
            }
            // Adding to an empty combo box selects its first entry. Without this reset, typed
            // would send that person as an applicant nobody chose.
            ComboFio->setCurrentIndex(-1);
        }
        tr.commit();
        fillWhere(requests::readLookups(d, m_env.oper, s.FullDepNames));
        showOwnPlant();
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
    // Kept outside the try block, so a failed lookup does not stop the desk from starting.
    startDesk();
    openList();
}

TFVGuest::~TFVGuest() = default;

void TFVGuest::build()
{
    QVBoxLayout* root =
        layOut({.title = QStringLiteral("Выдача гостевых карт по списку"),
                .helpContext = HelpContext,
                .passportLabel = QStringLiteral("Паспортные данные:"),
                .visitorRows =
                    [this](QFormLayout* rows) {
                        ComboFio = bookBox(this);
                        ComboWT = new QComboBox(this);
                        // The order counts: typed passes the bare index on, and BBFillClick
                        // selects 0 for "W" and 1 otherwise.
                        ComboWT->addItems({QStringLiteral("письменно"), QStringLiteral("по телефону"),
                                           QStringLiteral("другое")});
                        ComboWT->setCurrentIndex(-1);
                        rows->addRow(QStringLiteral("Заявитель:"), ComboFio);
                        rows->addRow(QStringLiteral("Пропуск заказан:"), ComboWT);
                    },
                .photoStretch = true,
                .chooseWhere = true,
                .blankLength = 9,
                .hexLabel = QStringLiteral("hex:"),
                .decLabel = QStringLiteral("dec:")},
               REComm);
    // The star in the pattern accepts digits and also an empty box, so the number can be cleared.
    EBlank->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EBlank));

    ChFind = new QCheckBox(QStringLiteral("автоматический поиск посетителя"), this);
    root->addWidget(listGroup(QStringLiteral("Список постоянных посетителей"), {ChFind}), 1);

    for (int i = 0; i < 4; ++i)
        m_source->setHeader(QString::fromLatin1(Shown[i]), QString::fromUtf8(Titles[i]));
    DBGridEh1->setModel(m_source);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);

    connectCommands();
    for (QLineEdit* e : {EF_Name, ES_Name, EM_Name})
        connect(e, &QLineEdit::textChanged, this, &TFVGuest::applyFilter);
    connect(ChFind, &QCheckBox::toggled, this, &TFVGuest::applyFilter);
    // The destination: one of the two, the other emptied.
    connect(RBDep, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ComboAlOrg->setCurrentIndex(-1);
    });
    connect(RBOrg, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ComboDep->setCurrentIndex(-1);
    });
    // activated comes only from the user's choice, so the resets made in code do not start these
    // handlers. The other box is emptied explicitly because RBDep emits no toggled signal when it
    // is already on.
    connect(ComboDep, &QComboBox::activated, this, [this] {
        RBDep->setChecked(true);
        ComboAlOrg->setCurrentIndex(-1);
    });
    connect(ComboAlOrg, &QComboBox::activated, this, [this] {
        RBOrg->setChecked(true);
        ComboDep->setCurrentIndex(-1);
    });
    connect(SBFind, &QToolButton::clicked, this, &TFVGuest::SBFindClick);
    connect(ComboFio, &QComboBox::activated, this, &TFVGuest::ComboFioChange);
    resize(1100, 760);
}

// Runs the register query and arranges the grid for its result. With ChFind off, the names go in
// as null strings. A failed query is reported and the grid's columns are left as they were.
void TFVGuest::openList()
{
    const bool filter = ChFind->isChecked();
    const listvisitor::Statement st =
        listvisitor::findInL(listvisitor::scope(m_env.desk.session), filter ? EF_Name->text() : QString(),
                             filter ? ES_Name->text() : QString(), filter ? EM_Name->text() : QString());
    try {
        m_source->setQuery(st.sql, st.params);
    } catch (const std::exception& e) {
        m_env.errors.report(e);
        return;
    }
    QHeaderView* h = DBGridEh1->horizontalHeader();
    // Hides every column first and then shows the four wanted ones; the others, such as N and
    // FAMNAME, stay in the source, where BBFillClick reads them.
    for (int c = 0; c < m_source->columnCount(); ++c)
        DBGridEh1->setColumnHidden(c, true);
    for (int i = 0; i < 4; ++i) {
        const int c = m_source->columnOf(QString::fromLatin1(Shown[i]));
        if (c < 0)
            continue;
        DBGridEh1->setColumnHidden(c, false);
        // moveSection takes visual positions, which earlier calls may have changed. If FIO is
        // logical column 6 and already stands first, visualIndex gives 0 and the move from 0 to 0
        // changes nothing.
        h->moveSection(h->visualIndex(c), i);
    }
    // the organisation gets the room the enterprise (the last, stretched) does not need
    const int widths[] = {260, 120, 300};
    for (int i = 0; i < 3; ++i) {
        const int c = m_source->columnOf(QString::fromLatin1(Shown[i]));
        if (c >= 0)
            DBGridEh1->setColumnWidth(c, widths[i]);
    }
    // The FIO column is named because the source's column 0 may be one of the hidden ones.
    if (m_source->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_source->index(0, m_source->columnOf(QStringLiteral("FIO"))));
}

// Typing reloads the list only while the box is ticked. The sender test covers unticking:
// isChecked is already false then, but the list must be reloaded once to drop the filter.
void TFVGuest::applyFilter()
{
    if (ChFind->isChecked() || sender() == ChFind)
        openList();
}

// Snapshot of the form for listdesk. The applicant and the destination are set only when an entry
// is really chosen, otherwise they keep the defaults of Typed; loaded and kept tell which register
// row the form came from and what was loaded from it.
listdesk::Typed TFVGuest::typed() const
{
    listdesk::Typed t;
    t.f = EF_Name->text();
    t.s = ES_Name->text();
    t.m = EM_Name->text();
    t.org = ComboOrg->currentText();
    t.passport = REPass->text();
    t.comm = REComm->text();
    t.wtIndex = ComboWT->currentIndex();
    t.loaded = m_loadedN;
    t.kept = m_loaded.kept();
    if (ComboFio->currentIndex() >= 0) {
        t.applier = ComboFio->currentData().toInt();
        t.applierText = ComboFio->currentText();
    }
    // A radio button alone is not enough: with RBDep on and no department selected, dest stays
    // unset.
    if (RBDep->isChecked() && ComboDep->currentIndex() >= 0) {
        t.dest = {listvisitor::DestKind::Department, ComboDep->currentData().toInt()};
        t.destName = ComboDep->currentText();
    } else if (RBOrg->isChecked() && ComboAlOrg->currentIndex() >= 0) {
        t.dest = {listvisitor::DestKind::Organisation, ComboAlOrg->currentData().toInt()};
        t.destName = ComboAlOrg->currentText();
    }
    t.plant = plant();
    t.rgMask = RGMask1->isChecked() ? 1 : 0;
    t.startDate = DEStart->date();
    t.startTime = MEStart->time();
    t.endDate = DEExp->date();
    t.endTime = METime->time();
    t.blank = EBlank->text();
    return t;
}

// Puts the names from t into the boxes after the issue. An empty surname leaves the boxes alone.
// The signals are blocked because each setText would otherwise run applyFilter and query the
// register again, up to three times.
void TFVGuest::takeBack(const listdesk::Typed& t)
{
    if (t.f.isEmpty())
        return;
    const QSignalBlocker b1(EF_Name), b2(ES_Name), b3(EM_Name);
    EF_Name->setText(t.f);
    ES_Name->setText(t.s);
    EM_Name->setText(t.m);
}

void TFVGuest::BBGetClick()
{
    issueRound([this] {
        // typed gives mask 0 anyway when RGMask1 is off; ticking RGMask0 makes the form show the
        // choice being used.
        if (!RGMask0->isChecked() && !RGMask1->isChecked())
            RGMask0->setChecked(true);
        listdesk::Typed t = typed();
        // The photo is taken from the form only when a card is held; without one, listdesk gets an
        // empty Photo.
        const guestdesk::Photo photo = m_shown.held.held() ? photoToStore() : guestdesk::Photo{};
        const bool issued = listdesk::issue(m_env.desk, m_context, m_shown.held, t, photo,
                                            {hits, findVis, [this](int mask) { storeMask(mask); }});
        takeBack(t);
        return issued;
    });
}

void TFVGuest::BBImitClick()
{
    issueRound([this] {
        listdesk::Typed t = typed();
        const guestdesk::Photo photo = m_shown.held.held() ? photoToStore() : guestdesk::Photo{};
        guestpaper::Printing p = paperPrinting();
        const guestpaper::Issued issued =
            listdesk::paper(m_env.desk, p, m_context, m_shown.held, t, photo, {hits, findVis});
        takeBack(t);
        // The round counts as successful only if a pass number came back.
        return !issued.number.isEmpty();
    });
}

// An issue can register or update a visitor, so the list is read again; after a failed round it is
// left as it stands, with its current row.
void TFVGuest::afterRound(bool issued)
{
    if (issued)
        openList();
}

void TFVGuest::BBFillClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Reads by row number from the live source, so it is valid only until the list is reloaded.
    const auto v = [&](const char* c) { return m_source->valueAt(row, QString::fromLatin1(c)); };
    if (v("FAMNAME").toString().isEmpty())
        return;
    try {
        // The names go in last, and a name typed refills the list: its row
        // read first.
        const QVariant f = v("FAMNAME"), s = v("GIVENNAME"), m = v("MIDNAME");
        const int n = v("N").toInt();
        m_loaded.clear();
        m_loadedN = 0;
        m_loaded.load(ComboOrg, QStringLiteral("DEPTORENT"), v("DEPTORENT"));
        m_loaded.load(REPass, QStringLiteral("PASSPORT"), v("PASSPORT"));
        m_loaded.load(REComm, QStringLiteral("COMM"), v("COMM"));
        if (!v("APPLIER").isNull())
            selectKey(ComboFio, v("APPLIER"));
        ComboWT->setCurrentIndex(v("WRPHONE").toString() == QLatin1String("W") ? 0 : 1);
        showPlant(v("PLANT_ID"), v("ISHOST").toString());
        if (!v("APPDEPT").isNull())
            showDest(v("ISHOST").toString(), v("APPDEPT"));
        // Runs after showPlant so that a row giving no enterprise falls back to the operator's
        // own.
        showOwnPlant();
        QByteArray jpeg;
        {
            db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
            jpeg = TDMBuro::photo(tr, TDMBuro::PhotoTab::Visitor, v("N").toInt());
            tr.commit();
        }
        showStoredPhoto(jpeg);
        m_loaded.load(EF_Name, QStringLiteral("FAMNAME"), f);
        m_loaded.load(ES_Name, QStringLiteral("GIVENNAME"), s);
        m_loaded.load(EM_Name, QStringLiteral("MIDNAME"), m);
        // Set last: if anything above throws, m_loadedN is still 0 and the form is tied to no
        // register row.
        m_loadedN = n;
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
}

void TFVGuest::BBClearClick()
{
    // The loaded row is forgotten along with the fields; otherwise typed would still send its key
    // with the next visitor entered.
    m_loaded.clear();
    m_loadedN = 0;
    ComboOrg->setEditText(QString());
    ComboFio->setCurrentIndex(-1);
    ComboWT->setCurrentIndex(-1);
    clearFields();
    showOwnPlant();
    EF_Name->clear();
    EF_Name->setFocus();
}

// The enterprise in the box wins, and the operator's own replaces an empty box or key 0: with 7
// shown the result is 7, with nothing shown it is OperPlantId.
int TFVGuest::plant() const
{
    const int shown = keyOf(ComboPlant);
    return shown != 0 ? shown : m_env.desk.session.OperPlantId;
}

// Fills only a gap; an enterprise already chosen is kept, so it can be called after any change to
// the form.
void TFVGuest::showOwnPlant()
{
    if (keyOf(ComboPlant) == 0)
        selectKey(ComboPlant, m_env.desk.session.OperPlantId);
}

void TFVGuest::SBFindClick()
{
    const std::optional<std::pair<int, QString>> dep = findDep();
    if (!dep || dep->first == 0)
        return;
    selectKey(ComboDep, dep->first);
    // The picker may return a department the box does not list. selectKey then leaves nothing
    // selected, and the department is appended under its own key and selected.
    if (ComboDep->currentIndex() < 0) {
        ComboDep->addItem(dep->second, dep->first);
        ComboDep->setCurrentIndex(ComboDep->count() - 1);
    }
    // setCurrentIndex emits no activated signal, so the radio button and the other box are set
    // here by hand.
    RBDep->setChecked(true);
    ComboAlOrg->setCurrentIndex(-1);
}

void TFVGuest::ComboFioChange()
{
    if (ComboFio->currentIndex() < 0)
        return;
    const QVariant plant = ComboFio->currentData(Qt::UserRole + 1);
    // The enterprise follows the applicant. A null one becomes 0, which showOwnPlant then replaces
    // with the operator's.
    selectKey(ComboPlant, plant.isNull() ? 0 : plant.toInt());
    showOwnPlant();
}

void TFVGuest::closing()
{
    try {
        m_env.ini.writeBool(QStringLiteral("Выдача пропуска"), QStringLiteral("Поиск"), ChFind->isChecked());
    } catch (const std::exception&) {
        // the window closes whatever the settings file says
    }
}
