/*
 * Runs the vehicle desk dialog with its tabs for paper passes, cards, goods in, goods out and
 * withdrawal. The constructor builds all the tabs, shows those the operator's rights allow and
 * then loads the lookups. The click handlers copy the boxes into plain form structs, leave the
 * work to the vehicledesk and withdrawal functions and show the results in the boxes. Card codes,
 * from the reader or typed, meet in cardRead, whose effect depends on the tab in front. The tabs
 * share the checkpoint, the transport type and the vehicle list, and an issued pass can be carried
 * over to the goods-in tab.
 */
#include "vehicles/desk/TFInOutTM.h"

#include "cards/cardcodeboxes.h"
#include "cards/cardpolling.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/TFFindDep.h"
#include "core/params/factors.h"
#include "passprint/paperprinter.h"
#include "passprint/printer.h"
#include "printing/spreadsheet.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "shared/timefield.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/TFMess.h"
#include "vehicles/blacklist/TFFAutoBL.h"
#include "vehicles/books/TFModel.h"
#include "vehicles/books/TFPartners.h"
#include "vehicles/books/TFSpr_Auto.h"
#include "vehicles/books/TFTpDoc.h"
#include "vehicles/books/vehiclepicker.h"
#include "vehicles/boxes.h"
#include "vehicles/desk/checkcar.h"
#include "vehicles/desk/paperpass.h"
#include "vehicles/desk/tempcard.h"
#include "vehicles/goods/TFFreight.h"
#include "vehicles/goods/freight.h"
#include "vehicles/goods/goodstab.h"
#include "visitors/blacklist/TFFInBlack.h"
#include "visitors/blacklist/blacklist.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using boxes::button;
using boxes::chosen;
using boxes::code;
using boxes::edit;
using boxes::setCode;
using boxes::weight;

