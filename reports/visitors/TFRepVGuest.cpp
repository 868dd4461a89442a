/*
 * Builds the window of the selective visitor report, where most filters are a tick box paired with
 * a value field. Entering or choosing a value ticks its box through signal handlers, while
 * emptying the value leaves the tick alone. The constructor connects these handlers, then fills
 * the lists, and finally calls BBClearClick so that the window opens with no filter set. request()
 * copies ticks and values separately, and BBNextClick passes the result to repvguest::make under
 * the progress window of the base class.
 */
#include "reports/visitors/TFRepVGuest.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/office/reportwindowparts.h"
#include "core/office/templatereport.h"
#include "core/org/TFFindDep.h"
#include "printing/spreadsheet.h"
#include "reports/visitors/repguest.h"
#include "shared/bookbox.h"
#include "shared/clock.h"
#include "shared/db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 141;

// "select distinct DEPTORENT from CARDLOG order by DEPTORENT"
inline const char* const QAOrg = "select distinct DEPTORENT from CARDLOG\norder by DEPTORENT";

// Works in one direction only: a text that is not empty ticks the box, an empty one changes
// nothing. The operator can therefore untick a filter and keep its value for later. The box is the
// context object, so the connection ends with it.
void tickOnText(QComboBox* combo, QCheckBox* box)
{
    QObject::connect(combo, &QComboBox::currentTextChanged, box, [box](const QString& text) {
        if (!text.isEmpty())
            box->setChecked(true);
    });
}

} // namespace

TFRepVGuest::TFRepVGuest(const Services& services, TDMFirm& firm, TDMOper& oper, const QTreeWidget* tree,
                         QWidget* parent)
    : GuestReportWindow(services, repguest::report().release, parent)
{
    const QDate today = m_clock.now().date();
    QVBoxLayout* layout =
        periodFrame(QStringLiteral("FRepVGuest"), QStringLiteral("Выборочный отчет по посетителям"),
                    HelpContext, QStringLiteral("Укажите отчётный период"), today.addDays(-1), today);

    auto* filters = new QGroupBox(QStringLiteral("Выбирать"), this);
    auto* grid = new QGridLayout(filters);
    auto box = [filters](const QString& name, const QString& text) {
        auto* b = new QCheckBox(text, filters);
        b->setObjectName(name);
        return b;
    };
    auto combo = [filters](const QString& name) {
        auto* c = bookBox(filters);
        c->setObjectName(name);
        c->setMinimumContentsLength(30);
        return c;
    };
    ChFIO = box(QStringLiteral("ChFIO"), QStringLiteral("По фамилии "));
    EFio = new QLineEdit(filters);
    EFio->setObjectName(QStringLiteral("EFio"));
    ChDep = box(QStringLiteral("ChDep"), QStringLiteral("По подразделению заявителя"));
    ComboDep = combo(QStringLiteral("ComboDep"));
    SBFind = new QToolButton(filters);
    SBFind->setObjectName(QStringLiteral("SBFind"));
    SBFind->setText(QStringLiteral("..."));
    SBFind->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    ChOrg = box(QStringLiteral("ChOrg"), QStringLiteral("По организации заявителя-арендатора"));
    ComboOrg = combo(QStringLiteral("ComboOrg"));
    ChOrgP = box(QStringLiteral("ChOrgP"), QStringLiteral("По организации посетителя"));
    ComboOrgP = combo(QStringLiteral("ComboOrgP"));
    ChPlant = box(QStringLiteral("ChPlant"), QStringLiteral("По предприятию"));
    ComboPlant = combo(QStringLiteral("ComboPlant"));
    ChTp = box(QStringLiteral("ChTp"), QStringLiteral("По типу пропуска"));
    ComboTp = combo(QStringLiteral("ComboTp"));
    ComboTp->addItems({QStringLiteral("бумажный"), QStringLiteral("карточка")});
    // A combo box selects its first entry when items are added to an empty list, so the choice is
    // taken back here. This happens before the index handler is connected and ticks nothing.
    ComboTp->setCurrentIndex(-1);
    ChIz = box(QStringLiteral("ChIz"), QStringLiteral("Только изъятые"));
    ChNIz = box(QStringLiteral("ChNIz"), QStringLiteral("Только не изъятые"));
    grid->addWidget(ChFIO, 0, 0);
    grid->addWidget(EFio, 0, 1);
    grid->addWidget(ChDep, 1, 0);
    grid->addWidget(ComboDep, 1, 1);
    grid->addWidget(SBFind, 1, 2);
    grid->addWidget(ChOrg, 2, 0);
    grid->addWidget(ComboOrg, 2, 1);
    grid->addWidget(ChOrgP, 3, 0);
    grid->addWidget(ComboOrgP, 3, 1);
    grid->addWidget(ChPlant, 4, 0);
    grid->addWidget(ComboPlant, 4, 1);
    grid->addWidget(ChTp, 5, 0);
    grid->addWidget(ComboTp, 5, 1);
    grid->addWidget(ChIz, 6, 0);
    grid->addWidget(ChNIz, 6, 1);
    layout->addWidget(filters);

    // All eight shared sort texts are offered, including the date and time of taking the pass
    // back.
    layout->addWidget(guestwindow::sortGroup(this, 8, ComboSort));

    // The button box is kept because the clearing button is added to it beside the two standard
    // ones.
    QDialogButtonBox* buttons = addNextExit();
    BBClear = buttons->addButton(QStringLiteral("Очистить"), QDialogButtonBox::ResetRole);
    BBClear->setObjectName(QStringLiteral("BBClear"));
    BBClear->setToolTip(QStringLiteral("Очистить условия фильтра"));

    connect(BBClear, &QPushButton::clicked, this, &TFRepVGuest::BBClearClick);
    connect(SBFind, &QToolButton::clicked, this, &TFRepVGuest::SBFindClick);
    connect(EFio, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            ChFIO->setChecked(true);
    });
    tickOnText(ComboDep, ChDep);
    tickOnText(ComboOrg, ChOrg);
    tickOnText(ComboOrgP, ChOrgP);
    tickOnText(ComboPlant, ChPlant);
    // Goes by the index, since the entries are fixed: 0 or 1 ticks the box, and -1, set when
    // clearing, does not.
    connect(ComboTp, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            ChTp->setChecked(true);
    });
    // Taken-back and not-taken-back passes exclude each other, yet both boxes may be off, which
    // radio buttons would not allow. With ChIz on, ticking ChNIz unticks ChIz; that sends
    // toggled(false), which this handler ignores, so the two do not call each other in a loop.
    connect(ChIz, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ChNIz->setChecked(false);
    });
    connect(ChNIz, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ChIz->setChecked(false);
    });

    // Held as a replaceable function, so SBFindClick depends only on the returned number. A
    // cancelled picker gives 0. The tree pointer is kept in the function and must stay valid as
    // long as the picker can be opened.
    findDep = [this, tree] {
        TFFindDep picker(tree, m_messages, this);
        return picker.exec() == QDialog::Accepted ? picker.CdDep : 0;
    };

    // One read-only transaction serves the three lists and is committed before openJournal starts
    // its own.
    db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
    tr.start();
    reportwindow::fillCombo(ComboDep, tr, firm.QDep.sql(), firm.QDep.params(), QStringLiteral("NAME"),
                            QStringLiteral("CODE"));
    reportwindow::fillCombo(ComboOrg, tr, QString::fromUtf8(mdmsql::QAlienOrg), {}, QStringLiteral("NAME"),
                            QStringLiteral("ORG_ID"));
    // The visitor's organisation has no separate key here: the same column supplies both text and
    // data, which is why request() takes the text.
    reportwindow::fillCombo(ComboOrgP, tr, QString::fromUtf8(QAOrg), {}, QStringLiteral("DEPTORENT"),
                            QStringLiteral("DEPTORENT"));
    tr.commit();
    // Comes before the final clearing, because it also fills ComboPlant, whose handler is already
    // connected.
    openJournal(oper, ComboPlant);
    // Filling the boxes ticks nothing.
    BBClearClick();
}

