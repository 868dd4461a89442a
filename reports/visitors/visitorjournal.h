#pragma once
// The journal of guest passes (CARDLOG) as the three visitor reports read it:
// the period, the enterprise scope, the texts derived from a journal row, and
// the passage events (LOGTAB) of a guest card while its visitor held it.
// A report reads the log once for all its use windows (reports/passages),
// a window reaching far past the others by a read of its card alone, and
// hands each event to every window of its card that holds it.
//
// A VisitorJournal lives as long as its report window: it reads the card
// collectors (CARD_RETURN) once. A JournalRun is one report: a read-only
// transaction, the event list and the look-ups, prepared once.
//
// Values are always bound: filter texts carry "?" and their values travel
// with them. Time texts are "dd.mm.yy hh:nn". Times of issue, return and
// passage are compared as stored, to 1/10000 s.

#include "cards/cardhold.h"
#include "shared/db.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "shared/progress.h"

#include <functional>
#include <memory>
#include <optional>

struct TOperatorSession;

namespace guestlog
{

namespace sql
{
inline const char* const QCardLog = "select * from CARDLOG";
// pD1, pD2 (the first moment after the period); the filter line closes the
// bracket
inline const char* const PeriodOpen = "where ((DT>=?) and (DT<?)";
// pD1, pD2 (the first moment after the period); the filter line starts " and"
inline const char* const PeriodClosed = "where ((DT>=?) and (DT<?))";
// pD1, pD2 (the first moment after the bound): the card issues after the
// earliest one of the report, for the next issue of each card. A paper
// pass's number shares the code column and is no card's issue.
inline const char* const QNextIssues =
    "select CARDCODE, DT from CARDLOG\nwhere (CARDCODE is not null)\n"
    "and ((CARDNUM is null) or (CARDNUM<>'NoCard'))\nand ((DT>?) and (DT<?))\norder by CARDCODE, DT";
// pD1, pD2: the returns of guest cards from the first issue's minute to
// the last issue, by card, for the holder before each issue.
inline const char* const QPriorReturns =
    "select CARDCODE, DT_RETURN from CARDLOG\nwhere (CARDCODE is not null)\n"
    "and ((CARDNUM is null) or (CARDNUM<>'NoCard'))\nand ((DT_RETURN>=?) and (DT_RETURN<=?))\n"
    "order by CARDCODE, DT_RETURN";
inline const char* const QEventR = "select distinct EV_N\nfrom CARD_RETURN\norder by EV_N";
} // namespace sql

// The event numbers of an entry and of an exit.
constexpr int EntryEvents[] = {7, 166};
constexpr int ExitEvents[] = {8, 167};

// "dd.mm.yy hh:nn".
QString timeText(const QDateTime& moment);

// "dd.mm.yyyy", as dates stand in the reports' file names.
QString fileDate(const QDate& date);

// The first moment after a typed minute: the next minute (the next midnight
// after 23:59), so every second of the typed minute counts.
QDateTime afterMinute(const QDateTime& minute);

// Start and end as typed, each to the minute; the end's minute counts whole.
struct Period {
    QDateTime start;
    QDateTime end;
    QDateTime after() const { return afterMinute(end); }
};

// The period as the window's boxes hold it: the dates and the times (null:
// the box holds no time).
struct TypedPeriod {
    QDate d1;
    QTime t1{0, 0};
    QDate d2;
    QTime t2{23, 59};
};

// The report period from the date fields and the time boxes, or the message
// that stops the report: "Некорректно указано время!" (a box without a time,
// an empty one too) or "Некорректный период!" (an invalid date, or the end
// before the start).
struct PeriodResult {
    Period period;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
PeriodResult reportPeriod(const TypedPeriod& typed);

// Leaving DE2: DE1's new date (DE2's when that is earlier and valid).
QDate de1AfterDe2Exit(const QDate& de1, const QDate& de2);

// A statement part with its values, in the order of its "?".
struct Clause {
    QString text;
    QVariantList params;
    void add(const QString& more, const QVariantList& values = {})
    {
        text += more;
        params += values;
    }
};

enum class PeriodForm {
    Open,   // the visitor report and the entries-and-exits report
    Closed, // the selective report
};

// The four lines: select, period, filter, order.
struct JournalStatement {
    PeriodForm form = PeriodForm::Open;
    Period period;
    Clause filter;
    QString order;
    QString sql() const;
    QVariantList params() const;
};

struct Plant {
    int id = 0;
    QString name;
};

// The enterprise condition: the chosen one; else the operator's enterprises
// (an operator with one, or a superadmin); else PLANT_ID 0. An empty list of
// enterprises matches nothing.
Clause plantScopeFilter(const TOperatorSession& session, std::optional<int> chosen,
                        const QList<Plant>& myPlants);

// A CARDLOG row.
struct JournalRow {
    int N = 0;
    QDateTime DT;
    QString DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM;
    QVariant CARDCODE;
    int REASON = 0;
    QVariant REASON_ID;
    QVariant DEPARTMENT_ID, ORG_ID, PLANT_ID;
    QString NICKNAME;
    QDateTime DT_RETURN; // invalid when not withdrawn
    QString FIO_OPER_RETURN, WRPHONE, COMM, FIO_APPLIER;
    QVariant BLANK;
    db::Timestamp issued;   // DT exact
    db::Timestamp returned; // DT_RETURN exact; invalid when not withdrawn