namespace
{

QString trimmed(const QLineEdit* e)
{
    return e->text().trimmed();
}

TimeField* timeEdit(QWidget* parent, const char* name)
{
    auto* e = new TimeField(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

DateField* dateEdit(QWidget* parent, const char* name)
{
    auto* d = new DateField(parent);
    d->setObjectName(QString::fromLatin1(name));
    return d;
}

// Rows the card tab's vehicle list shows at the least.
constexpr int CardTabGridRows = 6;
// A tab's command keys work while the focus is inside the tab.
constexpr Qt::ShortcutContext inTab = Qt::WidgetWithChildrenShortcut;

// A command of `tab` that `b` stands for: the button's caption names its key
// ("Выдать карту - F2"), the action takes the caption without it.
QAction* keyButton(QWidget* tab, QPushButton* b, const QKeySequence& key, const std::function<void()>& run)
{
    return addKeyButtonCommand(tab, b, key, run, inTab);
}

} // namespace

// Every tab is built whatever the rights are, because openLookups, fillAutos and others use the
// boxes without asking whether their tab is shown. The goods tabs must both exist before
// GoodsTab::pair, and all boxes before openLookups.
TFInOutTM::TFInOutTM(Env env, QWidget* parent) : QDialog(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("FInOutTM"));
    setWindowTitle(QStringLiteral("Ввоз-вывоз ТМЦ"));
    setProperty("helpContext", 157);
    resize(1100, 760);

    // The modal windows run through function members, so another answer can be put in place of a
    // window on screen.
    execMess = [](TFMess& m) { return m.exec(); };
    execAutoBL = [](TFFAutoBL& w) { return w.exec(); };
    execPicker = [](QDialog& d) { return d.exec(); };
    checkPerson = [this](const QString& f, const QString& s, const QString& m) {
        return blacklist::check(
            m_env.desk.database, f, s, m,
            TFFInBlack::asking(this, QStringLiteral("Проверка водителя по \"чёрному списку\"")));
    };

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TSCard = new QWidget;
    TSCard->setObjectName(QStringLiteral("TSCard"));
    TSCard->setProperty("helpContext", 158);
    TSCardP = new QWidget;
    TSCardP->setObjectName(QStringLiteral("TSCardP"));
    TSCardP->setProperty("helpContext", 159);
    TSReturn = new QWidget;
    TSReturn->setObjectName(QStringLiteral("TSReturn"));
    TSReturn->setProperty("helpContext", 162);
    buildPaperTab();
    buildCardTab();
    // The goods tabs get a wrapper that reads execPicker at each call instead of a copy of it, so
    // a function assigned to the member later reaches them too. bookChanged lets a change made
    // there refresh the vehicle lists of both pass tabs.
    const auto goodsTab = [this](goodsdoc::Direction dir) {
        return new GoodsTab({.dm = m_env.dm,
                             .desk = m_env.desk,
                             .errors = m_env.errors,
                             .owner = this,
                             .execPicker = [this](QDialog& d) { return execPicker(d); },
                             .bookChanged = [this] { fillAutos(); }},
                            dir);
    };
    // TSIn and GI point to one object: the first name serves it as a page of the tab control, the
    // second gives access to its goods boxes and methods. TSOut and GO work the same way.
    TSIn = GI = goodsTab(goodsdoc::Direction::In);
    TSIn->setObjectName(QStringLiteral("TSIn"));
    TSIn->setProperty("helpContext", 160);
    TSOut = GO = goodsTab(goodsdoc::Direction::Out);
    TSOut->setObjectName(QStringLiteral("TSOut"));
    TSOut->setProperty("helpContext", 161);
    GoodsTab::pair(*GI, *GO);
    buildReturnTab();

    BBExit = button(this, "BBExit", QStringLiteral("Выход"));
    connect(BBExit, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BBExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(bottom);

    // Opening 2-3: the tabs by letters.
    m_tabs = desk::tabsFor(m_env.desk.session.OperPriv);
    if (m_tabs.paper)
        PageControl1->addTab(TSCard, QStringLiteral(" Выдача бумажного пропуска "));
    if (m_tabs.card)
        PageControl1->addTab(TSCardP, QStringLiteral(" Выдача карты-пропуска "));
    if (m_tabs.goodsIn)
        PageControl1->addTab(TSIn, QStringLiteral("  Ввоз ТМЦ  "));
    if (m_tabs.goodsOut)
        PageControl1->addTab(TSOut, QStringLiteral("  Вывоз ТМЦ  "));
    if (m_tabs.withdrawal)
        PageControl1->addTab(TSReturn, QStringLiteral("  Изъятие пропуска  "));
    // Pages the tab control did not take become children of the dialog, so they are destroyed with
    // it. The explicit hide keeps them from appearing over the window when the dialog is shown.
    for (QWidget* w : {TSCard, TSCardP, TSIn, TSOut, TSReturn})
        if (PageControl1->indexOf(w) < 0)
            w->setParent(this), w->hide();
    for (QAction* a : m_toGoodsCommands)
        a->setVisible(m_tabs.toGoods);
    // An active tab other than Paper or Card leads to goods in. Without a value the tab control
    // keeps the page it has selected itself.
    if (const std::optional<desk::Tab> active = m_tabs.active())
        PageControl1->setCurrentWidget(*active == desk::Tab::Paper  ? TSCard
                                       : *active == desk::Tab::Card ? TSCardP
                                                                    : TSIn);

    // Comes last because it fills boxes on several tabs and ends by attaching the reader, whose
    // callbacks write to those boxes.
    openLookups();
}

TFInOutTM::~TFInOutTM() = default;

// Makes the set of vehicle boxes that the paper and card tabs both use and couples them with each
// other. Some object names get a "C" on the card tab, but others, such as "EOwn" and "SBDep", are
// the same on both, so a search by name has to start from the tab and not from the dialog.
TFInOutTM::VehicleBoxes TFInOutTM::vehicleBoxes(QWidget* tab, bool paper)
{
    VehicleBoxes b;
    b.ENum = edit(tab, paper ? "ENum" : "ENumC", 20);
    b.ENum->setValidator(boxes::plateValidator(b.ENum));
    // The plate is upper-cased when the operator leaves the box. The lambda copies the pointer,
    // since b is a local, and the box itself is the context, so the connection ends with it.
    connect(b.ENum, &QLineEdit::editingFinished, b.ENum, [e = b.ENum] { e->setText(e->text().toUpper()); });
    b.ComboMod = bookBox(tab);
    b.ComboMod->setObjectName(paper ? QStringLiteral("ComboMod") : QStringLiteral("ComboModC"));
    b.EOwn = edit(tab, "EOwn", 180);
    b.ETrail = edit(tab, "ETrail", 20);
    b.EF = edit(tab, paper ? "EF" : "EFC", 64);
    b.EI = edit(tab, paper ? "EI" : "EIC", 64);
    b.EO = edit(tab, paper ? "EO" : "EOC", 64);
    b.EPass = edit(tab, "EPass", 100);
    b.EBr = weight(tab, "EBr");
    b.ENt = weight(tab, "ENt");
    b.EPk = weight(tab, "EPk");
    b.ComboPart = bookBox(tab);
    b.ComboPart->setObjectName(paper ? QStringLiteral("ComboPart") : QStringLiteral("ComboPartC"));
    b.RBDep = new QRadioButton(QStringLiteral("штатное подразделение"), tab);
    b.RBOrg = new QRadioButton(QStringLiteral("сторонняя организация"), tab);
    b.RBDep->setChecked(true);
    b.ComboDep = bookBox(tab);
    b.ComboDep->setObjectName(paper ? QStringLiteral("ComboDep") : QStringLiteral("ComboDepC"));
    b.ComboOrg = bookBox(tab);
    b.ComboOrg->setObjectName(paper ? QStringLiteral("ComboOrg") : QStringLiteral("ComboOrgC"));
    b.EComm = edit(tab, paper ? "EComm" : "ECommC", 255);
    b.EReason = edit(tab, paper ? "EReason" : "EReasonC", 100);
    b.picker =
        new VehiclePicker(tab, {.gridName = paper ? "DBGridAuto" : "DBGridAutoC", .stretchLast = true});
    b.ChFind = b.picker->find;
    b.DBGridAuto = b.picker->grid;
    b.SBDep = button(tab, "SBDep", QStringLiteral("..."));
    b.SBDep->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    b.SBPart = button(tab, "SBPart", QStringLiteral("..."));
    b.SBPart->setToolTip(QStringLiteral("Справочник контрагентов"));
    b.BBFill = button(tab, "BBFill", QStringLiteral("Заполнить поля"));
    b.BBClear = button(tab, "BBClear", QStringLiteral("Очистить поля"));

    // Radio coupling: choosing one clears the other box.
    connect(b.RBDep, &QRadioButton::toggled, tab, [c = b.ComboOrg](bool on) {
        if (on)
            c->setCurrentIndex(-1);
    });
    connect(b.RBOrg, &QRadioButton::toggled, tab, [c = b.ComboDep](bool on) {
        if (on)
            c->setCurrentIndex(-1);
    });
    // The lambda copies b, a set of pointers, because the local is gone once this function
    // returns. Qt sends activated only for a choice by the user, so values set from code do not
    // come here. The other box is cleared explicitly because toggled is not sent when the radio
    // button was already on.
    connect(b.ComboDep, &QComboBox::activated, tab, [b] {
        b.RBDep->setChecked(true);
        b.ComboOrg->setCurrentIndex(-1);
    });
    connect(b.ComboOrg, &QComboBox::activated, tab, [b] {
        b.RBOrg->setChecked(true);
        b.ComboDep->setCurrentIndex(-1);
    });
    // From here the vehicle list follows what is typed as plate, owner, surname and model.
    b.picker->follow(b.ENum, b.EOwn, b.EF, b.ComboMod);
    // Names the member P or C at the time of the click instead of capturing b: the caller assigns
    // the member only after this function has returned.
    connect(b.SBDep, &QPushButton::clicked, tab, [this, paper] { pickDepartment(paper ? P : C); });
    connect(b.SBPart, &QPushButton::clicked, tab, [this, paper] { pickPartner(paper ? P : C); });
    return b;
}

namespace
{

// Arranges one set of boxes into groups, the same for both tabs. EReason is not placed here,
// because each tab puts it into its own pass or card group. Adding the radio buttons to the
// "Куда:" layout makes them children of that group, where they exclude each other.
QWidget* vehicleGroups(QWidget* tab, const TFInOutTM::VehicleBoxes& b)
{
    auto* box = new QWidget(tab);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* car = new QGroupBox(QStringLiteral("Транспортное средство"), box);
    auto* carForm = new QFormLayout(car);
    carForm->addRow(QStringLiteral("Гос.номер:"), b.ENum);
    carForm->addRow(QStringLiteral("Марка:"), b.ComboMod);
    carForm->addRow(QStringLiteral("Владелец:"), b.EOwn);
    carForm->addRow(QStringLiteral("№ прицепа:"), b.ETrail);

    auto* driver = new QGroupBox(QStringLiteral("Водитель"), box);
    auto* drvForm = new QFormLayout(driver);
    drvForm->addRow(QStringLiteral("Фамилия:"), b.EF);
    drvForm->addRow(QStringLiteral("Имя:"), b.EI);
    drvForm->addRow(QStringLiteral("Отчество:"), b.EO);
    drvForm->addRow(QStringLiteral("Паспорт:"), b.EPass);

    auto* weights = new QGroupBox(QStringLiteral("Провеска"), box);
    auto* wForm = new QFormLayout(weights);
    wForm->addRow(QStringLiteral("Брутто:"), b.EBr);
    wForm->addRow(QStringLiteral("Нетто:"), b.ENt);
    wForm->addRow(QStringLiteral("Тара:"), b.EPk);

    auto* partner = new QGroupBox(QStringLiteral("Пропуск выдан организации"), box);
    auto* pRow = new QHBoxLayout(partner);
    pRow->addWidget(b.ComboPart, 1);
    pRow->addWidget(b.SBPart);

    auto* dest = new QGroupBox(QStringLiteral("Куда:"), box);
    auto* dGrid = new QGridLayout(dest);
    dGrid->addWidget(b.RBDep, 0, 0);
    dGrid->addWidget(b.ComboDep, 0, 1);
    dGrid->addWidget(b.SBDep, 0, 2);
    dGrid->addWidget(b.RBOrg, 1, 0);
    dGrid->addWidget(b.ComboOrg, 1, 1, 1, 2);
    dGrid->setColumnStretch(1, 1);

    auto* note = new QWidget(box);
    auto* nForm = new QFormLayout(note);
    nForm->setContentsMargins(0, 0, 0, 0);
    nForm->addRow(QStringLiteral("Примечание:"), b.EComm);

    grid->addWidget(car, 0, 0);
    grid->addWidget(driver, 0, 1);
    grid->addWidget(weights, 0, 2);
    grid->addWidget(partner, 1, 0);
    grid->addWidget(dest, 1, 1, 1, 2);
    grid->addWidget(note, 2, 0, 1, 3);
    return box;
}

QWidget* gridWithFind(QWidget* tab, const TFInOutTM::VehicleBoxes& b)
{
    auto* w = new QWidget(tab);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    auto* h = new QHBoxLayout;
    h->addWidget(b.ChFind);
    h->addStretch();
    h->addWidget(b.BBFill);
    h->addWidget(b.BBClear);
    v->addLayout(h);
    v->addWidget(b.DBGridAuto);
    return w;
}

} // namespace

void TFInOutTM::buildPaperTab()
{
    QWidget* tab = TSCard;
    P = vehicleBoxes(tab, true);
    DEStart = dateEdit(tab, "DEStart");
    ETStart = timeEdit(tab, "ETStart");
    DEEnd = dateEdit(tab, "DEEnd");
    ETEnd = timeEdit(tab, "ETEnd");
    ComboSch = bookBox(tab);
    ComboSch->setObjectName(QStringLiteral("ComboSch"));
    ComboPlant = bookBox(tab);
    ComboPlant->setObjectName(QStringLiteral("ComboPlant"));
    EBlank = edit(tab, "EBlank", 9);
    // The pattern also accepts an empty text, so the blank's number may be left out as far as the
    // box is concerned.
    EBlank->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EBlank));
    BBImit = button(tab, "BBImit", QStringLiteral("Выдать бумажный пропуск"));
    BBtoTMC = button(tab, "BBtoTMC", QStringLiteral("Выдать БП и перейти в ТМЦ"));

