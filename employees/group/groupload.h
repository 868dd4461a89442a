#pragma once
// Group load and extension for outside organisations: every "*.xls"
// file-form of a folder (any letter case) names an organisation of AlienOrg
// in C1 and lists its staff from row 7 on, one person a row, until column C
// is empty:
//   C surname, D first name, E patronymic (may be empty), F job,
//   G and H the two parts of the passport number, I passport issuer,
//   J home address.
// Cells are read as values, turned into text, each run of line breaks and
// tabs made one blank (fieldtext::oneLine), trimmed and cut to their columns
// (64; passport number and issuer 50, the number after joining G + " " + H).
// The load refuses a file whose text the database cannot hold (another
// control character, a character outside CP1251) before it writes anything,
// naming the row, the field and the characters. Its rows are judged as
// core/data/rowjudge.h says, before the file's first question or write: a
// row of column headings is skipped and reported once the file is loaded;
// a row that is no person's (a surname without a letter, a number where a
// name goes) refuses the file, naming the first such row.
//
// Each file is one unit of work: its rows commit together after the file, a
// failure rolls back that file alone and the run goes on. A stop request
// (shared/termination.h) is asked between files and between a file's rows:
// the file in hand rolls back. The load reads
// the people once a run (the names have no index) and matches them in
// memory, as the database compares: case counts, trailing blanks do not. The extension
// writes each file's expiries as one change (CLI_EXPIRE rows, one
// AcsCommand row per card, one commit, then the notices in order), its cards
// locked first as a card change locks them, so that the two never meet
// inside a write. An empty patronymic matches an empty or null M_NAME.
// Questions and messages go through IMessages; the workbooks stay open in
// the spreadsheet application. A lost connection ends the run at the file
// where it is met and passes as db::Error, for the caller to report once
// (shared/errorreport.h).

#include "core/cardchange/changesequence.h"
#include "shared/progress.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class IMessages;
class IniFile;

namespace db
{
class Database;
}
namespace printing
{
class Sheet;
class Spreadsheet;
} // namespace printing