    bool paper() const { return CARDNUM == QLatin1String("NoCard"); }
    // The three names joined by single blanks.
    QString fio() const;
};

struct VisitorDetails {
    QString passport;
    QString job;
    QString applicant;
};

// "'" + the card number, or "Разовый пропуск " + the paper pass number.
QString passText(const JournalRow& row);
// "письменно", "по телефону" or empty.
QString orderWayText(const QString& wrphone);

enum class PassageKind { Entry, Exit, CollectorExit };

struct PassageEvent {
    QDateTime DT;
    int EV_N = 0;
    int POBJ_N = 0;
    QString POBJ_TEXT;
    QString CLI_TEXT;
    PassageKind kind = PassageKind::Entry;
};

// The card and the time its visitor held it, both ends included unless
// endExcluded. It starts at the issue's minute, but after the return of
// the card's previous holder when that came in the same minute.
struct UseWindow {
    int cliN = 0;
    db::Timestamp start; // the issue's minute
    db::Timestamp end;
    bool endExcluded = false; // the end is the first moment after the bound
    bool holds(const db::Timestamp& at) const;
};

// The windows ended by the first moment after the bound's minute at the
// latest, as a report whose bound is the latest time an event may have
// reads them (a card withdrawn after the bound included).
QList<std::optional<UseWindow>> capped(QList<std::optional<UseWindow>> windows, const QDateTime& bound);

// The event list: entries, exits and the collectors' event numbers.
QList<int> eventList(const QList<int>& collectorEvents);

// The kind of a logged event; empty when it is none of the report's.
std::optional<PassageKind> passageKind(int evN, int pobjN, const QList<cardhold::Collector>& collectors);

class JournalRun;

class VisitorJournal
{
public:
    // Reads the collectors; myPlants: the operator's enterprises.
    VisitorJournal(db::Database& database, const TOperatorSession& session, QList<Plant> myPlants);
    ~VisitorJournal();

    db::Database& database() { return m_db; }
    const TOperatorSession& session() const { return m_session; }
    const QList<Plant>& plants() const { return m_plants; }
    const QList<cardhold::Collector>& collectors() const { return m_collectors; }
    Clause plantScope(std::optional<int> chosen) const;
    // The enterprise's name, empty when it is not one of the operator's.
    QString plantName(const QVariant& plantId) const;

private:
    db::Database& m_db;
    const TOperatorSession& m_session;
    QList<Plant> m_plants;
    QList<cardhold::Collector> m_collectors;
};

// One report's reading, in one read-only transaction.
class JournalRun
{
public:
    explicit JournalRun(VisitorJournal& journal);
    virtual ~JournalRun();
    JournalRun(const JournalRun&) = delete;
    JournalRun& operator=(const JournalRun&) = delete;

    VisitorJournal& journal() { return m_journal; }
    QList<JournalRow> rows(const JournalStatement& statement);
    VisitorDetails details(const JournalRow& row);
    // The department (with its enterprise) or else the outside organisation.
    QString placeDepartmentFirst(const JournalRow& row);
    // The place, " / ", the applicant; the enterprise and " / " first.
    QString placeWithApplicant(const JournalRow& row, const QString& applicant);
    // The use window of each row, in their order (none for a paper pass or a
    // card without a CLITAB row); bound: a typed minute, counted whole. The
    // next issues are read in one statement.
    virtual QList<std::optional<UseWindow>> useWindows(const QList<JournalRow>& rows, const QDateTime& bound);
    // The passage events of each window, in their order, each in time order:
    // one read of the log from the earliest start to the latest end, of the
    // windows' cards when there are at most 1000 (the progress label says so
    // meanwhile); a stop request ends it. A window
    // reaching more than a day past the latest start (a card withdrawn weeks
    // later) is read by its own statement for its card alone, so that it
    // does not stretch the read over every card's events. withDevice:
    // POBJ_TEXT is read too.
    virtual QList<QList<PassageEvent>> events(const QList<std::optional<UseWindow>>& windows, bool withDevice,
                                              const Progress& progress = {});
    // OPIS of the door with that device number; empty when none.
    QString deviceName(int snsn);

protected:
    db::Transaction& transaction() { return *m_tr; }
    // The event list: entries, exits and the collectors' event numbers.
    const QList<int>& eventNumbers() const { return m_events; }

private:
    QString name(const char* sqlText, QHash<int, QString>& cache, int id);
    db::Query& query(const char* key, const QString& text);

    VisitorJournal& m_journal;
    std::unique_ptr<db::Transaction> m_tr;
    QList<int> m_events;
    QHash<const char*, std::shared_ptr<db::Query>> m_queries;
    QHash<int, QString> m_deps, m_orgs, m_devices, m_appliers;
};

} // namespace guestlog
