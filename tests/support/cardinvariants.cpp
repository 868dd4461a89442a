#include "support/cardinvariants.h"

#include <QSet>
#include <QTest>

namespace testsupport
{

QStringList cardInvariantBreaches(db::Database& database)
{
    struct Check {
        const char* what;
        const char* sql;
    };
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

QStringList cardChangeBreaches(db::Database& database)
{
    struct Check {
        const char* what;
        const char* sql;
    };
    const Check checks[] = {
        {"held card that does not name its holder",
         "select count(*) from PERSONNEL p join CLITAB c on c.N = p.CLI_N where c.F_NAME <> p.F_NAME"},
        {"held card without exactly one open period in its holder's status",
         "select count(*) from PERSONNEL p where p.CLI_N is not null and 1 <> (select count(*) from "
         "HIST_PCARD h "
         "where h.CLI_N = p.CLI_N and h.DATE_END is null and h.USER_ID = p.USER_ID and h.CARD_STS = "
         "p.CARD_STS)"},
        {"person without a card in a card status",
         "select count(*) from PERSONNEL p where p.CLI_N is null and p.CARD_STS <> 0"},
    };
    QStringList out = cardInvariantBreaches(database);
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const Check& c : checks)
        if (const int n = db::scalar(tr, QString::fromLatin1(c.sql)).toInt(); n != 0)
            out << QStringLiteral("%1: %2 rows").arg(QString::fromLatin1(c.what)).arg(n);
    // A free card is blocked and has no open period; read whole, as neither
    // PERSONNEL nor HIST_PCARD has an index on CLI_N.
    QSet<int> held, open;
    for (const QVariantList& r :
         db::selectAll(tr, QStringLiteral("select CLI_N from PERSONNEL where CLI_N is not null")))
        held.insert(r[0].toInt());
    for (const QVariantList& r : db::selectAll(
             tr, QStringLiteral("select CLI_N from HIST_PCARD where DATE_END is null and CLI_N is not null")))
        open.insert(r[0].toInt());
    for (const QVariantList& r : db::selectAll(tr, QStringLiteral("select N, LEVEL_KD from CLITAB"))) {
        const int n = r[0].toInt();
        if (!held.contains(n) && (r[1].toInt() != 32 || open.contains(n)))
            out << QStringLiteral("free card not blocked or with an open period: card %1").arg(n);
    }
    tr.commit();
    return out;
}

void verifyCardInvariants(db::Database& database)
{
    const QStringList breaches = cardInvariantBreaches(database);
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(QLatin1Char('\n'))));
}

} // namespace testsupport
