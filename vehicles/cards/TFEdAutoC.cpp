/*
 * Runs the dialog that edits vehicle passes: it builds the boxes, fills them from the database,
 * and issues, saves, blocks and annuls cards. The constructor ends with openLookups; preset then
 * loads an existing card, or the operator fills the boxes from the book and reads a card. CliN is
 * the card being edited, 0 for none, and the Old* fields hold what was last loaded or stored for
 * it, which shownCard hands to the card operations. The card in the reader is kept apart in RCliN,
 * readCard and CardNum until BBGetClick issues it.
 */
#include "vehicles/cards/TFEdAutoC.h"

#include "cards/TFEnterDat.h"
#include "cards/cardcodeboxes.h"
#include "cards/cardpolling.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/session.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/formposition.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "shared/timefield.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/TFMess.h"
#include "vehicles/blacklist/TFFAutoBL.h"
#include "vehicles/books/TFModel.h"
#include "vehicles/books/TFPartners.h"
#include "vehicles/books/platevalidator.h"
#include "vehicles/books/vehiclepicker.h"
#include "vehicles/boxes.h"
#include "vehicles/cards/vehiclecard.h"
#include "vehicles/cards/vehicleeditor.h"
#include "vehicles/cards/vehicleissue.h"
#include "vehicles/desk/checkcar.h"
#include "vehicles/desk/deskrules.h"
#include "visitors/blacklist/TFFInBlack.h"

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
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using boxes::button;
using boxes::chosen;
using boxes::code;
using boxes::combo;
using boxes::edit;
using boxes::setCode;

namespace
{

// "hh:nn": the time field.
QLineEdit* timeEdit(QWidget* parent, const char* name)
{
    auto* e = new TimeField(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setText(QStringLiteral("00:00"));
    return e;
}

// The settings section for the window position and for the scheme that openLookups chooses at the
// start.
const QString Section = QStringLiteral("FVAutoCard");

// A multi-line box kept to `length` characters.
void limitText(QPlainTextEdit* e, int length)
{
    // Text over the limit is cut after the change, so pasting 130 characters into a box limited to
    // 100 keeps the first 100. The signals are blocked because setPlainText would call this
    // handler again, and the cursor goes to the end because setPlainText puts it at the start.
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, length] {
        const QString text = e->toPlainText();
        if (text.size() <= length)
            return;
        const QSignalBlocker quiet(e);
        e->setPlainText(text.left(length));
        e->moveCursor(QTextCursor::End);
    });
}

} // namespace

