/*
 * Pushes one door set to many cards by giving cardpush::writeEach a write step and a flush step.
 */
#include "core/cardchange/maskpush.h"

#include "core/data/session.h"
#include "core/journal/histuser.h"

namespace maskpush
{

cardpush::Result writeAll(cardpush::Context& ctx, CardChange& change, const QList<cardpush::Holder>& holders,
                          const cardpush::DoorSet& doors, const QString& ev)
{
    // Both callbacks capture this writer by reference, so the flush acts on the writer that took
    // the holders' doors.
    cardpush::DoorWriter doorWriter(change.transaction(), ctx.session.HasUsrDoorAccess, 16);
    return cardpush::writeEach(
        ctx, change, holders, histuser::heTurnstileMaskChanged, ev,
        [&](const cardpush::Holder& h) {
            doorWriter.write(h.cliN, doors);
            return true;
        },
        [&] { doorWriter.flush(); });
}

} // namespace maskpush
