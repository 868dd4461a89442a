/*
 * Turns guest pass rows into use windows and sorts logged passages into those windows.
 * VisitorJournal holds what outlives one report (session, enterprises, collectors), and a
 * JournalRun borrows it for a single read-only transaction with its own prepared queries and name
 * caches. A report builds a JournalStatement, gets its rows, passes them to useWindows, and passes
 * the windows to events, with capped available in between to cut them at a bound. Rows, windows
 * and event lists correspond by index, so a row without a window keeps an empty place instead of
 * being dropped. Period ends are handled as the first moment after the typed minute and compared
 * as excluded.
 */
#include "reports/visitors/visitorjournal.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "reports/passages/passages.h"
#include "shared/db.h"
#include "visitors/TDMBuro.h"

#include <algorithm>
#include <iterator>

namespace guestlog
{

namespace
{

// Empty parts are not skipped: with no middle name the result ends in a blank.
QString joinNames(const QString& a, const QString& b, const QString& c)
{
    return a + QLatin1Char(' ') + b + QLatin1Char(' ') + c;
}

// Null, zero and negative ids all count as no reference.
bool positive(const QVariant& v)
{
    return !v.isNull() && v.toInt() > 0;
}

QDateTime dateTimeOf(const QVariant& v)
{
    return v.isNull() ? QDateTime() : v.toDateTime();
}

// A null column becomes a default Timestamp, which useWindows tests with isValid() to tell an open
// pass from a returned one.
db::Timestamp exactOf(const QVariant& v)
{
    return v.isNull() ? db::Timestamp() : v.value<db::Timestamp>();
}

constexpr quint32 TicksPerMinute = 60 * db::Timestamp::TicksPerSecond;

// Cuts seconds and fractions off: 10:15:40 becomes 10:15:00 on the same date.
db::Timestamp minuteOf(const db::Timestamp& t)
{
    return {t.date, t.ticks - t.ticks % TicksPerMinute};
}

// The first moment after t.
db::Timestamp nextTick(const db::Timestamp& t)
{
    // The last tick of a day has no successor within that day, so it rolls over to tick 0 of the
    // next date.
    if (t.ticks + 1 < db::Timestamp::TicksPerDay)
        return {t.date, t.ticks + 1};
    return {t.date.addDays(1), 0};
}

using passages::earlier;

} // namespace

// The start is always included. With the end at 18:00, an event at exactly 18:00 is held unless
// endExcluded is set.
bool UseWindow::holds(const db::Timestamp& at) const
{
    if (earlier(at, start))
        return false;
    return endExcluded ? earlier(at, end) : !earlier(end, at);
}

QString timeText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd.MM.yy hh:mm"));
}

QString fileDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Times are checked before dates, so when both are bad the message is about the time. Start equal
// to end is accepted and covers that one minute, because after() adds a minute to the end. When
// the end precedes the start the period is still filled in, so callers must test ok() and not the
// period.
PeriodResult reportPeriod(const TypedPeriod& typed)
{
    PeriodResult r;
    if (!typed.t1.isValid() || !typed.t2.isValid()) {
        r.error = QStringLiteral("Некорректно указано время!");
        return r;
    }
    if (!typed.d1.isValid() || !typed.d2.isValid()) {
        r.error = QStringLiteral("Некорректный период!");
        return r;
    }
    r.period = {QDateTime(typed.d1, typed.t1, Qt::UTC), QDateTime(typed.d2, typed.t2, Qt::UTC)};
    if (r.period.end < r.period.start)
        r.error = QStringLiteral("Некорректный период!");
    return r;
}

QDateTime afterMinute(const QDateTime& minute)
{
    // Seconds are dropped before adding the minute, so 17:30 and 17:30:45 both give 17:31:00. UTC
    // has no clock changes, so 60 seconds later is always the next wall-clock minute.
    const QTime t = minute.time();
    return QDateTime(minute.date(), QTime(t.hour(), t.minute()), Qt::UTC).addSecs(60);
}

// The condition covers the whole expression before the question mark: DE1 changes when DE2 is
// valid and DE1 is either invalid or later. An invalid DE2 leaves DE1 alone.
QDate de1AfterDe2Exit(const QDate& de1, const QDate& de2)
{
    return de2.isValid() && (!de1.isValid() || de2 < de1) ? de2 : de1;
}

