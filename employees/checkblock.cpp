/*
 * Puts the final block on cards whose validity has run out. CheckBlock reads the candidates in a
 * short read-only transaction, then gives each expired one to Walker, which works in one
 * transaction a card, so a busy or failing card does not undo those before it. Walker reads card,
 * person and validity again before writing, as they may have changed since the look-up. The
 * outcome counts the rows read, blocked and skipped as busy; a card no longer due is in neither of
 * the last two.
 */
#include "employees/checkblock.h"

#include "core/cardmodel.h"
#include "shared/clock.h"

#include <QHash>

#include <optional>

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

// A candidate as the look-up saw it; expires only preselects, since write() reads the validity
// again.
struct Blocked {
    int cliN = 0;
    int userId = 0;
    QDateTime expires;
};

// The writes of one card, prepared once and run in one transaction a card.
class Walker
{
public:
    explicit Walker(db::Database& database)
        : m_tr(database), m_card(m_tr, QString::fromUtf8(checkblocksql::QLockCard)),
          m_person(m_tr, QString::fromUtf8(checkblocksql::QLockPerson)),
          m_expire(m_tr, QString::fromUtf8(checkblocksql::QExpire)),
          m_sts(m_tr, QString::fromUtf8(checkblocksql::QUpdSts)),
          m_endById(m_tr, QString::fromUtf8(checkblocksql::QEndHistById)),
          m_endByUser(m_tr, QString::fromUtf8(checkblocksql::QEndHistByUser)),
          m_gen(m_tr, QString::fromUtf8(checkblocksql::QGenHist)), m_hist(m_tr, QString::fromUtf8(checkblocksql::QHist))
    {
    }

    // The open periods of the cards, by card.
    void readOpenPeriods()
    {
        db::Transaction read(m_tr.database(), db::Transaction::ReadOnly);
        db::Query q(read, QString::fromUtf8(checkblocksql::QOpenHist));
        q.exec();
        // Column 1 is the card and column 0 the period's id; a card can have several open periods,
        // hence the list.
        while (q.next())
            m_open[q.value(1).toInt()].append(q.value(0).toInt());
        read.commit();
    }

    enum Result { Done, NotDue, Busy };
    Result block(const Blocked& b, const QDateTime& now)
    {
        m_tr.start();
        try {
            // NotDue is committed too: it wrote nothing, and the commit ends the transaction and
            // frees the locked rows.
            const Result done = write(b, now);
            m_tr.commit();
            return done;
        } catch (const db::Error& e) {
            rollback();
            // Only a lock conflict is turned into a result, so the walk goes on with the next
            // card. Any other error ends the whole run, with the cards committed earlier staying
            // blocked.
            if (e.isLockConflict())
                return Busy;
            throw;
        } catch (...) {
            rollback();
            throw;
        }
    }

private:
    void rollback()
    {
        if (!m_tr.active())
            return;
        try {
            m_tr.rollback();
        } catch (const db::Error&) {
            // The error that stopped the card is the one to report.
        }
    }

    // Locks and reads the card again; writes its final block when it is
    // still due.
    Result write(const Blocked& b, const QDateTime& now)
    {
        m_card.exec({b.cliN});
        const bool cardThere = m_card.next();
        const int level = cardThere ? m_card.value(0).toInt() : 0;
        m_card.close();
        m_person.exec({b.userId});
        std::optional<std::pair<int, int>> person;
        if (m_person.next())
            person = {m_person.value(0).toInt(), m_person.value(1).toInt()};
        m_person.close();
        m_expire.exec({b.cliN});
        // No validity row gives an invalid date, which the check below treats as not due.
        const QDateTime expires = m_expire.next() ? m_expire.value(0).toDateTime() : QDateTime();
        m_expire.close();
        // Changed since the look-up: issued anew, unblocked or extended.
        if (!cardThere || level != cardlevel::Blocked || !person || person->first != b.cliN ||
            (person->second != csIssued && person->second != csBlockedDelayed) || !expires.isValid() ||
            now < expires)
            return NotDue;
        // Reached only when the card's level is Blocked, the person still holds this very card as
        // csIssued or csBlockedDelayed, and the time has come: with expiry and now both at 10:00
        // the card is due.
        m_sts.exec({static_cast<int>(csBlocked), b.userId});
        for (int id : m_open.value(b.cliN))
            m_endById.exec({now, operText(), id});
        // The old periods are ended before the new row is inserted, so this statement, which goes
        // by person and card, cannot touch the new one.
        m_endByUser.exec({now, operText(), b.userId, b.cliN});
        const int histId = m_gen.scalar().toInt();
        m_hist.exec({histId, b.userId, b.cliN, now, static_cast<int>(csBlocked), operText()});
        return Done;
    }

    // Members are built in this order and destroyed in reverse, so m_tr must stay ahead of the
    // queries bound to it.
    db::Transaction m_tr;
    db::Query m_card;
    db::Query m_person;
    db::Query m_expire;
    db::Query m_sts;
    db::Query m_endById;
    db::Query m_endByUser;
    db::Query m_gen;
    db::Query m_hist;
    QHash<int, QList<int>> m_open;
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
    // Counts every row of the look-up, including those whose time has not come yet.
    out.read = static_cast<int>(rows.size());
    if (rows.isEmpty())
        return out;

    // Its destructor calls progress.end on every way out, also when a card's error is thrown
    // through the loop.
    struct Shown {
        const Progress& p;
        ~Shown()
        {
            if (p.end)
                p.end();
        }
    } shown{progress};
    if (progress.start)
        progress.start(progressCaption(), out.read);

    // Created at the first due card, so a run with none prepares no statements and reads no
    // periods.
    std::optional<Walker> walker;
    // One time for the whole run: all cards are judged by it and their history rows carry the same
    // moment.
    const QDateTime now = clock.now();
    for (const Blocked& b : rows) {
        if (b.expires.isValid() && now >= b.expires) {
            if (!walker) {
                walker.emplace(database);
                walker->readOpenPeriods();
            }
            switch (walker->block(b, now)) {
            case Walker::Done:
                ++out.blocked;
                break;
            case Walker::Busy:
                ++out.skipped;
                break;
            case Walker::NotDue:
                break;
            }
        }
        // Steps for each row, due or not, so that the count reaches the total given to start.
        if (progress.step)
            progress.step();
    }
    return out;
}

} // namespace checkblock
