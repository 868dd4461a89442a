#pragma once
// The card invariants every card test leaves its database in: no card held
// by two people, no card with an open period for two people, no held card
// without an open period of its holder.

#include "shared/db.h"

#include <QStringList>

namespace testsupport
{

// One line for each row that breaks an invariant; empty when they hold.
QStringList cardInvariantBreaches(db::Database& database);

// The stricter invariants of a database that only card changes have written
// (the kill and signal tests): besides the above, a held card names its
// holder and has exactly one open period, in the holder's status; a person
// without a card has status 0; a free card stands at level 32 without an
// open period. One line for each check that finds rows.
QStringList cardChangeBreaches(db::Database& database);

// For a test's end: fails the running test with the breaches.
void verifyCardInvariants(db::Database& database);

} // namespace testsupport
