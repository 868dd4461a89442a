/*
 * Reads the lists offered by the selection boxes and runs the panel that turns the user's choices
 * into filter keys and back. The owner first hands the lists to setLookups, which empties the
 * choices; setKeys comes after it, because a key can only be selected once its item is in the box.
 * One class serves two forms: the report-only widgets stay null in the journal, and the methods
 * test for them before use. Signal handlers keep dependent boxes in step, and m_coupling stops the
 * pass number boxes from answering each other's changes.
 */
#include "vehicles/goods/goodskeyspanel.h"

#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "shared/bookbox.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/periodgroup.h"
#include "shared/timefield.h"
#include "visitors/TDMBuro.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace goodskeys
{

namespace
{

// Reads by position, so the query must give the code first and the name second; a null code
// becomes 0.
QList<CodeName> codeNames(db::Transaction& tr, const QString& sql)
{
    QList<CodeName> out;
    for (const QVariantList& r : db::selectAll(tr, sql))
        out << CodeName{r.value(0).toInt(), r.value(1).toString()};
    return out;
}

// Null and empty values are dropped, so a box gets no blank item from rows where the column was
// never filled. The test does not trim: a value of spaces stays.
QStringList texts(db::Transaction& tr, const QString& sql)
{
    QStringList out;
    for (const QVariantList& r : db::selectAll(tr, sql))
        if (!r.value(0).toString().isEmpty())
            out << r.value(0).toString();
    return out;
}

} // namespace

// All the lists are read within one read-only transaction and returned by value, so the result
// does not depend on the database staying open.
Lookups readLookups(db::Database& database, bool fullDepNames)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    Lookups l;
    l.goods = codeNames(tr, QStringLiteral("select CODE, NAME from FREIGHT_BOOK order by NAME"));
    // With full names, a department without FULL_NAME falls back to NAME. The order is by NAME in
    // both cases, so a list of full names need not look alphabetical.
    l.deps =
        codeNames(tr, fullDepNames ? QStringLiteral("select CODE, coalesce(FULL_NAME, NAME) from DEPARTMENT "
                                                    "order by NAME")
                                   : QStringLiteral("select CODE, NAME from DEPARTMENT order by NAME"));
    l.orgs = codeNames(tr, QStringLiteral("select ORG_ID, NAME from AlienOrg order by NAME"));
    l.partners = codeNames(tr, QStringLiteral("select CODE, NAME from PARTNERS_BOOK order by NAME"));
    l.plants = codeNames(tr, QStringLiteral("select PLANT_ID, NAME from PLANTS order by PLANT_ID"));
    l.models = codeNames(tr, QStringLiteral("select CODE, NAME from MODEL_BOOK order by NAME"));
    // A plate whose model is null gets 0, the value Plate uses for no model.
    for (const TDMBuro::AutoNum& a : TDMBuro::autoNums(tr))
        l.plates << Plate{a.NUM, a.COD_MOD.isNull() ? 0 : a.COD_MOD.toInt()};
    l.drivers = texts(tr, QStringLiteral("select distinct FIO_DR from IMP_EXP_FREIGHT order by FIO_DR"));
    l.checkpoints = TDMBuro::logCheckpoints(tr);
    l.operators =
        texts(tr, QStringLiteral("select distinct FIO_OPER from IMP_EXP_FREIGHT order by FIO_OPER"));
    tr.commit();
    return l;
}

// A plate kept for several vehicles is listed once, at its first place. Given A of model 5, B of
// model 0 and A of model 7, model 5 yields A, and 0 yields A and B; B never shows under a chosen
// model.
QStringList platesOf(const Lookups& lookups, int model)
{
    QStringList out;
    for (const Plate& p : lookups.plates)
        if ((model == 0 || p.model == model) && !p.num.isEmpty() && !out.contains(p.num))
            out << p.num;
    return out;
}

} // namespace goodskeys

