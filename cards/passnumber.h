#pragma once
// A pass number typed by hand (TFNewNumP): its check against the card
// type's prefix and the other holders, and the type's counter after a held
// number changed. Statements take the caller's transaction.

#include <QString>

namespace db
{
class Transaction;
}

namespace cards
{

// The field a pass number is typed in, as the refusals name it.
QString passNumberCaption();

// The check of a typed pass number for card type tp: empty when it is
// accepted, else the message. The number goes through the text rule
// (shared/fieldtext.h) with the width of its columns first: a tab, a line
// break, another control character or one character too many is refused
// naming the field. uid 0 or less (the guest card editor) looks for no
// other holder.
QString checkPassNumber(db::Transaction& tr, int uid, int tp, const QString& number);

// The counter of type tp after its held number changed from oldNumber to
// newNumber: the tail after the type's own prefix is the counter value.
// Conditional updates in the counter row.
void adjustCounter(db::Transaction& tr, int tp, const QString& prefix, const QString& oldNumber,
                   const QString& newNumber);

} // namespace cards
