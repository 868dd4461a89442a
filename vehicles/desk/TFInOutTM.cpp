#include "vehicles/desk/TFInOutTM.h"

#include "core/DoorCheckList.h"
#include "core/TDMFirm.h"
#include "core/TDMOper.h"
#include "core/TMainDM.h"
#include "core/cardmodel.h"
#include "core/org/TFFindDep.h"
#include "core/reader/cardpolling.h"
#include "core/session.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/TFMess.h"
#include "vehicles/blacklist/TFFAutoBL.h"
#include "vehicles/books/TFPartners.h"
#include "vehicles/desk/checkcar.h"
#include "vehicles/desk/paperpass.h"
#include "vehicles/desk/tempcard.h"
#include "visitors/blacklist/TFFInBlack.h"
#include "visitors/blacklist/blacklist.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

const QString Section = QStringLiteral("FInOutTM");
const QString KeyScheme = QStringLiteral("Схема");
const QString KeyCardScheme = QStringLiteral("Схема для карты");

// The plate rule on every key and on pasted text; upper case on leaving.
class PlateValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        const QString kept = desk::plateFiltered(input);
        pos -= int(input.size() - kept.size());
        pos = std::max<qsizetype>(0, pos);
        input = kept;
        return Acceptable;
    }
};

QLineEdit* edit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QDoubleSpinBox* weight(QWidget* parent, const char* name)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setDecimals(2);
    s->setRange(0, 1e9);
    return s;
}

QLineEdit* timeEdit(QWidget* parent, const char* name)
{
    QLineEdit* e = edit(parent, name);
    e->setInputMask(QStringLiteral("99:99"));
    e->setFixedWidth(60);
    return e;
}

QDateEdit* dateEdit(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A command of a tab: the key works while the focus is inside it.
void command(QWidget* tab, QPushButton* b, const QKeySequence& key, const std::function<void()>& run)
{
    auto* a = new QAction(b->text(), tab);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tab->addAction(a);
    QObject::connect(a, &QAction::triggered, b, [b, run] {
        if (b->isVisible() && b->isEnabled())
            run();
    });
    QObject::connect(b, &QPushButton::clicked, b, run);
}

int code(const QComboBox* c)
{
    return c->currentIndex() < 0 ? 0 : c->currentData().toInt();
}

void setCode(QComboBox* c, int value)
{
    c->setCurrentIndex(c->findData(value));
}

std::optional<double> weightOf(const QDoubleSpinBox* s)
{
    return s->value();
}

QString trimmed(const QLineEdit* e)
{
    return e->text().trimmed();
}

} // namespace

TFInOutTM::TFInOutTM(Env env, QWidget* parent) : QDialog(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("FInOutTM"));
    setWindowTitle(QStringLiteral("Ввоз-вывоз ТМЦ"));
    setProperty("helpContext", 157);
    resize(1100, 760);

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
    TSIn = new QWidget;
    TSIn->setObjectName(QStringLiteral("TSIn"));
    TSIn->setProperty("helpContext", 160);
    TSOut = new QWidget;
    TSOut->setObjectName(QStringLiteral("TSOut"));
    TSOut->setProperty("helpContext", 161);
    TSReturn = new QWidget;
    TSReturn->setObjectName(QStringLiteral("TSReturn"));
    TSReturn->setProperty("helpContext", 162);
    buildPaperTab();
    buildCardTab();
    buildReturnTab();

    BBExit = button(this, "BBExit", QStringLiteral("Выход"));
    connect(BBExit, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BBExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(bottom);

    // Opening 2-3: the tabs by letters; the goods tabs wait for their documents.
    m_tabs = desk::tabsFor(m_env.desk.session.OperPriv);
    m_tabs.goodsIn = m_tabs.goodsOut = m_tabs.toGoods = false;
    if (m_tabs.paper)
        PageControl1->addTab(TSCard, QStringLiteral(" Выдача бумажного пропуска "));
    if (m_tabs.card)
        PageControl1->addTab(TSCardP, QStringLiteral(" Выдача карты-пропуска "));
    if (m_tabs.withdrawal)
        PageControl1->addTab(TSReturn, QStringLiteral("  Изъятие пропуска  "));
    for (QWidget* w : {TSCard, TSCardP, TSIn, TSOut, TSReturn})
        if (PageControl1->indexOf(w) < 0)
            w->setParent(this), w->hide();
    BBtoTMC->setVisible(m_tabs.toGoods);
    BBToTMCc->setVisible(m_tabs.toGoods);
    if (const std::optional<desk::Tab> active = m_tabs.active())
        PageControl1->setCurrentWidget(*active == desk::Tab::Paper ? TSCard : TSCardP);

    openLookups();
}

TFInOutTM::~TFInOutTM() = default;

