/*
 * Gives the final block to cards at level 32 whose validity has passed. CheckBlock reads the
 * candidates in a short read-only transaction, filters them by the clock and hands the due ones to
 * a Walker, which writes card after card through one reused query in its own transaction. Other
 * workstations may change a card between the read and the write, so the statement tests the
 * conditions again and may find it no longer due. Finished cards are committed in batches, and
 * also on a stop request.
 */
#include "employees/expiry/checkblock.h"

#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "shared/clock.h"
#include "shared/termination.h"

#include <QHash>
#include <QSet>

#include <optional>

QString checkblocksql::QBlockCard()
{
    // The parameters bind by position: holder, card, time, operator, by-card flag, in the order
    // Walker::block passes them. The guarded update decides the rest: unless it changes exactly
    // one row nothing else is written, and the final suspend still returns a row with done = 0.
    return QStringLiteral(
               "execute block (u integer = ?, n integer = ?, d date = ?, fio varchar(70) = ?, bycard "
               "smallint = "
               "?) returns (done smallint) as declare variable cell type of column PERSONNEL.CELLPOSITION; "
               "begin done = 0; "
               "update PERSONNEL p set p.CARD_STS = 2 where p.USER_ID = :u and p.CLI_N = :n and p.CARD_STS "
               "in "
               "(1, 3) and exists (select 1 from CLITAB c where c.N = :n and c.LEVEL_KD = 32) "
               "and exists (select 1 from CLI_EXPIRE e where e.CLI_N = :n and e.EXPDATETIME <= :d); "
               "if (row_count = 1) then begin "
               "if (bycard = 1) then update HIST_PCARD set DATE_END = :d, REASON = null, FIO_OPER_END = :fio "
               "where CLI_N = :n and DATE_END is null; "
               "else update HIST_PCARD set DATE_END = :d, REASON = null, FIO_OPER_END = :fio "
               "where USER_ID = :u and CLI_N = :n and DATE_END is null; "
               "select CELLPOSITION from PERSONNEL where USER_ID = :u into :cell; ") +
           cardrows::sql::periodInsert(QStringLiteral(":u, :n, :d, 2, null, null, :cell, :fio, null")) +
           QStringLiteral("; done = 1; end suspend; end");
}

namespace checkblock
{

QString operText()
{
    return QStringLiteral("истечение срока действия");
}

QString progressCaption()
{
    return QStringLiteral("Идет проверка на истечение срока действия карт ...");
}

namespace
{

struct Blocked {
    int cliN = 0;
    int userId = 0;
    QDateTime expires;
};

// The cards' final blocks, one statement a card, in one transaction that
// commits every CommitEvery cards, at the end, and before a failure is
// reported.
class Walker
{
public:
    explicit Walker(db::Database& database) : m_tr(database), m_block(m_tr, checkblocksql::QBlockCard()) {}

    // The cards with an open period of a person who is not their holder.
    void readOpenPeriods(const QList<Blocked>& due)
    {
        // Maps card to holder. With card 70 held by person 5, an open period of person 9 puts the
        // card in m_byCard; block() then passes bycard = 1 and that period is closed too.
        QHash<int, int> holder;
        for (const Blocked& b : due)
            holder.insert(b.cliN, b.userId);
        db::Transaction read(m_tr.database(), db::Transaction::ReadOnly);
        db::Query q(read, QString::fromUtf8(checkblocksql::QOpenHist));
        q.exec();
        while (q.next()) {
            const auto it = holder.constFind(q.value(1).toInt());
            if (it != holder.constEnd() && *it != q.value(2).toInt())
                m_byCard.insert(it.key());
        }
        read.commit();
    }

    enum Result { Done, NotDue, Busy };
    Result block(const Blocked& b, const QDateTime& now)
    {
        try {
            m_block.exec({b.userId, b.cliN, now, operText(), m_byCard.contains(b.cliN) ? 1 : 0});
            const bool done = m_block.next() && m_block.value(0).toInt() == 1;
            m_block.close();
            if (!done)
                return NotDue;
            // Cards really written count towards the batch: 1200 of them commit after 500 and
            // 1000, and the last 200 at the end of the pass.
            if (++m_pending >= CommitEvery)
                commit();
            return Done;
        } catch (const db::Error& e) {
            // A failed statement leaves nothing of its card behind.
            if (e.isLockConflict() && m_tr.active())
                return Busy;
            // No commit is tried on a lost connection; after other errors the cards already done
            // are committed before the error goes on.
            if (e.isConnectionLost())
                throw;
            commit();
            throw;
        }
    }

    void commit()
    {
        if (m_tr.active())
            m_tr.commit();
        m_pending = 0;
    }

private:
    static constexpr int CommitEvery = 500;

    // Declared before m_block, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    db::Transaction m_tr;
    db::Query m_block;
    QSet<int> m_byCard;
    int m_pending = 0;
};

} // namespace

Outcome CheckBlock(db::Database& database, const IClock& clock, const Progress& progress)
{
    Outcome out;
    QList<Blocked> rows;
    {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        db::Query q(tr, QString::fromUtf8(checkblocksql::QSelBlock));
        q.exec();
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(3).toDateTime()});
        q.close();
        tr.commit();
    }
    out.read = static_cast<int>(rows.size());
    if (rows.isEmpty())
        return out;

    struct Shown {
        const Progress& p;
        ~Shown() { p.finish(); }
    } shown{progress};
    progress.setCaption(progressCaption());
    progress.begin(out.read);

    // One time serves the whole pass: it chooses the due cards, is tested again in the statement
    // and becomes the closing time of the periods. A card expiring exactly now is due.
    const QDateTime now = clock.now();
    QList<Blocked> due;
    for (const Blocked& b : rows)
        if (b.expires.isValid() && now >= b.expires)
            due.append(b);
    std::optional<Walker> walker;
    if (!due.isEmpty()) {
        walker.emplace(database);
        walker->readOpenPeriods(due);
    }
    for (const Blocked& b : rows) {
        if (terminationRequested()) {
            // The program is ending: the cards done so far stay.
            if (walker)
                walker->commit();
            stopIfRequested();
        }
        // The same test with the same now as for due, so a row that passes here was in due and
        // walker holds a value.
        if (b.expires.isValid() && now >= b.expires) {
            switch (walker->block(b, now)) {
            case Walker::Done:
                ++out.blocked;
                break;
            case Walker::Busy:
                ++out.skipped;
                break;
            // No longer due when written, so counted neither as blocked nor as skipped.
            case Walker::NotDue:
                break;
            }
        }
        progress.next();
    }
    if (walker)
        walker->commit();
    return out;
}

} // namespace checkblock