    auto* pass = new QGroupBox(QStringLiteral("Разовый пропуск"), tab);
    auto* form = new QGridLayout(pass);
    form->addWidget(new QLabel(QStringLiteral("Действителен с:"), pass), 0, 0);
    form->addWidget(DEStart, 0, 1);
    form->addWidget(ETStart, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("Действителен до:"), pass), 1, 0);
    form->addWidget(DEEnd, 1, 1);
    form->addWidget(ETEnd, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Основание выдачи:"), pass), 0, 3);
    form->addWidget(P.EReason, 0, 4);
    form->addWidget(new QLabel(QStringLiteral("Схема проезда:"), pass), 1, 3);
    form->addWidget(ComboSch, 1, 4);
    form->addWidget(new QLabel(QStringLiteral("На предприятие:"), pass), 2, 3);
    form->addWidget(ComboPlant, 2, 4);
    form->addWidget(new QLabel(QStringLiteral("Номер бланка:"), pass), 2, 0);
    form->addWidget(EBlank, 2, 1, 1, 2);
    form->setColumnStretch(4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BBImit);
    buttons->addWidget(BBtoTMC);
    buttons->addStretch();
    auto* v = new QVBoxLayout(tab);
    v->addWidget(pass);
    v->addWidget(vehicleGroups(tab, P));
    v->addLayout(buttons);
    v->addWidget(gridWithFind(tab, P), 1);

    // The tab's commands: keys while the focus is inside it, and its pop-up menu.
    tab->setContextMenuPolicy(Qt::ActionsContextMenu);
    keyButton(tab, BBImit, QKeySequence(Qt::Key_F3), [this] { BBImitClick(false); });
    // The action is remembered because the rights are evaluated only after the tabs are built; the
    // constructor then sets its visibility from m_tabs.toGoods.
    m_toGoodsCommands << keyButton(tab, BBtoTMC, QKeySequence(Qt::Key_F4), [this] { BBImitClick(true); });
    keyButton(tab, P.BBFill, QKeySequence(Qt::Key_F7), [this] { BBFillClick(false); });
    keyButton(tab, P.BBClear, QKeySequence(Qt::Key_F12), [this] { BBClearClick(); });
    addCommand(
        tab, QStringLiteral("Выход"), QKeySequence(Qt::Key_Escape), [this] { reject(); }, inTab)
        ->setObjectName(QStringLiteral("actExit"));
    // Destination boxes of the paper tab set the enterprise.
    connect(P.ComboDep, &QComboBox::activated, tab, [this] {
        // openLookups stores each department's enterprise under this second data role, with 0
        // where the department has none. An entry without the data leaves the enterprise box as it
        // is.
        const QVariant plant = P.ComboDep->currentData(Qt::UserRole + 1);
        if (plant.isValid())
            setCode(ComboPlant, plant.toInt());
    });
    // An outside organisation brings no enterprise with it, so the box returns to the entry with
    // code 0.
    connect(P.ComboOrg, &QComboBox::activated, tab, [this] { setCode(ComboPlant, 0); });
}

