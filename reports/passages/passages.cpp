/*
 * Reads passages from LOGTAB in two ways. For one person, cardsHeld finds the holdings, params
 * clips them to the period and supplies the values for the card lines that statement repeats, and
 * read runs the two together, so both must work from the same list. scan reads a span once and
 * passes its rows to a callback. Both log reads run under a StopWatch, so a stop request reaches
 * the engine's work as well as the fetch loop.
 */
#include "reports/passages/passages.h"

#include "core/data/TMainDM.h"
#include "shared/db.h"
#include "shared/dbstop.h"
#include "shared/termination.h"

#include <QSet>

namespace passages
{

Period days(const QDate& d1, const QDate& d2)
{
    // UTC has no clock changes, so a day is 24 hours long here. 1 May to 3 May gives 1 May 00:00
    // up to 4 May 00:00.
    return {QDateTime(d1, QTime(0, 0), Qt::UTC), QDateTime(d2.addDays(1), QTime(0, 0), Qt::UTC)};
}

db::Timestamp Period::lastExact() const
{
    // Relies on end being a midnight, as days makes it: an end of 4 May 00:00 gives 3 May with its
    // last tick.
    return {end.date().addDays(-1), db::Timestamp::TicksPerDay - 1};
}

QList<Holding> cardsHeld(db::Transaction& tr, int userId, const Period& period)
{
    db::Query q(tr, QString::fromUtf8(mdmsql::QFCard));
    q.setExactTimestamps(true);
    q.exec({userId, QVariant::fromValue(period.lastExact()), period.start});
    QList<Holding> held;
    while (q.next()) {
        const QVariant cli = q.value(QStringLiteral("CLI_N"));
        // A null card number would turn into 0 and be searched for as card 0.
        if (cli.isNull())
            continue;
        held.append({cli.toInt(), q.value(QStringLiteral("DATE_START")).value<db::Timestamp>(),
                     q.value(QStringLiteral("DATE_END")).value<db::Timestamp>()});
    }
    q.close();
    return held;
}

Clipped clip(const Holding& h, const Period& period)
{
    // An invalid bound falls back to the period's. For 1 to 3 May, a card held since 2 May 10:00
    // and not yet returned gives 2 May 10:00 to 4 May 00:00.
    const db::Timestamp start = db::Timestamp::fromDateTime(period.start);
    const db::Timestamp end = db::Timestamp::fromDateTime(period.end);
    return {h.start.isValid() && earlier(start, h.start) ? h.start : start,
            h.end.isValid() && earlier(h.end, end) ? h.end : end};
}

QString statement(int cards, bool permitted)
{
    QString s = QString::fromUtf8(sql::QMoveHead) +
                QString::fromUtf8(permitted ? sql::QMoveEventsPermitted : sql::QMoveEvents) +
                QStringLiteral(" and (");
    // Two cards give "(line or line)"; none would leave empty brackets, so read returns before it
    // gets here.
    for (int i = 0; i < cards; ++i) {
        if (i > 0)
            s += QStringLiteral(" or ");
        s += QString::fromUtf8(sql::QMoveCard);
    }
    return s + QStringLiteral(") ") + QString::fromUtf8(sql::QMoveOrder);
}

QVariantList params(const QList<Holding>& held, const Period& period)
{
    QVariantList p;
    for (const Holding& h : held) {
        const Clipped c = clip(h, period);
        // Four values in the order of QMoveCard's marks. The last keeps out an event at the
        // closing midnight itself, which an included until would let in.
        p << h.cliN << QVariant::fromValue(c.from) << QVariant::fromValue(c.until) << period.end;
    }
    return p;
}

QList<Passage> read(db::Transaction& tr, const QList<Holding>& held, const Period& period, bool permitted)
{
    QList<Passage> out;
    if (held.isEmpty())
        return out;
    // A stop request cancels the engine's sort and is asked between rows.
    stopIfRequested();
    db::StopWatch watch(tr.database());
    try {
        db::Query q(tr, statement(static_cast<int>(held.size()), permitted));
        q.exec(params(held, period));
        while (q.next()) {
            if (out.size() % 4096 == 4095)
                stopIfRequested();
            out.append({q.value(0).toLongLong(), q.value(1).toDateTime(), q.value(2).toInt(),
                        q.value(3).toInt(), q.value(4).toString(), q.value(5).toString()});
        }
        q.close();
    } catch (const db::Error&) {
        // A statement cancelled by a stop request also ends in db::Error, so the error goes
        // through StopWatch.
        db::StopWatch::rethrow();
    }
    return out;
}

bool earlier(const db::Timestamp& a, const db::Timestamp& b)
{
    return a.date < b.date || (a.date == b.date && a.ticks < b.ticks);
}

void scan(db::Transaction& tr, const QList<int>& events, const db::Timestamp& from, const db::Timestamp& to,
          bool toExcluded, bool withPoint,
          const std::function<void(const LoggedEvent& e, const db::Timestamp& at)>& take,
          const QList<int>& cards)
{
    // Three values give "?,?,?". Values are bound by position, so they must be added in the order
    // of the marks in the text: events, cards, span.
    const auto marked = [](const QList<int>& values, QVariantList& params) {
        QStringList marks;
        for (int n : values) {
            marks << QStringLiteral("?");
            params << n;
        }
        return marks.join(QLatin1Char(','));
    };
    // The engine compares a row with every card of a list in turn: a long
    // list costs more on each row read than fetching the row, so past a few
    // cards they are kept here instead.
    constexpr qsizetype CardsInStatement = 16;
    // An empty list counts as listed, so nothing narrows the read by card. 16 cards go into the
    // statement, 17 into kept.
    const bool listed = cards.size() <= CardsInStatement;
    const QSet<int> kept = listed ? QSet<int>() : QSet<int>(cards.begin(), cards.end());
    QVariantList params;
    QString text = QString::fromUtf8(withPoint ? sql::QScanHeadWithPoint : sql::QScanHead) +
                   QStringLiteral("\nwhere (EV_N in (") + marked(events, params) + QStringLiteral("))\n");
    if (!cards.isEmpty() && listed)
        text += QStringLiteral("and (CLI_N in (") + marked(cards, params) + QStringLiteral("))\n");
    params << QVariant::fromValue(from) << QVariant::fromValue(to);
    text += QString::fromUtf8(toExcluded ? sql::QScanSpanOpen : sql::QScanSpan);
    stopIfRequested();
    db::StopWatch watch(tr.database());
    try {
        db::Query q(tr, text);
        q.setExactTimestamps(true);
        q.exec(params);
        int fetched = 0;
        // One object serves all rows, so take must copy what it wants to keep.
        LoggedEvent e;
        while (q.next()) {
            // Counts the rows fetched, not those handed over, so a stop is noticed even when few
            // cards match.
            if (++fetched % 4096 == 0)
                stopIfRequested();
            if (q.isNull(4))
                continue;
            e.cliN = q.value(4).toInt();
            if (!listed && !kept.contains(e.cliN))
                continue;
            const db::Timestamp at = q.value(1).value<db::Timestamp>();
            e.n = q.value(0).toLongLong();
            e.dt = at.toDateTime();
            e.event = q.value(2).toInt();
            e.pobjN = q.value(3).toInt();
            e.cliText = q.value(5).toString();
            if (withPoint)
                e.pobjText = q.value(6).toString();
            take(e, at);
        }
    } catch (const db::Error&) {
        db::StopWatch::rethrow();
    }
}

QString kindWord(int event)
{
    switch (event) {
    case Entry:
        return QStringLiteral("вход");
    case Exit:
        return QStringLiteral("выход");
    case VehicleEntry:
        return QStringLiteral("въезд");
    case VehicleExit:
        return QStringLiteral("выезд");
    // Permitted entries and exits (9 and 10) end here too.
    default:
        return {};
    }
}

} // namespace passages
