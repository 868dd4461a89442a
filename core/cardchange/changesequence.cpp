#include "core/cardchange/changesequence.h"

#include "core/data/TMainDM.h"
#include "shared/db.h"
#include "shared/rowbatch.h"
#include "shared/termination.h"

void changesequence::writeAcsCommand(db::Transaction& tr, int n)
{
    db::Query q(tr, QString::fromUtf8(mdmsql::QInsDb));
    q.exec({n});
}

void changesequence::writeAcsCommands(db::Transaction& tr, const QList<int>& cards)
{
    if (cards.isEmpty())
        return;
    // Many cards: their rows go in 16 a statement, in order.
    db::RowBatch rows(tr, QString::fromUtf8(mdmsql::QInsDb), {QStringLiteral("type of column DBCMDS.RECN")},
                      cards.size() < 16 ? 1 : 16);
    for (int n : cards)
        rows.add({n});
    rows.flush();
}

QList<int> changesequence::commitAndNotify(db::Transaction& tr, const QList<int>& cards,
                                           const NoticeSender& send, qsizetype written)
{
    try {
        writeAcsCommands(tr, cards.mid(written));
        tr.commit();
    } catch (...) {
        if (tr.active()) {
            try {
                tr.rollback();
            } catch (const db::Error&) {
                // The first error is the one to report; the engine drops the
                // transaction with the attachment anyway.
            }
        }
        throw;
    }
    QList<int> results;
    results.reserve(cards.size());
    for (int n : cards) {
        // A stop request ends the sending: the change and its command rows
        // are committed, and the server reads the cards not told from DBCMDS
        // as it reads those of a notice that failed.
        if (terminationRequested()) {
            results.append(0);
            continue;
        }
        results.append(send ? send(n) : 0);
    }
    return results;
}