void TFInOutTM::buildCardTab()
{
    QWidget* tab = TSCardP;
    C = vehicleBoxes(tab, false);
    DEEndC = dateEdit(tab, "DEEndC");
    ETEndC = timeEdit(tab, "ETEndC");
    ComboSchC = bookBox(tab);
    ComboSchC->setObjectName(QStringLiteral("ComboSchC"));
    SELevel = new QSpinBox(tab);
    SELevel->setObjectName(QStringLiteral("SELevel"));
    SELevel->setRange(1, cardlevel::maximum(m_env.desk.session.Use256Levels));
    ComboPlantC = bookBox(tab);
    ComboPlantC->setObjectName(QStringLiteral("ComboPlantC"));
    ECardNum = edit(tab, "ECardNum");
    ECardNum->setReadOnly(true);
    // This text also serves as the mark for "no card": holdExpired compares the box with it to
    // decide whether there is anything to clear.
    ECardNum->setText(noCardText());
    EDec = edit(tab, "EDec");
    EHex = edit(tab, "EHex");
    // Manual entry: a code typed in either box is read as the reader's.
    m_codeBoxes = new CardCodeBoxes(EHex, EDec, m_env.desk.messages, tab);
    m_codeBoxes->setTyping(m_env.desk.session.ManualCardEntry);
    m_codeBoxes->onCode = [this](const QString& hex, qint32 code) {
        cardRead({hex, code, m_env.desk.clock.now()});
    };
    ChDoors = new DoorCheckList(tab);
    ChDoors->setObjectName(QStringLiteral("ChDoors"));
    // The ticks are not for the operator to change here: they come from the scheme chosen, through
    // ComboCardSchChange, and BBGetClick reads them back as the door mask.
    ChDoors->setEnabled(false);
    ChDoors->setCommandsShown(false);
    BBGet = button(tab, "BBGet", QStringLiteral("Выдать карту"));
    BBGet->setProperty("helpContext", 32);
    BBToTMCc = button(tab, "BBToTMCc", QStringLiteral("Перейти в ТМЦ"));

    auto* card = new QGroupBox(QStringLiteral("Гостевая карта"), tab);
    auto* form = new QFormLayout(card);
    auto* end = new QHBoxLayout;
    end->addWidget(DEEndC);
    end->addWidget(ETEndC);
    end->addStretch();
    form->addRow(QStringLiteral("Действительна до:"), end);
    form->addRow(QStringLiteral("Основание выдачи:"), C.EReason);
    form->addRow(QStringLiteral("Схема проезда:"), ComboSchC);
    form->addRow(QStringLiteral("Уровень доступа:"), SELevel);
    form->addRow(QStringLiteral("Владелец карты:"), ComboPlantC);

    auto* reader = new QGroupBox(QStringLiteral("Считыватель"), tab);
    auto* rForm = new QFormLayout(reader);
    rForm->addRow(QStringLiteral("Карта №:"), ECardNum);
    rForm->addRow(QStringLiteral("Код, dec:"), EDec);
    rForm->addRow(QStringLiteral("hex:"), EHex);

    auto* doors = new QGroupBox(QStringLiteral("Маска турникетов"), tab);
    auto* dl = new QVBoxLayout(doors);
    dl->addWidget(ChDoors);

    auto* top = new QHBoxLayout;
    top->addWidget(card, 2);
    top->addWidget(reader, 1);
    top->addWidget(doors, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BBGet);
    buttons->addWidget(BBToTMCc);
    buttons->addStretch();
    auto* v = new QVBoxLayout(tab);
    v->addLayout(top);
    v->addWidget(vehicleGroups(tab, C));
    v->addLayout(buttons);
    v->addWidget(gridWithFind(tab, C), 1);
    // The groups above are tall: the vehicle list keeps room for several rows.
    QTableWidget* grid = C.DBGridAuto;
    // The header, the rows at their default height and the frame at top and bottom. With a header
    // of 24, rows of 30 and a frame of 1 the minimum is 24 + 6 * 30 + 2 = 206.
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() +
                           CardTabGridRows * grid->verticalHeader()->defaultSectionSize() +
                           2 * grid->frameWidth());

    tab->setContextMenuPolicy(Qt::ActionsContextMenu);
    // F4, F7, F12 and Esc are used on the paper tab as well. They do not clash, since each action
    // works only while the focus is inside its own tab.
    keyButton(tab, BBGet, QKeySequence(Qt::Key_F2), [this] { BBGetClick(); });
    m_toGoodsCommands << keyButton(tab, BBToTMCc, QKeySequence(Qt::Key_F4), [this] { bbToTabInClick(); });
    keyButton(tab, C.BBFill, QKeySequence(Qt::Key_F7), [this] { BBFillClick(true); });
    keyButton(tab, C.BBClear, QKeySequence(Qt::Key_F12), [this] { bbClearCPClick(); });
    addCommand(
        tab, QStringLiteral("Выход"), QKeySequence(Qt::Key_Escape), [this] { reject(); }, inTab)
        ->setObjectName(QStringLiteral("actExit"));
    connect(ComboSchC, &QComboBox::activated, tab, [this] { ComboCardSchChange(); });
}

// Builds the withdrawal tab and couples its boxes so that they name either a paper pass or a card.
// The signals differ on purpose: textEdited comes only from typing, while ERetDec listens to
// textChanged, so a code set by cardRead or by a search also fills the hex box and selects the
// card.
void TFInOutTM::buildReturnTab()
{
    QWidget* tab = TSReturn;
    RBPaper = new QRadioButton(QStringLiteral("бумажный: №"), tab);
    RBPaper->setChecked(true);
    ERetB = edit(tab, "ERetB", 9);
    // An empty text is allowed and turns into 0 on conversion, which the tab treats as no number.
    ERetB->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ERetB));
    RBCard = new QRadioButton(QStringLiteral("карточка:   №"), tab);
    ECRet = edit(tab, "ECRet", 11);
    ERetDec = edit(tab, "ERetDec", 11);
    ERetHex = edit(tab, "ERetHex", 8);
    cardcode::setUpBoxes(ERetHex, ERetDec);
    BBFindCard = button(tab, "BBFindCard", QStringLiteral("Найти"));
    BBReturn = button(tab, "BBReturn", QStringLiteral("Изъять"));
    DERet = dateEdit(tab, "DERet");
    ETRet = timeEdit(tab, "ETRet");
    // The same resting value that BBFindCardClick puts back before each search.
    ETRet->setText(QStringLiteral("00:00"));
    ECommRet = edit(tab, "ECommRet", 255);
    MRes = new QPlainTextEdit(tab);
    MRes->setObjectName(QStringLiteral("MRes"));
    MRes->setReadOnly(true);
    MRes->setTabChangesFocus(true);

    auto* group = new QGroupBox(QStringLiteral("Изымается пропуск"), tab);
    auto* g = new QGridLayout(group);
    g->addWidget(RBPaper, 0, 0);
    g->addWidget(ERetB, 0, 1);
    g->addWidget(RBCard, 1, 0);
    g->addWidget(ECRet, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Код, dec"), group), 1, 2);
    g->addWidget(ERetDec, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("hex"), group), 1, 4);
    g->addWidget(ERetHex, 1, 5);
    auto* when = new QHBoxLayout;
    when->addWidget(new QLabel(QStringLiteral("Время изъятия:"), tab));
    when->addWidget(DERet);
    when->addWidget(ETRet);
    when->addStretch();
    auto* comm = new QFormLayout;
    comm->addRow(QStringLiteral("Комментарий к изъятию:"), ECommRet);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BBFindCard);
    buttons->addWidget(BBReturn);
    buttons->addStretch();
    auto* v = new QVBoxLayout(tab);
    v->addWidget(group);
    v->addLayout(buttons);
    v->addLayout(when);
    v->addLayout(comm);
    v->addWidget(MRes, 1);

    tab->setContextMenuPolicy(Qt::ActionsContextMenu);
    keyButton(tab, BBFindCard, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { BBFindCardClick(); });
    keyButton(tab, BBReturn, QKeySequence(Qt::Key_F6), [this] { BBReturnClick(); });
    addCommand(
        tab, QStringLiteral("Выход"), QKeySequence(Qt::Key_Escape), [this] { reject(); }, inTab)
        ->setObjectName(QStringLiteral("actExit"));

    // Box coupling; a number or code of 0 is an empty box.
    connect(ERetB, &QLineEdit::textEdited, tab, [this] {
        // Typing "0" is taken as an empty box and leaves the card boxes alone. When a decimal code
        // was present, clearing it empties the hex box too, through the ERetDec handler.
        if (ERetB->text().toInt() >= 1) {
            RBPaper->setChecked(true);
            ECRet->clear();
            ERetDec->clear();
        }
    });
    connect(ECRet, &QLineEdit::textEdited, tab, [this] {
        // Emptying the number by hand changes nothing else; only a number typed in drops the codes
        // and the paper number, which could belong to another pass.
        if (!ECRet->text().isEmpty()) {
            RBCard->setChecked(true);
            ERetDec->clear();
            ERetHex->clear();
            ERetB->clear();
        }
    });
    connect(ERetDec, &QLineEdit::textChanged, tab, [this] {
        // ECRet is left alone here because cardRead and the search set the card number and the
        // code together. Setting ERetHex from code sends no editingFinished, so the two handlers
        // do not call each other in a circle. Zero clears the hex box and stops before the radio
        // button changes, which lets the other handlers clear this box without selecting the card.
        const qint32 dec = cardcode::decimalOrZero(ERetDec->text());
        if (dec == 0) {
            ERetHex->clear();
            return;
        }
        ERetHex->setText(cardcode::toHex(dec));
        RBCard->setChecked(true);
        ERetB->clear();
    });
    connect(ERetHex, &QLineEdit::editingFinished, tab, [this] {
        // Handled when editing ends and not on each key: a half-typed code would be converted to
        // decimal and written back into this box by the ERetDec handler while the operator is
        // still typing.
        const QString hex = ERetHex->text().trimmed();
        const qint32 dec = cardcode::fromHex(hex);
        if (dec == 0)
            ERetHex->clear();
        ERetDec->setText(dec == 0 ? QString() : QString::number(dec));
        // hex still holds the typed text even if the box was just cleared, so an entry that
        // converts to 0 selects the card all the same.
        if (!hex.isEmpty())
            RBCard->setChecked(true);
    });
}