// In the Open form the period line leaves a bracket open that the filter text has to close; in the
// Closed form the filter continues with " and". The form and the filter must therefore be chosen
// together, or the brackets do not balance.
QString JournalStatement::sql() const
{
    return QStringList{QString::fromUtf8(sql::QCardLog),
                       QString::fromUtf8(form == PeriodForm::Open ? sql::PeriodOpen : sql::PeriodClosed),
                       filter.text, order}
        .join(QLatin1Char('\n'));
}

// The values follow the order of the "?" in sql(): the two period bounds first, then those of the
// filter. Moving a line of the statement means moving its values here too.
QVariantList JournalStatement::params() const
{
    return QVariantList{period.start, period.after()} + filter.params;
}

// The text starts with " and" so that it can follow a period condition directly. Three enterprises
// give " and (PLANT_ID in (?,?,?))" with three ids in the same order.
Clause plantScopeFilter(const TOperatorSession& session, std::optional<int> chosen,
                        const QList<Plant>& myPlants)
{
    Clause c;
    if (chosen) {
        c.add(QStringLiteral(" and (PLANT_ID=?)"), {*chosen});
    } else if (session.OperPlantId != 0 || session.IsSuperAdmin) {
        if (myPlants.isEmpty()) {
            // An empty "in ()" is not valid SQL, so a condition that is never true takes its
            // place.
            c.add(QStringLiteral(" and (1=0)"));
        } else {
            QStringList marks;
            QVariantList ids;
            for (const Plant& p : myPlants) {
                marks << QStringLiteral("?");
                ids << p.id;
            }
            c.add(QStringLiteral(" and (PLANT_ID in (") + marks.join(QLatin1Char(',')) + QStringLiteral("))"),
                  ids);
        }
    } else {
        c.add(QStringLiteral(" and (PLANT_ID=0)"));
    }
    return c;
}

QString JournalRow::fio() const
{
    return joinNames(FAMNAME, GIVENNAME, MIDNAME);
}

QString passText(const JournalRow& row)
{
    if (row.paper())
        return QStringLiteral("Разовый пропуск ") + row.CARDCODE.toString();
    // Excel takes a leading apostrophe as a text mark, which keeps a card number from being turned
    // into a numeric value and losing leading zeros.
    return QLatin1Char('\'') + row.CARDNUM;
}

QString orderWayText(const QString& wrphone)
{
    if (wrphone == QLatin1String("W"))
        return QStringLiteral("письменно");
    if (wrphone == QLatin1String("P"))
        return QStringLiteral("по телефону");
    return {};
}

// Works on its own copy and leaves empty entries empty. For a bound of 17:30 the limit is 17:31:00
// excluded: a window ending at 17:31:00 or later is cut to it, one ending at 17:30:59 stays as it
// is. Starts are not moved, so a window starting at or after the limit holds nothing.
QList<std::optional<UseWindow>> capped(QList<std::optional<UseWindow>> windows, const QDateTime& bound)
{
    const db::Timestamp after = db::Timestamp::fromDateTime(afterMinute(bound));
    for (std::optional<UseWindow>& w : windows)
        if (w && !earlier(w->end, after)) {
            w->end = after;
            w->endExcluded = true;
        }
    return windows;
}

QList<int> eventList(const QList<int>& collectorEvents)
{
    // These numbers must agree with EntryEvents and ExitEvents: the list is what the log scan is
    // given, and passageKind then sorts what comes back.
    QList<int> list{7, 8, 166, 167};
    list += collectorEvents;
    return list;
}

// Entries and exits are decided first, whatever the device. A collector matches on device and
// event number together, so its event number at another device gives no kind.
std::optional<PassageKind> passageKind(int evN, int pobjN, const QList<cardhold::Collector>& collectors)
{
    if (std::ranges::find(EntryEvents, evN) != std::end(EntryEvents))
        return PassageKind::Entry;
    if (std::ranges::find(ExitEvents, evN) != std::end(ExitEvents))
        return PassageKind::Exit;
    for (const cardhold::Collector& c : collectors)
        if (c.snsn == pobjN && c.evN == evN)
            return PassageKind::CollectorExit;
    return std::nullopt;
}

