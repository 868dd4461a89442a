#pragma once
// Card collectors: which ACS sub-object (a DOORSTAB door, by its SNSN)
// collects returned guest cards and which ACS event it raises (CARD_RETURN).
// One collector a sub-object; every change is committed at once.

#include <QList>
#include <QString>

#include <optional>

class IMessages;

namespace db
{
class Database;
}

namespace cardhold
{

namespace sql
{
inline const char* const QWork = "select SNSN, EV_N from CARD_RETURN order by SNSN";
// pSNSN, pEV_N
inline const char* const QWorkIns = "insert into CARD_RETURN (SNSN, EV_N) values (?, ?)";
// pSNSN, pEV_N, pOLD_SNSN
inline const char* const QWorkUpd = "update CARD_RETURN set SNSN=?, EV_N=? where SNSN=?";
// pOLD_SNSN
inline const char* const QWorkDel = "delete from CARD_RETURN where SNSN=?";
inline const char* const QEvent =
    "select N, RU_TEXT from EVENTTAB where N in (9, 10, 11, 12, 13, 14, 25, 32) "
    "order by N";
inline const char* const QDoor = "select SNSN, OPIS from DOORSTAB where SNSN is not null order by N";
// pSNSN
inline const char* const QCh = "select SNSN from CARD_RETURN where SNSN=?";
} // namespace sql

// The event a new collector starts with.
constexpr int NewEvent = 10;

struct Collector {
    int snsn = 0;
    int evN = NewEvent;
    bool operator==(const Collector&) const = default;
};

// A look-up entry: the stored number and its text.
struct Entry {
    int n = 0;
    QString text;
};

QList<Collector> read(db::Database& database);
QList<Entry> events(db::Database& database);
QList<Entry> doors(db::Database& database);

QString takenText();
// Saves a collector, new (oldSnsn empty) or changed; false when another
// collector has its sub-object (told, nothing written). Database errors
// pass.
bool post(db::Database& database, IMessages& messages, std::optional<int> oldSnsn, const Collector& row);
// Asks "Удалить запись?" and deletes; false on No.
bool remove(db::Database& database, IMessages& messages, int snsn);

} // namespace cardhold