namespace
{

QComboBox* keyCombo(QWidget* parent, bool editable)
{
    auto* c = bookBox(parent);
    c->setEditable(editable);
    // Text typed into an editable box serves as a key only and does not join the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(14);
    return c;
}

void fillKeyed(QComboBox* c, const QList<goodskeys::CodeName>& items)
{
    c->clear();
    for (const goodskeys::CodeName& i : items)
        c->addItem(i.name, i.code);
    // Qt selects the first item added to an empty box, which would act as a key nobody chose; -1
    // puts the box back to no choice.
    c->setCurrentIndex(-1);
}

void fillTexts(QComboBox* c, const QStringList& items)
{
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(-1);
    // In an editable box the text is a key of its own, apart from the index, so it is emptied as
    // well.
    if (c->isEditable())
        c->setEditText({});
}

// No selection is nullopt, which stays distinct from an item whose code is 0.
std::optional<int> keyOf(const QComboBox* c)
{
    return c->currentIndex() < 0 ? std::nullopt : std::optional<int>(c->currentData().toInt());
}

// A key whose item is not in the list gives -1 from findData, so the box ends up with no choice.
void setKey(QComboBox* c, const std::optional<int>& key)
{
    c->setCurrentIndex(key ? c->findData(*key) : -1);
}

QString shown(const QComboBox* c)
{
    return c->currentText().trimmed();
}

// The index goes first because selecting an item rewrites the edit text. A text not in the list
// still appears in an editable box, whereas a fixed one goes blank.
void setShown(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    c->setCurrentIndex(i);
    if (c->isEditable())
        c->setEditText(text);
}

// Qt does not let the checked button of an exclusive group be unchecked directly, so exclusivity
// is lifted for the moment. Null entries are allowed, as RBPart is null in the journal.
void uncheck(std::initializer_list<QRadioButton*> buttons)
{
    for (QRadioButton* r : buttons) {
        if (!r)
            continue;
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
}

} // namespace

GoodsKeysPanel::GoodsKeysPanel(goodsfilter::Form form, QWidget* parent)
    : QGroupBox(form == goodsfilter::Form::Report ? QStringLiteral("Условия отбора")
                                                  : QStringLiteral("Ключи фильтра"),
                parent),
      m_form(form)
{
    const bool report = form == goodsfilter::Form::Report;
    setObjectName(QStringLiteral("GroupKeys"));
    if (report) {
        ComboVV = keyCombo(this, false);
        ComboVV->setObjectName(QStringLiteral("ComboVV"));
        ComboVV->addItems({QStringLiteral("ввоз ТМЦ"), QStringLiteral("вывоз ТМЦ")});
        ComboVV->setCurrentIndex(-1);
    }
    ComboFr = keyCombo(this, false);
    ComboFr->setObjectName(QStringLiteral("ComboFr"));
    // The report's period has times, the journal's the dates alone.
    Period = report ? new PeriodGroup(QTime(0, 0), QTime(23, 59), this) : new PeriodGroup(this);
    DE1 = Period->fromDate;
    ME1 = Period->fromTime;
    DE2 = Period->toDate;
    ME2 = Period->toTime;
    DE1->setObjectName(QStringLiteral("DE1"));
    DE2->setObjectName(QStringLiteral("DE2"));
    if (report) {
        ME1->setObjectName(QStringLiteral("ME1"));
        ME2->setObjectName(QStringLiteral("ME2"));
    }
    GrBDep = new QGroupBox(
        report ? goodsfilter::depGroupCaption(0) : QStringLiteral("Получатель / Отправитель"), this);
    // Radio buttons exclude each other among children of one parent: RBDep and RBAlien are a pair
    // in GrBDep, RBRaz and RBMulti in the pass box, and RBPart, alone in its own group, can be
    // checked along with either pair.
    RBDep = new QRadioButton(QStringLiteral("штатное подразделение"), GrBDep);
    ComboDep = keyCombo(GrBDep, false);
    ComboDep->setObjectName(QStringLiteral("ComboDep"));
    RBAlien = new QRadioButton(QStringLiteral("арендатор/подрядчик"), GrBDep);
    ComboAlOrg = keyCombo(GrBDep, false);
    ComboAlOrg->setObjectName(QStringLiteral("ComboAlOrg"));
    auto* dg = new QGridLayout(GrBDep);
    dg->addWidget(RBDep, 0, 0);
    dg->addWidget(ComboDep, 0, 1);
    dg->addWidget(RBAlien, 1, 0);
    dg->addWidget(ComboAlOrg, 1, 1);
    dg->setColumnStretch(1, 1);
    GrBPart = new QGroupBox(report ? goodsfilter::partnerGroupCaption(0) : QString(), this);
    ComboPart = keyCombo(GrBPart, false);
    ComboPart->setObjectName(QStringLiteral("ComboPart"));
    auto* pg = new QHBoxLayout(GrBPart);
    if (report) {
        RBPart = new QRadioButton(QStringLiteral("организация-контрагент"), GrBPart);
        RBPart->setObjectName(QStringLiteral("RBPart"));
        pg->addWidget(RBPart);
    } else {
        pg->addWidget(new QLabel(QStringLiteral("организация-контрагент"), GrBPart));
    }
    pg->addWidget(ComboPart, 1);
    ComboPlant = keyCombo(this, false);
    ComboPlant->setObjectName(QStringLiteral("ComboPlant"));
    ComboMod = keyCombo(this, false);
    ComboMod->setObjectName(QStringLiteral("ComboMod"));
    ComboNum = keyCombo(this, false);
    ComboNum->setObjectName(QStringLiteral("ComboNum"));
    if (report) {
        ENum = new QLineEdit(this);
        ENum->setObjectName(QStringLiteral("ENum"));
        ENum->setMaxLength(20);
        // Accepts digits, Latin letters and the Cyrillic range from U+0410 to U+044F, so spaces
        // and dashes cannot be typed. The validator limits typing; text put in by setText is not
        // refused by it.
        ENum->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9A-Za-z\\x{0410}-\\x{044F}]*")), ENum));
    }
    ComboDriv = keyCombo(this, true);
    ComboDriv->setObjectName(QStringLiteral("ComboDriv"));
    ComboKPP = keyCombo(this, true);
    ComboKPP->setObjectName(QStringLiteral("ComboKPP"));
    ComboOper = keyCombo(this, true);
    ComboOper->setObjectName(QStringLiteral("ComboOper"));
    auto* pass = new QGroupBox(QStringLiteral("Пропуск"), this);
    RBRaz = new QRadioButton(QStringLiteral("бумажный:          №"), pass);
    CENum = new QLineEdit(pass);
    CENum->setObjectName(QStringLiteral("CENum"));
    // Nine digits at most, so the largest number, 999999999, fits an int when keys() converts it.
    CENum->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), CENum));
    RBMulti = new QRadioButton(QStringLiteral("карточка:  Код, dec"), pass);
    EDec = new QLineEdit(pass);
    EDec->setObjectName(QStringLiteral("EDec"));
    EHex = new QLineEdit(pass);
    EHex->setObjectName(QStringLiteral("EHex"));
    cardcode::setUpBoxes(EHex, EDec);
    auto* psg = new QGridLayout(pass);
    psg->addWidget(RBRaz, 0, 0);
    psg->addWidget(CENum, 0, 1);
    psg->addWidget(RBMulti, 1, 0);
    psg->addWidget(EDec, 1, 1);
    psg->addWidget(new QLabel(QStringLiteral("Код, hex"), pass), 1, 2);
    psg->addWidget(EHex, 1, 3);

    auto* grid = new QGridLayout(this);
    int r = 0;
    // r is captured by reference, so each call uses the row current at that moment and ++r moves
    // on. The label goes into col and the box into col + 1: 0 and 1 for the left half, 2 and 3 for
    // the right.
    const auto row = [&](const QString& label, QWidget* w, int col = 0) {
        auto* l = new QLabel(label, this);
        l->setBuddy(w);
        grid->addWidget(l, r, col);
        grid->addWidget(w, r, col + 1);
    };
    if (report) {
        row(QStringLiteral("Операция:"), ComboVV);
        ++r;
    }
    row(QStringLiteral("Груз:"), ComboFr);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(report ? QStringLiteral("За период:") : QStringLiteral("Период:"), this));
    period->addWidget(Period, 1);
    grid->addLayout(period, r, 2, 1, 2);
    ++r;
    grid->addWidget(GrBDep, r, 0, 1, 2);
    grid->addWidget(GrBPart, r, 2, 1, 2);
    ++r;
    row(QStringLiteral("Предприятие:"), ComboPlant);
    row(QStringLiteral("ФИО водителя:"), ComboDriv, 2);
    ++r;
    row(QStringLiteral("Марка автомобиля:"), ComboMod);
    row(QStringLiteral("через КПП:"), ComboKPP, 2);
    ++r;
    if (ENum) {
        auto* plate = new QHBoxLayout;
        plate->addWidget(ENum);
        plate->addWidget(ComboNum);
        grid->addWidget(new QLabel(QStringLiteral("Номер автомобиля:"), this), r, 0);
        grid->addLayout(plate, r, 1);
    } else {
        row(QStringLiteral("Номер автомобиля:"), ComboNum);
    }
    row(QStringLiteral("ФИО оператора:"), ComboOper, 2);
    ++r;
    grid->addWidget(pass, r, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // Couplings.
    connect(ComboDep, &QComboBox::activated, this, [this] {
        // activated comes only from the user's choice, so clearing the other box here does not
        // fire its handler, and filling the boxes from code leaves the radio buttons alone.
        RBDep->setChecked(true);
        ComboAlOrg->setCurrentIndex(-1);
    });
    connect(ComboAlOrg, &QComboBox::activated, this, [this] {
        RBAlien->setChecked(true);
        ComboDep->setCurrentIndex(-1);
    });
    if (RBPart)
        connect(ComboPart, &QComboBox::activated, RBPart, [this] { RBPart->setChecked(true); });
    // currentIndexChanged also fires on changes made by code, so setKeys, setLookups and clear()
    // refill the plates too and must treat ComboNum after ComboMod.
    connect(ComboMod, &QComboBox::currentIndexChanged, this, &GoodsKeysPanel::modelChanged);
    // Picking a plate only copies it into ENum, which is what keys() reads in the report; the user
    // may then edit it.
    if (ENum)
        connect(ComboNum, &QComboBox::activated, this, [this] { ENum->setText(ComboNum->currentText()); });
    if (ComboVV)
        connect(ComboVV, &QComboBox::currentIndexChanged, this, &GoodsKeysPanel::directionChanged);
    // A paper number of 1 or more selects the paper pass and empties both card boxes. An empty or
    // zero number changes nothing, so clearing the box does not switch the choice. m_coupling
    // makes the EDec handler return at once while EDec is being cleared.
    connect(CENum, &QLineEdit::textChanged, this, [this] {
        if (m_coupling || CENum->text().toInt() < 1)
            return;
        m_coupling = true;
        RBRaz->setChecked(true);
        EDec->clear();
        EHex->clear();
        m_coupling = false;
    });
    // Each change in the decimal code rewrites the hex box. A non-zero code also selects the card
    // and drops the paper number; a zero one only empties EHex.
    connect(EDec, &QLineEdit::textChanged, this, [this] {
        if (m_coupling)
            return;
        m_coupling = true;
        const qint32 dec = cardcode::decimalOrZero(EDec->text());
        EHex->setText(dec == 0 ? QString() : cardcode::toHex(dec));
        if (dec != 0) {
            RBMulti->setChecked(true);
            CENum->clear();
        }
        m_coupling = false;
    });
    // Converts when editing ends, not at each keystroke, so a half-typed code is not turned into a
    // number. m_coupling keeps the EDec handler from rewriting the hex text as typed. Leaving the
    // box empty does not select the card.
    connect(EHex, &QLineEdit::editingFinished, this, [this] {
        const QString hex = EHex->text().trimmed();
        const qint32 dec = cardcode::fromHex(hex);
        m_coupling = true;
        EDec->setText(dec == 0 ? QString() : QString::number(dec));
        m_coupling = false;
        if (!hex.isEmpty())
            RBMulti->setChecked(true);
    });
    Period->coupleDates();
}