TFInOutTM::VehicleBoxes TFInOutTM::vehicleBoxes(QWidget* tab, bool paper)
{
    VehicleBoxes b;
    b.ENum = edit(tab, paper ? "ENum" : "ENumC", 20);
    b.ENum->setValidator(new PlateValidator(b.ENum));
    connect(b.ENum, &QLineEdit::editingFinished, b.ENum, [e = b.ENum] { e->setText(e->text().toUpper()); });
    b.ComboMod = new QComboBox(tab);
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
    b.ComboPart = new QComboBox(tab);
    b.ComboPart->setObjectName(paper ? QStringLiteral("ComboPart") : QStringLiteral("ComboPartC"));
    b.RBDep = new QRadioButton(QStringLiteral("штатное подразделение"), tab);
    b.RBOrg = new QRadioButton(QStringLiteral("сторонняя организация"), tab);
    b.RBDep->setChecked(true);
    b.ComboDep = new QComboBox(tab);
    b.ComboDep->setObjectName(paper ? QStringLiteral("ComboDep") : QStringLiteral("ComboDepC"));
    b.ComboOrg = new QComboBox(tab);
    b.ComboOrg->setObjectName(paper ? QStringLiteral("ComboOrg") : QStringLiteral("ComboOrgC"));
    b.EComm = edit(tab, paper ? "EComm" : "ECommC", 255);
    b.EReason = edit(tab, paper ? "EReason" : "EReasonC", 100);
    b.ChFind = new QCheckBox(QStringLiteral("автоматический поиск"), tab);
    b.ChFind->setChecked(true);
    b.DBGridAuto = new QTableWidget(0, 7, tab);
    b.DBGridAuto->setObjectName(paper ? QStringLiteral("DBGridAuto") : QStringLiteral("DBGridAutoC"));
    b.DBGridAuto->setHorizontalHeaderLabels({QStringLiteral("Гос.номер"), QStringLiteral("Марка"),
                                             QStringLiteral("Владелец"), QStringLiteral("Фамилия"),
                                             QStringLiteral("Имя"), QStringLiteral("Отчество"),
                                             QStringLiteral("Паспорт")});
    b.DBGridAuto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    b.DBGridAuto->setSelectionBehavior(QAbstractItemView::SelectRows);
    b.DBGridAuto->setSelectionMode(QAbstractItemView::SingleSelection);
    b.DBGridAuto->verticalHeader()->hide();
    b.DBGridAuto->horizontalHeader()->setStretchLastSection(true);
    b.SBDep = button(tab, "SBDep", QStringLiteral("..."));
    b.SBDep->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    b.SBPart = button(tab, "SBPart", QStringLiteral("..."));
    b.SBPart->setToolTip(QStringLiteral("Справочник контрагентов"));
    b.BBFill = button(tab, "BBFill", QStringLiteral("Заполнить поля - F7"));
    b.BBClear = button(tab, "BBClear", QStringLiteral("Очистить поля - F12"));

    // Radio coupling: choosing one clears the other box.
    connect(b.RBDep, &QRadioButton::toggled, tab, [c = b.ComboOrg](bool on) {
        if (on)
            c->setCurrentIndex(-1);
    });
    connect(b.RBOrg, &QRadioButton::toggled, tab, [c = b.ComboDep](bool on) {
        if (on)
            c->setCurrentIndex(-1);
    });
    connect(b.ComboDep, &QComboBox::activated, tab, [b] {
        b.RBDep->setChecked(true);
        b.ComboOrg->setCurrentIndex(-1);
    });
    connect(b.ComboOrg, &QComboBox::activated, tab, [b] {
        b.RBOrg->setChecked(true);
        b.ComboDep->setCurrentIndex(-1);
    });
    const auto filter = [this, paper] { FiltrAuto(!paper); };
    connect(b.ENum, &QLineEdit::textChanged, tab, filter);
    connect(b.EOwn, &QLineEdit::textChanged, tab, filter);
    connect(b.EF, &QLineEdit::textChanged, tab, filter);
    connect(b.ComboMod, &QComboBox::currentIndexChanged, tab, filter);
    connect(b.SBDep, &QPushButton::clicked, tab, [this, paper] { pickDepartment(paper ? P : C); });
    connect(b.SBPart, &QPushButton::clicked, tab, [this, paper] { pickPartner(paper ? P : C); });
    command(tab, b.BBFill, QKeySequence(Qt::Key_F7), [this, paper] { BBFillClick(!paper); });
    return b;
}

namespace
{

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
    ComboSch = new QComboBox(tab);
    ComboSch->setObjectName(QStringLiteral("ComboSch"));
    ComboPlant = new QComboBox(tab);
    ComboPlant->setObjectName(QStringLiteral("ComboPlant"));
    EBlank = edit(tab, "EBlank", 9);
    EBlank->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EBlank));
    BBImit = button(tab, "BBImit", QStringLiteral("Выдать бумажный пропуск - F3"));
    BBtoTMC = button(tab, "BBtoTMC", QStringLiteral("Выдать БП и перейти в ТМЦ - F4"));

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

    command(tab, BBImit, QKeySequence(Qt::Key_F3), [this] { BBImitClick(false); });
    command(tab, BBtoTMC, QKeySequence(Qt::Key_F4), [this] { BBImitClick(true); });
    command(tab, P.BBClear, QKeySequence(Qt::Key_F12), [this] { BBClearClick(); });
    // Destination boxes of the paper tab set the enterprise.
    connect(P.ComboDep, &QComboBox::activated, tab, [this] {
        const QVariant plant = P.ComboDep->currentData(Qt::UserRole + 1);
        if (plant.isValid())
            setCode(ComboPlant, plant.toInt());
    });
    connect(P.ComboOrg, &QComboBox::activated, tab, [this] { setCode(ComboPlant, 0); });
}

