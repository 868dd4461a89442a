/*
 * Runs the entry form for goods documents of one direction, incoming or outgoing. Two tabs can be
 * tied by pair; they then share one goods list and refill their lookup boxes together. cod is the
 * code of the current document, 0 meaning none, and the goods lines can be worked on only while it
 * is not 0. Finding fills the boxes, saving turns them into a header and sets cod, and archiving
 * empties them and returns cod to 0. Edits of the pass boxes go through couplePass, with
 * m_coupling holding off re-entry.
 */
#include "vehicles/goods/goodstab.h"

#include "core/base/bookwindow.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/TFFindDep.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/books/TFModel.h"
#include "vehicles/books/TFPartners.h"
#include "vehicles/books/TFSpr_Auto.h"
#include "vehicles/books/TFTpDoc.h"
#include "vehicles/boxes.h"
#include "vehicles/desk/deskrules.h"
#include "vehicles/goods/TFFreight.h"
#include "vehicles/goods/freight.h"
#include "vehicles/goods/goodslines.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

using boxes::button;
using boxes::chosen;
using boxes::edit;
using boxes::setCode;
using boxes::weight;

// Creates the boxes first, then lays them out in groups, then connects them. The two directions
// share this code; they differ in object names, some captions and the car book button.
GoodsTab::GoodsTab(Env env, goodsdoc::Direction direction, QWidget* parent)
    : QWidget(parent), dir(direction), m_env(std::move(env))
{
    QWidget* tab = this;
    const bool in = dir == goodsdoc::Direction::In;
    GoodsTab& g = *this;
    // The suffix keeps the object names of the two tabs apart: RBRaz becomes RBRazI on the
    // incoming tab and RBRazO on the outgoing one. Names that do not follow this pattern are
    // spelled out in full where the widget is made.
    const auto name = [in](const char* n) { return QString::fromLatin1(n) + (in ? "I" : "O"); };
    const auto named = [&name](QWidget* w, const char* n) {
        w->setObjectName(name(n));
        return w;
    };
    g.RBRaz = new QRadioButton(QStringLiteral("бумажный: №"), tab);
    named(g.RBRaz, "RBRaz");
    g.CENum = edit(tab, in ? "CENumI" : "CENumO", 9);
    // Digits only, because passBoxes reads the text as an integer and an empty box then counts as
    // 0.
    g.CENum->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), g.CENum));
    g.RBMulti = new QRadioButton(QStringLiteral("карточка:   №"), tab);
    named(g.RBMulti, "RBMulti");
    g.ECard = edit(tab, in ? "ECardI" : "ECardO", 11);
    g.EDec = edit(tab, in ? "EIDec" : "EODec", 11);
    g.EHex = edit(tab, in ? "EIHex" : "EOHex", 8);
    cardcode::setUpBoxes(g.EHex, g.EDec);
    g.BBFind = button(tab, in ? "BBFind" : "BBFindO", QStringLiteral("Найти"));
    g.BBSave = button(tab, in ? "BBSave" : "BBSaveO", QStringLiteral("Сохранить"));
    g.BBArch = button(tab, in ? "BBArchI" : "BBArchO", QStringLiteral("Отправить в архив"));
    g.BBClear = button(tab, in ? "BBClearI" : "BBClearO", QStringLiteral("Очистить поля"));

    g.ENum = edit(tab, in ? "ENumI" : "ENumO", autolen::Num);
    g.ENum->setValidator(boxes::plateValidator(g.ENum));
    g.ComboMark = bookBox(tab);
    named(g.ComboMark, "ComboMark");
    g.SBMark = button(tab, in ? "SBMarkI" : "SBMarkO", QStringLiteral("..."));
    g.SBMark->setToolTip(QStringLiteral("Справочник марок автомобилей"));
    g.EOwn = edit(tab, in ? "EOwnI" : "EOwnO", autolen::Person);
    g.EDriv = edit(tab, in ? "EDrivI" : "EDrivO", autolen::Person);
    // Stays null on the incoming tab, so each later use has to test it first.
    g.SBAuto = nullptr;
    if (!in) {
        g.SBAuto = button(tab, "SBAuto", QStringLiteral("..."));
        g.SBAuto->setToolTip(QStringLiteral("Справочник автомобилей"));
    }
    g.EPred = edit(tab, in ? "EPred" : "EPredO", autolen::Person);
    g.ComboTDoc = bookBox(tab);
    named(g.ComboTDoc, "ComboTDoc");
    g.SBTDoc = button(tab, in ? "SBTDoc" : "SBOsn", QStringLiteral("..."));
    g.SBTDoc->setToolTip(QStringLiteral("Поиск в справочнике"));
    g.ENumDoc = edit(tab, in ? "ENumDocI" : "ENumDocO", autolen::Reason);
    g.ComboPart = bookBox(tab);
    g.ComboPart->setObjectName(in ? QStringLiteral("ComboOf") : QStringLiteral("ComboPol"));
    g.SBPart = button(tab, in ? "SBOf" : "SBPol", QStringLiteral("..."));
    g.SBPart->setToolTip(QStringLiteral("Справочник контрагентов"));
    g.RBDep = new QRadioButton(QStringLiteral("штатное подразделение"), tab);
    g.ComboDep = bookBox(tab);
    named(g.ComboDep, "ComboDep");
    g.SBFindDep = button(tab, in ? "SBFindDep" : "SBFDp", QStringLiteral("..."));
    g.SBFindDep->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    g.RBOrg = new QRadioButton(QStringLiteral("сторонняя организация"), tab);
    g.ComboOrg = bookBox(tab);
    named(g.ComboOrg, "ComboOrg");
    g.ComboPlant = bookBox(tab);
    named(g.ComboPlant, "ComboPlant");
    g.CEBr = weight(tab, in ? "CEBrI" : "CEBrO");
    g.CENt = weight(tab, in ? "CENtI" : "CENtO");
    g.CETr = weight(tab, in ? "CETrI" : "CETrO");
    g.Memo = edit(tab, in ? "MemoI" : "MemoO", autolen::Comm);

    g.DBGridEh = new QTableWidget(0, 3, tab);
    g.DBGridEh->setObjectName(in ? QStringLiteral("DBGridEhI") : QStringLiteral("DBGridEhO"));
    g.DBGridEh->setHorizontalHeaderLabels(
        {QStringLiteral("ТМЦ"), QStringLiteral("Количество"), QStringLiteral("Ед.измерения")});
    // A line's goods and quantity are corrected in the grid.
    g.DBGridEh->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::SelectedClicked);
    // The delegate gets a function and not a list. It reads m_freights at the time of the call, so
    // a reload of the goods, or pair switching this tab to the other's list, reaches the grid
    // without a new delegate.
    auto* lineEditors = new GoodsLineDelegate(
        [this] {
            QList<goodslines::Goods> out;
            for (const TDMBuro::Freight& f : *m_freights)
                out << goodslines::Goods{f.CODE, f.NAME};
            return out;
        },
        g.DBGridEh);
    lineEditors->onEdited = [this](int row) { lineEdited(row); };
    g.DBGridEh->setItemDelegate(lineEditors);
    g.DBGridEh->setSelectionBehavior(QAbstractItemView::SelectRows);
    g.DBGridEh->setSelectionMode(QAbstractItemView::SingleSelection);
    g.DBGridEh->verticalHeader()->hide();
    g.DBGridEh->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    g.ComboFr = bookBox(tab);
    named(g.ComboFr, "ComboFr");
    g.ComboFr->setMaxVisibleItems(10);
    g.EQuantity = new QuantityBox(tab);
    named(g.EQuantity, "EQuantity");
    g.BBAddLine = button(tab, in ? "BBAddLineI" : "BBAddLineO", QStringLiteral("Добавить"));
    g.BBDelLine = button(tab, in ? "BBDelLineI" : "BBDelLineO", QStringLiteral("Удалить"));
    g.SBFr = button(tab, in ? "SBFr" : "SBFrO", QStringLiteral("..."));
    g.SBFr->setToolTip(QStringLiteral("Справочник грузов"));

    // Layout.
    auto* pass = new QGroupBox(QStringLiteral("Пропуск"), tab);
    auto* pg = new QGridLayout(pass);
    pg->addWidget(g.RBRaz, 0, 0);
    pg->addWidget(g.CENum, 0, 1);
    pg->addWidget(g.RBMulti, 1, 0);
    pg->addWidget(g.ECard, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("Код, dec"), pass), 1, 2);
    pg->addWidget(g.EDec, 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("hex"), pass), 1, 4);
    pg->addWidget(g.EHex, 1, 5);
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {g.BBFind, g.BBSave, g.BBArch, g.BBClear})
        commands->addWidget(b);
    commands->addStretch();

    auto* car = new QGroupBox(QStringLiteral("Транспортное средство"), tab);
    auto* cf = new QGridLayout(car);
    cf->addWidget(new QLabel(QStringLiteral("Гос.номер:"), car), 0, 0);
    cf->addWidget(g.ENum, 0, 1);
    if (g.SBAuto)
        cf->addWidget(g.SBAuto, 0, 2);
    cf->addWidget(new QLabel(QStringLiteral("Марка:"), car), 1, 0);
    cf->addWidget(g.ComboMark, 1, 1);
    cf->addWidget(g.SBMark, 1, 2);
    cf->addWidget(new QLabel(QStringLiteral("Владелец:"), car), 2, 0);
    cf->addWidget(g.EOwn, 2, 1, 1, 2);
    cf->addWidget(new QLabel(QStringLiteral("Водитель:"), car), 3, 0);
    cf->addWidget(g.EDriv, 3, 1, 1, 2);
    cf->setColumnStretch(1, 1);

    auto* doc = new QGroupBox(QStringLiteral("Документ"), tab);
    auto* df = new QGridLayout(doc);
    df->addWidget(new QLabel(QStringLiteral("Предъявитель сего:"), doc), 0, 0);
    df->addWidget(g.EPred, 0, 1, 1, 2);
    df->addWidget(
        new QLabel(in ? QStringLiteral("Основание ввоза:") : QStringLiteral("Основание вывоза:"), doc), 1, 0);
    df->addWidget(g.ComboTDoc, 1, 1);
    df->addWidget(g.SBTDoc, 1, 2);
    df->addWidget(new QLabel(QStringLiteral("№ документа:"), doc), 2, 0);
    df->addWidget(g.ENumDoc, 2, 1, 1, 2);
    df->setColumnStretch(1, 1);

    auto* weights = new QGroupBox(QStringLiteral("Провеска"), tab);
    auto* wf = new QFormLayout(weights);
    wf->addRow(QStringLiteral("Брутто:"), g.CEBr);
    wf->addRow(QStringLiteral("Нетто:"), g.CENt);
    wf->addRow(QStringLiteral("Тара:"), g.CETr);

    // The two group titles change places with the direction. On the incoming tab the partner
    // issues the document and the department or organisation receives the goods; on the outgoing
    // tab it is the other way round.
    const QString senderTitle = QStringLiteral("Оформитель документа:");
    const QString receiverTitle = QStringLiteral("Получатель:");
    auto* partner = new QGroupBox(in ? senderTitle : receiverTitle, tab);
    auto* prow = new QHBoxLayout(partner);
    prow->addWidget(g.ComboPart, 1);
    prow->addWidget(g.SBPart);
    auto* dest = new QGroupBox(in ? receiverTitle : senderTitle, tab);
    auto* dg = new QGridLayout(dest);
    dg->addWidget(g.RBDep, 0, 0);
    dg->addWidget(g.ComboDep, 0, 1);
    dg->addWidget(g.SBFindDep, 0, 2);
    dg->addWidget(g.RBOrg, 1, 0);
    dg->addWidget(g.ComboOrg, 1, 1, 1, 2);
    dg->addWidget(new QLabel(QStringLiteral("Предприятие:"), dest), 2, 0);
    dg->addWidget(g.ComboPlant, 2, 1, 1, 2);
    dg->setColumnStretch(1, 1);

    auto* note = new QFormLayout;
    note->addRow(QStringLiteral("Примечание:"), g.Memo);

    auto* lines = new QGroupBox(QStringLiteral("   Список перевозимых грузов"), tab);
    auto* lv = new QVBoxLayout(lines);
    auto* editor = new QHBoxLayout;
    editor->addWidget(new QLabel(QStringLiteral("ТМЦ:"), lines));
    editor->addWidget(g.ComboFr, 1);
    editor->addWidget(g.SBFr);
    editor->addWidget(new QLabel(QStringLiteral("Количество:"), lines));
    editor->addWidget(g.EQuantity);
    editor->addWidget(g.BBAddLine);
    editor->addWidget(g.BBDelLine);
    lv->addLayout(editor);
    lv->addWidget(g.DBGridEh, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(pass);
    top->addWidget(partner, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(car, 3);
    middle->addWidget(doc, 3);
    middle->addWidget(weights, 1);
    auto* v = new QVBoxLayout(tab);
    v->addLayout(top);
    v->addLayout(commands);
    v->addLayout(middle);
    v->addWidget(dest);
    v->addLayout(note);
    v->addWidget(lines, 1);
    // Checked once in their groups: siblings of one parent exclude each other.
    g.RBRaz->setChecked(true);
    g.RBDep->setChecked(true);

    // Commands and their pop-up items; their keys work while the focus is
    // inside the tab.
    const Qt::ShortcutContext inTab = Qt::WidgetWithChildrenShortcut;
    tab->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each button names its command's key ("Найти - Ctrl+F").
    addKeyButtonCommand(
        tab, g.BBFind, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { BBFindClick(); }, inTab);
    addKeyButtonCommand(
        tab, g.BBSave, QKeySequence(Qt::Key_F9), [this] { BBSaveClick(); }, inTab);
    addKeyButtonCommand(
        tab, g.BBArch, QKeySequence(Qt::Key_F10), [this] { BBArchClick(); }, inTab);
    addKeyButtonCommand(
        tab, g.BBClear, QKeySequence(Qt::Key_F12), [this] { BBClearClick(); }, inTab);
    addCommand(
        tab, QStringLiteral("Выход"), QKeySequence(Qt::Key_Escape), [this] { m_env.owner->reject(); }, inTab)
        ->setObjectName(QStringLiteral("actExit"));
    connect(g.SBFr, &QPushButton::clicked, tab, [this] { SBFrClick(); });
    connect(g.SBTDoc, &QPushButton::clicked, tab, [this] { SBTDocClick(); });
    connect(g.SBMark, &QPushButton::clicked, tab, [this] { SBMarkClick(); });
    if (g.SBAuto)
        connect(g.SBAuto, &QPushButton::clicked, tab, [this] { SBAutoClick(); });
    connect(g.BBAddLine, &QPushButton::clicked, tab, [this] { addLineClick(); });
    connect(g.BBDelLine, &QPushButton::clicked, tab, [this] { deleteLineClick(); });
    // setText does not emit editingFinished, so changing the case here does not call this handler
    // again.
    connect(g.ENum, &QLineEdit::editingFinished, g.ENum, [e = g.ENum] { e->setText(e->text().toUpper()); });

    // The pass group's coupling.
    connect(g.CENum, &QLineEdit::textEdited, tab, [this] { couplePass(goodsdoc::PassEvent::PaperNumber); });
    connect(g.EDec, &QLineEdit::textEdited, tab, [this] { couplePass(goodsdoc::PassEvent::Dec); });
    connect(g.EHex, &QLineEdit::editingFinished, tab, [this] { couplePass(goodsdoc::PassEvent::HexLeft); });
    connect(g.ECard, &QLineEdit::textEdited, tab, [this] { couplePass(goodsdoc::PassEvent::CardNumber); });

    // Recipient or issuer: a department sets the enterprise, an organisation
    // enterprise 0.
    connect(g.ComboDep, &QComboBox::activated, tab, [this] {
        GoodsTab& b = *this;
        b.RBDep->setChecked(true);
        b.ComboOrg->setCurrentIndex(-1);
        setCode(b.ComboPlant, b.ComboDep->currentData(Qt::UserRole + 1).toInt());
    });
    connect(g.ComboOrg, &QComboBox::activated, tab, [this] {
        GoodsTab& b = *this;
        b.RBOrg->setChecked(true);
        b.ComboDep->setCurrentIndex(-1);
        setCode(b.ComboPlant, 0);
    });
    connect(g.SBFindDep, &QPushButton::clicked, tab, [this] {
        GoodsTab& b = *this;
        TFFindDepAll w(m_env.dm, m_env.desk.messages, m_env.owner);
        if (m_env.execPicker(w) != QDialog::Accepted)
            return;
        // The department has to be chosen before its enterprise is read below, since currentData
        // looks at the item that is current at that moment.
        setCode(b.ComboDep, w.CdDep);
        b.RBDep->setChecked(true);
        b.ComboOrg->setCurrentIndex(-1);
        setCode(b.ComboPlant, b.ComboDep->currentData(Qt::UserRole + 1).toInt());
    });
    connect(g.SBPart, &QPushButton::clicked, tab, [this] {
        // The picker lives in its own block, so it is gone before the list is read again. The list
        // is reloaded even when the dialog was cancelled, because the book may have been changed
        // in it.
        int picked = 0;
        {
            TFPartners w(m_env.desk.database, m_env.desk.messages, m_env.errors, m_env.desk.session.Ini,
                         m_env.owner);
            if (m_env.execPicker(w) == QDialog::Accepted)
                picked = w.CP();
        }
        try {
            db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
            const QList<TDMBuro::CodeName> rows = TDMBuro::partners(tr);
            tr.commit();
            refillBox(&GoodsTab::ComboPart, rows);
        } catch (const db::Error& e) {
            m_env.errors.report(e);
        }
        // The choice is made after the refill, so that a partner added in the book a moment ago
        // can be found. It goes into this tab only, while the refill reaches both.
        if (picked > 0)
            setCode(ComboPart, picked);
    });
    // Brings the line editor and the grid into the state that fits cod from the start.
    showLines();
}

// Every query runs before the first box is touched, so a failing one throws with the boxes and the
// goods list as they were. The department, organisation and enterprise boxes are appended to
// without clearing and are therefore expected to be empty. One call serves both tabs, provided
// pair was called earlier. The transaction is left for the caller to end.
void GoodsTab::fillLookups(db::Transaction& tr)
{
    const QList<TDMBuro::CodeName> models = TDMBuro::models(tr);
    const QList<TDMBuro::CodeName> types = TDMBuro::docTypes(tr);
    const QList<TDMBuro::CodeName> partners = TDMBuro::partners(tr);
    const QList<QVariantList> deps =
        db::selectAll(tr, QStringLiteral("select CODE, NAME, PLANT_ID from DEPARTMENT order by NAME"));
    const QList<QVariantList> orgs =
        db::selectAll(tr, QStringLiteral("select ORG_ID, NAME from AlienOrg order by NAME"));
    const QList<QVariantList> plants = db::selectAll(tr, QString::fromUtf8(firmsql::QPlant));
    *m_freights = TDMBuro::freights(tr);
    refillBox(&GoodsTab::ComboMark, models);
    refillBox(&GoodsTab::ComboTDoc, types);
    refillBox(&GoodsTab::ComboPart, partners);
    for (GoodsTab* g : both()) {
        for (const QVariantList& r : deps) {
            g->ComboDep->addItem(r.value(1).toString(), r.value(0).toInt());
            // A department without an enterprise stores 0, the same code that choosing an
            // organisation sets.
            g->ComboDep->setItemData(g->ComboDep->count() - 1, r.value(2).isNull() ? 0 : r.value(2).toInt(),
                                     Qt::UserRole + 1);
        }
        for (const QVariantList& r : orgs)
            g->ComboOrg->addItem(r.value(1).toString(), r.value(0).toInt());
        for (const QVariantList& r : plants)
            g->ComboPlant->addItem(r.value(1).toString(), r.value(0).toInt());
        // Qt makes the first item added to an empty box current, so the choice has to be taken
        // back or the form would open with a department nobody picked.
        g->ComboDep->setCurrentIndex(-1);
        g->ComboOrg->setCurrentIndex(-1);
        setCode(g->ComboPlant, 0);
    }
    refillFreights();
}

// The box is named by a pointer to member, so one call rebuilds the same box on both tabs. The
// chosen code is remembered across the clear and looked up in the new rows, since its position may
// have moved. If the code is no longer there, findData gives -1 and the box ends up blank.
void GoodsTab::refillBox(QComboBox* GoodsTab::*box, const QList<TDMBuro::CodeName>& rows)
{
    for (GoodsTab* g : both()) {
        QComboBox* c = g->*box;
        const std::optional<int> keep = chosen(c);
        c->clear();
        for (const TDMBuro::CodeName& r : rows)
            c->addItem(r.NAME, r.CODE);
        c->setCurrentIndex(keep ? c->findData(*keep) : -1);
    }
}

// Works as refillBox does, but from the shared goods list and with the unit in the caption: a name
// "Sand" with the unit "t" shows as "Sand, t", and without a unit as "Sand". The item's data is
// the goods code alone.
void GoodsTab::refillFreights()
{
    for (GoodsTab* g : both()) {
        const std::optional<int> keep = chosen(g->ComboFr);
        g->ComboFr->clear();
        for (const TDMBuro::Freight& f : *m_freights)
            g->ComboFr->addItem(f.UNITS.isEmpty() ? f.NAME : f.NAME + QStringLiteral(", ") + f.UNITS, f.CODE);
        g->ComboFr->setCurrentIndex(keep ? g->ComboFr->findData(*keep) : -1);
    }
}

// Takes a snapshot of the pass boxes for goodsdoc. showPass is its counterpart and shows a zero
// number as an empty box, so an unset paper number comes back from the form as 0.
goodsdoc::PassBoxes GoodsTab::passBoxes() const
{
    return {.paper = RBRaz->isChecked(),
            .paperNumber = CENum->text().toInt(),
            .card = RBMulti->isChecked(),
            .cardNumber = ECard->text().trimmed(),
            .dec = cardcode::decimalOrZero(EDec->text()),
            .hex = EHex->text().trimmed()};
}

void GoodsTab::showPass(const goodsdoc::PassBoxes& p)
{
    // The former value is put back at the end instead of false, so a call made while the flag is
    // already up does not lower it too early.
    const bool was = m_coupling;
    m_coupling = true;
    // Qt ignores the unchecking of the checked button in an exclusive group. The switch is
    // therefore made by whichever button is set to true, and if both values are false the earlier
    // choice stays.
    RBRaz->setChecked(p.paper);
    RBMulti->setChecked(p.card);
    CENum->setText(p.paperNumber > 0 ? QString::number(p.paperNumber) : QString());
    ECard->setText(p.cardNumber);
    EDec->setText(p.dec != 0 ? QString::number(p.dec) : QString());
    EHex->setText(p.hex);
    m_coupling = was;
}

// Reads the boxes, lets goodsdoc::couple work out the state that follows from the event, and
// writes that state back. A call that arrives while the boxes are being written returns at once.
void GoodsTab::couplePass(goodsdoc::PassEvent event)
{
    if (m_coupling)
        return;
    // The decimal box keeps what is typed there ("-", "2712847316").
    const QString typed = EDec->text();
    showPass(goodsdoc::couple(passBoxes(), event));
    // showPass has just rewritten the decimal box from the parsed number, and a zero shows as
    // nothing, so a half-typed entry could vanish while the operator is still typing. The typed
    // text goes back under the same flag.
    if (event == goodsdoc::PassEvent::Dec) {
        const bool was = m_coupling;
        m_coupling = true;
        EDec->setText(typed);
        m_coupling = was;
    }
}

// Made anew for each action, so that it carries the value kpp has at that moment.
goodsdoc::Context GoodsTab::goodsContext()
{
    return {m_env.desk.database, m_env.desk.session, m_env.desk.messages, m_env.desk.clock, kpp};
}

// Rebuilds the grid from the database, so what it shows is what was stored and not what was last
// typed. Without a document the grid is emptied and the line editor disabled, since a line needs a
// document code to belong to.
void GoodsTab::showLines()
{
    GoodsTab& g = *this;
    const int doc = cod;
    for (QWidget* w :
         std::initializer_list<QWidget*>{g.DBGridEh, g.ComboFr, g.EQuantity, g.BBAddLine, g.BBDelLine})
        w->setEnabled(doc != 0);
    // Dropping the rows first deletes their items, which the table owns, so nothing of the former
    // document is left behind.
    g.DBGridEh->setRowCount(0);
    if (doc == 0)
        return;
    const QList<goodsdoc::Line> rows = goodsdoc::lines(m_env.desk.database, doc);
    g.DBGridEh->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const goodsdoc::Line& l = rows[r];
        auto* name = new QTableWidgetItem(l.name);
        // The line's own code and its goods code travel in the item's roles. lineEdited reads them
        // back from there, so the visible text is not needed to tell which line is meant.
        name->setData(goodslines::LineRole, l.code);
        name->setData(goodslines::GoodsRole, l.goods);
        g.DBGridEh->setItem(r, goodslines::GoodsColumn, name);
        auto* q = new QTableWidgetItem(l.quantity ? freight::numberText(*l.quantity) : QString());
        // A line without a quantity keeps an invalid value in the role, which lineEdited passes on
        // as no quantity. A stored 0 stays a real 0.
        q->setData(goodslines::QuantityRole, l.quantity ? QVariant(*l.quantity) : QVariant());
        q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g.DBGridEh->setItem(r, goodslines::QuantityColumn, q);
        auto* units = new QTableWidgetItem(l.units);
        // The unit belongs to the goods and not to the line, so it cannot be edited here;
        // lineEdited changes it along with the goods.
        units->setFlags(units->flags() & ~Qt::ItemIsEditable);
        g.DBGridEh->setItem(r, 2, units);
    }
}