// A result of 0 keeps the present department. Otherwise choosing the found entry changes the text
// of ComboDep and so ticks ChDep as a manual choice would. A department that is not in the list
// gives index -1, which empties the box instead.
void TFRepVGuest::SBFindClick()
{
    const int dep = findDep ? findDep() : 0;
    if (dep <= 0)
        return;
    const int i = ComboDep->findData(dep);
    ComboDep->setCurrentIndex(i);
}

// Resets the filters only; the period and the sort order stay as they are.
void TFRepVGuest::BBClearClick()
{
    for (QCheckBox* b : {ChPlant, ChFIO, ChDep, ChOrg, ChOrgP, ChTp, ChIz, ChNIz})
        b->setChecked(false);
    EFio->clear();
    for (QComboBox* c : {ComboPlant, ComboDep, ComboOrg, ComboOrgP, ComboTp})
        c->setCurrentIndex(-1);
    // Repeated after the values are emptied, so the end state does not depend on what the value
    // handlers did meanwhile. ChIz and ChNIz are not in this list because no value field ticks
    // them.
    for (QCheckBox* b : {ChPlant, ChFIO, ChDep, ChOrg, ChOrgP, ChTp})
        b->setChecked(false);
}

// A ticked box without a value is passed on as it is, for example chDep true with an empty dep.
// The two facts stay apart so that the report code can tell this case from a filter that is off.
repvguest::Request TFRepVGuest::request() const
{
    repvguest::Request r;
    readPeriod(r);
    r.chFio = ChFIO->isChecked();
    r.fio = EFio->text();
    r.chDep = ChDep->isChecked();
    r.dep = guestwindow::chosenKey(ComboDep);
    r.chOrg = ChOrg->isChecked();
    r.org = guestwindow::chosenKey(ComboOrg);
    r.chOrgP = ChOrgP->isChecked();
    // Text counts only when it belongs to a selected entry; with index -1 the request gets an
    // empty string.
    r.orgP = ComboOrgP->currentIndex() >= 0 ? ComboOrgP->currentText() : QString();
    r.chPlant = ChPlant->isChecked();
    r.plant = guestwindow::chosenKey(ComboPlant);
    r.chTp = ChTp->isChecked();
    // 0 is a paper pass, 1 a card, -1 no choice, by the order in which the entries were added.
    r.tp = ComboTp->currentIndex();
    r.chIz = ChIz->isChecked();
    r.chNIz = ChNIz->isChecked();
    r.sort = ComboSort->currentIndex();
    return r;
}

void TFRepVGuest::BBNextClick()
{
    // Without a selected order the first one, date and time of issue, is put into the box itself,
    // so the operator sees what was used and request() reads a valid index.
    if (ComboSort->currentIndex() < 0)
        ComboSort->setCurrentIndex(0);
    runWithProgress([this](const Progress& progress) {
        repvguest::make(*m_journal, *m_excel, request(), m_messages, progress);
    });
}