void GoodsKeysPanel::setLookups(const goodskeys::Lookups& l)
{
    // Stored before any box is filled, because filling ComboMod fires modelChanged, which reads
    // the plates from m_lookups.
    m_lookups = l;
    fillKeyed(ComboFr, l.goods);
    fillKeyed(ComboDep, l.deps);
    fillKeyed(ComboAlOrg, l.orgs);
    fillKeyed(ComboPart, l.partners);
    fillKeyed(ComboPlant, l.plants);
    fillKeyed(ComboMod, l.models);
    // Follows the models, whose filling may already have refilled this list; with no model chosen
    // it holds every plate.
    fillTexts(ComboNum, goodskeys::platesOf(l, 0));
    fillTexts(ComboDriv, l.drivers);
    fillTexts(ComboKPP, l.checkpoints);
    fillTexts(ComboOper, l.operators);
}

// Without a model keyOf is empty and 0 asks for all plates. The refill drops the plate chosen in
// ComboNum, but text in ENum stays.
void GoodsKeysPanel::modelChanged()
{
    fillTexts(ComboNum, goodskeys::platesOf(m_lookups, keyOf(ComboMod).value_or(0)));
}

void GoodsKeysPanel::directionChanged()
{
    // No choice, index -1, is captioned like direction 0; keys() maps it the same way.
    const int d = ComboVV->currentIndex() == 1 ? 1 : 0;
    GrBDep->setTitle(goodsfilter::depGroupCaption(d));
    GrBPart->setTitle(goodsfilter::partnerGroupCaption(d));
}