// The database and the session are kept by reference and must outlive this object; the enterprises
// are kept as an own copy.
VisitorJournal::VisitorJournal(db::Database& database, const TOperatorSession& session, QList<Plant> myPlants)
    : m_db(database), m_session(session), m_plants(std::move(myPlants)),
      m_collectors(cardhold::read(database))
{
}

VisitorJournal::~VisitorJournal() = default;

Clause VisitorJournal::plantScope(std::optional<int> chosen) const
{
    return plantScopeFilter(m_session, chosen, m_plants);
}

QString VisitorJournal::plantName(const QVariant& plantId) const
{
    if (!positive(plantId))
        return {};
    for (const Plant& p : m_plants)
        if (p.id == plantId.toInt())
            return p.name;
    return {};
}

// The transaction has to be started before the collector events are read through it. The journal
// is kept by reference and must outlive the run.
JournalRun::JournalRun(VisitorJournal& journal)
    : m_journal(journal),
      m_tr(std::make_unique<db::Transaction>(journal.database(), db::Transaction::ReadOnly))
{
    m_tr->start();
    QList<int> collectorEvents;
    for (const QVariantList& r : db::selectAll(*m_tr, QString::fromUtf8(sql::QEventR)))
        collectorEvents << r.value(0).toInt();
    m_events = eventList(collectorEvents);
}

JournalRun::~JournalRun()
{
    // The prepared queries were built on this transaction, so they are released before it is
    // committed.
    m_queries.clear();
    // An exception leaving a destructor would end the program, so a failed commit is swallowed
    // here.
    try {
        if (m_tr->active())
            m_tr->commit();
    } catch (const db::Error&) {
        // Read-only: after a cancelled read the guard's rollback ends it.
    }
}

// The key is compared as a pointer, not as text, so callers must pass the same constant each time
// to reuse a prepared query. The shared pointer keeps the returned reference valid when the hash
// grows.
db::Query& JournalRun::query(const char* key, const QString& text)
{
    auto it = m_queries.find(key);
    if (it == m_queries.end())
        it = m_queries.insert(key, std::make_shared<db::Query>(*m_tr, text));
    return **it;
}

QList<JournalRow> JournalRun::rows(const JournalStatement& statement)
{
    db::Query q(*m_tr, statement.sql());
    // The issue and return times are asked for in exact form because exactOf reads them as
    // db::Timestamp, and the window limits are compared to the tick.
    q.setExactTimestamps(true);
    q.exec(statement.params());
    // The statement selects "*", so the positions are found by name, once before the loop and not
    // for each row.
    const auto col = [&q](const char* name) { return q.columnIndex(QString::fromLatin1(name)); };
    const int cN = col("N"), cDT = col("DT"), cDeptOrRent = col("DEPTORENT"), cFam = col("FAMNAME"),
              cGiven = col("GIVENNAME"), cMid = col("MIDNAME"), cNum = col("CARDNUM"),
              cCode = col("CARDCODE"), cReason = col("REASON"), cReasonId = col("REASON_ID"),
              cDep = col("DEPARTMENT_ID"), cOrg = col("ORG_ID"), cPlant = col("PLANT_ID"),
              cNick = col("NICKNAME"), cRet = col("DT_RETURN"), cOperR = col("FIO_OPER_RETURN"),
              cWr = col("WRPHONE"), cComm = col("COMM"), cAppl = col("FIO_APPLIER"), cBlank = col("BLANK");
    QList<JournalRow> out;
    while (q.next()) {
        JournalRow r;
        r.N = q.value(cN).toInt();
        r.issued = exactOf(q.value(cDT));
        r.DT = dateTimeOf(q.value(cDT));
        r.DEPTORENT = q.value(cDeptOrRent).toString();
        r.FAMNAME = q.value(cFam).toString();
        r.GIVENNAME = q.value(cGiven).toString();
        r.MIDNAME = q.value(cMid).toString();
        r.CARDNUM = q.value(cNum).toString();
        r.CARDCODE = q.value(cCode);
        r.REASON = q.value(cReason).toInt();
        r.REASON_ID = q.value(cReasonId);
        r.DEPARTMENT_ID = q.value(cDep);
        r.ORG_ID = q.value(cOrg);
        r.PLANT_ID = q.value(cPlant);
        r.NICKNAME = q.value(cNick).toString();
        r.returned = exactOf(q.value(cRet));
        r.DT_RETURN = dateTimeOf(q.value(cRet));
        r.FIO_OPER_RETURN = q.value(cOperR).toString();
        r.WRPHONE = q.value(cWr).toString();
        r.COMM = q.value(cComm).toString();
        r.FIO_APPLIER = q.value(cAppl).toString();
        r.BLANK = q.value(cBlank);
        out.append(r);
    }
    q.close();
    return out;
}

