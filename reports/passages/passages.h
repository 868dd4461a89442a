#pragma once
// The passages of one person over a period of days, read from the ACS event
// log LOGTAB through the cards the person held (HIST_PCARD): each holding
// clipped to the period, so a card's passages under another holder are not
// read.
//
// A period runs from its first day's midnight up to, not including, the
// midnight after its last day. A holding runs from its DATE_START to its
// DATE_END (both included; an open holding to the period's end), read and
// compared at the stored 1/10000 s. Bounds are bound as exact timestamps.
// One statement a person, varying only in its number of card lines.
//
// A report over many cards reads the log once (scan): every card's events of
// a span, by time and number, handed over as they are fetched; the report
// keeps those of its cards.

#include "shared/db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

namespace passages
{

namespace sql
{
inline const char* const QMoveHead = "select N, DT, EV_N, POBJ_N, POBJ_TEXT, CLI_TEXT from LOGTAB where ";
inline const char* const QMoveEvents = "(EV_N in (7,8,166,167))";
inline const char* const QMoveEventsPermitted = "(EV_N in (7,8,9,10,166,167))";
// One line a card: pcli, pfrom, puntil (included), pend (excluded).
inline const char* const QMoveCard = "((CLI_N=?) and (DT>=?) and (DT<=?) and (DT<?))";
inline const char* const QMoveOrder = "order by DT, N";
// The event list's line follows; then pfrom, pto.
inline const char* const QScanHead = "select N, DT, EV_N, POBJ_N, CLI_N, CLI_TEXT from LOGTAB";
inline const char* const QScanHeadWithPoint =
    "select N, DT, EV_N, POBJ_N, CLI_N, CLI_TEXT, POBJ_TEXT from LOGTAB";
inline const char* const QScanSpan = "and (DT>=?) and (DT<=?)\norder by DT, N";
inline const char* const QScanSpanOpen = "and (DT>=?) and (DT<?)\norder by DT, N";
} // namespace sql

// Entries, exits, vehicle entries and exits; permitted entries and exits.
enum Event {
    Entry = 7,
    Exit = 8,
    PermittedEntry = 9,
    PermittedExit = 10,
    VehicleEntry = 166,
    VehicleExit = 167
};

struct Period {
    QDateTime start; // included
    QDateTime end;   // excluded
    // The last instant a timestamp of the period can hold, for statements
    // that take an included bound: to the millisecond, and exact.
    QDateTime last() const { return end.addMSecs(-1); }
    db::Timestamp lastExact() const;
};
// From d1's midnight to the midnight after d2.
Period days(const QDate& d1, const QDate& d2);

struct Holding {
    int cliN = 0;
    db::Timestamp start; // exact
    db::Timestamp end;   // exact; invalid: still held
};

// The cards userId held at some time in the period, by their start.
QList<Holding> cardsHeld(db::Transaction& tr, int userId, const Period& period);

struct Passage {
    qint64 n = 0;
    QDateTime dt;
    int event = 0;
    int pobjN = 0;
    QString pobjText; // the passage point
    QString cliText;
};

// A holding clipped to the period: its first instant and its last included
// one (the period's end, excluded, for an open holding or one that ends
// after the period).
struct Clipped {
    db::Timestamp from;
    db::Timestamp until;
};
Clipped clip(const Holding& held, const Period& period);

// The statement for a number of card lines (at least one) and its values.
QString statement(int cards, bool permitted);
QVariantList params(const QList<Holding>& held, const Period& period);

// The passages of the held cards in the period, by time and number; with
// permitted, events 9 and 10 as well. None without cards.
QList<Passage> read(db::Transaction& tr, const QList<Holding>& held, const Period& period,
                    bool permitted = false);

// The progress label while the log is read.
inline const char* const ReadingText = "Чтение событий проходов…";

// One event of the log as scan() hands it over; the time exact.
struct LoggedEvent {
    qint64 n = 0;
    QDateTime dt; // to the millisecond
    int event = 0;
    int pobjN = 0;
    int cliN = 0;
    QString cliText;
    QString pobjText; // with withPoint only
};

// Orders exact timestamps: date, then time of day.
bool earlier(const db::Timestamp& a, const db::Timestamp& b);

// One read of the log: the events of the list in the span, of every card,
// by time and number, each handed to take as it is fetched (its exact time
// as the second argument). A stop request ends the read, also while the
// engine is still sorting (StopRequested). Bounds are exact timestamps.
// With cards (CLI_N, at most 1000), only their events are read.
void scan(db::Transaction& tr, const QList<int>& events, const db::Timestamp& from, const db::Timestamp& to,
          bool toExcluded, bool withPoint,
          const std::function<void(const LoggedEvent& e, const db::Timestamp& at)>& take,
          const QList<int>& cards = {});

// The word of a passage kind in the entries and exits report: "вход",
// "выход", "въезд", "выезд"; empty for another event.
QString kindWord(int event);

} // namespace passages