// Stores the line still waiting in the editor boxes and tells whether there was one. Adding,
// saving, archiving and closing all come through here, so the boxes are emptied after a successful
// add and the same line is not added twice. If the add throws, they keep their contents for
// another attempt.
bool GoodsTab::postPendingLine()
{
    GoodsTab& g = *this;
    if (cod == 0 || g.ComboFr->currentIndex() < 0)
        return false;
    goodsdoc::addLine(m_env.desk.database, cod, g.ComboFr->currentData().toInt(), g.EQuantity->value());
    g.ComboFr->setCurrentIndex(-1);
    g.EQuantity->setValue(0);
    return true;
}

void GoodsTab::addLineClick()
{
    if (cod == 0)
        return;
    // postPendingLine skips an empty choice silently, which suits saving and archiving. The
    // operator who pressed the add button is told instead.
    if (ComboFr->currentIndex() < 0) {
        m_env.desk.messages.error(freight::noGoodsText());
        return;
    }
    try {
        postPendingLine();
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    showLines();
}

// Stores a correction the grid's delegate has just made. The codes and the quantity come from the
// item roles, and an empty quantity is stored as none and not as 0.
void GoodsTab::lineEdited(int row)
{
    QTableWidget* grid = DBGridEh;
    const QTableWidgetItem* name = grid->item(row, goodslines::GoodsColumn);
    const QTableWidgetItem* quantity = grid->item(row, goodslines::QuantityColumn);
    if (cod == 0 || !name || !quantity)
        return;
    const int goodsCode = name->data(goodslines::GoodsRole).toInt();
    const QVariant q = quantity->data(goodslines::QuantityRole);
    try {
        goodsdoc::editLine(m_env.desk.database, name->data(goodslines::LineRole).toInt(), goodsCode,
                           q.isNull() ? std::nullopt : std::optional<double>(q.toDouble()));
        // Only the unit has to follow a change of goods here, so the cell is updated in place and
        // the grid is not rebuilt.
        for (const TDMBuro::Freight& f : *m_freights)
            if (f.CODE == goodsCode)
                grid->item(row, 2)->setText(f.UNITS);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
        // The grid shows the lines as stored once the editor has gone.
        QMetaObject::invokeMethod(
            this, [this] { showLines(); }, Qt::QueuedConnection);
    }
}

void GoodsTab::deleteLineClick()
{
    GoodsTab& g = *this;
    const int r = g.DBGridEh->currentRow();
    // currentRow is -1 when no row is selected, so a press without a selection ends here.
    if (cod == 0 || r < 0 || !g.DBGridEh->item(r, 0))
        return;
    try {
        goodsdoc::deleteLine(m_env.desk.database, g.DBGridEh->item(r, 0)->data(Qt::UserRole).toInt());
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    showLines();
}

// Looks up by the pass boxes and fills the form from what is found. The car and the weights are
// emptied first, so an unsuccessful search does not leave an earlier car next to the new pass. The
// pass boxes stay, being the search key.
void GoodsTab::BBFindClick()
{
    GoodsTab& g = *this;
    g.ENum->clear();
    g.ComboMark->setCurrentIndex(-1);
    g.EOwn->clear();
    g.EDriv->clear();
    for (QDoubleSpinBox* s : {g.CEBr, g.CENt, g.CETr})
        s->setValue(0);
    try {
        goodsdoc::Context c = goodsContext();
        const std::optional<goodsdoc::Taken> t = goodsdoc::find(c, dir, passBoxes());
        if (!t)
            return;
        // The fields tested from here on are overwritten only when the result holds a value for
        // them; otherwise the operator's entry stays. Weights are treated differently: a missing
        // one shows as 0.
        if (t->pass)
            showPass(*t->pass);
        g.ENum->setText(t->plate);
        if (t->model)
            setCode(g.ComboMark, *t->model);
        g.EOwn->setText(t->owner);
        g.EDriv->setText(t->driver);
        g.CEBr->setValue(t->brutto.value_or(0));
        g.CENt->setValue(t->netto.value_or(0));
        g.CETr->setValue(t->pack.value_or(0));
        if (t->partner)
            setCode(g.ComboPart, *t->partner);
        // A department takes precedence over an organisation. The other box is blanked, because
        // saving reads both and would otherwise send two recipients.
        if (t->dep) {
            setCode(g.ComboDep, *t->dep);
            g.RBDep->setChecked(true);
            g.ComboOrg->setCurrentIndex(-1);
        } else if (t->org) {
            setCode(g.ComboOrg, *t->org);
            g.RBOrg->setChecked(true);
            g.ComboDep->setCurrentIndex(-1);
        }
        if (t->comm)
            g.Memo->setText(*t->comm);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
}

void GoodsTab::BBSaveClick()
{
    GoodsTab& g = *this;
    // A correction still open in the grid goes in first, as a click on the
    // button would have put it.
    bookwindow::commitEditor(g.DBGridEh);
    // An enterprise left blank is set to code 0 before the header is read, as on a cleared form.
    if (g.ComboPlant->currentIndex() < 0)
        setCode(g.ComboPlant, 0);
    goodsdoc::Header h;
    h.pass = passBoxes();
    h.plate = g.ENum->text();
    h.model = chosen(g.ComboMark);
    h.owner = g.EOwn->text();
    h.driver = g.EDriv->text();
    h.forwarder = g.EPred->text();
    h.docType = chosen(g.ComboTDoc);
    h.numDoc = g.ENumDoc->text();
    h.partner = chosen(g.ComboPart);
    h.dep = chosen(g.ComboDep);
    h.org = chosen(g.ComboOrg);
    h.plant = chosen(g.ComboPlant);
    h.brutto = g.CEBr->value();
    h.netto = g.CENt->value();
    h.pack = g.CETr->value();
    h.comm = g.Memo->text();
    try {
        goodsdoc::Context c = goodsContext();
        const goodsdoc::Saved s = goodsdoc::save(c, dir, h, cod);
        // The pass is shown before the result is checked, so the boxes take what save returned
        // even if nothing was stored.
        showPass(s.pass);
        if (!s.done)
            return;
        // Has to be read before cod is overwritten, or a first save could not be told from a later
        // one.
        const bool fresh = cod == 0;
        cod = s.code;
        if (s.carAdded)
            if (m_env.bookChanged)
                m_env.bookChanged();
        // Before its first save a document has the line editor disabled, so there is no line of
        // its own to post. cod is already set here, so if posting fails the saved document stays
        // the current one.
        if (!fresh)
            postPendingLine();
        showLines();
        g.DBGridEh->setFocus();
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
}

// Empties the boxes only. cod, the grid, the pass type and the line editor are left alone, so
// callers that are done with the document have to reset cod and call showLines themselves.
// Clearing by program emits no textEdited, so the pass coupling stays quiet.
void GoodsTab::clearGoods()
{
    GoodsTab& g = *this;
    for (QComboBox* c : {g.ComboPart, g.ComboDep, g.ComboOrg, g.ComboTDoc, g.ComboMark})
        c->setCurrentIndex(-1);
    setCode(g.ComboPlant, 0);
    for (QLineEdit* e :
         {g.EPred, g.ENumDoc, g.CENum, g.ENum, g.EOwn, g.EDriv, g.Memo, g.EDec, g.EHex, g.ECard})
        e->clear();
    for (QDoubleSpinBox* s : {g.CEBr, g.CENt, g.CETr})
        s->setValue(0);
}

// Sends the current document to the archive. An open correction and the waiting line are stored
// first, so that they belong to the document before it is confirmed. If confirm returns false, the
// form and cod stay as they were.
void GoodsTab::BBArchClick()
{
    bookwindow::commitEditor(DBGridEh);
    try {
        postPendingLine();
        goodsdoc::Context c = goodsContext();
        if (!goodsdoc::confirm(c, cod))
            return;
        clearGoods();
        // With cod back at 0 the call of showLines below empties the grid and disables the line
        // editor. After an error cod still names the document, and the same call shows its stored
        // lines.
        cod = 0;
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    showLines();
}

void GoodsTab::BBClearClick()
{
    bookwindow::commitEditor(DBGridEh);
    // With a document open the operator is asked first. A yes takes the archiving route, which
    // clears the form itself; after a no only the boxes are emptied and the document stays
    // current.
    if (cod != 0 && m_env.desk.messages.question(goodsdoc::archiveQuestion())) {
        BBArchClick();
        return;
    }
    clearGoods();
}

// Opens the goods book, then reloads the list that both tabs, their goods boxes and the grid's
// delegate use. A failed read is reported and leaves the former list in place.
void GoodsTab::SBFrClick()
{
    int picked = 0;
    {
        TFFreight w(m_env.desk.database, m_env.desk.messages, m_env.errors, m_env.owner);
        if (m_env.execPicker(w) == QDialog::Accepted)
            picked = w.CF();
    }
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        *m_freights = TDMBuro::freights(tr);
        tr.commit();
        refillFreights();
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    // Without a document the line editor is disabled, so a pick would put goods into a box the
    // operator cannot change.
    if (picked > 0 && cod != 0)
        setCode(ComboFr, picked);
}

void GoodsTab::SBTDocClick()
{
    int picked = 0;
    {
        TFTpDoc w(m_env.desk.database, m_env.desk.messages, m_env.errors, m_env.owner);
        if (m_env.execPicker(w) == QDialog::Accepted)
            picked = w.CDoc();
    }
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        const QList<TDMBuro::CodeName> rows = TDMBuro::docTypes(tr);
        tr.commit();
        // The transaction is already closed when the boxes are rebuilt, so it lasts no longer than
        // the read itself.
        refillBox(&GoodsTab::ComboTDoc, rows);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    if (picked > 0)
        setCode(ComboTDoc, picked);
}

void GoodsTab::SBMarkClick()
{
    int picked = 0;
    {
        TFModel w(m_env.desk.database, m_env.desk.messages, m_env.errors, m_env.owner);
        if (m_env.execPicker(w) == QDialog::Accepted)
            picked = w.CM();
    }
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        const QList<TDMBuro::CodeName> rows = TDMBuro::models(tr);
        tr.commit();
        refillBox(&GoodsTab::ComboMark, rows);
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
    // Runs even after a failed reload; the pick is then looked for among the items already in the
    // box.
    if (picked > 0)
        setCode(ComboMark, picked);
}

// Copies a car from the book into the form; nothing is stored until the document is saved. Unlike
// the other pickers it reloads no list, as the plate is a text box, so a cancelled dialog ends the
// method.
void GoodsTab::SBAutoClick()
{
    GoodsTab& g = *this;
    int picked = 0;
    {
        TFSpr_Auto w(m_env.desk.database, m_env.desk.session, m_env.desk.messages, m_env.errors,
                     m_env.desk.clock, m_env.owner);
        // The book opens with the plate typed so far. The second argument is true when OperPriv
        // holds no N.
        w.setPicker(g.ENum->text().trimmed(), !m_env.desk.session.OperPriv.contains(QLatin1Char('N')));
        if (m_env.execPicker(w) == QDialog::Accepted)
            picked = w.CA();
    }
    if (picked <= 0)
        return;
    try {
        db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
        const std::optional<TDMBuro::AutoCard> a = TDMBuro::autoCard(tr, picked);
        tr.commit();
        // The card is read again after the dialog has closed and may be absent by then; the form
        // is left untouched in that case.
        if (!a)
            return;
        g.ENum->setText(a->NUM);
        if (!a->MODEL_CODE.isNull())
            setCode(g.ComboMark, a->MODEL_CODE.toInt());
        g.EOwn->setText(a->FIO_OWN);
        // simplified trims the ends and reduces inner runs of spaces to one, so an empty name part
        // leaves no gap.
        g.EDriv->setText(desk::journalDriver(a->F_NAME, a->S_NAME, a->M_NAME).simplified());
    } catch (const db::Error& e) {
        m_env.errors.report(e);
    }
}

// Called before the document is left; the result tells the caller whether to go on. Posting the
// waiting line is handed over as a function, so goodsdoc::closeDocument decides if and when it
// happens. Nothing is caught here, so a db::Error that gets this far goes on to the caller.
bool GoodsTab::closeDocument()
{
    bookwindow::commitEditor(DBGridEh);
    goodsdoc::Context c = goodsContext();
    const bool go = goodsdoc::closeDocument(c, dir, cod, [this] { postPendingLine(); });
    showLines();
    return go;
}

// Ties the two tabs together. The outgoing tab gives up its own goods list for the incoming one's,
// so a reload through either tab is seen by both. It has to come before fillLookups, which
// otherwise fills a single tab.
void GoodsTab::pair(GoodsTab& in, GoodsTab& out)
{
    in.m_other = &out;
    out.m_other = &in;
    out.m_freights = in.m_freights;
}

// The incoming tab comes first whichever tab is asked, so shared refills run in one fixed order. A
// tab without a partner gives just itself.
QList<GoodsTab*> GoodsTab::both()
{
    if (!m_other)
        return {this};
    return dir == goodsdoc::Direction::In ? QList<GoodsTab*>{this, m_other} : QList<GoodsTab*>{m_other, this};
}

// Puts a card that was read into the pass boxes. setText emits no textEdited, so the coupling has
// to be called by hand. It runs as a decimal edit, which also leaves the code in its box exactly
// as written here, a negative one with its sign.
void GoodsTab::cardRead(const QString& number, qint32 code)
{
    ECard->setText(number);
    EDec->setText(QString::number(code));
    couplePass(goodsdoc::PassEvent::Dec);
}
