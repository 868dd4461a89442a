/*
 * Collects the choices of the users report and runs it. The constructor builds the controls, fills
 * the lists in one transaction and connects the signals last, so filling the lists does not change
 * the mode or tick a filter. A run takes a snapshot of the controls and passes it through
 * repusers::prepare, collect and make, with a progress window in between. The column boxes are
 * read from the settings when the window is built and written back when it is destroyed.
 */
#include "reports/users/TFRepUsers.h"

#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/reportwindowparts.h"
#include "printing/spreadsheet.h"
#include "shared/TFProgress.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 143;
// A second data role for the enterprise list: it keeps FIRM_ID beside the value that currentData()
// gives by default.
constexpr int FirmRole = Qt::UserRole + 1;
const QString Section = QStringLiteral("TFRepUsers");

// The order must follow repusers::Box, because boxes are addressed by that index here and in the
// report, and BoxTexts runs parallel to it. The names are also the keys in the settings file:
// after a renaming, the stored choice is no longer found and the box starts ticked.
const char* const BoxNames[repusers::BoxCount] = {"ChNumb",  "ChFIO",  "ChDec",  "ChHex",  "ChJob",
                                                  "ChLevel", "ChMask", "ChDat",  "ChExp",  "ChDep",
                                                  "ChTip",   "ChPasp", "ChAddr", "ChPhone"};
const char* const BoxTexts[repusers::BoxCount] = {
    "Номер карты",         "ФИО пользователя", "Код карты (dec)",     "Код карты (hex)",
    "Должность",           "Уровень доступа",  "Доступные турникеты", "Дата выдачи карты",
    "Срок действия карты", "Подразделение",    "Тип пользователя",    "Номер паспорта",
    "Домашний адрес",      "Телефоны"};

} // namespace