// Fills the boxes in one read-only transaction, then sets what depends on them: the selected
// entries need filled lists, and the doors need a scheme. A database error is reported and leaves
// the remaining boxes unfilled, but the code after the catch still runs.
void TFInOutTM::openLookups()
{
    const TOperatorSession& session = m_env.desk.session;
    IniFile* ini = session.Ini;
    const QDateTime now = m_env.desk.clock.now();
    DEStart->setDate(now.date());
    DEEnd->setDate(now.date());
    DEEndC->setDate(now.date());
    ETStart->setText(now.toString(QStringLiteral("hh:mm")));
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        const QVariant guestEnd = db::scalar(tr, QStringLiteral("select GUEST_END from OperFactors"));
        // No end time set: the guest desks' default.
        const QString end = guestEnd.isNull()
                                ? factors::Params().guestEnd
                                : guestEnd.toDateTime().time().toString(QStringLiteral("hh:mm"));
        ETEnd->setText(end);
        ETEndC->setText(end);

        boxes::fill({P.ComboMod, C.ComboMod}, TDMBuro::models(tr));
        boxes::fill({P.ComboPart, C.ComboPart}, TDMBuro::partners(tr));
        {
            // The inner block ends this query before the next lookups run on the same transaction.
            db::Query q(tr, m_env.firm.QDep.sql());
            q.exec(m_env.firm.QDep.params());
            while (q.next()) {
                const int dep = q.value(QStringLiteral("CODE")).toInt();
                const QVariant plant = q.value(QStringLiteral("PLANT_ID"));
                const QString full = q.value(QStringLiteral("FULL_NAME")).toString();
                const QString name = q.value(QStringLiteral("NAME")).toString();
                // The paper tab shows the full department name when the session asks for it and
                // one exists; the card tab takes the short name. The code stored with the entry is
                // the same in both.
                P.ComboDep->addItem(session.FullDepNames && !full.isEmpty() ? full : name, dep);
                // A missing enterprise is stored as 0 and not as null, so the paper tab's handler
                // finds a valid value and resets the enterprise box.
                P.ComboDep->setItemData(P.ComboDep->count() - 1, plant.isNull() ? 0 : plant.toInt(),
                                        Qt::UserRole + 1);
                C.ComboDep->addItem(name, dep);
            }
        }
        boxes::fillOrgs(tr, {P.ComboOrg, C.ComboOrg});
        // "Владелец карты:" lists only the enterprises the operator may give a card to.
        boxes::fillPlants(tr, session, {ComboPlant}, {ComboPlantC});
        // The operator's schemes: TDMOper.QSchem is scoped at login.
        boxes::fillSchemes(tr, m_env.oper.QSchem, {ComboSch, ComboSchC});
        // A combo box may select its first entry while it is being filled. Without this reset the
        // first model or partner would look like the operator's choice.
        for (QComboBox* c : {P.ComboMod, C.ComboMod, P.ComboPart, C.ComboPart, P.ComboDep, C.ComboDep,
                             P.ComboOrg, C.ComboOrg, ComboSch, ComboSchC})
            c->setCurrentIndex(-1);
        setCode(ComboPlant, 0);
        setCode(ComboPlantC, 0);
        GI->fillLookups(tr);

        // The checkpoint is found by this computer's name in upper case. It goes into the passes
        // issued and the withdrawals made here, and both goods tabs get the same value.
        KPP = TDMBuro::checkpoint(tr, session.LocalHostName.toUpper());
        GI->kpp = GO->kpp = KPP;
        const QList<TDMBuro::TransportType> types = TDMBuro::transportTypes(tr);
        // Only the first transport type counts; it supplies both the type and the prefix for the
        // cards. 0 means that none is configured, and the doors, the saved schemes and the reader
        // are then skipped.
        TAuto = types.isEmpty() ? 0 : types.first().CLI_KIND;
        PrefAuto = types.isEmpty() ? QString() : types.first().PREFCARD;
        if (TAuto != 0) {
            ChDoors->buildList(tr, session);
            if (ini) {
                // The schemes used last are restored by code; where the settings hold none, code 1
                // is tried.
                setCode(ComboSch, ini->readInteger(vehicledesk::Section, vehicledesk::KeyScheme, 1));
                setCode(ComboSchC, ini->readInteger(vehicledesk::Section, vehicledesk::KeyCardScheme, 1));
            }
        }
        tr.commit();
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    // Called after the block above because it opens a transaction of its own.
    fillAutos();
    // The dialog stays open after this message, but the return skips setUpReader, so no reader is
    // attached.
    if (TAuto == 0) {
        m_env.desk.messages.error(QStringLiteral("Укажите в режиме \"Настройки\" на закладке \"Типы "
                                                 "пользователей\" тип пользователя для транспорта!"));
        return;
    }
    // Selecting a scheme from code does not send activated, so the doors and the level of the
    // restored scheme are loaded here.
    if (ComboSchC->currentIndex() >= 0)
        ComboCardSchChange();
    setUpReader();
}

void TFInOutTM::setUpReader()
{
    IniFile* ini = m_env.desk.session.Ini;
    // Without a reader or settings m_polling stays null, and codes can only come from the boxes.
    if (!m_env.reader || !ini)
        return;
    m_polling = std::make_unique<CardPolling>(*m_env.reader, m_env.clock, m_env.desk.messages, *ini);
    // The callbacks capture this, which holds because the dialog owns m_polling and drops it in
    // done.
    m_polling->onCard = [this](const CardRead& read) { cardRead(read); };
    m_polling->onHoldExpired = [this] { holdExpired(); };
    m_polling->attach(this);
}

