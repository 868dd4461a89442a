/*
 * Compares each employee's card code in the old database with the card they point to in the new
 * one, and repairs pointers and issue periods. run() checks the date and owns the card change;
 * repair() reads a Snapshot, lets plan() turn it into one Step per employee without touching the
 * database, then locks, checks again and writes. The Fix of a step decides what is locked, which
 * periods are closed and what line is listed. Refusals come before the first write, and run()
 * commits as its last act, so an exception on the way leaves nothing stored.
 */
#include "tools/hadrell/repair.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardmodel.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/refusal.h"
#include "shared/termination.h"

#include <utility>

namespace hadrell
{

namespace
{

// Rows read between two stop requests asked.
constexpr int kRowsPerAsk = 1000;
// Employees written between two writes of the command rows.
constexpr int kCommandBatch = 1000;

// Between two units of a read: every kRowsPerAsk rows.
void askEvery(qint64 row)
{
    // Callers count from 1, so the first question comes at row 1000; a count of 0 would ask as
    // well.
    if (row % kRowsPerAsk == 0)
        stopIfRequested();
}

qint32 codeOf(const QVariant& v)
{
    // 0 stands for no code, and plan() does not look up an old code of 0, so cards with a NULL
    // code are never taken for a match.
    return v.isNull() ? 0 : v.toInt();
}

QList<Employee> readEmployees(db::Transaction& tr)
{
    QList<Employee> list;
    db::Query q(tr, QString::fromUtf8(sql::QPers));
    q.exec();
    while (q.next()) {
        // Column 4, TABN, is skipped: it is no part of Employee, so a changed TABN does not make
        // the second read in repair() differ.
        list.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(5).toInt(), q.value(6).toInt()});
        askEvery(list.size());
    }
    return list;
}

QString names(const Employee& e)
{
    return e.fName + QLatin1Char(' ') + e.sName + QLatin1Char(' ') + e.mName;
}

// The latest start of the open periods, per employee and card.
const char* const QOpenStarts =
    "select USER_ID, CLI_N, max(DATE_START) from HIST_PCARD where DATE_END is null group by USER_ID, CLI_N";

// Refuses when a period the steps close started after closeAt: it would end
// before it began.
void refuseEarlyClose(db::Transaction& tr, const QList<Step>& steps, const QDateTime& closeAt)
{
    // The query gives one row per employee and card; ofEmployee folds these into the latest start
    // over all cards of the employee. Repoint and Released close the periods of one card while
    // History closes those of every card, so each needs its own maximum.
    QHash<QPair<int, int>, QDateTime> ofCard;
    QHash<int, QDateTime> ofEmployee;
    db::Query q(tr, QString::fromUtf8(QOpenStarts));
    q.exec();
    while (q.next()) {
        const QDateTime start = q.value(2).toDateTime();
        const int userId = q.value(0).toInt();
        ofCard.insert({userId, q.value(1).toInt()}, start);
        QDateTime& latest = ofEmployee[userId];
        if (!latest.isValid() || start > latest)
            latest = start;
    }
    for (const Step& step : steps) {
        const Employee& e = step.employee;
        QDateTime start;
        if (step.fix == Fix::Repoint || step.fix == Fix::Released)
            start = ofCard.value({e.userId, e.cliN});
        else if (step.fix == Fix::History)
            start = ofEmployee.value(e.userId);
        // An invalid start means there is no open period to close. A start equal to closeAt
        // passes: with D = 5 March, a period begun on 5 March at 00:00 is accepted, one begun at
        // 09:00 is refused.
        if (start.isValid() && start > closeAt)
            throw Refusal(earlyDateText(closeAt.date(), names(e), start));
    }
}

} // namespace

QString operName()
{
    return QStringLiteral("переиндексация");
}

QString futureDateText()
{
    return QStringLiteral("Дата перезаливки БД не может быть больше сегодняшней!");
}