void TFInOutTM::buildCardTab()
{
    QWidget* tab = TSCardP;
    C = vehicleBoxes(tab, false);
    DEEndC = dateEdit(tab, "DEEndC");
    ETEndC = timeEdit(tab, "ETEndC");
    ComboSchC = new QComboBox(tab);
    ComboSchC->setObjectName(QStringLiteral("ComboSchC"));
    SELevel = new QSpinBox(tab);
    SELevel->setObjectName(QStringLiteral("SELevel"));
    SELevel->setRange(1, cardlevel::maximum(m_env.desk.session.Use256Levels));
    ComboPlantC = new QComboBox(tab);
    ComboPlantC->setObjectName(QStringLiteral("ComboPlantC"));
    ECardNum = edit(tab, "ECardNum");
    ECardNum->setReadOnly(true);
    ECardNum->setText(noCardText());
    EDec = edit(tab, "EDec");
    EDec->setReadOnly(!m_env.desk.session.ManualCardEntry);
    EHex = edit(tab, "EHex");
    EHex->setReadOnly(true);
    ChDoors = new DoorCheckList(tab);
    ChDoors->setObjectName(QStringLiteral("ChDoors"));
    ChDoors->setEnabled(false);
    ChDoors->BBCheck->hide();
    ChDoors->BBUnCheck->hide();
    BBGet = button(tab, "BBGet", QStringLiteral("Выдать карту - F2"));
    BBGet->setProperty("helpContext", 32);
    BBToTMCc = button(tab, "BBToTMCc", QStringLiteral("Перейти в ТМЦ - F4"));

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

    command(tab, BBGet, QKeySequence(Qt::Key_F2), [this] { BBGetClick(); });
    command(tab, C.BBClear, QKeySequence(Qt::Key_F12), [this] { bbClearCPClick(); });
    connect(ComboSchC, &QComboBox::activated, tab, [this] { ComboCardSchChange(); });
    // Manual entry: a typed code is read as the reader's.
    connect(EDec, &QLineEdit::returnPressed, tab, [this] {
        if (!m_env.desk.session.ManualCardEntry)
            return;
        bool ok = false;
        const qint32 dec = EDec->text().trimmed().toInt(&ok);
        if (ok)
            cardRead({cardcode::toHex(dec), dec, m_env.desk.clock.now()});
    });
}