// Reads the vehicle book once and shows the same rows on both pass tabs. It runs at opening, after
// a vehicle has been booked and after a change made from a goods tab. On a database error it
// returns early, so both lists keep the rows they had.
void TFInOutTM::fillAutos()
{
    QList<TDMBuro::AutoRow> autos;
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        autos = TDMBuro::autos(tr);
        tr.commit();
    } catch (const db::Error& e) {
        m_env.errors.report(e);
        return;
    }
    P.picker->show(autos);
    C.picker->show(autos);
}

void TFInOutTM::FiltrAuto(bool cardTab)
{
    (cardTab ? C : P).picker->filter();
}

// Copies the vehicle selected in the list into the boxes of its tab. Trailer, weights, partner,
// destination, comment and reason are not touched, so what was typed there stays. With no row
// selected nothing happens.
void TFInOutTM::BBFillClick(bool cardTab)
{
    VehicleBoxes& b = cardTab ? C : P;
    const std::optional<TDMBuro::AutoRow> a = b.picker->current();
    if (!a)
        return;
    b.ENum->setText(a->NUM);
    setCode(b.ComboMod, a->COD_MOD.toInt());
    b.EOwn->setText(a->FIO_OWN);
    b.EF->setText(a->F_NAME);
    b.EI->setText(a->S_NAME);
    b.EO->setText(a->M_NAME);
    b.EPass->setText(a->PASSPORT);
}

void TFInOutTM::pickDepartment(VehicleBoxes& b)
{
    TFFindDepAll w(m_env.dm, m_env.desk.messages, this);
    if (execPicker(w) != QDialog::Accepted)
        return;
    setCode(b.ComboDep, w.CdDep);
    // If the organisation was selected before, this also empties its box through the toggled
    // handler.
    b.RBDep->setChecked(true);
}

void TFInOutTM::pickPartner(VehicleBoxes& b)
{
    // The book may have changed: both partner boxes read it again.
    TFPartners::pick(m_env.desk.database, m_env.desk.messages, m_env.errors, m_env.desk.session.Ini, this,
                     execPicker, {P.ComboPart, C.ComboPart}, b.ComboPart);
}

// Empties the boxes both tabs have in common. The choice between department and organisation stays
// as it was. The list follows several of these boxes, so it is put back to showing all vehicles at
// the end.
void TFInOutTM::clearVehicle(VehicleBoxes& b)
{
    for (QLineEdit* e : {b.ENum, b.EOwn, b.ETrail, b.EF, b.EI, b.EO, b.EPass, b.EComm, b.EReason})
        e->clear();
    for (QComboBox* c : {b.ComboMod, b.ComboPart, b.ComboDep, b.ComboOrg})
        c->setCurrentIndex(-1);
    for (QDoubleSpinBox* s : {b.EBr, b.ENt, b.EPk})
        s->setValue(0);
    b.picker->showAll();
}

// Also runs after a pass has been printed. The times and the scheme are left as they are, so they
// carry over to the next pass; only the dates return to today.
void TFInOutTM::BBClearClick()
{
    clearVehicle(P);
    EBlank->clear();
    setCode(ComboPlant, 0);
    const QDate today = m_env.desk.clock.now().date();
    DEStart->setDate(today);
    DEEnd->setDate(today);
}

// The card read last is not forgotten: RCliN, the codes and the card number stay, and so do the
// scheme, the level and the end time.
void TFInOutTM::bbClearCPClick()
{
    clearVehicle(C);
    setCode(ComboPlantC, 0);
    DEEndC->setDate(m_env.desk.clock.now().date());
}

// Refuses empty dates before the general check and puts the focus on the first empty field. The
// paper tab uses it for both its dates, while the card and withdrawal handlers call checkDates
// directly, without this test.
bool TFInOutTM::requiredDates(std::initializer_list<DateField*> fields)
{
    for (DateField* f : fields)
        if (f->isEmpty()) {
            m_env.desk.messages.error(datefield::errorText(f->text()));
            f->setFocus();
            return false;
        }
    return checkDates(m_env.desk.messages, fields);
}

vehicledesk::Vehicle TFInOutTM::vehicleForm(const VehicleBoxes& b) const
{
    vehicledesk::Vehicle v;
    v.plate = b.ENum->text();
    v.model = chosen(b.ComboMod);
    v.modelName = b.ComboMod->currentText();
    v.owner = b.EOwn->text();
    v.trailer = b.ETrail->text();
    v.f = b.EF->text();
    v.i = b.EI->text();
    v.o = b.EO->text();
    v.passport = b.EPass->text();
    v.brutto = b.EBr->value();
    v.netto = b.ENt->value();
    v.pack = b.EPk->value();
    v.partner = chosen(b.ComboPart);
    v.partnerName = b.ComboPart->currentText();
    // The radio button decides which box is the destination. Department and organisation codes
    // come from different lists, so code 5 may exist in both, and v.department has to travel with
    // the code.
    const QComboBox* dest = b.RBDep->isChecked() ? b.ComboDep : b.ComboOrg;
    v.dest = chosen(dest);
    v.destName = dest->currentText();
    v.department = b.RBDep->isChecked();
    v.comment = b.EComm->text();
    v.reason = b.EReason->text();
    return v;
}

// Shows the values the desk functions may rewrite in the form, such as the comment; the other
// boxes keep what the operator entered.
void TFInOutTM::showBack(VehicleBoxes& b, const vehicledesk::Vehicle& v)
{
    b.ENum->setText(v.plate);
    b.EF->setText(v.f);
    b.EI->setText(v.i);
    b.EO->setText(v.o);
    b.EComm->setText(v.comment);
}

namespace
{

// An enterprise box's entry; enterprise 0 as `plant` lists it for none.
std::optional<vehicledesk::Plant> plantAt(const QComboBox* plant, int index)
{
    if (index < 0)
        return std::nullopt;
    // The second data role holds the enterprise's firm, the same value cardRead compares with the
    // firm of the card.
    return vehicledesk::Plant{plant->itemData(index).toInt(), plant->itemText(index),
                              plant->itemData(index, Qt::UserRole + 1).toInt()};
}

void showPlant(QComboBox* plant, const std::optional<vehicledesk::Plant>& chosen)
{
    // Fills only an empty box, so an enterprise the operator has selected is not overwritten.
    if (chosen && plant->currentIndex() < 0)
        setCode(plant, chosen->code);
}

} // namespace

// Gathers the questions and dialogs that issuing a pass or a card may need. Only the date check
// differs between the tabs, so it is the one part the caller brings; booked refreshes the vehicle
// lists once the book has changed.
vehicledesk::Hooks TFInOutTM::hooks(std::function<bool()> dates)
{
    // Copied at every call and not once in the constructor, so a function assigned to execMess
    // later is used for the next issue.
    m_env.autoDM.execMess = execMess;
    TDMAuto& autoDM = m_env.autoDM;
    return {.dates = std::move(dates),
            .person = checkPerson,
            .plateListed =
                [this](const QString& plate) {
                    return checkAutoBlack(m_env.desk.database, m_env.desk.messages, plate, execAutoBL, this);
                },
            .askMess = desk::messAsker(autoDM, this),
            .booked = [this] { fillAutos(); },
            .checkNoReturn =
                [this, &autoDM](const QString& plate, const QString& mark) {
                    return autoDM.CheckNoReturn(plate, mark, this);
                }};
}