QString earlyDateText(const QDate& d, const QString& employee, const QDateTime& start)
{
    return QStringLiteral(
               "Дата перезаливки БД %1 раньше начала периода выдачи карты (%2 с %3)! Период не может "
               "закрыться раньше, чем начался.")
        .arg(d.toString(QStringLiteral("dd.MM.yyyy")), employee,
             start.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
}

std::optional<QString> dateRefusal(const QDate& d, const IClock& clock)
{
    // Today itself is accepted. An invalid date is refused too, with the same text as a future
    // one.
    if (d.isValid() && d <= clock.now().date())
        return std::nullopt;
    return futureDateText();
}

Snapshot readSnapshot(db::Transaction& newTr, db::Transaction& oldTr)
{
    Snapshot s;
    s.employees = readEmployees(newTr);
    {
        db::Query q(oldTr, QString::fromUtf8(sql::QFCard));
        q.exec();
        while (q.next()) {
            s.oldCodes.insert(q.value(0).toInt(), codeOf(q.value(1)));
            askEvery(s.oldCodes.size());
        }
    }
    {
        db::Query q(newTr, QString::fromUtf8(sql::QCards));
        q.exec();
        while (q.next()) {
            const int n = q.value(0).toInt();
            const qint32 code = codeOf(q.value(1));
            askEvery(s.codeByN.size() + 1);
            s.codeByN.insert(n, code);
            // The query has no order, so the lowest N is found by comparison: N 12 and then N 5,
            // both with code 700, leave 5.
            const auto found = s.lowestNByCode.constFind(code);
            if (found == s.lowestNByCode.cend() || n < *found)
                s.lowestNByCode.insert(code, n);
        }
    }
    {
        db::Query q(newTr, QString::fromUtf8(sql::QOpenHist));
        q.exec();
        for (qint64 row = 1; q.next(); ++row) {
            s.openPeriods.insert({q.value(0).toInt(), q.value(1).toInt()});
            askEvery(row);
        }
    }
    return s;
}

QList<Step> plan(const Snapshot& s)
{
    QList<Step> steps;
    steps.reserve(s.employees.size());
    for (const Employee& e : s.employees) {
        // An employee without a card in the old database is missing from the join and gets 0,
        // which leaves just the history check.
        Step step{e, s.oldCodes.value(e.userId, 0)};
        step.heldCode = s.codeByN.value(e.cliN, 0);
        // Old code 700 against a held card of code 650: if card 5 has code 700, the step becomes
        // Repoint to 5; if no card has it, NotFound. With equal codes the step stays None when an
        // open period for exactly the held card exists, otherwise it is History.
        if (step.oldCode != 0 && step.oldCode != step.heldCode) {
            const auto found = s.lowestNByCode.constFind(step.oldCode);
            if (found == s.lowestNByCode.cend()) {
                step.fix = Fix::NotFound;
            } else {
                step.fix = Fix::Repoint;
                step.target = *found;
            }
        } else if (!s.openPeriods.contains({e.userId, e.cliN})) {
            step.fix = Fix::History;
        }
        steps.append(step);
        askEvery(steps.size());
    }
    // The card each employee ends with. A not-found employee's pointer names
    // a card that holds someone else's code: it holds nobody back. Every
    // re-pointing onto a card that would end with two holders is left out,
    // and that employee stays on the card pointed to, which may crowd it in
    // turn: each left out once, so the pass is linear.
    QHash<int, int> holders;
    QHash<int, QList<qsizetype>> repointsTo;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        if (step.fix == Fix::Repoint) {
            ++holders[step.target];
            repointsTo[step.target].append(i);
        } else if (step.fix != Fix::NotFound) {
            ++holders[step.employee.cliN];
        }
    }
    QList<int> crowded;
    for (auto it = holders.cbegin(); it != holders.cend(); ++it)
        if (it.value() > 1)
            crowded.append(it.key());
    qint64 leftOut = 0;
    // Swap: A goes from 5 to 7 and B from 7 to 5, so each card counts one holder and both steps
    // stand. Chain: A goes from 5 to 7, but B keeps 7, and C goes to 5. Card 7 counts two, so A is
    // left out and returns to 5; that makes two on 5, so C is left out as well.
    while (!crowded.isEmpty()) {
        const int card = crowded.takeLast();
        // Taking the list out lets a card queued twice find nothing the second time, and leaves in
        // repointsTo just the re-pointings that still stand, which the Released check below relies
        // on.
        for (const qsizetype i : std::exchange(repointsTo[card], {})) {
            Step& step = steps[i];
            step.fix = Fix::LeftOut;
            --holders[card];
            if (++holders[step.employee.cliN] > 1)
                crowded.append(step.employee.cliN);
            askEvery(++leftOut);
        }
    }
    // A not-found employee lets go of a card that goes to the employee whose
    // code it holds.
    for (Step& step : steps) {
        if (step.fix == Fix::NotFound && !repointsTo.value(step.employee.cliN).isEmpty())
            step.fix = Fix::Released;
    }
    return steps;
}