// Each name is taken only along with its key, so a key left empty has an empty name as well. The
// journal has no ComboVV and leaves direction at the default of Keys; reportKeys sets it from the
// tab.
goodsfilter::Keys GoodsKeysPanel::keys() const
{
    goodsfilter::Keys k;
    if (ComboVV)
        k.direction = ComboVV->currentIndex() == 1 ? 1 : 0;
    k.goods = keyOf(ComboFr);
    k.goodsName = k.goods ? ComboFr->currentText() : QString();
    k.d1 = DE1->date();
    k.d2 = DE2->date();
    // Null in a panel without times; t1 and t2 then keep the defaults of Keys.
    if (ME1) {
        k.t1 = ME1->time();
        k.t2 = ME2->time();
    }
    k.dep = keyOf(ComboDep);
    k.depName = k.dep ? ComboDep->currentText() : QString();
    k.org = keyOf(ComboAlOrg);
    k.orgName = k.org ? ComboAlOrg->currentText() : QString();
    k.partner = keyOf(ComboPart);
    k.partnerName = k.partner ? ComboPart->currentText() : QString();
    k.plant = keyOf(ComboPlant);
    k.plantName = k.plant ? ComboPlant->currentText() : QString();
    k.model = keyOf(ComboMod);
    k.modelName = k.model ? ComboMod->currentText() : QString();
    k.plate = ENum ? ENum->text().trimmed() : shown(ComboNum);
    k.driver = shown(ComboDriv);
    k.kpp = shown(ComboKPP);
    k.oper = shown(ComboOper);
    // The choice of pass and the number are read separately, so paper or card may be true with a
    // number of 0.
    k.paper = RBRaz->isChecked();
    k.paperNum = CENum->text().toInt();
    k.card = RBMulti->isChecked();
    k.cardCode = cardcode::decimalOrZero(EDec->text());
    return k;
}

