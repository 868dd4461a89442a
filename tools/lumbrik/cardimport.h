#pragma once
// The issued-card import: each sheet row from the first data row on, until
// column A is blank, names a card by its code and the card's holder; the
// card is added to CLITAB, or an existing one is written again. Every card
// the import finishes expires a year after today, holds the doors ticked
// in the window (the row or the blob form) and gets its AcsCommand row.
//
// Codes: a decimal code that is not 0 wins (-2147483648..4294967295; the
// top-bit half stored as the negative CODE); else a hexadecimal one of 1 to
// 8 digits, either letter case. NUM_KD is always 8 upper-case digits. A
// code beyond 32 bits, a malformed or zero code is a row report; a decimal
// cell that is no number ends the import, naming the row, before any
// question is asked.
//
// Every card is written as one card change, committed together with one
// AcsCommand row per finished card; a failure leaves nothing. New cards go
// in while the sheet is still read; the questions (a card whose holder has
// another surname: overwrite it?) wait until every row of the sheet is
// read and judged, and the rows from the first that asks on are planned
// then; existing cards are locked and overwritten after the questions, so
// that no question waits with a lock held (one another workstation holds
// fails the import). An overwrite with
// the same surname keeps the columns the sheet does not map; a new holder
// clears them. A card a PERSONNEL row holds never changes holder here.
//
// A sheet without a single row from the first data row on is refused, and
// nothing is written (G_CLITAB_N is raised to the stored cards only once a
// row is taken; it is never lowered). The rows are judged as
// core/data/rowjudge.h says: a row of headings is skipped and reported; a
// number or card code where a name goes, in any block of the sheet, or a
// card row right above the first data row (the first row set too low),
// refuses the import before any question, and nothing is written.
//
// The clearing empties the card tables as one change too (a command row a
// deleted card), refused while employees hold cards, then leaves the
// placeholder card 1; G_CLITAB_N stays where it was (at least 1), so the
// ACS numbers its next card past every card it numbered before.

#include "core/cardchange/doormask.h"
#include "tools/sheetimport/sheetrows.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class IniFile;
struct CardDesk;

namespace db
{
class Database;
}
namespace printing
{
class Spreadsheet;
}

namespace lumbrik
{

namespace sql
{
inline const char* const QSelMax = "select max(N) MN from CLITAB";
// The stored cards by code, read once: a look-up per row would scan the
// table, which need not index CODE.
inline const char* const QCards =
    "select CODE, N, F_NAME, S_NAME, M_NAME, DEPAR from CLITAB where CODE is not null";
// The cards employees of the pass office hold
inline const char* const QHeld = "select CLI_N from PERSONNEL where CLI_N is not null";
// pnum, pl, pKind, pOff, pDep, pJob, pF, pS, pM, pBrs, pDatKD, pSer, pIss, pIssD, pDec, pHex, pWPh,
// pHPh, pAddr; the card's new N comes back
inline const char* const QIns =
    "insert into CLITAB (N, NUMBER_, LEVEL_KD, BLOCK, CLI_KIND, OFF_KD, DEPAR, JOB, F_NAME, S_NAME, M_NAME, "
    "DATE_BRS, DATE_KD, SERNO, ISSUED, ISSUEDAY, CODE, NUM_KD, W_PHON, H_PHONE, H_ADDR) "
    "values (0, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning N";
inline const char* const QFirst = "insert into CLITAB (N, CODE, NUMBER_, NUM_KD, F_NAME) "
                                  "values (1, 1, '?\?\?\?\?\?', '00000000', 'Не определен')";
inline const char* const QVerTavren = "select SOFTVER from VERSIONTAB where UPPER(SOFTNAME)='TAVREN'";
inline const char* const QAllCards = "select N from CLITAB order by N";
inline const char* const QAnyHeld = "select first 1 USER_ID from PERSONNEL where CLI_N is not null";
} // namespace sql

// The sixteen column numbers (0: absent).
struct Columns {
    int TabN = 0;
    int Dec = 0;
    int Hex = 0;
    int Fn = 0;
    int Sn = 0;
    int Mn = 0;
    int Dep = 0;
    int Job = 0;
    int Brs = 0;
    int Rt = 0;
    int Dt = 0;
    int Num = 0;
    int Iss = 0;
    int IssD = 0;
    int Addr = 0;
    int Level = 0;

    int width() const;
};

struct Settings {
    QString file; // FE1, not remembered
    Columns columns;
    int firstRow = 2; // CEStr
};

// Section "Lumbrik" of Velcora.INI: the columns and CEStr.
Settings readSettings(const IniFile& ini);
void writeSettings(IniFile& ini, const Settings& settings);

// A card code of a row. valid: a code to store; else shown is what the
// report quotes.
struct RowCode {
    bool valid = false;
    qint64 typed = 0; // the code as the cell gives it
    qint32 code = 0;  // CLITAB.CODE
    QString numKd;    // NUM_KD
    QString shown;
};
// Thrown when a decimal code cell is no number.
class NotANumber : public std::runtime_error
{
public:
    NotANumber(int row, const QString& text);
    QString text() const { return m_text; }

private:
    QString m_text;
};
// The code of the decimal and hexadecimal cell texts (a column that is not
// set gives an empty text); throws NotANumber for a decimal text that is no
// whole number.
RowCode rowCode(int row, const QString& decimal, const QString& hex);

// The birth date of a cell: a date, a text dd.MM.yyyy, or a year-first
// text (characters 1-4, 6-7, 9-10); else 01.01.2000.
QDate birthDate(const QVariant& cell);
QDate defaultDate();
// The personnel number of a cell: trimmed; "0", "-" and "_" are none.
QString tabNOf(const QString& cell);
// LEVEL_KD of a cell: its whole number, else 1.
int levelOf(const QString& cell);

// The door form: true when doors are USRDOORACCESS rows (the ACS's version
// 1.18, or the table's CLI_N column exists).
bool newDoorMask(db::Database& database);
// SMask: the 64-byte mask of the ticked doors.
QByteArray sMask(const QList<Door>& doors, const QList<bool>& ticks);

// Messages.
QString noCodeColumnText();
QString fileNotFoundText(const QString& name);
QString noOfficeText();
QString badCodeText(const QString& shown, int row);
QString duplicateQuestion(const QString& code, const QString& holder, const QString& newHolder);
QString heldByEmployeeText(const QString& code, int row);
QString doneText(int rows);
// A sheet with no row from the first data row on: refused, nothing written.
QString noRowsText(int firstRow);
QString failedText(const QString& error);
QString clearQuestion();
QString clearRefusedText();
QString clearDoneText();

using OfficeStart = std::function<printing::Spreadsheet*()>;

struct Outcome {
    bool imported = false; // committed
    int cards = 0;         // cards written
    QStringList report;    // rows skipped, in sheet order
};

// The import of the settings' file with the ticked doors, in the desk's
// door form (TOperatorSession::HasUsrDoorAccess: NewDMask). Messages go
// through the desk; failures through the card runner.
Outcome import(CardDesk& desk, const QList<Door>& doors, const QList<bool>& ticks, const OfficeStart& office,
               const Settings& settings, const sheetimport::Progress& progress = {});

// The clearing after "Очистить CLITAB?"; true when it was done (the window
// then shows clearDoneText() with a single Yes).
bool clear(CardDesk& desk);

} // namespace lumbrik