QString listLine(const Step& step)
{
    const QString code = QString::number(step.oldCode);
    switch (step.fix) {
    case Fix::None:
        return {};
    case Fix::History:
        return names(step.employee) + QStringLiteral(" - ошибка в истории исправлена");
    case Fix::NotFound:
        return names(step.employee) + QStringLiteral(" - карта с кодом dec ") + code +
               QStringLiteral(" не найдена в новой БД");
    case Fix::Released:
        return names(step.employee) + QStringLiteral(" - карта с кодом dec ") + code +
               QStringLiteral(" не найдена в новой БД; карта с кодом dec ") + QString::number(step.heldCode) +
               QStringLiteral(", закрепленная за другим сотрудником, снята");
    case Fix::Repoint:
        return names(step.employee) + QStringLiteral(" - ошибка исправлена");
    case Fix::LeftOut:
        return names(step.employee) + QStringLiteral(" - карта с кодом dec ") + code +
               QStringLiteral(" закреплена за другим сотрудником, не исправлено");
    }
    return {};
}

QStringList repair(CardChange& change, db::Database& oldDb, const QDate& d, const Progress& progress)
{
    db::Transaction& tr = change.transaction();
    Snapshot s;
    {
        // The scope ends the old database's transaction before the locks and writes begin.
        db::Transaction oldTr(oldDb, db::Transaction::ReadOnly);
        oldTr.start();
        s = readSnapshot(tr, oldTr);
        oldTr.commit();
    }
    const QList<Step> steps = plan(s);
    // The count includes employees with nothing to repair, since the write loop also makes a step
    // for them.
    progress.begin(steps.size());

    // The rows of the employees it changes are locked first; then the list
    // read again must be the one planned on.
    for (const Step& step : steps)
        if (step.fix == Fix::Repoint || step.fix == Fix::History || step.fix == Fix::Released) {
            stopIfRequested();
            change.lockPerson(step.employee.userId);
        }
    // The comparison covers order, names, card and status. Any difference means the plan rests on
    // stale rows, so the run is refused instead of writing it.
    if (readEmployees(tr) != s.employees)
        throw Refusal(CardChange::changedText());

    // For D = 5 March the old period ends at 00:00 and the new one starts at 04:48 the same day,
    // so the two do not overlap.
    const QDateTime closeAt(d, QTime(0, 0), Qt::UTC);
    refuseEarlyClose(tr, steps, closeAt);
    const QDateTime openAt(d, QTime(4, 48), Qt::UTC);
    const QString oper = operName();
    QStringList lines;
    int repointed = 0;
    db::Query upd(tr, QString::fromUtf8(sql::QUpdPers));
    db::Query release(tr, QString::fromUtf8(sql::QReleasePers));
    for (const Step& step : steps) {
        const Employee& e = step.employee;
        CardIssuePeriod period{e.userId, e.cliN, openAt, e.status, oper};
        if (step.fix == Fix::Repoint) {
            upd.exec({step.target, e.userId});
            // Closing goes by employee and card together. In a swap the other employee may already
            // have an open period for this card, written earlier in the loop, and closing by card
            // alone would end it.
            cardperiod::closeOfHolder(tr, e.userId, e.cliN, closeAt, {}, oper);
            period.cliN = step.target;
            cardperiod::open(tr, period);
            // The old pointer may name a card that CLITAB does not have; such a card gets no
            // command row.
            if (s.codeByN.contains(e.cliN))
                change.touch(e.cliN);
            change.touch(step.target);
            // The command rows go in batches, so the commit is left with few.
            if (++repointed % kCommandBatch == 0)
                change.writeCommands();
        } else if (step.fix == Fix::History) {
            // Closing comes first; the other way round, closeAll would also end the period just
            // opened.
            cardperiod::closeAll(tr, e.userId, closeAt, {}, oper);
            cardperiod::open(tr, period);
        } else if (step.fix == Fix::Released) {
            release.exec({e.userId});
            cardperiod::closeOfHolder(tr, e.userId, e.cliN, closeAt, {}, oper);
            // No look-up is needed here: a released card is the target of a re-pointing, so it was
            // found in CLITAB.
            change.touch(e.cliN);
        }
        const QString line = listLine(step);
        if (!line.isEmpty())
            lines.append(line);
        stepOrStop(progress.step);
    }
    return lines;
}

QStringList run(db::Database& newDb, db::Database& oldDb, const QDate& d, const IClock& clock,
                const Progress& progress)
{
    // Checked here as well as in the window, so the rule holds for any caller.
    if (const std::optional<QString> refused = dateRefusal(d, clock))
        throw Refusal(*refused);
    CardChange change(newDb, NoticeSender{});
    QStringList lines = repair(change, oldDb, d, progress);
    // The last point at which a stop can still discard the whole run.
    stopIfRequested();
    change.commit();
    return lines;
}

} // namespace hadrell
