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

// For a test's end: fails the running test with the breaches.
void verifyCardInvariants(db::Database& database);

} // namespace testsupport
