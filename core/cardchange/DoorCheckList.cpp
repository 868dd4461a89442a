/*
 * Shows doors as a checkable list and converts between its ticks and the stored masks through
 * doormask. The list has to be built first, because loading, ticking and writing pair items with
 * m_doors by index. Ticks set by code run under m_filling, so itemChanged does not report them as
 * the operator's edits. An edit sets FDoor and emits changed(); loading a card or calling saved()
 * clears FDoor. A card write returns the new text mask, which the caller hands back through
 * saved() after its commit.
 */
#include "core/cardchange/DoorCheckList.h"

#include "core/cardchange/cardchange.h"
#include "core/data/session.h"
#include "shared/actionbutton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DoorCheckList::DoorCheckList(QWidget* parent) : QWidget(parent)
{
    ChDoors = new QListWidget(this);
    ChDoors->setObjectName(QStringLiteral("ChDoors"));
    BBCheck = new QPushButton(QStringLiteral("Выделить все"), this);
    BBCheck->setObjectName(QStringLiteral("BBCheck"));
    BBUnCheck = new QPushButton(QStringLiteral("Снять все"), this);
    BBUnCheck->setObjectName(QStringLiteral("BBUnCheck"));
    // The keys work while the focus is in the list.
    NCheckAll = addCommand(
        this, QStringLiteral("Выделить все турникеты"), Qt::Key_F7,
        [this] {
            // m_checkAll is tested at each trigger, so setCheckAll() can install or remove a
            // handler after construction.
            if (m_checkAll)
                m_checkAll();
            else
                BBCheckClick();
        },
        Qt::WidgetWithChildrenShortcut);
    NCheckAll->setObjectName(QStringLiteral("NCheckAll"));
    NUnCheckAll = addCommand(
        this, QStringLiteral("Снять все турникеты"), Qt::Key_F8, [this] { BBUnCheckClick(); },
        Qt::WidgetWithChildrenShortcut);
    NUnCheckAll->setObjectName(QStringLiteral("NUnCheckAll"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BBCheck);
    buttons->addWidget(BBUnCheck);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ChDoors);
    layout->addLayout(buttons);

    followAction(BBCheck, NCheckAll);
    followAction(BBUnCheck, NUnCheckAll);
    // itemChanged also fires when code alters an item's flags, tooltip or check state, hence the
    // test of m_filling.
    connect(ChDoors, &QListWidget::itemChanged, this, [this] {
        if (!m_filling)
            ChDoorsClickCheck();
    });
}

void DoorCheckList::setCommandsShown(bool shown)
{
    NCheckAll->setVisible(shown);
    NUnCheckAll->setVisible(shown);
}

void DoorCheckList::setDoors(const QList<Door>& doors, const TOperatorSession& session, bool rowForm)
{
    m_filling = true;
    m_doors = doors;
    m_rowForm = rowForm;
    ChDoors->clear();
    LCod.clear();
    ColT = 0;
    // Counts on the doors being in ascending N: with a first door of 101 Delta is 100, and Delta +
    // 1 gives bitOf the first N back.
    Delta = doors.isEmpty() ? 0 : doors.first().n - 1;
    for (const Door& d : doors) {
        auto* item = new QListWidgetItem(d.name, ChDoors);
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A door with firmId 0 belongs to no firm and is not disabled by this test.
        const bool otherFirm = !session.IsSuperAdmin && d.firmId != 0 && d.firmId != session.OperFirmId;
        // With a first door of 101, door 613 lies 512 past it and has no bit. Row form needs no
        // bit, so the test is skipped there.
        const bool noBit = !rowForm && doormask::bitOf(d.n, Delta + 1) < 0;
        if (otherFirm || noBit)
            flags &= ~Qt::ItemIsEnabled;
        item->setFlags(flags);
        // A list item gets its check box once a check state is set, so this is needed even for an
        // unticked door.
        item->setCheckState(Qt::Unchecked);
        if (noBit)
            item->setToolTip(QStringLiteral("Турникет не помещается в маску доступа"));
        LCod << QString::number(d.n);
        ++ColT;
    }
    // The old mask belonged to the card loaded before; the rebuilt list holds no card until
    // loadCard() runs.
    MaskOld.clear();
    FDoor = false;
    m_filling = false;
}