TFRepUsers::TFRepUsers(const Services& services, TDMOper& oper, QWidget* parent)
    : ReportWindow(services, printing::ReleaseKind::ShowAndRelease, parent)
{
    const TOperatorSession& session = m_session;
    TMainDM& dm = m_dm;
    QVBoxLayout* layout = frame(QStringLiteral("FRepUsers"), QStringLiteral("Отчет о пользователях системы"),
                                HelpContext, Place::Kept);

    auto* modes = new QGroupBox(QStringLiteral("Формировать отчет"), this);
    auto* modeLayout = new QGridLayout(modes);
    RG = new QButtonGroup(this);
    const QStringList modeTexts{QStringLiteral("По всем пользователям в алфавитном порядке"),
                                QStringLiteral("По всем пользователям с сортировкой по подразделениям"),
                                QStringLiteral("По выбранному подразделению"),
                                QStringLiteral("По предприятию")};
    // The button's id is the mode number that goes into Request::mode, and its grid row too: the
    // department and enterprise lists stand in rows 2 and 3, beside their own modes.
    for (int i = 0; i < modeTexts.size(); ++i) {
        auto* b = new QRadioButton(modeTexts[i], modes);
        RG->addButton(b, i);
        modeLayout->addWidget(b, i, 0);
    }
    ComboDep = bookBox(modes);
    ComboDep->setObjectName(QStringLiteral("ComboDep"));
    ComboDep->setMinimumContentsLength(25);
    ComboPlant = bookBox(modes);
    ComboPlant->setObjectName(QStringLiteral("ComboPlant"));
    ComboPlant->setMinimumContentsLength(25);
    modeLayout->addWidget(ComboDep, 2, 1);
    modeLayout->addWidget(ComboPlant, 3, 1);
    RG->button(0)->setChecked(true);
    layout->addWidget(modes);

    auto* only = new QGroupBox(QStringLiteral("Выбрать только"), this);
    auto* onlyLayout = new QGridLayout(only);
    ChTp = new QCheckBox(QStringLiteral("людей с типом пользователя"), only);
    ChTp->setObjectName(QStringLiteral("ChTp"));
    ComboTp = bookBox(only);
    ComboTp->setObjectName(QStringLiteral("ComboTp"));
    ChDoor = new QCheckBox(QStringLiteral("только тех,  кто имеет доступ к"), only);
    ChDoor->setObjectName(QStringLiteral("ChDoor"));
    ComboDoor = bookBox(only);
    ComboDoor->setObjectName(QStringLiteral("ComboDoor"));
    onlyLayout->addWidget(ChTp, 0, 0);
    onlyLayout->addWidget(ComboTp, 0, 1);
    onlyLayout->addWidget(ChDoor, 1, 0);
    onlyLayout->addWidget(ComboDoor, 1, 1);
    onlyLayout->setColumnStretch(1, 1);
    layout->addWidget(only);

    auto* fields = new QGroupBox(QStringLiteral("Выводить в отчет поля"), this);
    fields->setObjectName(QStringLiteral("GBFields"));
    auto* fieldLayout = new QGridLayout(fields);
    for (int i = 0; i < repusers::BoxCount; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(BoxTexts[i]), fields);
        box->setObjectName(QString::fromLatin1(BoxNames[i]));
        // A box without a stored value, or a session without a settings file, starts ticked.
        box->setChecked(session.Ini ? session.Ini->readBool(Section, box->objectName(), true) : true);
        fieldLayout->addWidget(box, i / 2, i % 2);
        boxes << box;
    }
    // The box group's pop-up lists the two commands.
    NCheck = addCommand(
        fields, QStringLiteral("Выделить все"), {}, [this] { CheckClick(true); },
        Qt::WidgetWithChildrenShortcut);
    NCheck->setObjectName(QStringLiteral("NCheck"));
    NUnCheck = addCommand(
        fields, QStringLiteral("Снять выделение"), {}, [this] { CheckClick(false); },
        Qt::WidgetWithChildrenShortcut);
    NUnCheck->setObjectName(QStringLiteral("NUnCheck"));
    fields->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(fields);

    QDialogButtonBox* buttons = addButtons(QStringLiteral("BBDoIt"), QStringLiteral("BBStop"), BBDoIt, BBStop,
                                           [this] { BBDoItClick(); });
    BBClear = buttons->addButton(QStringLiteral("Очистить"), QDialogButtonBox::ResetRole);
    BBClear->setObjectName(QStringLiteral("BBClear"));
    followAction(BBClear, addCommand(this, QStringLiteral("Очистить"), {}, [this] { BBClearClick(); }));

    db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
    tr.start();
    // Kept for the life of the window: the same list goes to collect and to make, so the door
    // marks of a user and the door headings come in the same order.
    m_doors = doormask::readDoors(tr);
    for (const Door& d : m_doors)
        ComboDoor->addItem(d.name, d.n);
    // A list filled from empty normally takes its first item; the reset leaves no door chosen
    // until the operator picks one.
    ComboDoor->setCurrentIndex(-1);
    // This name becomes the first bound parameter of the report's query, which leaves out the
    // cards whose F_NAME equals it.
    m_guest = db::scalar(tr, QStringLiteral("select NameGuest from OperFactors")).toString();
    reportwindow::fillCombo(ComboDep, tr, QStringLiteral("select distinct DEPAR from CLITAB order by DEPAR"),
                            {}, QStringLiteral("DEPAR"), QStringLiteral("DEPAR"));
    reportwindow::fillCombo(ComboPlant, tr, oper.QMyPlant.sql(), oper.QMyPlant.params(),
                            QStringLiteral("NAME"), QStringLiteral("PLANT_ID"), QStringLiteral("FIRM_ID"),
                            FirmRole);
    reportwindow::fillCombo(ComboTp, tr, QString::fromUtf8(mdmsql::QCliTp), {}, QStringLiteral("KIND_OPIS"),
                            QStringLiteral("CLI_KIND"));
    tr.commit();

    // Picking a department or an enterprise switches the mode to match. Index -1 must be ignored,
    // since setMode itself resets these lists. From mode 2, picking an enterprise calls
    // setMode(3), which resets ComboDep; that signal arrives with -1 and ends there, instead of
    // switching the mode back.
    connect(ComboDep, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && !ComboDep->currentText().isEmpty())
            setMode(2);
    });
    connect(ComboPlant, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && !ComboPlant->currentText().isEmpty())
            setMode(3);
    });
    // The tick follows the list: a choice sets it, a reset to -1 takes it off. Ticking by hand
    // chooses nothing, and repusers::prepare refuses a ticked filter without a choice.
    connect(ComboDoor, &QComboBox::currentIndexChanged, this, [this](int i) { ChDoor->setChecked(i >= 0); });
    connect(ComboTp, &QComboBox::currentIndexChanged, this, [this](int i) { ChTp->setChecked(i >= 0); });
    // idClicked comes from clicks and not from setChecked, so setMode can check the button without
    // being called again.
    connect(RG, &QButtonGroup::idClicked, this, &TFRepUsers::setMode);
}

