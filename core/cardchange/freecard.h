#pragma once
// A card taken from its holder: the row kept for the card, the holder's
// data gone. Shared by the card editor, the employee list and the expiry
// report.

#include <QString>
#include <QVariant>

namespace db
{
class Transaction;
}

namespace cardfree
{

// The card without a holder, as the card row keeps it.
struct FreeCardRow {
    int cliN = 0;
    QString fName; // a state name: "Свободная карта", "Карта утеряна (неисправна)"
    int firmId = 0;   // the enterprise shown, 0 when none
    QVariant cliKind; // the former holder's type (null when none)
    QString typeName; // that type's name, for OFF_KD
};

// Rewrites the card row (cardrows::writeCard) as a card without a holder:
// level 32, dates 01.01.2000, every holder column null. Door mask and
// validity stay.
void FreeCard(db::Transaction& tr, const FreeCardRow& row);

// The level an unblocked card gets back from the kept one: null, 0 or 32
// (no access) give 1.
int unblockLevel(const QVariant& kept);

} // namespace cardfree