void TFInOutTM::buildReturnTab()
{
    QWidget* tab = TSReturn;
    RBPaper = new QRadioButton(QStringLiteral("бумажный: №"), tab);
    RBPaper->setChecked(true);
    ERetB = edit(tab, "ERetB", 9);
    ERetB->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ERetB));
    RBCard = new QRadioButton(QStringLiteral("карточка:   №"), tab);
    ECRet = edit(tab, "ECRet", 11);
    ERetDec = edit(tab, "ERetDec", 11);
    ERetDec->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), ERetDec));
    ERetHex = edit(tab, "ERetHex", 8);
    ERetHex->setValidator(new cardcode::HexValidator(ERetHex));
    BBFindCard = button(tab, "BBFindCard", QStringLiteral("Найти - Ctrl+F"));
    BBReturn = button(tab, "BBReturn", QStringLiteral("Изъять - F6"));
    DERet = dateEdit(tab, "DERet");
    DERet->setSpecialValueText(QStringLiteral(" "));
    DERet->setMinimumDate(QDate(1900, 1, 1));
    DERet->setDate(DERet->minimumDate());
    ETRet = timeEdit(tab, "ETRet");
    ETRet->setText(QStringLiteral("00:00"));
    ECommRet = edit(tab, "ECommRet", 255);
    MRes = new QPlainTextEdit(tab);
    MRes->setObjectName(QStringLiteral("MRes"));
    MRes->setReadOnly(true);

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

    command(tab, BBFindCard, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { BBFindCardClick(); });
    command(tab, BBReturn, QKeySequence(Qt::Key_F6), [this] { BBReturnClick(); });

    // Box coupling.
    connect(ERetB, &QLineEdit::textEdited, tab, [this] {
        if (ERetB->text().toInt() >= 1) {
            RBPaper->setChecked(true);
            ECRet->clear();
            ERetDec->setText(QStringLiteral("0"));
        }
    });
    connect(ECRet, &QLineEdit::textEdited, tab, [this] {
        if (!ECRet->text().isEmpty()) {
            RBCard->setChecked(true);
            ERetDec->clear();
            ERetHex->clear();
            ERetB->setText(QStringLiteral("0"));
        }
    });
    connect(ERetDec, &QLineEdit::textChanged, tab, [this] {
        const qint64 dec = ERetDec->text().toLongLong();
        if (dec < 1) {
            ERetHex->clear();
            return;
        }
        ERetHex->setText(cardcode::toHex(qint32(dec)));
        RBCard->setChecked(true);
        ERetB->setText(QStringLiteral("0"));
    });
    connect(ERetHex, &QLineEdit::editingFinished, tab, [this] {
        const QString hex = ERetHex->text().trimmed();
        const qint32 dec = cardcode::fromHex(hex);
        if (dec == 0)
            ERetHex->clear();
        ERetDec->setText(dec == 0 ? QStringLiteral("0") : QString::number(dec));
        if (!hex.isEmpty())
            RBCard->setChecked(true);
    });
}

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
        const QString end = guestEnd.isNull()
                                ? QStringLiteral("00:00")
                                : guestEnd.toDateTime().time().toString(QStringLiteral("hh:mm"));
        ETEnd->setText(end);
        ETEndC->setText(end);

        for (QComboBox* c : {P.ComboMod, C.ComboMod})
            for (const TDMBuro::CodeName& m : TDMBuro::models(tr))
                c->addItem(m.NAME, m.CODE);
        for (QComboBox* c : {P.ComboPart, C.ComboPart})
            for (const TDMBuro::CodeName& p : TDMBuro::partners(tr))
                c->addItem(p.NAME, p.CODE);
        {
            db::Query q(tr, m_env.firm.QDep.sql());
            q.exec(m_env.firm.QDep.params());
            while (q.next()) {
                const int dep = q.value(QStringLiteral("CODE")).toInt();
                const QVariant plant = q.value(QStringLiteral("PLANT_ID"));
                const QString full = q.value(QStringLiteral("FULL_NAME")).toString();
                const QString name = q.value(QStringLiteral("NAME")).toString();
                P.ComboDep->addItem(session.FullDepNames && !full.isEmpty() ? full : name, dep);
                P.ComboDep->setItemData(P.ComboDep->count() - 1, plant.isNull() ? 0 : plant.toInt(),
                                        Qt::UserRole + 1);
                C.ComboDep->addItem(name, dep);
            }
        }
        for (const QVariantList& r :
             db::selectAll(tr, QStringLiteral("select ORG_ID, NAME from AlienOrg order by NAME")))
            for (QComboBox* c : {P.ComboOrg, C.ComboOrg})
                c->addItem(r.value(1).toString(), r.value(0).toInt());
        for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(firmsql::QPlant)))
            for (QComboBox* c : {ComboPlant, ComboPlantC}) {
                c->addItem(r.value(1).toString(), r.value(0).toInt());
                c->setItemData(c->count() - 1, r.value(2).isNull() ? 0 : r.value(2).toInt(),
                               Qt::UserRole + 1);
            }
        {
            // The operator's schemes: TDMOper.QSchem is scoped at login.
            db::Query q(tr, m_env.oper.QSchem.sql());
            q.exec(m_env.oper.QSchem.params());
            while (q.next())
                for (QComboBox* c : {ComboSch, ComboSchC}) {
                    c->addItem(q.value(1).toString(), q.value(0).toInt());
                    c->setItemData(c->count() - 1, q.value(2), Qt::UserRole + 1);
                }
        }
        for (QComboBox* c : {P.ComboMod, C.ComboMod, P.ComboPart, C.ComboPart, P.ComboDep, C.ComboDep,
                             P.ComboOrg, C.ComboOrg, ComboSch, ComboSchC})
            c->setCurrentIndex(-1);
        setCode(ComboPlant, 0);
        setCode(ComboPlantC, 0);

        KPP = TDMBuro::checkpoint(tr, session.LocalHostName.toUpper());
        const QList<TDMBuro::TransportType> types = TDMBuro::transportTypes(tr);
        TAuto = types.isEmpty() ? 0 : types.first().CLI_KIND;
        PrefAuto = types.isEmpty() ? QString() : types.first().PREFCARD;
        if (TAuto != 0) {
            ChDoors->buildList(tr, session);
            if (ini) {
                setCode(ComboSch, ini->readInteger(Section, KeyScheme, 1));
                setCode(ComboSchC, ini->readInteger(Section, KeyCardScheme, 1));
            }
        }
        tr.commit();
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    fillAutos();
    if (TAuto == 0) {
        m_env.desk.messages.error(QStringLiteral("Укажите в режиме \"Настройки\" на закладке \"Типы "
                                                 "пользователей\" тип пользователя для транспорта!"));
        return;
    }
    if (ComboSchC->currentIndex() >= 0)
        ComboCardSchChange();
    setUpReader();
}

void TFInOutTM::setUpReader()
{
    IniFile* ini = m_env.desk.session.Ini;
    if (!m_env.reader || !ini)
        return;
    m_polling = std::make_unique<CardPolling>(*m_env.reader, m_env.clock, m_env.desk.messages, *ini);
    m_polling->onCard = [this](const CardRead& read) { cardRead(read); };
    m_polling->onHoldExpired = [this] { holdExpired(); };
    m_polling->attach(this);
}