// REASON decides where the details come from: 1 reads a list visitor, 2 a pass request, and
// anything else leaves them empty. For a list visitor the applicant's name stored in the row wins,
// and the applier id is followed only when that name is empty. For a pass request the row's name
// is not consulted.
VisitorDetails JournalRun::details(const JournalRow& row)
{
    VisitorDetails d;
    int applier = 0;
    if (row.REASON == 1) {
        if (!row.FIO_APPLIER.isEmpty())
            d.applicant = row.FIO_APPLIER;
        if (!row.REASON_ID.isNull()) {
            if (const std::optional<TDMBuro::ListVisitor> v =
                    TDMBuro::listVisitor(*m_tr, row.REASON_ID.toInt())) {
                d.passport = v->PASSPORT;
                d.job = v->NAMESPEC;
                if (row.FIO_APPLIER.isEmpty() && !v->APPLIER.isNull())
                    applier = v->APPLIER.toInt();
            }
        }
    } else if (row.REASON == 2) {
        if (!row.REASON_ID.isNull()) {
            if (const std::optional<TDMBuro::PassRequest> z =
                    TDMBuro::passRequest(*m_tr, row.REASON_ID.toInt())) {
                d.passport = z->PASSPORT;
                d.job = z->JOB;
                if (!z->APPLIER.isNull())
                    applier = z->APPLIER.toInt();
            }
        }
    }
    if (applier > 0) {
        auto it = m_appliers.constFind(applier);
        if (it == m_appliers.constEnd()) {
            const std::optional<TDMBuro::Applier> p = TDMBuro::applier(*m_tr, applier);
            // An applier that is not found is cached as an empty string, so it is not searched for
            // again and leaves the applicant unset.
            it = m_appliers.insert(applier, p ? joinNames(p->F_NAME, p->S_NAME, p->M_NAME) : QString());
        }
        if (!it->isEmpty())
            d.applicant = *it;
    }
    return d;
}

// The constant sqlText serves as both the query key and the query text. Ids without a row are
// cached as empty names too. Each caller passes a separate cache, since the same id means
// different things in different tables.
QString JournalRun::name(const char* sqlText, QHash<int, QString>& cache, int id)
{
    auto it = cache.constFind(id);
    if (it != cache.constEnd())
        return *it;
    db::Query& q = query(sqlText, QString::fromUtf8(sqlText));
    q.exec({id});
    const QString v = q.next() ? q.value(0).toString() : QString();
    // Closed after each look-up, because the same prepared query is executed again for the next
    // id.
    q.close();
    cache.insert(id, v);
    return v;
}

// A positive ORG_ID replaces the whole text, enterprise prefix included, so the prefix appears
// with departments only: "North/ Stores".
QString JournalRun::placeDepartmentFirst(const JournalRow& row)
{
    QString place;
    if (positive(row.DEPARTMENT_ID)) {
        place = name(orgsql::QFNDep, m_deps, row.DEPARTMENT_ID.toInt());
        const QString plant = m_journal.plantName(row.PLANT_ID);
        if (!plant.isEmpty())
            place = plant + QStringLiteral("/ ") + place;
    }
    if (positive(row.ORG_ID))
        place = name(orgsql::QFNOrg, m_orgs, row.ORG_ID.toInt());
    return place;
}

