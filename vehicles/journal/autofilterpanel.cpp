/*
 * Builds the filter controls for vehicle passes and turns what they show into one set of keys.
 * setLookups fills the boxes and may come after typing has begun; keys checks the dates and times
 * and reads the controls; clear empties them but leaves the lists in place. Boxes filled by
 * fillKeyed carry a code with each name, those filled by fillTexts only the text. The plate list
 * depends on the chosen model and is refilled from the stored lookups whenever the model changes.
 */
#include "vehicles/journal/autofilterpanel.h"

#include "shared/bookbox.h"
#include "shared/datefield.h"
#include "shared/periodgroup.h"
#include "shared/timefield.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace
{

QComboBox* textCombo(QWidget* parent, bool editable)
{
    auto* c = bookBox(parent);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(16);
    return c;
}

// The code travels as the item's data, where keyOf finds it again.
void fillKeyed(QComboBox* c, const QList<TDMBuro::CodeName>& items)
{
    c->clear();
    for (const TDMBuro::CodeName& i : items)
        c->addItem(i.NAME, i.CODE);
    // QComboBox makes the first item added to an empty box current; without this step that item
    // would count as a chosen key.
    c->setCurrentIndex(-1);
}

// Empty texts are left out of the list. Refilling also drops the current choice, so a caller that
// wants to keep it has to put it back.
void fillTexts(QComboBox* c, const QStringList& items)
{
    c->clear();
    for (const QString& s : items)
        if (!s.isEmpty())
            c->addItem(s);
    c->setCurrentIndex(-1);
    if (c->isEditable())
        c->setEditText({});
}

QString shown(const QComboBox* c)
{
    return c->currentText().trimmed();
}

// -1 stands for no choice, and keys() treats any negative number that way, so the codes in the
// lists must be 0 or more.
int keyOf(const QComboBox* c)
{
    return c->currentIndex() < 0 ? -1 : c->currentData().toInt();
}

} // namespace

AutoFilterPanel::AutoFilterPanel(QWidget* parent) : QGroupBox(QStringLiteral("Ключи фильтра"), parent)
{
    DBLCBModel = textCombo(this, true);
    DBLCBNAuto = textCombo(this, true);
    ETrailer = new QLineEdit(this);
    ETrailer->setMaxLength(20);
    DBLCBPurp = textCombo(this, true);
    DBLCBPlant = textCombo(this, false);
    CBTpP = textCombo(this, false);
    // The position is the key: keys() passes the index on as passType, so "бумажный" is 0,
    // "карточка" is 1 and no choice is -1. Reordering the items would change the filter.
    CBTpP->addItems({QStringLiteral("бумажный"), QStringLiteral("карточка")});
    CBTpP->setCurrentIndex(-1);
    ENumber = new QLineEdit(this);
    ENumber->setMaxLength(11);
    EBlank = new QLineEdit(this);
    // The upper bound is the largest 32-bit int, so an accepted number also converts in keys().
    EBlank->setValidator(new QIntValidator(0, 2147483647, EBlank));
    Period = new PeriodGroup(QTime(0, 0), QTime(23, 59), this);
    DTPStart = Period->fromDate;
    DTPStart->setObjectName(QStringLiteral("DTPStart"));
    METStart = Period->fromTime;
    DTPEnd = Period->toDate;
    DTPEnd->setObjectName(QStringLiteral("DTPEnd"));
    METEnd = Period->toTime;
    DBLCBAlienOrg = textCombo(this, false);
    DBLCBPart = textCombo(this, false);
    DBLCBKpp = textCombo(this, true);
    DBLCBOper = textCombo(this, true);
    RBReturned = new QRadioButton(QStringLiteral("только изъятые"), this);
    RBOut = new QRadioButton(QStringLiteral("только не изъятые"), this);
    auto* withdrawal = new QButtonGroup(this);
    withdrawal->addButton(RBReturned);
    withdrawal->addButton(RBOut);

    auto* grid = new QGridLayout(this);
    // A label goes to column c and its control to c + 1, so c is 0, 2 or 4 and the controls share
    // the stretched columns 1, 3 and 5.
    const auto row = [&](int r, int c, const QString& label, QWidget* w) {
        auto* l = new QLabel(label, this);
        l->setBuddy(w);
        grid->addWidget(l, r, c);
        grid->addWidget(w, r, c + 1);
    };
    row(0, 0, QStringLiteral("Марка автомобиля:"), DBLCBModel);
    row(1, 0, QStringLiteral("Номер автомобиля:"), DBLCBNAuto);
    row(2, 0, QStringLiteral("№ прицепа:"), ETrailer);
    row(3, 0, QStringLiteral("Куда:"), DBLCBPurp);
    row(4, 0, QStringLiteral("Предприятие:"), DBLCBPlant);
    row(0, 2, QStringLiteral("Тип пропуска:"), CBTpP);
    row(1, 2, QStringLiteral("№ пропуска:"), ENumber);
    row(2, 2, QStringLiteral("№ бланка:"), EBlank);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("ВЫДАН в период:"), this));
    period->addWidget(Period, 1);
    grid->addLayout(period, 3, 2, 1, 2);
    auto* radios = new QHBoxLayout;
    radios->addWidget(RBReturned);
    radios->addWidget(RBOut);
    radios->addStretch();
    grid->addLayout(radios, 4, 2, 1, 2);
    row(0, 4, QStringLiteral("арендатору:"), DBLCBAlienOrg);
    row(1, 4, QStringLiteral("организации:"), DBLCBPart);
    row(2, 4, QStringLiteral("на КПП:"), DBLCBKpp);
    row(3, 4, QStringLiteral("оператором:"), DBLCBOper);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    connect(DBLCBModel, &QComboBox::currentIndexChanged, this, &AutoFilterPanel::modelChanged);
    // Deleting the typed text does not change the current index, so the signal above stays silent
    // and the plates would remain those of the old model.
    connect(DBLCBModel, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            modelChanged();
    });
}