void TFInOutTM::fillAutos()
{
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        m_autos = TDMBuro::autos(tr);
        tr.commit();
    } catch (const db::Error& e) {
        m_env.errors.report(e);
        return;
    }
    for (QTableWidget* g : {P.DBGridAuto, C.DBGridAuto}) {
        g->setRowCount(int(m_autos.size()));
        for (int r = 0; r < m_autos.size(); ++r) {
            const TDMBuro::AutoRow& a = m_autos[r];
            const QStringList cells{a.NUM, a.NAME, a.FIO_OWN, a.F_NAME, a.S_NAME, a.M_NAME, a.PASSPORT};
            for (int c = 0; c < cells.size(); ++c)
                g->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        g->resizeColumnsToContents();
    }
    FiltrAuto(false);
    FiltrAuto(true);
}

void TFInOutTM::FiltrAuto(bool cardTab)
{
    VehicleBoxes& b = cardTab ? C : P;
    if (!b.ChFind->isChecked())
        return;
    const desk::AutoFilter f{trimmed(b.ENum), trimmed(b.EOwn), trimmed(b.EF), code(b.ComboMod)};
    for (int r = 0; r < m_autos.size() && r < b.DBGridAuto->rowCount(); ++r) {
        const TDMBuro::AutoRow& a = m_autos[r];
        b.DBGridAuto->setRowHidden(
            r, !desk::matches(f, {a.NUM, a.FIO_OWN, a.F_NAME, a.COD_MOD.isNull() ? 0 : a.COD_MOD.toInt()}));
    }
}

void TFInOutTM::BBFillClick(bool cardTab)
{
    VehicleBoxes& b = cardTab ? C : P;
    const int r = b.DBGridAuto->currentRow();
    if (r < 0 || r >= m_autos.size() || b.DBGridAuto->isRowHidden(r))
        return;
    const TDMBuro::AutoRow& a = m_autos[r];
    b.ENum->setText(a.NUM);
    setCode(b.ComboMod, a.COD_MOD.toInt());
    b.EOwn->setText(a.FIO_OWN);
    b.EF->setText(a.F_NAME);
    b.EI->setText(a.S_NAME);
    b.EO->setText(a.M_NAME);
    b.EPass->setText(a.PASSPORT);
}

void TFInOutTM::pickDepartment(VehicleBoxes& b)
{
    TFFindDepAll w(m_env.dm, m_env.desk.messages, this);
    if (execPicker(w) != QDialog::Accepted)
        return;
    setCode(b.ComboDep, w.CdDep);
    b.RBDep->setChecked(true);
}

void TFInOutTM::pickPartner(VehicleBoxes& b)
{
    int chosen = 0;
    {
        TFPartners w(m_env.desk.database, m_env.desk.messages, m_env.errors, this);
        if (execPicker(w) == QDialog::Accepted)
            chosen = w.CP();
    }
    // The book may have changed: both partner boxes read it again.
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        const QList<TDMBuro::CodeName> partners = TDMBuro::partners(tr);
        tr.commit();
        for (QComboBox* c : {P.ComboPart, C.ComboPart}) {
            const int keep = code(c);
            c->clear();
            for (const TDMBuro::CodeName& p : partners)
                c->addItem(p.NAME, p.CODE);
            setCode(c, keep);
        }
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    if (chosen > 0)
        setCode(b.ComboPart, chosen);
}

void TFInOutTM::clearVehicle(VehicleBoxes& b)
{
    for (QLineEdit* e : {b.ENum, b.EOwn, b.ETrail, b.EF, b.EI, b.EO, b.EPass, b.EComm, b.EReason})
        e->clear();
    for (QComboBox* c : {b.ComboMod, b.ComboPart, b.ComboDep, b.ComboOrg})
        c->setCurrentIndex(-1);
    for (QDoubleSpinBox* s : {b.EBr, b.ENt, b.EPk})
        s->setValue(0);
    for (int r = 0; r < b.DBGridAuto->rowCount(); ++r)
        b.DBGridAuto->setRowHidden(r, false);
}

void TFInOutTM::BBClearClick()
{
    clearVehicle(P);
    EBlank->clear();
    setCode(ComboPlant, 0);
    const QDate today = m_env.desk.clock.now().date();
    DEStart->setDate(today);
    DEEnd->setDate(today);
}

void TFInOutTM::bbClearCPClick()
{
    clearVehicle(C);
    setCode(ComboPlantC, 0);
    DEEndC->setDate(m_env.desk.clock.now().date());
}

