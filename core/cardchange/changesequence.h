#pragma once
// The order in which a card change reaches the ACS server: one AcsCommand
// row per changed card (DBCMDS: TABN 3, RECN the card's N, ACT 2) is written
// in the change's own transaction, the transaction commits, and only then
// one CardChangedNotice per card goes out, in the order given. A failure
// before the commit rolls the whole change back and sends nothing; a notice
// that fails leaves the committed change and its rows, which the server
// still reads from DBCMDS. A stop request (shared/termination.h) ends the
// sending the same way: the notices not sent yet are left to DBCMDS.

#include <QList>

#include <functional>

namespace db
{
class Transaction;
}

// Sends the notice of one card and returns the service's result (below 1:
// not sent). In the workstation: TFMain::ipnsend.
using NoticeSender = std::function<int(int CliN)>;

namespace changesequence
{

// The AcsCommand row of card n in tr (mdmsql::QInsDb).
void writeAcsCommand(db::Transaction& tr, int n);

// The AcsCommand rows of cards in tr, in order.
void writeAcsCommands(db::Transaction& tr, const QList<int>& cards);

// Writes the AcsCommand rows of cards in tr (but for the first `written`,
// whose rows tr holds already), commits tr, then sends one notice per card.
// Throws what the writes or the commit threw, after rolling tr back. The
// send results, in the order of cards (0 for a notice a stop request left
// unsent).
QList<int> commitAndNotify(db::Transaction& tr, const QList<int>& cards, const NoticeSender& send,
                           qsizetype written = 0);

} // namespace changesequence
