/*
 * Runs three queries in one read-only transaction, turns each row they return into a line of text,
 * and fails the running test if there are any lines.
 */
#include "support/cardinvariants.h"

#include <QTest>

namespace testsupport
{

QStringList cardInvariantBreaches(db::Database& database)
{
    struct Check {
        const char* what;
        const char* sql;
    };
    // Each query must return the card first and the people second, as the loop reads them by
    // position. Counting distinct people lets one person have two open periods for the same card.
    const Check checks[] = {
        {"card held by two people",
         "select CLI_N, list(USER_ID) from PERSONNEL where CLI_N is not null and CLI_N <> 0 group by CLI_N "
         "having count(*) > 1"},
        {"card with a period open for two people",
         "select CLI_N, list(distinct USER_ID) from HIST_PCARD where DATE_END is null and CLI_N is not null "
         "group by CLI_N having count(distinct USER_ID) > 1"},
        {"held card without an open period",
         "select p.CLI_N, p.USER_ID from PERSONNEL p where p.CLI_N is not null and p.CLI_N <> 0 and not "
         "exists (select 1 from HIST_PCARD h where h.USER_ID = p.USER_ID and h.CLI_N = p.CLI_N and "
         "h.DATE_END is null)"},
    };
    QStringList out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const Check& c : checks)
        for (const QVariantList& r : db::selectAll(tr, QString::fromLatin1(c.sql)))
            out << QStringLiteral("%1: card %2, people %3")
                       .arg(QString::fromLatin1(c.what), r.value(0).toString(), r.value(1).toString());
    tr.commit();
    return out;
}

void verifyCardInvariants(db::Database& database)
{
    const QStringList breaches = cardInvariantBreaches(database);
    // On failure QVERIFY2 returns from this function only, so the calling test runs on.
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(QLatin1Char('\n'))));
}

} // namespace testsupport
