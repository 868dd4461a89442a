#pragma once
// The vehicle black list without a window: the entries, the vehicles
// offered for entry, entering (one entry a vehicle: the earlier ones go, the
// recorded reason stays when none is given), changing the reason, removing
// an entry or every entry of a vehicle, the hit check of a plate and the
// workbook of the list. Each write is one transaction, rolled back on any
// failure; values are always bound.

#include "core/office/reportmodule.h"
#include "shared/fieldtext.h"

namespace autoblack
{

namespace sql
{
inline const char* const QWork = "select CODE, COD_AUTO, NUM, MARK, FIO_OWN, DT, FIO_OPER, COMM "
                                 "from AUTO_Black_List b order by NUM";
inline const char* const QAuto =
    "select a.CODE, a.NUM, a.FIO_OWN, m.NAME from AUTO_BOOK a left join MODEL_BOOK m "
    "on a.COD_MOD = m.CODE order by a.NUM";
// pB, pID
inline const char* const QUpdSA = "update AUTO_BOOK set BLACK_LIST=? where CODE=?";
// pCd: one entry
inline const char* const QDelB = "delete from AUTO_BLACK_LIST where CODE=?";
// pCd: every entry of a vehicle
inline const char* const QDelBAuto = "delete from AUTO_BLACK_LIST where COD_AUTO=?";
// pCd: the reason recorded for a vehicle
inline const char* const QCommAuto = "select COMM from AUTO_BLACK_LIST where COD_AUTO=? order by DT desc";
// pCd, pNum, pMark, pOwn, pDT, pOper, pComm
inline const char* const QInsB =
    "insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM, MARK, FIO_OWN, DT, FIO_OPER, "
    "COMM) values (gen_id(GEN_AutoBlack,1), ?, ?, ?, ?, ?, ?, ?)";
// pCOMM, pCD
inline const char* const QUpdB = "update AUTO_BLACK_LIST set COMM=? where CODE=?";
} // namespace sql

struct Entry {
    int code = 0;
    std::optional<int> codAuto;
    QString num, mark, owner;
    QDateTime dt;
    QString oper, comm;
    bool commNull = false; // COMM is NULL
};
// A vehicle of the book as the entry dialog offers it.
struct Vehicle {
    int code = 0;
    QString num, owner, mark;
    // "plate   make"
    QString shown() const { return num + QStringLiteral("   ") + mark; }
};

QList<Entry> read(db::Database& database);
QList<Vehicle> vehicles(db::Database& database);
// The entries whose plate is exactly this one (TDMBuro.QFAutoBL).
QList<Entry> hits(db::Database& database, const QString& plate);

// Enters a vehicle: marked, its earlier entries replaced by one. A reason
// of none keeps the one recorded for the vehicle. A typed reason the text
// rule does not take is refused (Refusal) naming its field, as by
// editReason.
void enter(db::Database& database, const Vehicle& vehicle, const QString& oper, const QDateTime& now,
           const std::optional<QString>& comm);
// The reason edited: a reason left as loaded (kept, "COMM") is written back
// as it was read.
void editReason(db::Database& database, int code, const QString& comm, const fieldtext::Kept& kept = {});
// One entry; its vehicle, when it names one, is unmarked.
void removeEntry(db::Database& database, const Entry& entry);
// Every entry of a vehicle; the vehicle unmarked.
void removeVehicle(db::Database& database, int vehicleCode);

QString enterErrorText(const QString& databaseText); // "Ошибка при внесении в черный список! ..."
QString editErrorText(const QString& databaseText); // "Ошибка записи! ..."
QString removeErrorText(const QString& databaseText); // "Ошибка при удалении из черного списка! ..."
// "Удалить автомобиль MARK NUM из черного списка?"
QString removeQuestion(const QString& mark, const QString& num);
// A pass comment after a hit the operator went on with.
QString hitComment(const QString& comm);

// "Черный список транспортных средств" in a new workbook: title, headers, the
// entries in one block, the moment under them. Returned unsaved.
std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QList<Entry>& entries,
                                               const QDateTime& now);

} // namespace autoblack