// The order matters: the widgets come first, then the commands and signal handlers that use them,
// then the dialog runners, and openLookups last, since filling the lists already sets off those
// handlers.
TFEdAutoC::TFEdAutoC(Env env, QWidget* parent) : QDialog(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("FEdAutoC"));
    setWindowTitle(QStringLiteral("Редактирование транспортного пропуска"));
    help::setHelpContext(this, 154);
    const TOperatorSession& session = m_env.desk.session;

    // Vehicle and driver.
    auto* vehicle = new QGroupBox(QStringLiteral("Транспортное средство"), this);
    ENum = edit(vehicle, "ENum", 20);
    ENum->setValidator(new PlateValidator(ENum));
    ComboMod = combo(vehicle, "ComboMod");
    ComboMod->setMaxVisibleItems(14);
    SBMark = button(vehicle, "SBMark", QStringLiteral("..."));
    SBMark->setToolTip(QStringLiteral("Справочник марок автомобилей"));
    // The owner and the passport take what the vehicle book holds; the card
    // row's narrower copy is refused naming the box (vehiclecard::textRefusal).
    EFio = edit(vehicle, "EFio", autolen::Person);
    RBAlOrg = new QRadioButton(QStringLiteral("арендатор"), vehicle);
    RBAlOrg->setObjectName(QStringLiteral("RBAlOrg"));
    // Both buttons share a parent, so auto-exclusion would keep one of them ticked once either
    // was. Without it both can be off, and the handlers of ComboOrg and ComboPart keep them from
    // being on together.
    RBAlOrg->setAutoExclusive(false);
    ComboOrg = combo(vehicle, "ComboOrg");
    RBPart = new QRadioButton(QStringLiteral("контрагент"), vehicle);
    RBPart->setObjectName(QStringLiteral("RBPart"));
    RBPart->setAutoExclusive(false);
    ComboPart = combo(vehicle, "ComboPart");
    SBPartCP = button(vehicle, "SBPartCP", QStringLiteral("..."));
    SBPartCP->setToolTip(QStringLiteral("Справочник контрагентов"));
    auto* vf = new QGridLayout(vehicle);
    vf->addWidget(new QLabel(QStringLiteral("Гос.номер:"), vehicle), 0, 0);
    vf->addWidget(ENum, 0, 1, 1, 2);
    vf->addWidget(new QLabel(QStringLiteral("Марка:"), vehicle), 1, 0);
    vf->addWidget(ComboMod, 1, 1);
    vf->addWidget(SBMark, 1, 2);
    vf->addWidget(new QLabel(QStringLiteral("Владелец:"), vehicle), 2, 0);
    vf->addWidget(EFio, 2, 1, 1, 2);
    vf->addWidget(new QLabel(QStringLiteral("Организация:"), vehicle), 3, 0);
    vf->addWidget(RBAlOrg, 3, 1);
    vf->addWidget(ComboOrg, 4, 1);
    vf->addWidget(RBPart, 5, 1);
    vf->addWidget(ComboPart, 6, 1);
    vf->addWidget(SBPartCP, 6, 2);
    vf->setColumnStretch(1, 1);

    auto* driver = new QGroupBox(QStringLiteral("Водитель"), this);
    EF_Name = edit(driver, "EF_Name", 64);
    ES_Name = edit(driver, "ES_Name", 64);
    EM_Name = edit(driver, "EM_Name", 64);
    EPass = new QPlainTextEdit(driver);
    EPass->setObjectName(QStringLiteral("EPass"));
    EPass->setMaximumHeight(50);
    EPass->setTabChangesFocus(true);
    limitText(EPass, autolen::Passport);
    auto* df = new QFormLayout(driver);
    df->addRow(QStringLiteral("Фамилия:"), EF_Name);
    df->addRow(QStringLiteral("Имя:"), ES_Name);
    df->addRow(QStringLiteral("Отчество:"), EM_Name);
    df->addRow(QStringLiteral("Паспорт:"), EPass);

    // The card.
    auto* card = new QGroupBox(QStringLiteral("Карта"), this);
    Memo1 = new QPlainTextEdit(card);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(50);
    Memo1->setTabChangesFocus(true);
    limitText(Memo1, 100);
    ERes = edit(card, "ERes", 64);
    ComboSch = combo(card, "ComboSch");
    ComboSch->setMaxVisibleItems(10);
    ComboTip = combo(card, "ComboTip");
    SpinLevel = new QSpinBox(card);
    SpinLevel->setObjectName(QStringLiteral("SpinLevel"));
    // QSpinBox clamps to this range, so a level set later from a card or a scheme cannot show
    // above the session's maximum.
    SpinLevel->setRange(1, cardlevel::maximum(session.Use256Levels));
    SpinLevel->setValue(1);
    ComboPlant = combo(card, "ComboPlant");
    ETabN = edit(card, "ETabN", 32);
    // The read-only boxes from here on describe the card already issued. The card lying in the
    // reader shows in EHex and EDec of the next group.
    ETabN->setReadOnly(true);
    ECHex = edit(card, "ECHex");
    ECHex->setReadOnly(true);
    ECHex->setText(vehicleeditor::notIssuedText());
    ECDec = edit(card, "ECDec");
    ECDec->setReadOnly(true);
    DEGet = new DateField(card);
    DEGet->setObjectName(QStringLiteral("DEGet"));
    DEGet->setReadOnly(true);
    MEGet = timeEdit(card, "MEGet");
    MEGet->setReadOnly(true);
    DEExp = new DateField(card);
    DEExp->setObjectName(QStringLiteral("DEExp"));
    // The date field takes today from the desk's clock, the same clock that stamps typed codes and
    // is used when the validity is checked on saving.
    DEExp->today = [this] { return m_env.desk.clock.now().date(); };
    METime = timeEdit(card, "METime");
    auto* cf = new QGridLayout(card);
    int r = 0;
    // Adds one line to the card grid and moves r on. A single widget spans both columns; a pair,
    // such as date and time, takes one column each.
    const auto row = [&](const QString& label, QWidget* a, QWidget* b = nullptr) {
        cf->addWidget(new QLabel(label, card), r, 0);
        cf->addWidget(a, r, 1, 1, b ? 1 : 2);
        if (b)
            cf->addWidget(b, r, 2);
        ++r;
    };
    row(QStringLiteral("Примечание:"), Memo1);
    row(QStringLiteral("Основание выдачи:"), ERes);
    row(QStringLiteral("Схема проезда:"), ComboSch);
    row(QStringLiteral("Тип пользователя:"), ComboTip);
    row(QStringLiteral("Уровень доступа:"), SpinLevel);
    row(QStringLiteral("Владелец карты:"), ComboPlant);
    row(QStringLiteral("Номер карты:"), ETabN);
    row(QStringLiteral("Код карты, hex:"), ECHex);
    row(QStringLiteral("Код карты, dec:"), ECDec);
    row(QStringLiteral("Дата выдачи:"), DEGet, MEGet);
    row(QStringLiteral("Действителен до:"), DEExp, METime);
    cf->setColumnStretch(1, 1);

    auto* reader = new QGroupBox(QStringLiteral("Считыватель"), this);
    EHex = edit(reader, "EHex");
    EHex->setText(vehicleeditor::noReadText());
    EDec = edit(reader, "EDec");
    m_codeBoxes = new CardCodeBoxes(EHex, EDec, m_env.desk.messages, this);
    // A typed code joins the path of a polled card: it is stamped with the desk's time and goes
    // through cardRead.
    m_codeBoxes->onCode = [this](const QString& hex, qint32 code) {
        cardRead({hex, code, m_env.desk.clock.now()});
    };
    // Typed codes where the ACS allows them, looked up as a read card.
    ChManual = new QCheckBox(QStringLiteral("Ручной ввод"), reader);
    ChManual->setObjectName(QStringLiteral("ChManual"));
    ChManual->setEnabled(session.ManualCardEntry);
    auto* rf = new QFormLayout(reader);
    rf->addRow(QStringLiteral("hex:"), EHex);
    rf->addRow(QStringLiteral("dec:"), EDec);
    rf->addRow(ChManual);
    // While codes are typed the reader is paused, so that a card in it cannot overwrite the boxes.
    // m_polling is tested at the time of the click, because it is created only at the end of
    // openLookups and not at all without a reader or settings.
    connect(ChManual, &QCheckBox::toggled, this, [this](bool on) {
        m_codeBoxes->setTyping(on);
        if (on) {
            if (m_polling)
                m_polling->pause();
            EHex->clear();
            EDec->clear();
            EDec->setFocus();
        } else if (m_polling) {
            m_polling->resume();
        }
    });

    auto* doors = new QGroupBox(QStringLiteral("Маска турникетов"), this);
    ChDoors = new DoorCheckList(doors);
    ChDoors->setObjectName(QStringLiteral("ChDoors"));
    ChDoors->ChDoors->setFlow(QListView::TopToBottom);
    ChDoors->ChDoors->setWrapping(true);
    ChDoors->ChDoors->setResizeMode(QListView::Adjust);
    ChDoors->setCommandsShown(false);
    // The operator cannot tick doors by hand. The ticks come from the chosen scheme or the loaded
    // card, and BBGetClick and BBSaveClick read them back through mask().
    ChDoors->setEnabled(false);
    (new QVBoxLayout(doors))->addWidget(ChDoors);

    auto* book = new QGroupBox(QStringLiteral("Список транспортных средств"), this);
    // With untickedShowsAll set, unticking the search shows the whole book at once, which preset
    // uses to reach a row that the filter may hide.
    m_picker = new VehiclePicker(
        book, {.gridName = "DBGridEh1", .findName = "ChFind", .markListed = true, .untickedShowsAll = true});
    DBGridEh1 = m_picker->grid;
    ChFind = m_picker->find;
    auto* bl = new QVBoxLayout(book);
    bl->addWidget(ChFind);
    bl->addWidget(DBGridEh1);

    BBGet = button(this, "BBGet", QStringLiteral("Выдать карту"));
    BBBlock = button(this, "BBBlock", QStringLiteral("Заблокировать"));
    BBAnnul = button(this, "BBAnnul", QStringLiteral("Аннулировать"));
    BBPrint = button(this, "BBPrint", QStringLiteral("Пропуск"));
    BBSave = button(this, "BBSave", QStringLiteral("Записать"));
    BBExit = button(this, "BBExit", QStringLiteral("Выход"));
    BBFill = button(this, "BBFill", QStringLiteral("Заполнить поля"));
    BBClear = button(this, "BBClear", QStringLiteral("Очистить поля"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BBGet, BBBlock, BBAnnul, BBPrint, BBSave, BBFill, BBClear})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BBExit);

    // Three columns side by side, so that the window fits a 1600 x 900
    // screen: the vehicle and its driver, the card, the reader over the
    // doors.
    auto* left = new QVBoxLayout;
    left->addWidget(vehicle);
    left->addWidget(driver);
    left->addStretch();
    auto* middle = new QVBoxLayout;
    middle->addWidget(card);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(reader);
    right->addWidget(doors, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(middle, 1);
    top->addLayout(right, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(book, 1);
    outer->addLayout(buttons);

    // One action a key; the pop-up menu carries them. A captioned key is
    // named on its button ("Выдать карту - F2").
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Ties a button, its key and a method to one action, which is returned for callers that need
    // it: m_print to be enabled or disabled, fill to be triggered from the grid. The caption is
    // extended before the action is made, so the action carries the same text.
    const auto key = [this](QPushButton* b, const QKeySequence& seq, void (TFEdAutoC::*run)(),
                            bool captioned = true) {
        if (captioned)
            b->setText(keyCaption(b->text(), seq));
        QAction* a = addCommand(this, b->text(), seq, [this, run] { (this->*run)(); });
        followAction(b, a);
        return a;
    };
    key(BBGet, QKeySequence(Qt::Key_F2), &TFEdAutoC::BBGetClick);
    key(BBAnnul, QKeySequence(Qt::SHIFT | Qt::Key_Delete), &TFEdAutoC::BBAnnulClick, false);
    m_print = key(BBPrint, QKeySequence(Qt::Key_F5), &TFEdAutoC::BBPrintClick);
    key(BBSave, QKeySequence(Qt::Key_F9), &TFEdAutoC::BBSaveClick);
    QAction* fill = key(BBFill, QKeySequence(Qt::Key_F7), &TFEdAutoC::BBFillClick);
    key(BBClear, QKeySequence(Qt::Key_F12), &TFEdAutoC::BBClearClick);
    // Blocking and exit are not keys: owned by their buttons, they stay off
    // the pop-up menu.
    followAction(BBBlock, addCommand(BBBlock, BBBlock->text(), {}, [this] { BBBlockClick(); }));
    followAction(BBExit, addCommand(BBExit, BBExit->text(), {}, [this] { reject(); }));

    // The plate turns to upper case only when editing ends, so the cursor is not disturbed during
    // typing. The setText also runs the picker's filter if the text changes.
    connect(ENum, &QLineEdit::editingFinished, this, [this] { ENum->setText(ENum->text().toUpper()); });
    m_picker->follow(ENum, EFio, EF_Name, ComboMod);
    // A choice in one box empties the other. Choosing an organisation sets ComboPart to -1, whose
    // handler then gets i = -1 and merely unticks RBPart, so the two handlers do not call each
    // other in a loop.
    connect(ComboOrg, &QComboBox::currentIndexChanged, this, [this](int i) {
        RBAlOrg->setChecked(i >= 0);
        if (i >= 0) {
            ComboPart->setCurrentIndex(-1);
            RBPart->setChecked(false);
        }
    });
    connect(ComboPart, &QComboBox::currentIndexChanged, this, [this](int i) {
        RBPart->setChecked(i >= 0);
        if (i >= 0) {
            ComboOrg->setCurrentIndex(-1);
            RBAlOrg->setChecked(false);
        }
    });
    // activated fires for the operator's choice only. Code that sets ComboSch itself must call
    // ComboSchChange afterwards, as openLookups and preset do.
    connect(ComboSch, &QComboBox::activated, this, &TFEdAutoC::ComboSchChange);
    connect(SBMark, &QPushButton::clicked, this, &TFEdAutoC::pickModel);
    connect(SBPartCP, &QPushButton::clicked, this, &TFEdAutoC::pickPartner);
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, fill, &QAction::trigger);

    // Dialogs are run through these callables and can be answered differently by replacing them.
    // BBGetClick hands execMess on to autoDM at each issue, so a later replacement still takes
    // effect.
    execPicker = [](QDialog& d) { return d.exec(); };
    execMess = [](TFMess& m) { return m.exec(); };
    execAutoBL = [](TFFAutoBL& w) { return w.exec(); };
    askDate = [this](const QString& text, const QDate& offered) {
        return TFEnterDat::ask(text, offered, this);
    };

    if (session.Ini)
        formposition::restore(this, session.Ini, Section);
    openLookups();
}

