#pragma once
// The black list of visitors and employees: the check every desk and editor
// runs on a person, a visitor's entry and the edit of a row, the removal of
// a row, the list's statement and order, and its export to a workbook.
//
// Every write is one transaction that commits all or rolls back and throws
// db::Error. An employee's row is entered by addblack::enter and removed with
// the person's mark by addblack::removeFromBlackList.

#include "visitors/TDMBuro.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class IClock;
struct TOperatorSession;

namespace db
{
class Database;
}

namespace printing
{
class Spreadsheet;
class Workbook;
} // namespace printing

namespace blacklist
{

namespace sql
{
// pOrg, pF, pS, pM, pJob, pComm, pPass, pN
inline const char* const QUpdBL = "update BP_Black_List set N_ORG=?, F_NAME=?, S_NAME=?, M_NAME=?, JOB=?, "
                                  "COMMENT=?, PASSPORT=? where N=?";
// pN
inline const char* const QDelBL = "delete from BP_Black_List where N=?";
// pN: the texts the entry dialog shows, as stored
inline const char* const QRowTexts =
    "select F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, COMMENT from BP_Black_List where N=?";
// The list: every row; the last line is the order.
inline QStringList QWork()
{
    return {QStringLiteral("select * from BP_Black_List"), QStringLiteral("order by F_NAME, S_NAME")};
}
constexpr int OrderLine = 1;
} // namespace sql

// The order line for a click on the column of `field`; empty when the
// column does not sort (ST).
QString orderBy(const QString& field);

// --- the check -------------------------------------------------------------

// Shows the hits and tells whether the operator goes on despite them.
using HitWindow = std::function<bool(const QList<TDMBuro::BlackListHit>& hits)>;

// The black-list check of a person (TDMBuro::blackListHits): true when the
// person is not listed, or when the window, shown with the hits, says to
// go on; false abandons the operation.
bool check(db::Database& database, const QString& f, const QString& s, const QString& m,
           const HitWindow& window);

// --- a visitor's row ---------------------------------------------------------

// What TFAddVisBlack writes.
struct Entry {
    QString F_NAME, S_NAME, M_NAME;
    QString N_ORG, JOB, PASSPORT, COMMENT;
};

// Every text trimmed; the names with a capital first letter and the rest
// lowered, unless namesLocked (an employee's row keeps its names).
Entry normalised(const Entry& entry, bool namesLocked = false);
// "Укажите фамилию посетителя!" for an entry without surname, else empty.
QString entryError(const Entry& entry);

// A new visitor's row (DT now, the operator's nickname, no person) and
// journal event 7 without a person, together. Both writes refuse (Refusal)
// a text the text rule does not take, naming the field; nothing is cut.
void enterVisitor(db::Database& database, const TOperatorSession& session, const IClock& clock,
                  const Entry& entry);
// Row n rewritten from the entry; no journal.
void updateEntry(db::Database& database, int n, const Entry& entry);
// The entry dialog's edit of row n: typed is what the boxes hold, shown what
// they showed when the row was opened. A text left as shown keeps what the
// row holds (NULL, line breaks, blanks and case as stored) and is not checked
// again; the others are normalised as normalised() gives them and refused
// (Refusal) as the text rule refuses them, naming the field. No journal. The
// row's texts as stored afterwards.
Entry updateEdited(db::Database& database, int n, const Entry& typed, const Entry& shown, bool namesLocked);
// "Ошибка записи: " and the database's text.
QString writeErrorText(const QString& reason);

// --- removal ---------------------------------------------------------------

// A row of the list as the removal needs it.
struct ListRow {
    int N = 0;
    QVariant USER_ID; // set on an employee's row
    QString FIO;
};
// "Удалить посетителя " + FIO + " из черного списка?"
QString removeQuestion(const QString& fio);
// An employee's row: the person's mark cleared, every row of the person
// deleted and event 8 with the person, together. A visitor's row: the row
// deleted and event 8 without a person, together.
void remove(db::Database& database, const TOperatorSession& session, const IClock& clock, const ListRow& row);
// "Ошибка при удалении из черного списка: " and the database's text.
QString removeErrorText(const QString& reason);

// --- export ----------------------------------------------------------------

// A text as the sheet is to keep it: a leading apostrophe would be taken
// as the text mark and dropped.
QVariant sheetText(const QVariant& v);
// Every value of the rows as sheetText keeps it.
QList<QVariantList> sheetRows(const QList<QVariantList>& rows);
// One exported row: FIO, N_ORG, JOB, PASSPORT, COMMENT, DT, NICKNAME.
using ExportRow = QVariantList;
// The rows of the list's statement, in its order.
QList<ExportRow> readExportRows(db::Database& database, const QString& sql);
// "Черный список посетителей" in a new workbook: title, headings in row 3,
// the rows from row 4 in one write, the moment two rows below them, the
// formats, landscape.
std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QList<ExportRow>& rows,
                                               const QDateTime& now);

} // namespace blacklist
