/*
 * Builds the dialog that narrows the protocol by period, kinds of event, operator, user, card and
 * vehicle. The boxes are checked as the operator leaves them, and BBFiltrClick() checks again,
 * stores the period in DN and DK and accepts. filter() then combines those two with what the
 * widgets show, so it is meant to be read after acceptance. The card list and the decimal box
 * follow each other through ComboCardChange() and EDecExit().
 */
#include "core/journal/TFFltrProto.h"

#include "core/data/TMainDM.h"
#include "core/data/cardcode.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/buttonbox.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "shared/periodgroup.h"
#include "shared/timefield.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Item 0 is always the empty choice: BBClearClick() returns to it, EDecExit() searches from item
// 1, and filter() passes it on as an empty text.
QComboBox* lookup(const QStringList& values, QWidget* parent)
{
    auto* combo = bookBox(parent);
    combo->addItem(QString());
    combo->addItems(values);
    combo->setMinimumContentsLength(30);
    return combo;
}

} // namespace

TFFltrProto::TFFltrProto(const Lookups& lookups, IMessages& messages, const IClock& clock, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_clock(clock)
{
    setWindowTitle(QStringLiteral("Фильтр протокола"));

    auto* period = new QGroupBox(QStringLiteral("За период"), this);
    Period = new PeriodGroup(QTime(0, 0), QTime(23, 59), period);
    DEn = Period->fromDate;
    MEn = Period->fromTime;
    DEk = Period->toDate;
    MEk = Period->toTime;
    // The fields take today from the dialog's clock, the same one resetDates() uses, so both agree
    // on the date.
    for (DateField* d : {DEn, DEk})
        d->today = [this] { return m_clock.now().date(); };
    (new QHBoxLayout(period))->addWidget(Period);

    auto* events = new QGroupBox(QStringLiteral("События"), this);
    ChEvent = new QListWidget(events);
    for (int code : histuser::HistUserEvents()) {
        auto* item = new QListWidgetItem(histuser::HistUserEventName(code), ChEvent);
        // The event code travels with the item, so filter() does not depend on the caption or on
        // the order of the list.
        item->setData(Qt::UserRole, code);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    (new QVBoxLayout(events))->addWidget(ChEvent);

    auto* only = new QGroupBox(QStringLiteral("Только события"), this);
    ComboOper = lookup(lookups.opers, only);
    ComboSotr = lookup(lookups.users, only);
    ComboCard = lookup(lookups.cards, only);
    ComboAuto = lookup(lookups.autos, only);
    EDec = new QLineEdit(only);
    cardcode::setUpBoxes(nullptr, EDec);
    EDec->setMaximumWidth(110);
    auto* cardRow = new QHBoxLayout;
    cardRow->addWidget(ComboCard, 1);
    cardRow->addWidget(new QLabel(QStringLiteral("dec="), only));
    cardRow->addWidget(EDec);
    auto* form = new QFormLayout(only);
    form->addRow(QStringLiteral("сгенерированные оператором"), ComboOper);
    form->addRow(QStringLiteral("связанные с пользователем"), ComboSotr);
    form->addRow(QStringLiteral("связанные с картой hex="), cardRow);
    form->addRow(QStringLiteral("связанные с тр.средством"), ComboAuto);

    auto* buttons = new NoDefaultButtonBox(this);
    BBFiltr = buttons->addButton(QStringLiteral("Отфильтровать"), QDialogButtonBox::AcceptRole);
    BBCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BBClear = buttons->addButton(QStringLiteral("Очистить"), QDialogButtonBox::ResetRole);
    BBFiltr->setObjectName(QStringLiteral("BBFiltr"));
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    BBClear->setObjectName(QStringLiteral("BBClear"));
    // With autoDefault off, Enter pressed in one of the boxes does not click a button of the
    // dialog.
    BBFiltr->setAutoDefault(false);
    BBCancel->setAutoDefault(false);
    BBClear->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(period);
    layout->addWidget(events, 1);
    layout->addWidget(only);
    layout->addWidget(buttons);

    // Pop-up menu and keys.
    addCommand(this, QStringLiteral("Выделить все"), {}, [this] {
        SelectAll();
    })->setObjectName(QStringLiteral("actSelectAll"));
    QAction* apply =
        addCommand(this, QStringLiteral("Установить фильтр"), Qt::Key_F9, [this] { BBFiltrClick(); });
    QAction* clear = addCommand(this, QStringLiteral("Очистить"), Qt::Key_F12, [this] { BBClearClick(); });
    QAction* cancel = addCommand(this, QStringLiteral("Отмена"), Qt::Key_Escape, [this] { reject(); });
    setContextMenuPolicy(Qt::ActionsContextMenu);
    followActionWithKey(BBFiltr, apply);
    followActionWithKey(BBCancel, cancel);
    followActionWithKey(BBClear, clear);
    connect(DEn, &QLineEdit::editingFinished, this, &TFFltrProto::DEnExit);
    connect(MEn, &QLineEdit::editingFinished, this, &TFFltrProto::MEnExit);
    connect(MEk, &QLineEdit::editingFinished, this, &TFFltrProto::MEkExit);
    connect(EDec, &QLineEdit::editingFinished, this, &TFFltrProto::EDecExit);
    connect(ComboCard, &QComboBox::currentTextChanged, this, &TFFltrProto::ComboCardChange);

    resetDates();
}

void TFFltrProto::resetDates()
{
    const QDate today = m_clock.now().date();
    // The period opens on yesterday and today: on 10 March the dates are 9 and 10 March.
    Period->reset(today.addDays(-1), today);
}

void TFFltrProto::DEnExit()
{
    // Only the end date gives way: a start of the 12th with an end of the 10th moves the end to
    // the 12th. An end set before the start later is not corrected here; BBFiltrClick() rejects
    // it.
    if (DEk->date() < DEn->date())
        DEk->setDate(DEn->date());
}

void TFFltrProto::checkTime(TimeField* edit)
{
    // This only warns and leaves the text in the box; BBFiltrClick() puts the default time in its
    // place.
    if (!edit->time().isValid())
        m_messages.warning(QStringLiteral("Некорректно указано время ") + edit->text() + QStringLiteral("!"));
}

void TFFltrProto::MEnExit()
{
    checkTime(MEn);
}

void TFFltrProto::MEkExit()
{
    checkTime(MEk);
}

void TFFltrProto::EDecExit()
{
    // The card shown as a signed code, or typed either way; a value beyond
    // 32 bits is no card (its low bits would name another).
    const std::optional<qint32> code = cardcode::fromDecimal(EDec->text()).code;
    // Quiet when the text gives no code, when the code is 0, and when the list already shows that
    // card, which is the usual case after ComboCardChange() filled the box.
    if (!code || *code == 0 ||
        ComboCard->currentText().compare(cardcode::toHex(*code), Qt::CaseInsensitive) == 0)
        return;
    const QString hex = cardcode::toHex(*code);
    for (int i = 1; i < ComboCard->count(); ++i) {
        if (ComboCard->itemText(i).compare(hex, Qt::CaseInsensitive) == 0) {
            // Changing the selection emits currentTextChanged, so ComboCardChange() rewrites EDec
            // in its own decimal form.
            ComboCard->setCurrentIndex(i);
            return;
        }
    }
    m_messages.warning(QStringLiteral("Карты с таким dec-кодом нет в протоколе!"));
}

void TFFltrProto::ComboCardChange(const QString& text)
{
    // setText() does not emit editingFinished, so EDecExit() is not called back and the two boxes
    // cannot chase each other.
    if (!text.isEmpty())
        EDec->setText(QString::number(TMainDM::Hex2Dec(text.trimmed())));
}

void TFFltrProto::BBClearClick()
{
    for (int i = 0; i < ChEvent->count(); ++i)
        ChEvent->item(i)->setCheckState(Qt::Unchecked);
    resetDates();
    for (QComboBox* combo : {ComboOper, ComboSotr, ComboCard, ComboAuto})
        combo->setCurrentIndex(0);
    // Choosing the empty card leaves EDec alone, so it is cleared separately; a code left there
    // would be selected again by the EDecExit() call in BBFiltrClick().
    EDec->clear();
}

void TFFltrProto::SelectAll()
{
    for (int i = 0; i < ChEvent->count(); ++i)
        ChEvent->item(i)->setCheckState(Qt::Checked);
}

void TFFltrProto::BBFiltrClick()
{
    // F9 can arrive while EDec still has the focus and editingFinished has not come yet, so the
    // typed code is matched to the list here.
    EDecExit();
    // Returning here leaves the dialog open and DN and DK at their former values.
    if (!checkDates(m_messages, {DEn, DEk}))
        return;
    // A box without a time was told on leaving it; the filter takes the default.
    Period->defaultBadTimes();
    // Read only after the bad times are replaced, so the limits hold the times the boxes end up
    // with.
    DN = Period->from();
    DK = Period->to();
    // Equal limits are accepted. On an error the dialog stays open, though DN and DK already hold
    // the rejected period.
    if (!DN.isValid() || !DK.isValid() || DN > DK) {
        m_messages.error(QStringLiteral("Задан некорректный период!"));
        return;
    }
    accept();
}

// The period is the one stored by BBFiltrClick(), while the rest is read from the widgets at the
// time of the call. With no event ticked the events list stays empty.
histuser::ProtoFilter TFFltrProto::filter() const
{
    histuser::ProtoFilter f;
    f.DN = DN;
    f.DK = DK;
    for (int i = 0; i < ChEvent->count(); ++i)
        if (ChEvent->item(i)->checkState() == Qt::Checked)
            f.events << ChEvent->item(i)->data(Qt::UserRole).toInt();
    f.oper = ComboOper->currentText();
    f.user = ComboSotr->currentText();
    // The card comes from the list, not from EDec: a typed code counts once EDecExit() has found
    // it there.
    f.card = ComboCard->currentText();
    f.autoNum = ComboAuto->currentText();
    return f;
}
