#pragma once
// The vehicle card list without a window: its statement (the transport
// types' cards that are not free, limited to the operator's firm, with one
// filter and one order), the checks of the find and filter dialogs, and the
// find over the rows shown. Every value is bound; the finds compare texts in
// memory, so quotes and wildcards are plain characters.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

struct TOperatorSession;

namespace printing
{
class Spreadsheet;
class Workbook;
} // namespace printing

namespace db
{
class Transaction;
}

namespace vehiclelist
{

// Columns of the list in grid order; DATE_EXP and PLANT are looked up.
inline const char* const QWork =
    "select c.CELLPOSITION, c.F_NAME, c.JOB, c.S_NAME, c.M_NAME, c.DEPAR, c.H_PHONE, c.DATE_KD, c.LEVEL_KD, "
    "c.CODE, c.NUM_KD, c.H_ADDR, e.EXPDATETIME as DATE_EXP, c.NUMBER_, (select first 1 p.NAME from PLANTS p "
    "where p.FIRM_ID=c.FIRM_ID order by p.PLANT_ID) as PLANT, c.N, c.CLI_KIND, c.PURPOSE, c.REGISTRATION, "
    "c.ISSUED, c.FIRM_ID from CLITAB c left join CLI_EXPIRE e on e.CLI_N=c.N";

// The grid's 15 columns: field and title.
struct Column {
    const char* field;
    const char* title;
};
const QList<Column>& columns();

// The selection fixed while the list lives: the transport types' cards, or,
// with none, the pass numbers beginning with "Т" (byLetter).
struct Selection {
    QString where;
    QVariantList params;
    bool byLetter = false;
};
Selection selection(const QList<int>& transportTypes, const TOperatorSession& session);
// The same with the types read from CLITYPES.
Selection selection(db::Transaction& tr, const TOperatorSession& session);
QString noTypeText();

enum class FilterKind { None, Model, Org, Scheme };
struct Filter {
    FilterKind kind = FilterKind::None;
    QString value; // the model's, organisation's or scheme's name
};
// The message keeping the filter dialog open; empty when it may close. No
// item chosen closes it with no filter.
QString filterCheck(const Filter& filter);

// Fields a title click may sort by (not the looked-up ones).
bool sortable(const QString& field);

struct Statement {
    QString sql;
    QVariantList params;
};
// order: a sortable field; empty or another gives NUMBER_.
Statement statement(const Selection& selection, const Filter& filter, const QString& order = {});

// A row as the finds read it.
struct Row {
    QString hex;    // NUM_KD
    qint64 dec = 0; // CODE
    QString number; // NUMBER_
    QString plate;  // F_NAME
    QString driver; // M_NAME
};

enum class FindMode { Hex, Dec, Number, Plate, Driver };
struct Find {
    FindMode mode = FindMode::Hex;
    QString text; // the field of the mode
    qint64 dec = 0;
};
// The message keeping the find dialog open; empty when it may close.
QString findCheck(const Find& find);

// Where a find ends: the row found, or none (-1) with the information to
// show; a scan that ends without a match goes back to the row it began at.
struct Found {
    int row = -1;
    QString info;
};
// next: "Найти далее" or F3. current: the row current before (-1: none).
Found find(const Find& find, bool next, int current, int rows, const std::function<Row(int)>& rowAt);

// "Список выданных транспортных карт": the rows of the list (QWork's
// columns) on a new workbook, free cards left out, in one array from A4,
// the moment in the first column two rows below; step once a row. A stop
// request closes it unfinished (officerun::addAndFill).
std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QList<QVariantList>& rows,
                                               const QDateTime& now, const std::function<void()>& step = {});

} // namespace vehiclelist