TFEdAutoC::~TFEdAutoC() = default;

// Loads the lists, then the book, then the starting choices, and starts the reader last. A
// database error is reported and the window stays open with whatever was loaded before it.
void TFEdAutoC::openLookups()
{
    const TOperatorSession& session = m_env.desk.session;
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        boxes::fill({ComboMod}, TDMBuro::models(tr));
        boxes::fill({ComboPart}, TDMBuro::partners(tr));
        boxes::fillOrgs(tr, {ComboOrg});
        // The empty first list means that ComboPlant gets only the enterprises whose firm the
        // operator may use.
        boxes::fillPlants(tr, session, {}, {ComboPlant});
        boxes::fillSchemes(tr, m_env.oper.QSchem, {ComboSch});
        for (const TDMBuro::CardType& t : TDMBuro::vehicleCardTypes(tr))
            ComboTip->addItem(t.KIND_OPIS, t.CLI_KIND);
        // QComboBox chooses the first entry added to an empty box. Without this reset a new pass
        // would start with a make, an organisation and a scheme nobody picked. Resetting the
        // organisation boxes also unticks their radio buttons.
        for (QComboBox* c : {ComboMod, ComboPart, ComboOrg, ComboSch})
            c->setCurrentIndex(-1);
        // The checkpoint is looked up by the name of this computer in upper case and is later
        // passed on when issuing and annulling.
        KPP = TDMBuro::checkpoint(tr, session.LocalHostName.toUpper());
        const QList<TDMBuro::TransportType> types = TDMBuro::transportTypes(tr);
        // The first transport type becomes the card type for the whole window; 0 means that the
        // database lists none.
        TAuto = types.isEmpty() ? 0 : types.first().CLI_KIND;
        // The door list has to exist before ComboSchChange below, because showScheme sizes its
        // ticks by doors().
        if (TAuto != 0)
            ChDoors->buildList(tr, session);
        tr.commit();
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    fillBook();
    setBlockCaption();
    setPrintEnabled();
    // Without a transport type the window stops here: no starting type, enterprise or scheme is
    // chosen and the reader is not polled.
    if (TAuto == 0) {
        m_env.desk.messages.error(vehicleeditor::noTransportText());
        return;
    }
    setCode(ComboTip, TAuto);
    setCode(ComboPlant, 0);
    if (session.Ini) {
        // The scheme code comes from the settings, 1 if none is stored. A code that is not in the
        // operator's list leaves the box empty, and then the doors are not touched.
        setCode(ComboSch, session.Ini->readInteger(Section, vehicleissue::KeyScheme, 1));
        if (ComboSch->currentIndex() >= 0)
            ComboSchChange();
    }
    // Polling needs both a reader and the settings, which are dereferenced here. The callbacks are
    // set before attach, so that no card arrives without a handler.
    if (m_env.reader && session.Ini) {
        m_polling =
            std::make_unique<CardPolling>(*m_env.reader, m_env.clock, m_env.desk.messages, *session.Ini);
        m_polling->onCard = [this](const CardRead& read) { cardRead(read); };
        m_polling->onHoldExpired = [this] { holdExpired(); };
        m_polling->attach(this);
    }
}

