#pragma once
// The selection keys of the goods journal and the goods report turned into
// one statement over IMP_EXP_FREIGHT (text and bound values), the report's
// caption, its column deletions for a set of ticks and its 32 cells of a
// document.
//
// Every value is bound; the statement text holds only the fixed conditions.
// A key counts when set: codes when present, texts when not empty, the paper
// number and the card code when above 0. Periods: the journal's end date
// counts whole (a start date is optional); the report's needs both dates and
// its end minute counts whole.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <array>
#include <optional>

namespace db
{
class Transaction;
}

namespace goodsfilter
{

enum class Form { Journal, Report };

struct Keys {
    int direction = 0; // TP: 0 goods in, 1 goods out
    std::optional<int> goods;
    QString goodsName;
    QDate d1, d2;
    QTime t1{0, 0}, t2{23, 59}; // the report's times
    std::optional<int> dep;     // DEPARTMENT_ID; wins over org
    QString depName;
    std::optional<int> org; // ORG_ID
    QString orgName;
    std::optional<int> partner; // COD_PART
    QString partnerName;
    std::optional<int> plant; // PLANT_ID
    QString plantName;
    std::optional<int> model; // COD_MOD
    QString modelName;
    QString plate, driver, kpp, oper;
    bool paper = false; // "бумажный"
    int paperNum = 0;
    bool card = false;   // "карточка"
    qint32 cardCode = 0; // the signed code; 0 none
};

struct Statement {
    QStringList lines;
    QVariantList params;
    QString sql() const { return lines.join(u'\n'); }
};

// The card key's N: the card of that code, none when there is no such card.
std::optional<int> findCardN(db::Transaction& tr, qint32 code);

// The paper key wins over the card key.
bool usesPaper(const Keys& k);
bool usesCard(const Keys& k);

// The statement of the keys. cardN is the card key's card (findCardN): the
// journal drops the key when there is none, the report then finds nothing.
// The report upper-cases the plate.
Statement build(const Keys& k, Form form, std::optional<int> cardN);

// The look-ups of a document row d, joined after "from (...) d": model m,
// card c, enterprise pl, type t, partner pa, department dep, organisation
// org; DepOrg is the department's name, else the organisation's.
QString lookupJoins();
inline const char* const DepOrg = "case when d.DEPARTMENT_ID is not null then dep.NAME else org.NAME end";
// The statement's lines without the order line, for "from (...) d".
QString inner(const Statement& s);

// The report's time check: empty, or the message that stops the build.
QString timeError(const Keys& k);

// The captions of the two groups for a direction.
QString depGroupCaption(int direction);
QString partnerGroupCaption(int direction);

// The report's caption: the parts of the set keys, each followed by a blank.
QString caption(const Keys& k);

// The report's title and the heading of Q4.
QString reportTitle(int direction);
QString plantHeading(int direction);

// The report's check boxes, in the window's order.
enum Tick {
    ChProp,
    ChDatProp,
    ChResProp,
    ChTermin,
    ChBlank,
    ChOper1,
    ChSch,
    ChAuto,
    ChOwn,
    ChDriv,
    ChTrail,
    ChPlant,
    ChForw,
    ChDat,
    ChKPP,
    ChOper2,
    ChFr,
    ChBrutto,
    ChDoc,
    ChOform,
    ChPol,
    ChComm,
    ChDatReturn,
    ChOper3,
    ChKPPReturn,
    TickCount
};
using Ticks = std::array<bool, TickCount>;
Ticks allTicked();

// The column ranges to delete, right to left ("AF", "W:Y", "L:M", ...).
QStringList deletedColumns(const Ticks& t);
// How many columns a range holds ("W:Y" 3).
int rangeWidth(const QString& range);
// Whether a row needs the pass journal.
bool needsPassLog(const Ticks& t);

// The pass journal row of a document (CARDLOG_AUTO).
struct PassLog {
    QDateTime dt;
    QString reason;
    QDateTime dStart, dEnd;
    QVariant blank;
    QString oper;
    QString scheme;
    QString trailer;
    QDateTime dReturn;
    QString operReturn, kppReturn;
};

// A document as the report reads it, its look-ups beside it.
struct ReportDoc {
    QDateTime dt;
    QString numCard;
    std::optional<int> cliN;
    QVariant cardCode; // CLITAB.CODE of CLI_N
    QString numAuto;
    std::optional<int> codMod;
    QString modelName;
    QString owner; // AUTO_BOOK.FIO_OWN of NUM_AUTO
    QString driver, forwarder;
    QString plant;
    QString kpp, oper;
    QString lines; // "name - quantity units;" joined, the last ";" dropped
    std::optional<double> brutto, netto, pack;
    QString typeName; // TYPE_DOC.NAME of COD_TYPE
    QString numDoc;
    QString partnerName;
    QString depOrgName; // the department, else the organisation
    QString comm;
    std::optional<PassLog> log;
};

// One line of the goods list: name, quantity, units.
QString goodsLine(const QString& name, double quantity, const QString& units);

// Row i (from 1) of the array: 32 cells. Weights are numbers, moments
// date-time values; empty cells are empty texts.
QVariantList reportRow(int i, const ReportDoc& d, const Ticks& t, int direction);

// The report's documents of the keys in statement order, their look-ups
// read with the rows (the pass journal row only when withLog), their lines
// in one more statement (only when withLines).
QList<ReportDoc> readReportDocs(db::Transaction& tr, const Keys& k, std::optional<int> cardN, bool withLog,
                                bool withLines);

} // namespace goodsfilter

Q_DECLARE_METATYPE(goodsfilter::Keys)
