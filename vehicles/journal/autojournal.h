#pragma once
// The vehicle pass journal CARDLOG_AUTO as the journal window and the pass
// report read it: the filter keys, the statement they make (every value
// bound), the sort line of a column, the calculated columns and the
// sentence that tells the applied keys in words.

#include "shared/db.h"
#include "visitors/TDMBuro.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace autojournal
{

enum class Withdrawal { Any, Withdrawn, NotWithdrawn };

// The keys of the filter. Empty text, a key below 0, a null moment or an
// empty optional: the key is not set. The names beside the keys are what the
// combos show; the sentence uses them.
struct Keys {
    QString model;   // MARK
    QString plate;   // NUM
    QString trailer; // TRAILER
    QString purpose; // PURPOSE
    int plantId = -1;
    QString plantName;
    int passType = -1;        // TP: 0 paper, 1 card
    QString number;           // NUMBER_
    std::optional<int> blank; // BLANK
    QDateTime start;          // DT_START from this minute
    QDateTime end;            // DT_START up to this minute, the minute counted whole
    int tenantId = -1;        // ORG_ID, an outside organisation
    QString tenantName;
    int partnerId = -1; // COD_PART
    QString partnerName;
    QString kpp;  // KPP
    QString oper; // FIO_OPER
    Withdrawal withdrawal = Withdrawal::Any;

    bool any() const;
};

// The period bounds from the date edits and the "hh:mm" time edits. A time
// that does not convert gives the window's message and no bounds.
struct Period {
    QDateTime start;
    QDateTime end;
    QString error; // empty when both converted
};
Period periodBounds(const QDate& startDate, const QString& startTime, const QDate& endDate,
                    const QString& endTime);
inline const char* const BadStartTime = "Некорректно указано время начала периода!";
inline const char* const BadEndTime = "Некорректно указано время окончания периода!";

// The statement as lines: the select, one or two lines per set key in the
// key order ("where (" first, "and (" after), the order line last. The
// values are bound in the order of the lines.
struct Statement {
    QStringList lines;
    QVariantList params;

    QString text() const { return lines.join(u'\n'); }
    bool filtered() const { return lines.size() > 2; }
};
Statement buildStatement(const Keys& keys);
Statement unfiltered();

// The order line for a click on the column of that field; none when the
// column does not sort. Replaces the last line; the filter lines stay.
std::optional<QString> orderLine(const QString& field);
bool sortBy(Statement& statement, const QString& field);

// The statement as the grid runs it: ties in the order broken by CODE, so
// that every page of a long list reads its rows in the same order.
QString gridText(const Statement& statement);
// A count of the statement's rows, taking its parameters: the grid goes to
// its last row without reading the rows above.
QString countText(const Statement& statement);

// Calculated columns.
enum class TypeNames { Journal, Report };
QString passTypeName(const QVariant& tp, TypeNames names);
// The partner's name; replaced, when ORG_ID is set, by the outside
// organisation's (empty when it is gone).
QString partName(const QVariant& codPart, const QVariant& partnerName, const QVariant& orgId,
                 const QVariant& orgName);

// The filter in words, for the report's heading; empty when no key is set.
QString sentence(const Keys& keys);

// The statement's select list: the journal's columns and, with them, the
// partner's, the organisation's and the enterprise's names and the card's
// code, so the rows need no look-up of their own.
inline const char* const SelectLine =
    "select CARDLOG_AUTO.*, (select NAME from PARTNERS_BOOK where CODE=CARDLOG_AUTO.COD_PART) as PART_NAME, "
    "(select NAME from AlienOrg where ORG_ID=CARDLOG_AUTO.ORG_ID) as ORG_NAME, "
    "(select NAME from PLANTS where PLANT_ID=CARDLOG_AUTO.PLANT_ID) as PLANT_NAME, "
    "(select first 1 CODE from CLITAB where N=CARDLOG_AUTO.CLI_N) as CARD_CODE from CARDLOG_AUTO";
inline const char* const FirstOrder = "order by CODE";

// The look-ups of the filter's combos: the books, and the destinations,
// checkpoints and operators found in the journal itself.
struct Lookups {
    QList<TDMBuro::CodeName> models;
    QList<TDMBuro::AutoNum> plates;
    QStringList purposes;
    QList<TDMBuro::CodeName> plants;
    QList<TDMBuro::CodeName> tenants;
    QList<TDMBuro::CodeName> partners;
    QStringList checkpoints;
    QStringList operators;
};
Lookups readLookups(db::Database& database);
// The plates of a model (all when model is below 0).
QStringList platesOf(const Lookups& lookups, int model);

// One journal row as the grid and the report use it.
struct Row {
    int code = 0;
    QString tp;
    QString number;
    QVariant blank; // int or null
    QDateTime dt;
    QString num;
    QString mark;
    QString trailer;
    QString fioDr;
    QString fioOwn;
    QDateTime dtStart;
    QDateTime dtEnd;
    QString purpose;
    QString plant;
    QString part;
    QString reason;
    QString scheme;
    QVariant cardCode; // the card's CODE for a card pass whose card exists
    QString fioOper;
    QString kpp;
    QString comp;
    QDateTime dtReturn;
    QString fioOperReturn;
    QString kppReturn;
    QString compReturn;
    QString commReturn;
    QString comm;
};
// All rows of the statement, read in a read-only transaction. A stop request
// ends the read with StopRequested, also while the engine still sorts.
QList<Row> readRows(db::Database& database, const Statement& statement);

} // namespace autojournal
