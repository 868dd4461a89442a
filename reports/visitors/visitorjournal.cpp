#include "reports/visitors/visitorjournal.h"

#include "core/TDMFirm.h"
#include "core/TMainDM.h"
#include "core/session.h"
#include "shared/db.h"
#include "shared/timefield.h"
#include "visitors/TDMBuro.h"

#include <algorithm>

namespace guestlog
{

namespace
{

QString joinNames(const QString& a, const QString& b, const QString& c)
{
    return a + QLatin1Char(' ') + b + QLatin1Char(' ') + c;
}

bool positive(const QVariant& v)
{
    return !v.isNull() && v.toInt() > 0;
}

QDateTime dateTimeOf(const QVariant& v)
{
    return v.isNull() ? QDateTime() : v.toDateTime();
}

} // namespace

QString timeText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd.MM.yy hh:mm"));
}

QString fileDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

PeriodResult reportPeriod(const TypedPeriod& typed)
{
    PeriodResult r;
    const QTime a = timefield::read(typed.t1).time;
    const QTime b = timefield::read(typed.t2).time;
    if (!a.isValid() || !b.isValid()) {
        r.error = QStringLiteral("Некорректно указано время!");
        return r;
    }
    if (!typed.d1.isValid() || !typed.d2.isValid()) {
        r.error = QStringLiteral("Некорректный период!");
        return r;
    }
    r.period = {QDateTime(typed.d1, a, Qt::UTC), QDateTime(typed.d2, b, Qt::UTC)};
    if (r.period.end < r.period.start)
        r.error = QStringLiteral("Некорректный период!");
    return r;
}

QDateTime afterMinute(const QDateTime& minute)
{
    const QTime t = minute.time();
    return QDateTime(minute.date(), QTime(t.hour(), t.minute()), Qt::UTC).addSecs(60);
}

QDate de1AfterDe2Exit(const QDate& de1, const QDate& de2)
{
    return de2.isValid() && (!de1.isValid() || de2 < de1) ? de2 : de1;
}

QString JournalStatement::sql() const
{
    return QStringList{QString::fromUtf8(sql::QCardLog),
                       QString::fromUtf8(form == PeriodForm::Open ? sql::PeriodOpen : sql::PeriodClosed),
                       filter.text, order}
        .join(QLatin1Char('\n'));
}

QVariantList JournalStatement::params() const
{
    return QVariantList{period.start, period.after()} + filter.params;
}

Clause plantScopeFilter(const TOperatorSession& session, std::optional<int> chosen,
                        const QList<Plant>& myPlants)
{
    Clause c;
    if (chosen) {
        c.add(QStringLiteral(" and (PLANT_ID=?)"), {*chosen});
    } else if (session.OperPlantId != 0 || session.IsSuperAdmin) {
        if (myPlants.isEmpty()) {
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

QList<int> eventList(const QList<int>& collectorEvents)
{
    QList<int> list{7, 8, 166, 167};
    list += collectorEvents;
    return list;
}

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

JournalRun::JournalRun(VisitorJournal& journal)
    : m_journal(journal),
      m_tr(std::make_unique<db::Transaction>(journal.database(), db::Transaction::ReadOnly))
{
    m_tr->start();
    QList<int> collectorEvents;
    for (const QVariantList& r : db::selectAll(*m_tr, QString::fromUtf8(sql::QEventR)))
        collectorEvents << r.value(0).toInt();
    QStringList marks;
    for (int n : eventList(collectorEvents)) {
        marks << QStringLiteral("?");
        m_eventParams << n;
    }
    m_eventLine = QStringLiteral("where (EV_N in (") + marks.join(QLatin1Char(',')) + QStringLiteral("))");
}

JournalRun::~JournalRun()
{
    m_queries.clear();
    if (m_tr->active())
        m_tr->commit();
}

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
    q.exec(statement.params());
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
            it = m_appliers.insert(applier, p ? joinNames(p->F_NAME, p->S_NAME, p->M_NAME) : QString());
        }
        if (!it->isEmpty())
            d.applicant = *it;
    }
    return d;
}

QString JournalRun::name(const char* sqlText, QHash<int, QString>& cache, int id)
{
    auto it = cache.constFind(id);
    if (it != cache.constEnd())
        return *it;
    db::Query& q = query(sqlText, QString::fromUtf8(sqlText));
    q.exec({id});
    const QString v = q.next() ? q.value(0).toString() : QString();
    q.close();
    cache.insert(id, v);
    return v;
}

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

std::optional<UseWindow> JournalRun::useWindow(const JournalRow& row, const QDateTime& bound)
{
    if (row.paper() || row.CARDCODE.isNull())
        return std::nullopt;
    UseWindow w;
    if (row.DT_RETURN.isValid()) {
        w.end = row.DT_RETURN;
    } else {
        db::Query& q = query(sql::QFindEnd, QString::fromUtf8(sql::QFindEnd));
        const QDateTime after = afterMinute(bound);
        q.exec({row.CARDCODE, row.DT, after});
        if (q.next()) {
            w.end = dateTimeOf(q.value(0));
        } else {
            w.end = after;
            w.endExcluded = true;
        }
        q.close();
    }
    db::Query& card = query(mdmsql::QFindCard, QString::fromUtf8(mdmsql::QFindCard));
    card.exec({row.CARDCODE});
    const bool found = card.next();
    if (found)
        w.cliN = card.value(0).toInt();
    card.close();
    if (!found)
        return std::nullopt;
    const QTime t = row.DT.time();
    w.start = QDateTime(row.DT.date(), QTime(t.hour(), t.minute()), Qt::UTC);
    return w;
}

QList<PassageEvent> JournalRun::events(const UseWindow& window, bool withDevice)
{
    const char* head = withDevice ? sql::QLogWithDevice : sql::QLogShort;
    const char* tail = window.endExcluded ? sql::QLogTailOpen : sql::QLogTail;
    // One prepared statement per head and tail.
    const char* key = withDevice ? (window.endExcluded ? "device, open" : "device")
                                 : (window.endExcluded ? "short, open" : "short");
    db::Query& q = query(key, QString::fromUtf8(head) + QLatin1Char('\n') + m_eventLine + QLatin1Char('\n') +
                                  QString::fromUtf8(tail));
    q.exec(m_eventParams + QVariantList{window.start, window.end, window.cliN});
    QList<PassageEvent> out;
    while (q.next()) {
        PassageEvent e;
        e.DT = dateTimeOf(q.value(1));
        e.EV_N = q.value(2).toInt();
        e.POBJ_N = q.value(3).toInt();
        if (withDevice) {
            e.POBJ_TEXT = q.value(4).toString();
            e.CLI_TEXT = q.value(5).toString();
        } else {
            e.CLI_TEXT = q.value(4).toString();
        }
        const std::optional<PassageKind> kind = passageKind(e.EV_N, e.POBJ_N, m_journal.collectors());
        if (!kind)
            continue;
        e.kind = *kind;
        out.append(e);
    }
    q.close();
    return out;
}

QString JournalRun::deviceName(int snsn)
{
    return name(mdmsql::QNameTurn, m_devices, snsn);
}

} // namespace guestlog