bool TFInOutTM::checkDriver(VehicleBoxes& b, QString& plate)
{
    IMessages& messages = m_env.desk.messages;
    plate = b.ENum->text().toUpper();
    b.ENum->setText(plate);
    if (plate.isEmpty()) {
        messages.error(QStringLiteral("Укажите номер транспортного средства!"));
        return false;
    }
    if (b.ComboMod->currentIndex() < 0) {
        messages.error(QStringLiteral("Вы не указали марку транспортного средства!"));
        return false;
    }
    if (b.EF->text().trimmed().isEmpty()) {
        messages.error(QStringLiteral("Укажите фамилию водителя!"));
        return false;
    }
    for (QLineEdit* e : {b.EF, b.EI, b.EO})
        e->setText(desk::nameCase(e->text()));
    return true;
}

std::optional<int> TFInOutTM::destination(const VehicleBoxes& b, QString& name) const
{
    const QComboBox* c = b.RBDep->isChecked() ? b.ComboDep : b.ComboOrg;
    if (c->currentIndex() < 0)
        return std::nullopt;
    name = c->currentText();
    return code(c);
}

int TFInOutTM::checkVehicle(const VehicleBoxes& b, const QString& plate)
{
    const desk::CarInput in{plate,
                            b.EF->text(),
                            b.EI->text(),
                            b.EO->text(),
                            b.ComboPart->currentIndex() < 0 ? QString() : b.ComboPart->currentText(),
                            trimmed(b.EOwn),
                            trimmed(b.EPass),
                            code(b.ComboMod)};
    TDMAuto& autoDM = m_env.autoDM;
    autoDM.execMess = execMess;
    db::Transaction tr(m_env.desk.database);
    const int vehicle = desk::CheckCar(tr, in, desk::messAsker(autoDM, this));
    tr.commit();
    fillAutos();
    return vehicle;
}

bool TFInOutTM::blackLists(VehicleBoxes& b, const QString& plate)
{
    if (checkPerson && !checkPerson(b.EF->text(), b.EI->text(), b.EO->text()))
        return false;
    bool hit = false;
    {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        hit = !TDMBuro::autoBlackList(tr, plate).isEmpty();
        tr.commit();
    }
    if (!hit)
        return true;
    if (!checkAutoBlack(m_env.desk.database, m_env.desk.messages, plate, execAutoBL, this))
        return false;
    b.EComm->setText((QStringLiteral("Тр.средство из черного списка! ") + b.EComm->text()).left(255));
    return true;
}