// Reads the book again, which also applies the current filter. An error is reported and the rows
// read earlier stay.
void TFEdAutoC::fillBook()
{
    try {
        m_picker->fill(m_env.desk.database);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
}

QList<int> TFEdAutoC::shownBookRows() const
{
    return m_picker->shownCodes();
}

void TFEdAutoC::pickModel()
{
    // cm stays 0 unless the dialog is accepted with a make, so closing it keeps the make chosen
    // before. The inner block destroys the dialog before the list is read again.
    int cm = 0;
    {
        TFModel w(m_env.desk.database, m_env.desk.messages, m_env.errors, this);
        if (execPicker(w) == QDialog::Accepted)
            cm = w.CM();
    }
    // The makes are read again even after a cancel, since the book may have been edited while it
    // was open.
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        const QList<TDMBuro::CodeName> models = TDMBuro::models(tr);
        tr.commit();
        boxes::refill(ComboMod, models);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    if (cm > 0)
        setCode(ComboMod, cm);
    // refill blocks the signals of ComboMod, and setCode emits nothing if the index stays the
    // same, so the grid has to be filtered explicitly.
    m_picker->filter();
}

void TFEdAutoC::pickPartner()
{
    TFPartners::pick(m_env.desk.database, m_env.desk.messages, m_env.errors, m_env.desk.session.Ini, this,
                     execPicker, {ComboPart}, ComboPart);
}

int TFEdAutoC::schemeCode() const
{
    return code(ComboSch);
}

// Shows the doors and level of the chosen scheme, replacing the current ticks; with no scheme
// chosen the doors are unticked and the level stays.
void TFEdAutoC::ComboSchChange()
{
    try {
        boxes::showScheme(m_env.desk.database, chosen(ComboSch), ChDoors, SpinLevel);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
}

// Replaces the ticks with the doors the card itself holds, which may differ from its scheme. That
// is why preset calls it after ComboSchChange. The ticks are cleared first, so with no card, or
// after a failed read, none remain.
void TFEdAutoC::ManualCreate()
{
    ChDoors->setTicks(QList<bool>(ChDoors->doors().size(), false));
    if (CliN <= 0)
        return;
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        const doormask::CardDoors read =
            doormask::readCard(tr, ChDoors->doors(), CliN, m_env.desk.session.HasUsrDoorAccess);
        tr.commit();
        ChDoors->setTicks(read.ticks);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
}

// Takes a card from the reader or from the typed code boxes. Polling stops during the lookup and
// goes on afterwards only if manual entry is off, since that mode keeps the reader paused.
void TFEdAutoC::cardRead(const CardRead& read)
{
    if (m_polling)
        m_polling->pause();
    // Cleared before the lookup, so that a refused card or a database error leaves no read card
    // for BBGetClick to pass on.
    RCliN = 0;
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        const vehicleeditor::Read r = vehicleeditor::readCard(tr, m_env.desk.session, read.hex);
        tr.commit();
        EHex->setText(r.hexShown);
        if (r.clearDec)
            EDec->clear();
        // EHex takes the text of any completed lookup, but only an accepted card is remembered
        // with its number and decimal code.
        if (r.accepted) {
            RCliN = r.card.cliN;
            readCard = r.card;
            CardNum = r.cardNum;
            EDec->setText(QString::number(read.code));
        }
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    if (m_polling && !ChManual->isChecked())
        m_polling->resume();
}

// Forgets the read card when its hold time ends, so BBGetClick then passes an empty snapshot. The
// early return leaves things alone when the box already says that nothing is read.
void TFEdAutoC::holdExpired()
{
    if (EHex->text() == vehicleeditor::noReadText())
        return;
    EHex->setText(vehicleeditor::noReadText());
    EDec->clear();
    RCliN = 0;
    CardNum.clear();
}

void TFEdAutoC::setBlockCaption()
{
    // Level 32 stands for a blocked card. CliN is tested too, because BBClearClick sets it to 0
    // but leaves OldLvl, and without the test a cleared form could still offer to unblock.
    BBBlock->setText(CliN != 0 && OldLvl == 32 ? QStringLiteral("Разблокировать")
                                               : QStringLiteral("Заблокировать"));
}

void TFEdAutoC::setPrintEnabled()
{
    m_print->setEnabled(bool(m_env.openPrintCard));
}

cards::PrintCardRequest TFEdAutoC::printRequest() const
{
    return {.CLI_N = CliN};
}

// Checks that the validity date can be read; if not, it names the text in a message and puts the
// focus on the box. The commands call it before acting; blocking and annulling do so only with a
// card loaded.
bool TFEdAutoC::validityReads()
{
    if (DEExp->acceptable())
        return true;
    m_env.desk.messages.error(vehiclecard::badDateText(DEExp->text()));
    DEExp->setFocus();
    return false;
}

void TFEdAutoC::BBPrintClick()
{
    // The action is enabled by the presence of openPrintCard alone, so whether a card is loaded
    // must be tested here.
    if (CliN <= 0 || !m_env.openPrintCard || !validityReads())
        return;
    m_env.openPrintCard(printRequest(), this);
}

// Empties the vehicle, driver and issued card boxes. Scheme, card type, enterprise, level, doors
// and the card in the reader stay, so they carry over to the next pass.
void TFEdAutoC::BBClearClick()
{
    for (QLineEdit* e : {ENum, EFio, EF_Name, ES_Name, EM_Name, ERes, ETabN, ECDec})
        e->clear();
    for (QPlainTextEdit* e : {EPass, Memo1})
        e->clear();
    DEExp->setDate({});
    DEGet->setDate({});
    for (QComboBox* c : {ComboMod, ComboOrg, ComboPart})
        c->setCurrentIndex(-1);
    // The combo boxes emit nothing when they are already at -1, so a radio button ticked by hand
    // without a choice has to be unticked here.
    RBAlOrg->setChecked(false);
    RBPart->setChecked(false);
    ECHex->setText(vehicleeditor::notIssuedText());
    METime->setText(QStringLiteral("00:00"));
    MEGet->setText(QStringLiteral("00:00"));
    // From here on the window has no card, and the caption set below depends on this.
    CliN = 0;
    OldDT = {};
    setBlockCaption();
}

void TFEdAutoC::BBFillClick()
{
    // The row is held as a copy, so it stays valid while the boxes change and the grid is filtered
    // again after each of them.
    const std::optional<TDMBuro::AutoRow> a = m_picker->current();
    if (!a)
        return;
    // Another plate means another vehicle, so the form is cleared and the loaded card let go.
    // Spaces at the ends and letter case do not count: "a123bc " and "A123BC" are the same plate,
    // and the card stays loaded while its vehicle and driver boxes are refilled.
    if (ENum->text().trimmed().toUpper() != a->NUM.trimmed().toUpper())
        BBClearClick();
    ENum->setText(a->NUM);
    setCode(ComboMod, a->COD_MOD.toInt());
    EFio->setText(a->FIO_OWN);
    EF_Name->setText(a->F_NAME);
    ES_Name->setText(a->S_NAME);
    EM_Name->setText(a->M_NAME);
    EPass->setPlainText(a->PASSPORT);
    // The row is found again by vehicle code and made current after the filter has followed the
    // new texts.
    DBGridEh1->setCurrentCell(m_picker->rowOf(a->CODE), 0);
}

// Loads an existing card into the window. The order counts: the plate comes before the book row,
// the scheme before the level, and the card's own doors last, since each earlier step can
// overwrite what a later one sets.
void TFEdAutoC::preset(const vehicleeditor::Preset& p)
{
    // The stored texts of an earlier card are dropped first, because BBSaveClick passes what
    // m_loaded keeps on to the save.
    m_loaded.clear();
    CliN = p.n;
    OldLvl = p.level;
    OldS = p.scheme;
    OldT = p.number;
    OldNum = p.plate;
    OldDT = p.issued;
    // BBFillClick below compares this box with the book row. Had the plate not been set, it would
    // clear the form and reset CliN to 0.
    ENum->setText(p.plate);
    bool filled = false;
    if (const int r = p.vehicle ? m_picker->rowOf(*p.vehicle) : -1; r >= 0) {
        // BBFillClick refuses a hidden row, so the search is switched off until the card's vehicle
        // has been copied. Ticking it again filters the grid by the boxes just filled.
        ChFind->setChecked(false);
        m_picker->filter();
        DBGridEh1->setCurrentCell(r, 0);
        BBFillClick();
        ChFind->setChecked(true);
        filled = true;
    }
    // With no such vehicle in the book, the make, owner, driver and passport come from the card
    // itself; otherwise the book's values stand.
    if (!filled) {
        ComboMod->setCurrentIndex(ComboMod->findText(p.model));
        m_loaded.load(EFio, QStringLiteral("S_NAME"), p.stored.value(QStringLiteral("S_NAME")));
        EF_Name->setText(p.driver);
        // The save writes the passport box: it shows what the card holds.
        m_loaded.load(EPass, QStringLiteral("ISSUED"), p.stored.value(QStringLiteral("ISSUED")),
                      fieldtext::Lines::Multi);
    }
    // The card gives the organisation only by name. It is sought among the tenants first, then
    // among the partners, so a name in both lists is taken as a tenant. An empty name, or one in
    // neither list, leaves both boxes as they are.
    const int org = ComboOrg->findText(p.org);
    if (!p.org.isEmpty() && org >= 0)
        ComboOrg->setCurrentIndex(org);
    else if (!p.org.isEmpty() && ComboPart->findText(p.org) >= 0)
        ComboPart->setCurrentIndex(ComboPart->findText(p.org));
    m_loaded.load(Memo1, QStringLiteral("REGISTRATION"), p.stored.value(QStringLiteral("REGISTRATION")),
                  fieldtext::Lines::Multi);
    m_loaded.load(ERes, QStringLiteral("H_ADDR"), p.stored.value(QStringLiteral("H_ADDR")));
    ComboSch->setCurrentIndex(ComboSch->findText(p.scheme));
    // Needed because setting the index in code does not fire activated. The level and ticks it
    // shows are the scheme's; the card's own replace them below.
    ComboSchChange();
    ETabN->setText(p.number);
    ECHex->setText(p.numKd);
    ECDec->setText(QString::number(p.code));
    if (p.cliKind)
        setCode(ComboTip, *p.cliKind);
    DEGet->setDate(p.issued.date());
    // A card without a valid issue moment shows an empty date and 00:00; the expiry below is
    // treated the same way.
    MEGet->setText(p.issued.isValid() ? p.issued.toString(QStringLiteral("hh:mm")) : QStringLiteral("00:00"));
    DEExp->setDate(p.expires.date());
    METime->setText(p.expires.isValid() ? p.expires.toString(QStringLiteral("hh:mm"))
                                        : QStringLiteral("00:00"));
    SpinLevel->setValue(p.level);
    if (p.plant)
        setCode(ComboPlant, *p.plant);
    setBlockCaption();
    // Runs last, so that the doors shown are the card's and not those ticked from the scheme.
    ManualCreate();
}

// Collects the boxes into a form, lets vehicleissue::issue do the work with hooks for its
// questions, and then shows the result. The form comes back changed, so the boxes are updated even
// when no card was issued; CliN and the Old* fields change only after success.
void TFEdAutoC::BBGetClick()
{
    if (!validityReads())
        return;
    // Lives until the handler returns, so the reader stays paused while the issue asks its
    // questions.
    const PollingPause paused(m_polling.get());
    vehicleissue::Form form;
    // readCard may still hold an earlier card, so it counts only while RCliN is set.
    form.read = RCliN ? readCard : CardSnapshot{};
    form.hex = EHex->text();
    form.dec = cardcode::decimalOrZero(EDec->text());
    form.cardNum = CardNum;
    form.plate = ENum->text();
    form.model = code(ComboMod);
    form.modelName = ComboMod->currentText();
    form.owner = EFio->text();
    form.f = EF_Name->text();
    form.i = ES_Name->text();
    form.o = EM_Name->text();
    form.passport = EPass->toPlainText();
    form.comment = Memo1->toPlainText();
    form.reason = ERes->text();
    // The radio button can be ticked with nothing chosen in its box, so both are tested; otherwise
    // the form carries no tenant. The partner is treated the same way.
    if (RBAlOrg->isChecked() && ComboOrg->currentIndex() >= 0) {
        form.tenant = code(ComboOrg);
        form.tenantName = ComboOrg->currentText();
    }
    if (RBPart->isChecked() && ComboPart->currentIndex() >= 0) {
        form.partner = code(ComboPart);
        form.partnerName = ComboPart->currentText();
    }
    // chosen is used instead of code because 0 is a code the window itself sets for the
    // enterprise, so it must not be confused with no choice.
    form.plant = chosen(ComboPlant);
    form.endDate = DEExp->date();
    form.endTime = METime->text();
    form.level = SpinLevel->value();
    form.scheme = chosen(ComboSch);
    form.schemeName = ComboSch->currentText();
    form.userType = chosen(ComboTip);
    form.transportType = TAuto;
    form.kpp = KPP;

    TDMAuto& autoDM = m_env.autoDM;
    autoDM.execMess = execMess;
    std::optional<vehicleissue::Issued> issued;
    try {
        // Taken inside the try, so that an error from reading the ticks is reported like one from
        // the issue itself.
        form.doors = ChDoors->mask();
        const vehicleissue::Hooks hooks{
            .personHits =
                [this](const QList<TDMBuro::BlackListHit>& hits) {
                    // checkPerson, when set, answers instead of the usual black list window. It
                    // gets the names as typed in the boxes and not the hits.
                    if (checkPerson)
                        return checkPerson(EF_Name->text(), ES_Name->text(), EM_Name->text());
                    return TFFInBlack::asking(
                        this, QStringLiteral("Проверка водителя по \"чёрному списку\""))(hits);
                },
            .plateListed =
                [this](const QString& plate) {
                    return checkAutoBlack(m_env.desk.database, m_env.desk.messages, plate, execAutoBL, this);
                },
            .askMess = desk::messAsker(autoDM, this),
            .checkNoReturn =
                [this, &autoDM](const QString& plate, const QString& mark) {
                    return autoDM.CheckNoReturn(plate, mark, this);
                },
            .askDate = askDate};
        issued = vehicleissue::issue(m_env.desk, form, hooks);
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
    // The boxes take what the issue normalised.
    ENum->setText(form.plate);
    EF_Name->setText(form.f);
    ES_Name->setText(form.i);
    EM_Name->setText(form.o);
    Memo1->setPlainText(form.comment);
    if (form.plant)
        setCode(ComboPlant, *form.plant);
    // An invalid end date leaves both validity boxes as the operator typed them.
    if (form.endDate.isValid()) {
        DEExp->setDate(form.endDate);
        METime->setText(form.endTime);
    }
    if (!issued)
        return;
    // The book is read again after the issue, so that the grid shows the vehicles as they are now
    // stored.
    fillBook();
    CliN = issued->cliN;
    // The new card becomes the one being edited, so a save, block or annul that follows compares
    // against these values.
    OldLvl = form.level;
    OldS = form.schemeName;
    OldT = issued->number;
    OldNum = form.plate;
    OldDT = issued->moment;
    CardNum = issued->number;
    ECHex->setText(issued->hex);
    ECDec->setText(QString::number(issued->dec));
    DEGet->setDate(issued->moment.date());
    MEGet->setText(issued->moment.toString(QStringLiteral("hh:mm")));
    ETabN->setText(issued->number);
    setBlockCaption();
}

// Gathers the card as last loaded or stored from the Old* fields; only the hex code and the make
// come from the boxes. The result is a copy, so a caller must take changed values back itself.
vehiclecard::Shown TFEdAutoC::shownCard() const
{
    return {.cliN = CliN,
            .plate = OldNum,
            .level = OldLvl,
            .scheme = OldS,
            .number = OldT,
            .hex = ECHex->text(),
            .mark = ComboMod->currentText(),
            .issued = OldDT};
}

void TFEdAutoC::BBSaveClick()
{
    // Saves the boxes to the card. A copy of the stored state goes in with the new values, and its
    // level, scheme and number are taken back at the end.
    if (!validityReads())
        return;
    vehiclecard::Shown shown = shownCard();
    const TOperatorSession& session = m_env.desk.session;
    // Worked out before the save, while ENum still holds the typed plate; with no card loaded
    // there is nothing to compare.
    const bool plateWrong = CliN != 0 && vehiclecard::plateChanged(shown, ENum->text());
    // A missing enterprise or card type is filled in before the values are read. If the operator's
    // own enterprise is not in the list, the box stays empty and firmId becomes 0.
    if (ComboPlant->currentIndex() < 0)
        setCode(ComboPlant, session.OperPlantId);
    if (ComboTip->currentIndex() < 0)
        setCode(ComboTip, TAuto);
    vehiclecard::Edit e;
    e.plate = ENum->text();
    e.number = ETabN->text();
    e.owner = EFio->text();
    e.f = EF_Name->text();
    e.i = ES_Name->text();
    e.o = EM_Name->text();
    // At most one organisation name goes into the card, and the tenant is tested before the
    // partner.
    if (RBAlOrg->isChecked() && ComboOrg->currentIndex() >= 0)
        e.org = ComboOrg->currentText();
    else if (RBPart->isChecked() && ComboPart->currentIndex() >= 0)
        e.org = ComboPart->currentText();
    e.mark = ComboMod->currentText();
    e.schemeCode = schemeCode();
    e.scheme = ComboSch->currentIndex() < 0 ? QString() : ComboSch->currentText();
    e.reason = ERes->text();
    e.comm = Memo1->toPlainText();
    e.passport = EPass->toPlainText();
    e.kept = m_loaded.kept();
    e.cliKind = chosen(ComboTip);
    e.level = SpinLevel->value();
    // The firm is the second value that fillPlants stored with each enterprise, not the
    // enterprise's own code.
    e.firmId = ComboPlant->currentData(Qt::UserRole + 1).toInt();
    e.time = METime->text();
    try {
        e.doors = ChDoors->mask();
        std::optional<QDateTime> end;
        // Working out the end of validity can ask the operator for a date, so it is done only with
        // a card loaded, its plate unchanged, a scheme chosen and the right H. Otherwise end stays
        // empty.
        if (CliN != 0 && !plateWrong && !e.scheme.isEmpty() && session.hasRight(QLatin1Char('H'))) {
            std::optional<int> tenant;
            if (RBAlOrg->isChecked() && ComboOrg->currentIndex() >= 0)
                tenant = code(ComboOrg);
            db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
            end = vehiclecard::validityEnd(tr, {.date = DEExp->date(), .time = e.time, .tenant = tenant},
                                           m_env.desk.clock.now().date(), askDate);
            tr.commit();
        }
        // Compared before OldS is overwritten below. The scheme goes into the settings for the
        // next opening only if it changed and the save succeeded.
        const bool newScheme = e.scheme != OldS;
        if (vehiclecard::save(m_env.desk, shown, e, end) && newScheme && session.Ini)
            session.Ini->writeInteger(Section, vehicleissue::KeyScheme, e.schemeCode);
    } catch (const std::exception& ex) {
        m_env.errors.report(ex);
    }
    // A changed plate is put back to that of the loaded card if the operator has the right H.
    if (plateWrong && session.hasRight(QLatin1Char('H')))
        ENum->setText(OldNum);
    // These are read back from the copy after an error too, so the window follows whatever state
    // the copy was left in.
    OldLvl = shown.level;
    OldS = shown.scheme;
    OldT = shown.number;
    setBlockCaption();
}

// One button does both jobs: stored level 32 means unblock, and any other level means block.
void TFEdAutoC::BBBlockClick()
{
    if (CliN != 0 && !validityReads())
        return;
    vehiclecard::Shown shown = shownCard();
    try {
        if (OldLvl == 32) {
            const std::optional<int> level =
                vehiclecard::unblock(m_env.desk, shown, schemeCode(),
                                     ComboSch->currentIndex() < 0 ? QString() : ComboSch->currentText());
            // Unblocking gives back the level to show; without one the level box stays unchanged.
            if (level)
                SpinLevel->setValue(*level);
        } else if (vehiclecard::block(m_env.desk, shown)) {
            SpinLevel->setValue(32);
        }
    } catch (const std::exception& ex) {
        m_env.errors.report(ex);
    }
    // Taken from the copy and not from the level box, which the operator can change without
    // saving.
    OldLvl = shown.level;
    setBlockCaption();
}

// Annuls the loaded card. Only on success is the form cleared, which sets CliN to 0, and the book
// read again; on refusal or error the card stays loaded.
void TFEdAutoC::BBAnnulClick()
{
    if (CliN != 0 && !validityReads())
        return;
    const PollingPause paused(m_polling.get());
    try {
        // A transport type of 0 is passed on as no type.
        if (vehiclecard::annul(m_env.desk, shownCard(), TAuto ? std::optional<int>(TAuto) : std::nullopt,
                               KPP)) {
            BBClearClick();
            fillBook();
        }
    } catch (const std::exception& ex) {
        m_env.errors.report(ex);
    }
}

// QDialog brings both accept and reject here, so the position is saved and the reader stopped
// however the window is closed.
void TFEdAutoC::done(int result)
{
    if (m_env.desk.session.Ini)
        formposition::save(this, m_env.desk.session.Ini, Section);
    if (m_polling)
        m_polling->stop();
    QDialog::done(result);
}