void TFInOutTM::BBImitClick(bool toGoodsTab)
{
    vehicledesk::PaperForm form;
    form.v = vehicleForm(P);
    form.startDate = DEStart->date();
    form.startTime = ETStart->time();
    form.endDate = DEEnd->date();
    form.endTime = ETEnd->time();
    form.scheme = chosen(ComboSch);
    form.schemeName = ComboSch->currentText();
    form.blank = EBlank->text();
    form.plant = plantAt(ComboPlant, ComboPlant->currentIndex());
    // The entry with code 0 is how the box lists "no enterprise"; a box without it gives an empty
    // Plant.
    form.noPlant = plantAt(ComboPlant, ComboPlant->findData(0)).value_or(vehicledesk::Plant{});
    form.kpp = KPP;
    paperpass::Issued issued;
    try {
        // Created with the first pass and kept for the following ones; done lets Excel go when the
        // dialog closes. The printer below is created only if none has been set, so one supplied
        // earlier stays in use.
        if (!m_excel)
            m_excel =
                std::make_unique<printing::ExcelTemplateReport>(m_env.starter, printing::ReleaseKind::Quit);
        if (!paperPrinter)
            paperPrinter = std::make_unique<passprint::QtPassPrinter>();
        paperpass::Printing printing =
            passprint::paperPrinting(*m_excel, *paperPrinter, m_env.desk.messages, this, printPass);
        issued = vehicledesk::paper(m_env.desk, form, hooks([this] {
                                        return requiredDates({DEStart, DEEnd});
                                    }),
                                    printing);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    // Runs after a refusal or an error too, so the operator sees the values as the desk left them
    // in the form.
    showBack(P, form.v);
    showPlant(ComboPlant, form.plant);
    // When nothing was printed the boxes are kept, so the operator can correct them and try again.
    if (!issued.printed)
        return;
    // Must come before BBClearClick, because paperToGoods reads the boxes that it empties.
    if (toGoodsTab && m_tabs.toGoods)
        paperToGoods(issued.number);
    BBClearClick();
}

void TFInOutTM::ComboCardSchChange()
{
    try {
        boxes::showScheme(m_env.desk.database, chosen(ComboSchC), ChDoors, SELevel);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
}

// Single entry point for codes from the reader and codes typed by hand. The card is looked up
// once, and the tab in front decides which boxes receive it. An unknown card or a database error
// ends the call before any box or member changes.
void TFInOutTM::cardRead(const CardRead& read)
{
    std::optional<vehicledesk::Card> card;
    try {
        // The last argument tells the search whether the card tab is in front.
        card =
            vehicledesk::findCard(m_env.desk.database, read.code, PageControl1->currentWidget() == TSCardP);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
        return;
    }
    if (!card) {
        m_env.desk.messages.error(QStringLiteral("Не зарегистрированная карта!"));
        return;
    }
    // BBGetClick later hands this snapshot over as form.shown. A reading that brings none leaves
    // the earlier one in place.
    if (card->shown)
        shownCard = *card->shown;
    QWidget* tab = PageControl1->currentWidget();
    if (tab == TSReturn) {
        // The number goes in first, and setting the code then fills the hex box, selects the card
        // and clears the paper number through the ERetDec handler. An earlier search result is not
        // dropped here; BBReturnClick compares it with the boxes before it acts. The focus moves
        // to the search button as the next step.
        ECRet->setText(card->number);
        ERetDec->setText(QString::number(read.code));
        MRes->clear();
        BBFindCard->setFocus();
    } else if (tab == TSCardP) {
        EHex->setText(read.hex);
        EDec->setText(QString::number(read.code));
        ECardNum->setText(card->cellPosition);
        // From here this is the card BBGetClick will issue, until another reading replaces it or
        // holdExpired sets it to 0.
        RCliN = card->cliN;
        const QVariant firm = card->firm;
        // Selects the first enterprise whose stored firm equals the card's. If the list has no
        // such firm, or the card has none, the previous choice stays.
        if (!firm.isNull())
            for (int i = 0; i < ComboPlantC->count(); ++i)
                if (ComboPlantC->itemData(i, Qt::UserRole + 1).toInt() == firm.toInt()) {
                    ComboPlantC->setCurrentIndex(i);
                    break;
                }
    } else if (tab == TSIn || tab == TSOut) {
        (tab == TSIn ? GI : GO)->cardRead(card->cellPosition, read.code);
    }
    // The paper tab takes the code without any other effect.
}

void TFInOutTM::holdExpired()
{
    // With no card shown there is nothing to forget, and leaving here keeps a code that is only
    // half typed in the boxes.
    if (ECardNum->text() == noCardText())
        return;
    ECardNum->setText(noCardText());
    EHex->clear();
    EDec->clear();
    // The codes on screen and the card behind them go together: with 0 here, BBGetClick passes a
    // form that names no card.
    RCliN = 0;
}

void TFInOutTM::BBGetClick()
{
    // Held until the handler returns, whichever way it ends. While a question is on screen, a new
    // reading or an expired hold could otherwise change RCliN and the boxes under the operation.
    const PollingPause paused(m_polling.get());
    vehicledesk::CardForm form;
    form.cliN = RCliN;
    form.shown = shownCard;
    form.hex = EHex->text();
    form.dec = cardcode::decimalOrZero(EDec->text());
    form.shownNumber = ECardNum->text();
    form.v = vehicleForm(C);
    form.endDate = DEEndC->date();
    form.endTime = ETEndC->time();
    form.scheme = chosen(ComboSchC);
    form.schemeName = ComboSchC->currentText();
    form.level = SELevel->value();
    form.plant = plantAt(ComboPlantC, ComboPlantC->currentIndex());
    form.noPlant = plantAt(ComboPlantC, ComboPlantC->findData(0)).value_or(vehicledesk::Plant{});
    form.kpp = KPP;
    form.transportType = TAuto;
    form.prefix = PrefAuto;
    try {
        form.doors = ChDoors->mask();
        vehicledesk::card(m_env.desk, form,
                          hooks([this] { return checkDates(m_env.desk.messages, {DEEndC}); }));
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    // With no card in the form the boxes stay exactly as typed.
    if (form.cliN != 0) {
        showBack(C, form.v);
        showPlant(ComboPlantC, form.plant);
    }
}

// Used for the search and again before the withdrawal, so both read the boxes by the same rules
// and their contents can be compared with the pass found. Empty or unusable numbers become 0.
void TFInOutTM::readReturnBoxes(withdrawal::Search& s) const
{
    s.paper = RBPaper->isChecked();
    s.paperNumber = ERetB->text().toInt();
    s.card = RBCard->isChecked();
    s.cardNumber = ECRet->text().trimmed();
    s.dec = cardcode::decimalOrZero(ERetDec->text());
    s.hex = ERetHex->text().trimmed();
}

void TFInOutTM::BBFindCardClick()
{
    // The earlier result goes first, so a search that fails or is refused cannot leave an old pass
    // ready for BBReturnClick.
    m_found.reset();
    MRes->clear();
    DERet->clear();
    ECommRet->clear();
    ETRet->setText(QStringLiteral("00:00"));
    withdrawal::Search s;
    readReturnBoxes(s);
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        withdrawal::Found f = withdrawal::find(tr, s);
        tr.commit();
        // No usable condition was given; m_found stays empty, so the withdraw button does nothing.
        if (!f.searched) {
            m_env.desk.messages.error(withdrawal::noConditionsText());
            return;
        }
        // A card may be searched by number or by code; both boxes are then set from the card
        // found, so that they name the same one. Setting the decimal code brings the hex box along
        // through its handler.
        if (s.card) {
            ECRet->setText(f.cardNumber);
            ERetDec->setText(f.dec == 0 ? QString() : QString::number(f.dec));
        }
        // Stored even without a pass in it: BBReturnClick then shows its message, whereas with no
        // result at all it returns silently.
        m_found = f;
        if (!f.pass) {
            MRes->setPlainText(withdrawal::notIssuedText());
            return;
        }
        MRes->setPlainText(withdrawal::passLines(*f.pass).join(QLatin1Char('\n')));
        // A pass withdrawn earlier shows its own moment; for any other the boxes keep the resting
        // values set above.
        if (f.pass->dtReturn.isValid()) {
            DERet->setDate(f.pass->dtReturn.date());
            ETRet->setText(f.pass->dtReturn.toString(QStringLiteral("hh:mm")));
        }
        ECommRet->setText(f.pass->commReturn);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
}

void TFInOutTM::BBReturnClick()
{
    if (!m_found)
        return;
    IMessages& messages = m_env.desk.messages;
    withdrawal::Search s;
    readReturnBoxes(s);
    // The boxes may have been edited or filled by a new reading since the search. The pass found
    // is withdrawn only while the boxes still name it.
    if (!m_found->pass || !withdrawal::stillNamed(s, *m_found->pass)) {
        messages.error(QStringLiteral("Сначала найдите пропуск!"));
        return;
    }
    if (!checkDates(messages, {DERet}))
        return;
    const QDate date = DERet->date();
    // The clock is passed along because the date may have been left empty; no value back means the
    // entry gives no usable moment.
    const std::optional<QDateTime> at = withdrawal::returnMoment(date, ETRet->time(), m_env.desk.clock.now());
    if (!at) {
        messages.error(QStringLiteral("Некорректно указано время изъятия!"));
        return;
    }
    // With an empty date the moment worked out is written into the boxes, so that they show what
    // the withdrawal will record.
    if (!date.isValid()) {
        DERet->setDate(at->date());
        ETRet->setText(at->toString(QStringLiteral("hh:mm")));
    }
    withdrawal::Withdraw w{.moment = *at,
                           .comment = ECommRet->text(),
                           .hex = ERetHex->text(),
                           .transportType = TAuto != 0 ? std::optional<int>(TAuto) : std::nullopt,
                           .kpp = KPP};
    // On success the pass in memory gets the moment as well, so it agrees with the withdrawal
    // without another search. Otherwise the result and the text stay unchanged.
    if (withdrawal::withdraw(m_env.desk, *m_found->pass, w)) {
        MRes->appendPlainText(QStringLiteral("Пропуск изъят"));
        m_found->pass->dtReturn = *at;
    }
}

// Qt's reject ends in done, so the exit button and Esc pass through the goods check. Returning
// before the base call keeps the window open, which is why the goods tabs are asked before Excel
// and the reader are let go.
void TFInOutTM::done(int result)
{
    if (!closeGoods())
        return;
    if (m_excel && m_excel->IXLS())
        m_excel->ReleaseExcel();
    // Stopped before the dialog finishes, so no reading reaches its boxes afterwards.
    m_polling.reset();
    QDialog::done(result);
}

// With a card read, does what the operator would do by hand on the goods-in tab: selects the card
// kind of pass, enters the decimal code, couples the pass boxes and starts the search. The order
// matters, as the search works with the boxes set before it. With no card only the tab changes.
void TFInOutTM::bbToTabInClick()
{
    if (RCliN > 0) {
        GI->RBMulti->setChecked(true);
        GI->EDec->setText(EDec->text());
        GI->couplePass(goodsdoc::PassEvent::Dec);
        GI->BBFindClick();
    }
    PageControl1->setCurrentWidget(TSIn);
}

// Carries the paper pass just issued over to the goods-in tab, so nothing has to be typed twice.
// The number is entered and coupled first and the vehicle boxes are filled afterwards, so nothing
// the coupling resets can wipe them.
void TFInOutTM::paperToGoods(const QString& number)
{
    GoodsTab& g = *GI;
    g.CENum->setText(number);
    g.RBRaz->setChecked(true);
    g.couplePass(goodsdoc::PassEvent::PaperNumber);
    g.ENum->setText(P.ENum->text());
    setCode(g.ComboMark, code(P.ComboMod));
    g.EOwn->setText(trimmed(P.EOwn));
    // Surname, name and patronymic become one line; simplified trims it and folds runs of spaces,
    // so a missing part leaves no gap.
    g.EDriv->setText(desk::journalDriver(P.EF->text(), P.EI->text(), P.EO->text()).simplified());
    g.CEBr->setValue(P.EBr->value());
    g.CENt->setValue(P.ENt->value());
    g.CETr->setValue(P.EPk->value());
    // An unselected partner has no code to look up, so it is passed on as "none" directly. A
    // partner not in the goods tab's list gives -1 from findData and leaves the box empty too.
    g.ComboPart->setCurrentIndex(P.ComboPart->currentIndex() < 0 ? -1
                                                                 : g.ComboPart->findData(code(P.ComboPart)));
    // Both destinations are emptied first and at most one is set below, so one left from an
    // earlier document cannot remain. A radio button without a selected entry sets neither.
    g.ComboDep->setCurrentIndex(-1);
    g.ComboOrg->setCurrentIndex(-1);
    if (P.RBDep->isChecked() && P.ComboDep->currentIndex() >= 0) {
        setCode(g.ComboDep, code(P.ComboDep));
        g.RBDep->setChecked(true);
    } else if (P.RBOrg->isChecked() && P.ComboOrg->currentIndex() >= 0) {
        setCode(g.ComboOrg, code(P.ComboOrg));
        g.RBOrg->setChecked(true);
    }
    setCode(g.ComboPlant, code(ComboPlant));
    g.Memo->setText(trimmed(P.EComm));
    PageControl1->setCurrentWidget(TSIn);
}

// Asks the goods tabs, goods in first, to close their documents and skips a tab the operator does
// not have. A refusal or a database error gives false, and done then keeps the window open. If
// goods out refuses after goods in has agreed, the first document has already been closed.
bool TFInOutTM::closeGoods()
{
    try {
        for (GoodsTab* g : {GI, GO}) {
            if (!m_tabs.shown(g->dir == goodsdoc::Direction::In ? desk::Tab::GoodsIn : desk::Tab::GoodsOut))
                continue;
            if (!g->closeDocument())
                return false;
        }
    } catch (const db::Error& e) {
        m_env.errors.report(e);
        return false;
    }
    return true;
}
