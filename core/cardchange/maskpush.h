#pragma once

#include "core/cardchange/cardpush.h"

#include <QList>
#include <QString>

class CardChange;

namespace maskpush
{

// Writes `doors` to every locked holder's cards, journals each with `ev` and commits the change.
cardpush::Result writeAll(cardpush::Context& ctx, CardChange& change, const QList<cardpush::Holder>& holders,
                          const cardpush::DoorSet& doors, const QString& ev);

} // namespace maskpush
