#pragma once
// The employee import: every row of the sheet from the first data row on,
// until the surname cell is empty, becomes an employee in PERSONNEL without
// a card; the department and job named in the row are found by their
// trimmed name (the first 64 characters) or created once (a GEN_DEPJOB key,
// CYPHER the first 10 characters of its code column, a department dated
// 01.01.2003).
//
// The sheet is looked at before anything else: with a header row (the row
// above the first data row) whose headings name other columns than the ones
// set ("Код (dec)" where the surname is set), with that row itself an
// employee row (the first data row set too low), with a row that is no
// employee row (a surname without a letter, a number where a name goes:
// core/data/rowjudge.h), or without a single employee row (a
// personnel number and a sound surname), the file is refused and nothing is
// asked or written. A row of headings among the data is skipped and
// reported.
//
// Replace mode clears the register first: PHOTOS, PHOTOS_BIG, HIST_PCARD,
// PERSONNEL_PHOTOS, PERSONNEL, PROFESSION and DEPARTMENT in the import's own
// transaction, after a question whenever one of them holds rows; the
// question comes only once the file has been read whole as a workbook and
// its rows checked. A table the schema lacks is skipped. The whole import is
// that one transaction: any failure (the database, the office) rolls back
// every row and the clearing with it, and so does a run that stored no row.
//
// Rows are reported, not boxed, and skipped: an empty or repeated personnel
// number, one longer than 32 characters, a cell whose formula gives an
// error, characters the database cannot hold. Texts are cut to their
// columns; personnel numbers, department and job names are trimmed, the
// other texts stored as the cell holds them; a column set to 0 stores NULL;
// a missing or unreadable date is 01.01.2003.

#include "tools/sheetimport/sheetrows.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class IMessages;
class IniFile;

namespace db
{
class Database;
}
namespace printing
{
class Spreadsheet;
}

namespace tessarin
{

namespace sql
{
// The personnel numbers already stored, read once a run.
inline const char* const QFindAll = "select TABN from PERSONNEL where TABN is not null";
inline const char* const QGenDJ = "select gen_id(GEN_DEPJOB,1) NV from RDB$DATABASE";
// pNm
inline const char* const QFindDep = "select CODE from DEPARTMENT where NAME=?";
// pNm
inline const char* const QFindJob = "select PROFESSION_ID from PROFESSION where NAME=?";
} // namespace sql

// The tables replace mode clears, in order.
QStringList clearedTables();

// The fifteen column numbers (0: the column is absent).
struct Columns {
    int TabN = 1;
    int Fn = 2;
    int Sn = 3;
    int Mn = 4;
    int Dep = 5;
    int Job = 6;
    int KodDep = 0;
    int KodJob = 0;
    int Brs = 7;
    int Rt = 8;
    int Dt = 9;
    int Num = 10;
    int Iss = 11;
    int IssD = 12;
    int Addr = 13;

    // The widest column set.
    int width() const;
};

struct Settings {
    QString file;
    Columns columns;
    int firstRow = 1; // CEStr
};

// Section "Tessarin" of Velcora.INI: the file and the columns.
Settings readSettings(const IniFile& ini);
void writeSettings(IniFile& ini, const Settings& settings);

enum class Mode { Replace, Add };

// The default date of the import.
QDate defaultDate();
// A date cell as the import stores it.
QDate importDate(const QVariant& cell);

// Messages.
QString fileNotFoundText(const QString& name);
QString replaceQuestion();
QString badColumnsText();
QString noOfficeText();
// The progress's item while the rows go into the database.
QString importingText();
QString doneText();
QString failedText(const QString& error);
// The sheet refused: no employee row from firstRow on; the header row's
// differences, one line each ("Фамилия: столбец 2, в заголовке "Код (dec)"").
QString noEmployeesText(int firstRow);
QString headerText(int headerRow, const QStringList& differences);
// No row of the sheet was stored: nothing is written.
QString nothingStoredText();
QString emptyTabNText(int row);
QString repeatedTabNText(const QString& tabN);
QString longTabNText(int row);

struct Outcome {
    bool imported = false; // committed
    int rows = 0;          // employees stored
    QStringList report;    // rows skipped, in sheet order
};

// The spreadsheet application when it is needed; null when it cannot be
// started. The caller releases it after the run.
using OfficeStart = std::function<printing::Spreadsheet*()>;

// The import of the settings' file. Messages: the file not found, a file
// that is no workbook, the column error, the question, no office, then
// "Перенос завершен!" or the failure. The progress tells each phase (the
// file opened, its rows read, the rows below the end checked, the rows
// imported) as its item.
Outcome run(db::Database& database, const OfficeStart& office, const Settings& settings, Mode mode,
            IMessages& messages, const sheetimport::Progress& progress = {});

} // namespace tessarin