// Unlike placeDepartmentFirst, an id is looked up whenever it is not null, and the enterprise also
// precedes an organisation: "North / Stores / Smith". The separator before the applicant stays
// even when the applicant is empty.
QString JournalRun::placeWithApplicant(const JournalRow& row, const QString& applicant)
{
    QString place;
    if (!row.DEPARTMENT_ID.isNull())
        place = name(orgsql::QFNDep, m_deps, row.DEPARTMENT_ID.toInt());
    if (!row.ORG_ID.isNull())
        place = name(orgsql::QFNOrg, m_orgs, row.ORG_ID.toInt());
    QString text = place + QStringLiteral(" / ") + applicant;
    const QString plant = m_journal.plantName(row.PLANT_ID);
    if (!plant.isEmpty())
        text = plant + QStringLiteral(" / ") + text;
    return text;
}

// A window ends at the card's return, else at its next issue, else at the bound. Next issues and
// earlier returns are read in bulk for all rows and grouped by card, and then each row picks its
// own by binary search. Both statements order by card and time, and upper_bound relies on that.
QList<std::optional<UseWindow>> JournalRun::useWindows(const QList<JournalRow>& rows, const QDateTime& bound)
{
    const db::Timestamp after = db::Timestamp::fromDateTime(afterMinute(bound));
    // The next issues: every issue after the earliest open one, by card.
    std::optional<db::Timestamp> earliest;
    // Rows already returned need no next issue, so the earliest open issue is a sufficient lower
    // limit; with no open row the read is skipped.
    for (const JournalRow& row : rows)
        if (!row.paper() && !row.CARDCODE.isNull() && !row.returned.isValid() && row.issued.isValid() &&
            (!earliest || earlier(row.issued, *earliest)))
            earliest = row.issued;
    QHash<qint64, QList<db::Timestamp>> issues;
    if (earliest) {
        db::Query q(*m_tr, QString::fromUtf8(sql::QNextIssues));
        q.setExactTimestamps(true);
        q.exec({QVariant::fromValue(*earliest), QVariant::fromValue(after)});
        while (q.next())
            issues[q.value(0).toLongLong()].append(exactOf(q.value(1)));
    }
    // The returns from the first issue's minute to the last issue, by card:
    // a card given back and issued again in one minute.
    std::optional<db::Timestamp> first;
    std::optional<db::Timestamp> last;
    for (const JournalRow& row : rows) {
        if (row.paper() || row.CARDCODE.isNull() || !row.issued.isValid())
            continue;
        if (!first || earlier(row.issued, *first))
            first = row.issued;
        if (!last || earlier(*last, row.issued))
            last = row.issued;
    }
    QHash<qint64, QList<db::Timestamp>> returns;
    if (first) {
        db::Query q(*m_tr, QString::fromUtf8(sql::QPriorReturns));
        q.setExactTimestamps(true);
        // The lower limit is a whole minute because a return before the first issue's minute
        // cannot move the start of any window.
        q.exec({QVariant::fromValue(minuteOf(*first)), QVariant::fromValue(*last)});
        while (q.next())
            returns[q.value(0).toLongLong()].append(exactOf(q.value(1)));
    }
    QHash<qint64, std::optional<int>> cards;
    QList<std::optional<UseWindow>> out;
    out.reserve(rows.size());
    for (const JournalRow& row : rows) {
        if (row.paper() || row.CARDCODE.isNull() || !row.issued.isValid()) {
            // The empty entry keeps the result aligned with the rows.
            out.append(std::nullopt);
            continue;
        }
        const qint64 code = row.CARDCODE.toLongLong();
        UseWindow w;
        if (row.returned.isValid()) {
            w.end = row.returned;
        } else {
            const QList<db::Timestamp>& next = issues[code];
            // Finds the first issue strictly later than this one, so the row's own issue is never
            // taken as its end.
            const auto it = std::ranges::upper_bound(next, row.issued, earlier);
            if (it != next.end()) {
                w.end = *it;
            } else {
                w.end = after;
                w.endExcluded = true;
            }
        }
        auto card = cards.constFind(code);
        // A card without a row is remembered as an empty value, so several passes on one card cost
        // one query.
        if (card == cards.constEnd()) {
            db::Query& q = query(mdmsql::QFindCard, QString::fromUtf8(mdmsql::QFindCard));
            q.exec({row.CARDCODE});
            std::optional<int> n;
            if (q.next())
                n = q.value(0).toInt();
            q.close();
            card = cards.insert(code, n);
        }
        if (!*card) {
            out.append(std::nullopt);
            continue;
        }
        w.cliN = **card;
        w.start = minuteOf(row.issued);
        // The previous holder's last moment is his return: the window
        // starts after it.
        const QList<db::Timestamp>& back = returns[code];
        // Steps back to the latest return at or before this issue. Issued at 10:15:40 after a
        // return at 10:15:20, the window starts one tick after 10:15:20; after a return at
        // 10:14:50 it keeps 10:15:00.
        if (auto it = std::ranges::upper_bound(back, row.issued, earlier); it != back.begin()) {
            const db::Timestamp returned = *std::prev(it);
            if (!earlier(returned, w.start))
                w.start = nextTick(returned);
        }
        out.append(w);
    }
    return out;
}