namespace groupload
{

// Statements of the group load; "?" stands for the parameter in the comment.
namespace sql
{
// pname
inline const char* const QFindOrg = "select ORG_ID, DATE_END from AlienOrg where NAME=?";
// QFindUser (porg, pf, ps, pm) for the extension: the staff of every
// organisation, read once a run and matched by name in memory (no index on
// the names or the organisation). The names come as one key: each without
// trailing blanks (null as empty), joined by the character 31.
inline const char* const QFindUser =
    "select USER_ID, ORG_ID, trim(trailing from coalesce(F_NAME, '')) || ascii_char(31) || "
    "trim(trailing from coalesce(S_NAME, '')) || ascii_char(31) || trim(trailing from coalesce(M_NAME, '')) "
    "from PERSONNEL where ORG_ID is not null";
// pID, one "?" a person (%1): the file's matches as they stand now, read
// again in the file's transaction, many in one statement.
// The names as one key, as QFindUser's.
inline const char* const QUsersNow =
    "select USER_ID, ORG_ID, CLI_N, trim(trailing from coalesce(F_NAME, '')) || ascii_char(31) || "
    "trim(trailing from coalesce(S_NAME, '')) || ascii_char(31) || trim(trailing from coalesce(M_NAME, '')) "
    "from PERSONNEL where USER_ID in (%1)";
// QDublUser (pf, ps, pm) and QFindUser for the load: everybody, read once a
// run and matched in memory; the columns as QFindUser's.
inline const char* const QDublUser =
    "select USER_ID, ORG_ID, trim(trailing from coalesce(F_NAME, '')) || ascii_char(31) || "
    "trim(trailing from coalesce(S_NAME, '')) || ascii_char(31) || trim(trailing from coalesce(M_NAME, '')) "
    "from PERSONNEL";
// The person insert for several people in one execute block: pInd,
// pKind, pSts, pPlant, pOrg, then each person's u, pF, pS, pM, pAddr, pPNum,
// pPIssued, pJob (a null u: no person there). Each person gets the next
// GEN_PERSONNEL number, which comes back as a row, in order; every other
// column stays null.
inline const char* const QInsUsersFixed =
    "pInd type of column PERSONNEL.INDICATION = ?, pKind type of column PERSONNEL.CLI_KIND = ?, "
    "pSts type of column PERSONNEL.CARD_STS = ?, pPlant type of column PERSONNEL.PLANT_ID = ?, "
    "pOrg type of column PERSONNEL.ORG_ID = ?";
inline const char* const QInsUsersParams =
    "u%1 smallint = ?, pF%1 type of column PERSONNEL.F_NAME = ?, pS%1 type of column PERSONNEL.S_NAME = ?, "
    "pM%1 type of column PERSONNEL.M_NAME = ?, pAddr%1 type of column PERSONNEL.H_ADDR = ?, "
    "pPNum%1 type of column PERSONNEL.P_NUM = ?, pPIssued%1 type of column PERSONNEL.P_ISSUED = ?, "
    "pJob%1 type of column PERSONNEL.JOB = ?";
inline const char* const QInsUsersRow =
    "if (u%1 is not null) then begin insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, "
    "CLI_KIND, H_ADDR, P_NUM, P_ISSUED, CARD_STS, PLANT_ID, ORG_ID, JOB) values (gen_id(GEN_PERSONNEL, 1), "
    ":pInd, :pF%1, :pS%1, :pM%1, :pKind, :pAddr%1, :pPNum%1, :pPIssued%1, :pSts, :pPlant, :pOrg, :pJob%1) "
    "returning USER_ID into :ID; suspend; end";
// pN, one "?" a card (%1): the extension's cards locked before their
// validity is written, as a card change locks a card (cardsql::QLockCard).
inline const char* const QLockCards = "select N from CLITAB where N in (%1) with lock";
// pInd, pDep, pJob, pOrg, pJobText, pTabN, pKind, pPNum, pPIssued, pID
inline const char* const QUpdUser =
    "update PERSONNEL set INDICATION=?, DEPARTMENT_ID=?, PROFESSION_ID=?, "
    "ORG_ID=?, JOB=?, TABN=?, CLI_KIND=?, P_NUM=?, P_ISSUED=? where USER_ID=?";
} // namespace sql

// Settings file section and keys.
inline const char* const Section = "Групповая загрузка";
inline const char* const KeyFiles = "Файлы";
inline const char* const KeyType = "Тип";
inline const char* const KeyExtension = "Продление";

// One person of a file-form.
struct FormRow {
    QString F_NAME;
    QString S_NAME;
    QString M_NAME;
    QString JOB;
    QString P_NUM;
    QString P_ISSUED;
    QString H_ADDR;
    int row = 0; // the sheet row
};

// The rows of a file-form as the load takes them.
struct FormRows {
    QList<FormRow> people; // in sheet order
    QList<int> headings;   // rows of column headings among them, skipped
    int foreignRow = 0;    // the first row that is no person's; 0: none
    QString foreignWhy;    // what is wrong with it
};

// A cell value as text (printing::valueText) on one line
// (fieldtext::oneLine), trimmed.
QString cellText(const QVariant& value);
// One row of cells C..J as the load takes it.
FormRow formRow(const QVariantList& cells);
// The rows of a sheet from row 7 until column C is empty, each judged. A
// row whose cells C..J hold an error ("#DIV/0!", "#N/A") throws: the file
// is not taken.
FormRows readRows(printing::Sheet& sheet);

// The "*.xls" files of a folder, any letter case, by name.
QStringList formFiles(const QString& folder);

// The progress of a run: captioned, started with the files' count, a step a file.
using Progress = ::Progress;

// Messages of a run.
QString noFilesText();
// A file that is no file-form (or that the office cannot read).
QString wrongFileText(const QString& fileName);
// A file-form whose rows another workstation holds: try again later.
QString lockedText(const QString& fileName);
// A file-form the database refused, with its error.
QString databaseErrorText(const QString& fileName, const QString& error);
QString unknownOrgText(const QString& org, const QString& fileName);
QString noOfficeText();
QString noDateText(const QString& org, const QString& fileName);
// A row that is no person's refuses its file.
QString foreignRowText(const QString& fileName, int row, const QString& why);
// The heading rows a loaded file skipped, one line each.
QString headingRowsText(const QString& fileName, const QList<int>& rows);

// The load: every file of folder into PERSONNEL as employees of its
// organisation with card type cliKind. excel null: the application could
// not be started (reported, nothing done). Returns the files loaded.
int load(db::Database& database, printing::Spreadsheet* excel, const QString& folder, int cliKind,
         IMessages& messages, const Progress& progress = {});

// The expiry an extension writes: the date given, else the organisation's
// end date, at 00:01; null when neither is there.
QDateTime expiryOf(const QDate& date, const QDateTime& orgEnd);

// The extension: the cards of the listed people who hold one expire at
// expiryOf(date, the organisation's DATE_END). Returns the files extended.
int extend(db::Database& database, printing::Spreadsheet* excel, const QString& folder, const QDate& date,
           const NoticeSender& send, IMessages& messages, const Progress& progress = {});

// The settings of both dialogs; defaults as the dialogs take them.
struct Settings {
    QString files;     // folder of the load
    int type = 0;      // card type of the load; 0 none
    QString extension; // folder of the extension
};
Settings readSettings(const IniFile& ini, const QString& exeDir);
void writeLoadSettings(IniFile& ini, const QString& files, int type);
void writeExtensionSettings(IniFile& ini, const QString& folder);

} // namespace groupload