void TFInOutTM::BBImitClick(bool toGoodsTab)
{
    IMessages& messages = m_env.desk.messages;
    const TOperatorSession& session = m_env.desk.session;
    try {
        QString plate;
        if (!checkDriver(P, plate))
            return;
        QString purpose;
        const std::optional<int> dest = destination(P, purpose);
        if (!dest && !messages.question(desk::noDestinationQuestion()))
            return;
        const std::optional<QDateTime> start = desk::moment(DEStart->date(), ETStart->text());
        if (!start) {
            messages.error(QStringLiteral("Некорректно указано время начала срока действия!"));
            return;
        }
        const std::optional<QDateTime> end = desk::moment(DEEnd->date(), ETEnd->text());
        if (!end) {
            messages.error(QStringLiteral("Некорректно указано время окончания срока действия!"));
            return;
        }
        const QString wrong = desk::validityError(m_env.desk.clock.now(), *start, *end);
        if (!wrong.isEmpty()) {
            messages.error(wrong);
            return;
        }
        QStringList empty;
        if (trimmed(P.EOwn).isEmpty())
            empty << QStringLiteral("Владелец");
        if (P.ComboPart->currentIndex() < 0)
            empty << QStringLiteral("Пропуск выдан организации");
        if (trimmed(EBlank).isEmpty())
            empty << QStringLiteral("Номер бланка");
        if (trimmed(P.EReason).isEmpty())
            empty << QStringLiteral("Основание выдачи");
        if (ComboSch->currentIndex() < 0)
            empty << QStringLiteral("Схема проезда");
        if (!empty.isEmpty() && !messages.question(desk::optionalFieldsQuestion(empty, false)))
            return;
        if (ComboPlant->currentIndex() < 0)
            setCode(ComboPlant, 0);
        if (!blackLists(P, plate))
            return;
        if (checkVehicle(P, plate) == 0)
            return;
        m_env.autoDM.execMess = execMess;
        if (!m_env.autoDM.CheckNoReturn(plate, P.ComboMod->currentText(), this))
            return;

        paperpass::Input in;
        in.plate = plate;
        in.mark = P.ComboMod->currentText();
        in.f = P.EF->text();
        in.i = P.EI->text();
        in.o = P.EO->text();
        in.owner = trimmed(P.EOwn);
        in.trailer = trimmed(P.ETrail);
        in.reason = trimmed(P.EReason);
        in.comment = trimmed(P.EComm);
        in.brutto = weightOf(P.EBr);
        in.netto = weightOf(P.ENt);
        in.pack = weightOf(P.EPk);
        if (P.ComboPart->currentIndex() >= 0) {
            in.partnerCode = code(P.ComboPart);
            in.partnerName = P.ComboPart->currentText();
        }
        in.purpose = purpose;
        in.start = *start;
        in.end = *end;
        in.schemeName = ComboSch->currentIndex() < 0 ? QString() : ComboSch->currentText();
        in.blank = trimmed(EBlank);
        in.plant = code(ComboPlant);
        in.kpp = KPP;

        desk::PaperPassView view;
        view.start = in.start;
        view.end = in.end;
        view.f = in.f;
        view.i = in.i;
        view.o = in.o;
        view.mark = in.mark;
        view.plate = plate;
        view.partner = in.partnerName;
        view.plant = in.plant;
        view.plantName = ComboPlant->currentText();
        view.destName = purpose;
        view.dest = !dest                  ? desk::PaperPassView::Dest::None
                    : P.RBDep->isChecked() ? desk::PaperPassView::Dest::Department
                                           : desk::PaperPassView::Dest::Organisation;

        if (!m_excel)
            m_excel =
                std::make_unique<printing::ExcelTemplateReport>(m_env.starter, printing::ReleaseKind::Quit);
        paperpass::Printing printing{*m_excel, printPass ? printPass : paperpass::defaultPrinter()};
        const paperpass::Issued issued =
            paperpass::issue(m_env.desk.database, session, m_env.desk.clock, messages, printing, in, view);
        if (issued.number.isEmpty())
            return;
        if (ComboSch->currentIndex() >= 0 && session.Ini)
            session.Ini->writeInteger(Section, KeyScheme, code(ComboSch));
        if (!issued.printed)
            return;
        if (toGoodsTab && toGoods)
            toGoods(issued.number);
        BBClearClick();
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
}

void TFInOutTM::ComboCardSchChange()
{
    ChDoors->setTicks(QList<bool>(ChDoors->doors().size(), false));
    if (ComboSchC->currentIndex() < 0)
        return;
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        const std::optional<TDMAuto::Mask> mask = TDMAuto::QMask(tr, code(ComboSchC));
        tr.commit();
        if (!mask)
            return;
        if (mask->level && *mask->level > 0)
            SELevel->setValue(*mask->level);
        ChDoors->applyMask(mask->doors);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
}

void TFInOutTM::cardRead(const CardRead& read)
{
    QList<QVariantList> found;
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        found = db::selectAll(tr, QString::fromUtf8(mdmsql::QFindCard), {read.code});
        if (!found.isEmpty() && PageControl1->currentWidget() == TSCardP)
            shownCard = readCardSnapshot(tr, found.first().value(0).toInt());
        tr.commit();
    } catch (const db::Error& e) {
        m_env.errors.report(e);
        return;
    }
    if (found.isEmpty()) {
        m_env.desk.messages.error(QStringLiteral("Не зарегистрированная карта!"));
        return;
    }
    const QVariantList& card = found.first();
    QWidget* tab = PageControl1->currentWidget();
    if (tab == TSReturn) {
        ECRet->setText(card.value(1).toString());
        ERetDec->setText(QString::number(read.code));
        MRes->clear();
        BBFindCard->setFocus();
    } else if (tab == TSCardP) {
        EHex->setText(read.hex);
        EDec->setText(QString::number(read.code));
        ECardNum->setText(card.value(8).toString());
        RCliN = card.value(0).toInt();
        const QVariant firm = card.value(9);
        if (!firm.isNull())
            for (int i = 0; i < ComboPlantC->count(); ++i)
                if (ComboPlantC->itemData(i, Qt::UserRole + 1).toInt() == firm.toInt()) {
                    ComboPlantC->setCurrentIndex(i);
                    break;
                }
    }
    // The paper tab takes the code without any other effect.
}

void TFInOutTM::holdExpired()
{
    if (ECardNum->text() == noCardText())
        return;
    ECardNum->setText(noCardText());
    EHex->clear();
    EDec->clear();
    RCliN = 0;
}