// Splits the windows into two groups by how far they reach, scans the log once for each group in
// use, and hands each event to the windows of its card. Without any window it returns empty lists,
// one per entry, and does not touch the log.
QList<QList<PassageEvent>> JournalRun::events(const QList<std::optional<UseWindow>>& windows, bool withDevice,
                                              const Progress& progress)
{
    QList<QList<PassageEvent>> out(windows.size());
    // Windows ending more than a day after the latest start reach far.
    std::optional<db::Timestamp> lastStart;
    for (const std::optional<UseWindow>& w : windows)
        if (w && (!lastStart || earlier(*lastStart, w->start)))
            lastStart = w->start;
    if (!lastStart)
        return out;
    // With the latest start on 5 March at 10:00 the reach is 6 March at 10:00. A window ending on
    // 20 March goes to the far group, so the near scan does not have to run on to that date.
    const db::Timestamp reach{lastStart->date.addDays(1), lastStart->ticks};
    // One read for the windows within reach; one for those beyond, of their
    // cards only.
    struct Read {
        QHash<int, QList<qsizetype>> byCard;
        std::optional<db::Timestamp> from, to;
        bool toExcluded = false;
        void add(const UseWindow& w, qsizetype i)
        {
            byCard[w.cliN].append(i);
            if (!from || earlier(w.start, *from))
                from = w.start;
            // The range grows to the latest end. When two windows end at the same moment and one
            // includes it, the read includes it as well; holds() still applies each window's own
            // rule.
            if (!to || earlier(*to, w.end) || (*to == w.end && !w.endExcluded)) {
                toExcluded = w.endExcluded && (!to || earlier(*to, w.end));
                to = w.end;
            }
        }
    };
    Read near;
    Read far;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const std::optional<UseWindow>& w = windows[i];
        if (w)
            (earlier(reach, w->end) ? far : near).add(*w, i);
    }
    progress.item(QString::fromUtf8(passages::ReadingText));
    const QList<cardhold::Collector>& collectors = m_journal.collectors();
    const auto read = [&](const Read& r, const QList<int>& cards) {
        passages::scan(
            *m_tr, m_events, *r.from, *r.to, r.toExcluded, withDevice,
            [&](const passages::LoggedEvent& logged, const db::Timestamp& at) {
                // Events of cards outside this group are skipped, so the result does not depend on
                // the scan narrowing by card.
                const auto card = r.byCard.constFind(logged.cliN);
                if (card == r.byCard.constEnd())
                    return;
                const std::optional<PassageKind> kind = passageKind(logged.event, logged.pobjN, collectors);
                if (!kind)
                    return;
                PassageEvent e;
                e.DT = logged.dt;
                e.EV_N = logged.event;
                e.POBJ_N = logged.pobjN;
                e.POBJ_TEXT = logged.pobjText;
                e.CLI_TEXT = logged.cliText;
                e.kind = *kind;
                for (qsizetype i : *card)
                    if (windows[i]->holds(at))
                        out[i].append(e);
            },
            cards);
    };
    // Each window sits in exactly one group, so the two scans cannot add the same logged event to
    // a window twice. An unset from marks a group without windows.
    for (const Read* r : {&near, &far})
        if (r->from)
            read(*r, r->byCard.keys());
    return out;
}

QString JournalRun::deviceName(int snsn)
{
    return name(mdmsql::QNameTurn, m_devices, snsn);
}

} // namespace guestlog
