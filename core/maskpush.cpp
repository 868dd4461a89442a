/*
 * Gives one door set to a list of holders and journals each of them, all in the transaction of one
 * CardChange that is committed once, after the last holder.
 */
#include "core/maskpush.h"

#include "core/cardchange.h"
#include "core/histuser.h"
#include "core/session.h"

namespace maskpush
{

cardpush::Result writeAll(cardpush::Context& ctx, CardChange& change, const QList<cardpush::Holder>& holders,
                          const cardpush::DoorSet& doors, const QString& ev)
{
    ctx.progress.start(int(holders.size()));
    cardpush::DoorWriter doorWriter(change.transaction(), ctx.session.HasUsrDoorAccess);
    cardpush::JournalWriter journal(change.transaction(), ctx.session, ctx.clock);
    // An exception in this loop skips the commit below.
    for (const cardpush::Holder& h : holders) {
        doorWriter.write(h.cliN, doors);
        change.touchSameHolder(h.cliN);
        journal.write({.CEv = histuser::heTurnstileMaskChanged,
                       .UID = h.userId,
                       .SHex = h.numKd,
                       .FIO = h.fio(),
                       .UIN = h.tabn,
                       .Ev = ev});
        ctx.progress.next();
    }
    cardpush::Result r;
    // Counts what the change has touched, not the holders passed in, and is taken before the
    // commit.
    r.changed = int(change.touched().size());
    r.sent = change.commit();
    return r;
}

} // namespace maskpush