// The boxes are child widgets and still exist here, as the base class deletes them after this
// body. The values stored are those on the screen, including the ones a run has changed. Nothing
// may be thrown out of a destructor, hence the catch.
TFRepUsers::~TFRepUsers()
{
    if (!m_session.Ini)
        return;
    try {
        for (QCheckBox* box : boxes)
            m_session.Ini->writeBool(Section, box->objectName(), box->isChecked());
    } catch (const std::exception&) {
        // An unwritable settings file keeps the boxes of the last time.
    }
}

void TFRepUsers::setMode(int mode)
{
    // m_mode still holds the mode being left here, which tells which list to reset; it takes the
    // new value only after both tests.
    if (m_mode == 2 && mode != 2)
        ComboDep->setCurrentIndex(-1);
    if (m_mode == 3 && mode != 3)
        ComboPlant->setCurrentIndex(-1);
    m_mode = mode;
    RG->button(mode)->setChecked(true);
}

repusers::Request TFRepUsers::request() const
{
    // Lists without a choice leave their fields at the default, and prepare recognises a missing
    // type, door or owner by the null value. The department text is taken in any mode, but prepare
    // uses it in mode 2 alone.
    repusers::Request r;
    r.mode = RG->checkedId() < 0 ? 0 : RG->checkedId();
    r.depText = ComboDep->currentText();
    if (ComboPlant->currentIndex() >= 0) {
        r.plantText = ComboPlant->currentText();
        r.plantFirm = ComboPlant->currentData(FirmRole);
    }
    r.byType = ChTp->isChecked();
    if (ComboTp->currentIndex() >= 0) {
        r.type = ComboTp->currentData();
        r.typeText = ComboTp->currentText();
    }
    r.byDoor = ChDoor->isChecked();
    if (ComboDoor->currentIndex() >= 0) {
        r.door = ComboDoor->currentData();
        r.doorText = ComboDoor->currentText();
    }
    for (int i = 0; i < repusers::BoxCount; ++i)
        r.boxes[i] = boxes[i]->isChecked();
    return r;
}

void TFRepUsers::CheckClick(bool checked)
{
    // The search covers the whole window, so the two filter boxes, which are not report columns,
    // have to be left out by hand.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (box != ChDoor && box != ChTp)
            box->setChecked(checked);
}

void TFRepUsers::BBClearClick()
{
    // Leaving mode 3 here also resets the enterprise list. Resetting a chosen door or type below
    // takes the tick off its filter through the signals.
    setMode(0);
    ComboDep->setCurrentIndex(-1);
    ComboDoor->setCurrentIndex(-1);
    ComboTp->setCurrentIndex(-1);
    CheckClick(false);
}

void TFRepUsers::BBDoItClick()
{
    const repusers::Request r = request();
    const repusers::Prepared p = repusers::prepare(r, m_session, m_guest);
    // prepare may change boxes to suit the mode, such as taking off the department in mode 2. The
    // window shows the result even when the run is then refused.
    for (int i = 0; i < repusers::BoxCount; ++i)
        boxes[i]->setChecked(p.boxes[i]);
    if (!p.refusal.isEmpty()) {
        if (p.error)
            m_messages.error(p.refusal);
        else
            m_messages.warning(p.refusal);
        return;
    }
    // Declared outside the try block so that the handler can close it before the failure is shown.
    std::unique_ptr<TFProgress> progress;
    try {
        db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
        tr.start();
        bool none = false;
        const QList<repusers::User> users = repusers::collect(
            tr, p, r, m_doors, m_session.HasUsrDoorAccess,
            [&](int total) {
                // total counts the rows of the query, before the door filter. With zero rows no
                // progress window is made, and the step callback is not reached either, since it
                // runs once per row. When rows are found but the door filter drops them all, the
                // report is still made, with headings alone.
                none = total == 0;
                if (none)
                    return;
                progress = std::make_unique<TFProgress>(this);
                progress->start(QStringLiteral("Идет подготовка отчета ..."), total);
            },
            [&] { progress->stepIt(); });
        // The reading ends here, so no transaction stays open during the slower work in the
        // spreadsheet.
        tr.commit();
        if (none) {
            m_messages.error(QStringLiteral("Пользователей нет!"));
            return;
        }
        // The callback closes the progress window as soon as the filling has ended, before the
        // office is shown.
        repusers::make(*m_excel, p, users, m_doors, [&] { progress.reset(); });
    } catch (const std::exception& e) {
        progress.reset();
        reportFailure(e);
    }
}