// Expects the lists to be loaded. The period's times are not touched, and a key that is absent
// does not uncheck a radio button.
void GoodsKeysPanel::setKeys(const goodsfilter::Keys& k)
{
    if (ComboVV)
        ComboVV->setCurrentIndex(k.direction);
    setKey(ComboFr, k.goods);
    DE1->setDate(k.d1);
    DE2->setDate(k.d2);
    setKey(ComboDep, k.dep);
    setKey(ComboAlOrg, k.org);
    // activated does not fire for changes made by code, so the radio buttons are set here; if both
    // keys are given, the department wins.
    if (k.dep)
        RBDep->setChecked(true);
    else if (k.org)
        RBAlien->setChecked(true);
    setKey(ComboPart, k.partner);
    if (RBPart && k.partner)
        RBPart->setChecked(true);
    setKey(ComboPlant, k.plant);
    // Must precede the plate: a changed model refills ComboNum and would wipe a plate set earlier.
    setKey(ComboMod, k.model);
    setShown(ComboNum, k.plate);
    // Takes the plate even if ComboNum has no such item and stays blank.
    if (ENum)
        ENum->setText(k.plate);
    setShown(ComboDriv, k.driver);
    setShown(ComboKPP, k.kpp);
    setShown(ComboOper, k.oper);
    // The text handlers select the kind of pass, so k.paper and k.card are not read. With both
    // paperNum 125 and a card code given, the code is set second, its handler clears 125, and the
    // card remains.
    if (k.paperNum > 0)
        CENum->setText(QString::number(k.paperNum));
    if (k.cardCode != 0)
        EDec->setText(QString::number(k.cardCode));
}

bool GoodsKeysPanel::checkDates(IMessages& messages) const
{
    // The member's name hides the free function, hence the leading colons.
    return ::checkDates(messages, {DE1, DE2});
}

void GoodsKeysPanel::clear()
{
    Period->reset({}, {});
    // ComboVV is not in the list, so the report keeps its direction. ComboMod comes before
    // ComboNum, as its change refills the plates.
    for (QComboBox* c : {ComboFr, ComboDep, ComboAlOrg, ComboPart, ComboPlant, ComboMod, ComboNum, ComboDriv,
                         ComboKPP, ComboOper}) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText({});
    }
    // ENum is null in the journal. The handlers fired by these clears see no number and select no
    // pass.
    for (QLineEdit* e : {ENum, CENum, EDec, EHex})
        if (e)
            e->clear();
    uncheck({RBDep, RBAlien, RBPart});
}