void DoorCheckList::buildList(db::Transaction& tr, const TOperatorSession& session)
{
    setDoors(doormask::readDoors(tr), session, session.HasUsrDoorAccess);
}

void DoorCheckList::buildMaskList(db::Transaction& tr, const TOperatorSession& session)
{
    setDoors(doormask::readDoors(tr), session, false);
}

bool DoorCheckList::isEnabledDoor(int i) const
{
    return ChDoors->item(i)->flags().testFlag(Qt::ItemIsEnabled);
}

// Disabled doors are included with the state they show, so the result keeps one entry per listed
// door, in the order of m_doors.
QList<bool> DoorCheckList::ticks() const
{
    QList<bool> out;
    for (int i = 0; i < ChDoors->count(); ++i)
        out << (ChDoors->item(i)->checkState() == Qt::Checked);
    return out;
}

// Doors past the end of ticks are unticked, so an empty list clears them all. Disabled doors are
// set too, since this shows stored state. FDoor stays as it was.
void DoorCheckList::setTicks(const QList<bool>& ticks)
{
    m_filling = true;
    for (int i = 0; i < ChDoors->count(); ++i)
        ChDoors->item(i)->setCheckState(i < ticks.size() && ticks[i] ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

void DoorCheckList::loadCard(db::Transaction& tr, int cliN)
{
    MaskOld.clear();
    if (cliN <= 0) {
        setTicks({});
        ChDoors->setEnabled(false);
    } else {
        // An earlier call without a card may have left the list disabled.
        ChDoors->setEnabled(true);
        const doormask::CardDoors read = doormask::readCard(tr, m_doors, cliN, m_rowForm);
        setTicks(read.ticks);
        MaskOld = read.maskOld;
    }
    FDoor = false;
}

void DoorCheckList::applyMask(const QByteArray& blob)
{
    setTicks(doormask::ticksFromBlob(m_doors, blob));
}

QByteArray DoorCheckList::mask() const
{
    return doormask::blobFromTicks(m_doors, ticks());
}

QString DoorCheckList::SetDoors(db::Transaction& tr, const TOperatorSession& session, const IClock& clock,
                                int cliN, const DoorJournalSubject& subject)
{
    // The leading :: selects the free function, as the bare name would find the members. MaskOld
    // is left alone here, because the caller's transaction may still roll back.
    return ::SetDoors(tr, session, clock, m_doors, ticks(), cliN, MaskOld, subject);
}

QString DoorCheckList::SetDoors(CardChange& change, const TOperatorSession& session, const IClock& clock,
                                int cliN, const DoorJournalSubject& subject)
{
    // The write comes first: if it throws, the card is not recorded as touched by this call.
    const QString mask = SetDoors(change.transaction(), session, clock, cliN, subject);
    change.touch(cliN);
    return mask;
}

void DoorCheckList::saved(const QString& newMaskOld)
{
    MaskOld = newMaskOld;
    FDoor = false;
}

// The guard holds back the signal of each item, so the whole pass ends in one changed(). FDoor is
// set even when no tick differed.
void DoorCheckList::setAll(bool on)
{
    m_filling = true;
    for (int i = 0; i < ChDoors->count(); ++i)
        if (isEnabledDoor(i))
            ChDoors->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    ChDoorsClickCheck();
}

void DoorCheckList::BBCheckClick()
{
    setAll(true);
}

void DoorCheckList::BBUnCheckClick()
{
    setAll(false);
}

void DoorCheckList::ChDoorsClickCheck()
{
    FDoor = true;
    emit changed();
}