void AutoFilterPanel::setLookups(const autojournal::Lookups& lookups)
{
    // What the boxes show already stays: the lists may come in after the
    // operator has begun to type. The model goes back first, since it
    // refills the plates.
    const QList<QComboBox*> boxes{DBLCBModel,    DBLCBNAuto, DBLCBPurp, DBLCBPlant,
                                  DBLCBAlienOrg, DBLCBPart,  DBLCBKpp,  DBLCBOper};
    // texts and boxes run in parallel: texts[i] is put back into boxes[i] below.
    QStringList texts;
    for (const QComboBox* b : boxes)
        texts << b->currentText();
    // Has to come before the boxes are filled: filling the model box fires modelChanged, which
    // reads m_lookups.
    m_lookups = lookups;
    fillKeyed(DBLCBModel, lookups.models);
    DBLCBModel->setEditText({});
    fillTexts(DBLCBNAuto, autojournal::platesOf(lookups, -1));
    fillTexts(DBLCBPurp, lookups.purposes);
    fillKeyed(DBLCBPlant, lookups.plants);
    fillKeyed(DBLCBAlienOrg, lookups.tenants);
    fillKeyed(DBLCBPart, lookups.partners);
    fillTexts(DBLCBKpp, lookups.checkpoints);
    fillTexts(DBLCBOper, lookups.operators);
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        if (texts[i].isEmpty())
            continue;
        // findText compares exactly and with case. A text not in the new list survives in an
        // editable box as typed, while a box that only offers choices stays empty.
        const int found = boxes[i]->findText(texts[i]);
        if (found >= 0)
            boxes[i]->setCurrentIndex(found);
        else if (boxes[i]->isEditable())
            boxes[i]->setEditText(texts[i]);
    }
}

void AutoFilterPanel::modelChanged()
{
    // The index may outlive the text: after item 3 is chosen and its text deleted, keyOf still
    // finds item 3's code, so the empty text is tested first and gives -1. The refill also empties
    // the plate box.
    const int model = shown(DBLCBModel).isEmpty() ? -1 : keyOf(DBLCBModel);
    fillTexts(DBLCBNAuto, autojournal::platesOf(m_lookups, model));
}

std::optional<autojournal::Keys> AutoFilterPanel::keys(QString* error) const
{
    // The start date is tested first, and the first wrong date gets the focus and ends the check.
    // error may be null.
    for (DateField* d : {DTPStart, DTPEnd})
        if (!d->acceptable()) {
            if (error)
                *error = datefield::errorText(d->text());
            d->setFocus();
            return std::nullopt;
        }
    // The times go in as text, so a time that does not convert comes back in p.error; the focus is
    // not moved in that case.
    const autojournal::Period p =
        autojournal::periodBounds(DTPStart->date(), METStart->text(), DTPEnd->date(), METEnd->text());
    if (!p.error.isEmpty()) {
        if (error)
            *error = p.error;
        return std::nullopt;
    }
    autojournal::Keys k;
    // Model, plate, purpose, checkpoint and operator are passed as text, so a value missing from
    // the lists can still be searched for. Plant, tenant and partner go by code, with the name
    // only when something is chosen.
    k.model = shown(DBLCBModel);
    k.plate = shown(DBLCBNAuto);
    k.trailer = ETrailer->text().trimmed();
    k.purpose = shown(DBLCBPurp);
    k.plantId = keyOf(DBLCBPlant);
    k.plantName = k.plantId >= 0 ? DBLCBPlant->currentText() : QString();
    k.passType = CBTpP->currentIndex();
    k.number = ENumber->text().trimmed();
    // An empty field does not convert and leaves k.blank unset, whereas a typed 0 is a real key.
    bool ok = false;
    const int blank = EBlank->text().toInt(&ok);
    if (ok)
        k.blank = blank;
    k.start = p.start;
    k.end = p.end;
    k.tenantId = keyOf(DBLCBAlienOrg);
    k.tenantName = k.tenantId >= 0 ? DBLCBAlienOrg->currentText() : QString();
    k.partnerId = keyOf(DBLCBPart);
    k.partnerName = k.partnerId >= 0 ? DBLCBPart->currentText() : QString();
    k.kpp = shown(DBLCBKpp);
    k.oper = shown(DBLCBOper);
    // The button group allows at most one of the two to be checked; with neither, withdrawal does
    // not matter.
    k.withdrawal = RBReturned->isChecked() ? autojournal::Withdrawal::Withdrawn
                   : RBOut->isChecked()    ? autojournal::Withdrawal::NotWithdrawn
                                           : autojournal::Withdrawal::Any;
    return k;
}

void AutoFilterPanel::clear()
{
    // Resetting the model can refill the plates through modelChanged; the plate box comes after it
    // and is emptied in any case.
    for (QComboBox* c : {DBLCBModel, DBLCBNAuto, DBLCBPurp, DBLCBPlant, CBTpP, DBLCBAlienOrg, DBLCBPart,
                         DBLCBKpp, DBLCBOper}) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText({});
    }
    for (QRadioButton* r : {RBReturned, RBOut}) {
        // A checked button of an exclusive group cannot be unchecked, so the group is opened for
        // the moment and closed again.
        r->group()->setExclusive(false);
        r->setChecked(false);
        r->group()->setExclusive(true);
    }
    for (QLineEdit* e : {ETrailer, ENumber, EBlank})
        e->clear();
    Period->reset({}, {});
}
