#pragma once
// The department and profession books without windows: their rows, the
// checks before a post, the writes in the caller's transaction (a
// department's move to another enterprise takes its employees in the same
// transaction; a delete takes the department's STRUCTURE rows with it), the
// copy of a name into the issued cards, and find by name or code.

#include "shared/db.h"
#include "shared/fieldtext.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace orgbooks
{

enum class Book { Department, Profession };

// One DEPARTMENT or PROFESSION row as the books edit it; key is CODE or
// PROFESSION_ID.
struct Row {
    int key = 0;
    QString name;
    QString fullName;
    QString cypher;
    QDate dateStart;
    QDate dateEnd;
    std::optional<int> plantId;
    fieldtext::Kept stored; // NAME, FULL_NAME, CYPHER as read; one left so goes back as read
};

// The book's statements; "?" in the order the comment names.
namespace sql
{
inline const char* const QDep = "select CODE, NAME, FULL_NAME, CYPHER, DATE_START, DATE_END, PLANT_ID "
                                "from DEPARTMENT order by NAME";
inline const char* const QJob = "select PROFESSION_ID, NAME, FULL_NAME, CYPHER, DATE_START, DATE_END, "
                                "PLANT_ID from PROFESSION order by NAME";
// CODE, FULL_NAME, NAME, CYPHER, DATE_START, DATE_END, PLANT_ID
inline const char* const InsDep = "insert into DEPARTMENT (CODE, FULL_NAME, NAME, CYPHER, DATE_START, "
                                  "DATE_END, PLANT_ID) values (?, ?, ?, ?, ?, ?, ?)";
inline const char* const InsJob = "insert into PROFESSION (PROFESSION_ID, FULL_NAME, NAME, CYPHER, "
                                  "DATE_START, DATE_END, PLANT_ID) values (?, ?, ?, ?, ?, ?, ?)";
// FULL_NAME, NAME, CYPHER, DATE_START, DATE_END, PLANT_ID, key
inline const char* const UpdDep = "update DEPARTMENT set FULL_NAME=?, NAME=?, CYPHER=?, DATE_START=?, "
                                  "DATE_END=?, PLANT_ID=? where CODE=?";
inline const char* const UpdJob = "update PROFESSION set FULL_NAME=?, NAME=?, CYPHER=?, DATE_START=?, "
                                  "DATE_END=?, PLANT_ID=? where PROFESSION_ID=?";
inline const char* const DelDep = "delete from DEPARTMENT where CODE=?";
inline const char* const DelJob = "delete from PROFESSION where PROFESSION_ID=?";
// pNm, pDep
inline const char* const QUpdKDep = "update CLITAB set DEPAR=? where N in (select CLI_N from PERSONNEL "
                                    "where DEPARTMENT_ID=? and CLI_N is not null)";
// pNm, pJob
inline const char* const QUpdKJob = "update CLITAB set JOB=? where N in (select CLI_N from PERSONNEL "
                                    "where PROFESSION_ID=? and CLI_N is not null)";
// pDep
inline const char* const QChDep = "select first 1 CODE from PERS_HISTORY where DEPARTMENT_ID=?";
// pJob
inline const char* const QChJob = "select first 1 CODE from PERS_HISTORY where PROFESSION_ID=?";
// pID, pID
inline const char* const QDelStr = "delete from STRUCTURE where (CHILD_ID=?) or (PARENT_ID=?)";
// pPlant, pDep
inline const char* const QUpdPers = "update PERSONNEL set PLANT_ID=? where DEPARTMENT_ID=?";
} // namespace sql

QList<Row> readRows(db::Transaction& tr, Book book);
// A new key from GEN_DEPJOB (departments and professions share it).
int newKey(db::Database& database);

// Column lengths of the books' texts.
namespace len
{
constexpr int Name = 64;
constexpr int DepFullName = 255;
constexpr int JobFullName = 100;
constexpr int Cypher = 10;
} // namespace len

// The message that stops a post; empty when the row may be posted. The texts
// are brought to the form the database holds (fieldtext::check).
QString checkRow(Book book, Row& row);
// FULL_NAME := NAME when empty.
void completeRow(Row& row);

void insertRow(db::Transaction& tr, Book book, const Row& row);
// Writes the row; a department whose enterprise differs from oldPlant
// (both empty counts as the same) takes its employees along. True when it
// moved.
bool updateRow(db::Transaction& tr, Book book, const Row& row, std::optional<int> oldPlant);
// True when a department's enterprise changes by the edit.
bool moves(std::optional<int> oldPlant, std::optional<int> newPlant);
// The information shown before the employees move.
QString moveMessage(const QString& name);

enum class DeleteResult { Deleted, HasHistory };
// Refused when PERS_HISTORY refers to the row; a department's STRUCTURE rows
// (as child or parent) go in the same transaction.
DeleteResult deleteRow(db::Transaction& tr, Book book, int key);

// Copies the name into CLITAB.DEPAR or CLITAB.JOB of the cards of the
// row's employees; the number of cards changed.
int copyName(db::Transaction& tr, Book book, int key, const QString& name);

// Index of the first row at or after from whose text starts with text,
// ignoring case; -1 when none.
int findFrom(const QStringList& texts, const QString& text, int from);

// Messages.
QString deleteQuestion(Book book);
QString copyQuestion(Book book, const QString& name);
QString copyDone(int count);

} // namespace orgbooks
