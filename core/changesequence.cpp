/*
 * Writes ACS command rows in the caller's transaction. commitAndNotify sends notices only after
 * the commit, so none goes out for a change that was rolled back.
 */
#include "core/changesequence.h"

#include "core/TMainDM.h"
#include "shared/db.h"

void changesequence::writeAcsCommand(db::Transaction& tr, int n)
{
    db::Query q(tr, QString::fromUtf8(mdmsql::QInsDb));
    q.exec({n});
}

QList<int> changesequence::commitAndNotify(db::Transaction& tr, const QList<int>& cards,
                                           const NoticeSender& send)
{
    try {
        {
            db::Query q(tr, QString::fromUtf8(mdmsql::QInsDb));
            for (int n : cards)
                q.exec({n});
        }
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
    // Results follow the order of cards, one for each; without a sender each is 0.
    for (int n : cards)
        results.append(send ? send(n) : 0);
    return results;
}