void TFInOutTM::BBGetClick()
{
    IMessages& messages = m_env.desk.messages;
    const TOperatorSession& session = m_env.desk.session;
    if (m_polling)
        m_polling->pause();
    struct Resume {
        CardPolling* p;
        ~Resume()
        {
            if (p)
                p->resume();
        }
    } resume{m_polling.get()};
    try {
        if (RCliN == 0) {
            messages.error(QStringLiteral("Поднесите карту к считывателю!"));
            return;
        }
        tempcard::Input in;
        in.shown = shownCard;
        in.hex = EHex->text();
        in.dec = EDec->text().toLongLong();
        in.shownNumber = ECardNum->text();
        QString plate;
        if (!checkDriver(C, plate))
            return;
        QString purpose;
        const std::optional<int> dest = destination(C, purpose);
        if (!dest && !messages.question(desk::noDestinationQuestion()))
            return;
        const std::optional<QDateTime> end =
            tempcard::endMoment(DEEndC->date(), ETEndC->text(), m_env.desk.clock.now());
        if (!end) {
            messages.error(QStringLiteral("Некорректно указано время окончания срока действия!"));
            return;
        }
        if (m_env.desk.clock.now() > *end) {
            messages.error(QStringLiteral("Попытка выдать пропуск с истекшим сроком действия!"));
            return;
        }
        if (ComboSchC->currentIndex() < 0) {
            messages.error(QStringLiteral("Укажите схему проезда!"));
            return;
        }
        if (session.Ini)
            session.Ini->writeInteger(Section, KeyCardScheme, code(ComboSchC));
        QStringList empty;
        if (trimmed(C.EOwn).isEmpty())
            empty << QStringLiteral("Владелец");
        if (C.ComboPart->currentIndex() < 0)
            empty << QStringLiteral("Пропуск выдан организации");
        if (trimmed(C.EReason).isEmpty())
            empty << QStringLiteral("Основание выдачи");
        if (!empty.isEmpty() && !messages.question(desk::optionalFieldsQuestion(empty, true)))
            return;
        if (ComboPlantC->currentIndex() < 0)
            setCode(ComboPlantC, 0);
        if (!blackLists(C, plate))
            return;
        in.vehicleCode = checkVehicle(C, plate);
        if (in.vehicleCode == 0)
            return;
        m_env.autoDM.execMess = execMess;
        if (!m_env.autoDM.CheckNoReturn(plate, C.ComboMod->currentText(), this))
            return;

        in.plate = plate;
        in.mark = C.ComboMod->currentText();
        in.f = C.EF->text();
        in.i = C.EI->text();
        in.o = C.EO->text();
        in.owner = trimmed(C.EOwn);
        in.passport = trimmed(C.EPass);
        in.trailer = trimmed(C.ETrail);
        in.reason = trimmed(C.EReason);
        in.comment = C.EComm->text();
        if (C.ComboPart->currentIndex() >= 0) {
            in.partnerCode = code(C.ComboPart);
            in.partnerName = C.ComboPart->currentText();
        }
        in.brutto = weightOf(C.EBr);
        in.netto = weightOf(C.ENt);
        in.pack = weightOf(C.EPk);
        in.schemeName = ComboSchC->currentText();
        in.level = SELevel->value();
        in.end = *end;
        in.purpose = purpose;
        in.kpp = KPP;
        in.plant = code(ComboPlantC);
        in.firmId = ComboPlantC->currentData(Qt::UserRole + 1).toInt();
        in.doorMask = ChDoors->mask();
        tempcard::issue(m_env.desk, in, {.transportType = TAuto, .prefix = PrefAuto});
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
}

void TFInOutTM::readReturnBoxes(withdrawal::Search& s) const
{
    s.paper = RBPaper->isChecked();
    s.paperNumber = ERetB->text().toInt();
    s.card = RBCard->isChecked();
    s.cardNumber = ECRet->text().trimmed();
    s.dec = ERetDec->text().toLongLong();
    s.hex = ERetHex->text().trimmed();
}

void TFInOutTM::BBFindCardClick()
{
    m_found.reset();
    MRes->clear();
    DERet->setDate(DERet->minimumDate());
    ECommRet->clear();
    ETRet->setText(QStringLiteral("00:00"));
    withdrawal::Search s;
    readReturnBoxes(s);
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        withdrawal::Found f = withdrawal::find(tr, s);
        tr.commit();
        if (!f.searched) {
            m_env.desk.messages.error(withdrawal::noConditionsText());
            return;
        }
        m_coupling = true;
        if (s.card) {
            ECRet->setText(f.cardNumber);
            ERetDec->setText(QString::number(f.dec));
        }
        m_coupling = false;
        m_found = f;
        if (!f.pass) {
            MRes->setPlainText(withdrawal::notIssuedText());
            return;
        }
        MRes->setPlainText(withdrawal::passLines(*f.pass).join(QLatin1Char('\n')));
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
    if (!m_found->pass || !withdrawal::stillNamed(s, *m_found->pass)) {
        messages.error(QStringLiteral("Сначала найдите пропуск!"));
        return;
    }
    const QDate date = DERet->date() == DERet->minimumDate() ? QDate() : DERet->date();
    const std::optional<QDateTime> at = withdrawal::returnMoment(date, ETRet->text(), m_env.desk.clock.now());
    if (!at) {
        messages.error(QStringLiteral("Некорректно указано время изъятия!"));
        return;
    }
    if (!date.isValid()) {
        DERet->setDate(at->date());
        ETRet->setText(at->toString(QStringLiteral("hh:mm")));
    }
    withdrawal::Withdraw w{.moment = *at,
                           .comment = ECommRet->text(),
                           .hex = ERetHex->text(),
                           .transportType = TAuto != 0 ? std::optional<int>(TAuto) : std::nullopt,
                           .kpp = KPP};
    if (withdrawal::withdraw(m_env.desk, *m_found->pass, w)) {
        MRes->appendPlainText(QStringLiteral("Пропуск изъят"));
        m_found->pass->dtReturn = *at;
    }
}

void TFInOutTM::done(int result)
{
    // The goods documents' questions come here with the goods tabs.
    if (m_excel && m_excel->IXLS())
        m_excel->ReleaseExcel();
    m_polling.reset();
    QDialog::done(result);
}
