/*
 * Turns one set of selection keys into a bound SQL statement, and reads and lays out the goods
 * report from it. build collects condition lines and their values side by side; readReportDocs
 * wraps the report form of that statement as a derived table, joins the names to it and fills one
 * ReportDoc per row. reportRow then spreads a document over 32 cells whose positions match the
 * column letters deletedColumns hands back for removal. caption tests the keys with the same
 * helpers as build, so the printed text and the filter agree on what counts as set.
 */
#include "vehicles/goods/goodsfilter.h"

#include "core/data/TMainDM.h"
#include "shared/db.h"

#include <QHash>
#include <QSet>

#include <QLocale>
#include <algorithm>

namespace goodsfilter
{

namespace
{
const char* const captionMoment = "dd.MM.yy hh:mm";

// TP is bound as text. Only 1 means goods out; every other number falls to goods in.
QString tp(int direction)
{
    return direction == 1 ? QStringLiteral("1") : QStringLiteral("0");
}

// Seconds are dropped. UTC has no daylight-saving gaps, so the entered date and time stay as they
// are. Run timeError first: an invalid time would silently become midnight here.
QDateTime reportStart(const Keys& k)
{
    return QDateTime(k.d1, QTime(k.t1.hour(), k.t1.minute()), Qt::UTC);
}

QDateTime reportEnd(const Keys& k)
{
    return QDateTime(k.d2, QTime(k.t2.hour(), k.t2.minute()), Qt::UTC);
}

// build and caption both ask this, so a report with only one date neither filters by period nor
// prints one.
bool reportPeriod(const Keys& k)
{
    return k.d1.isValid() && k.d2.isValid();
}

QString text(const QDateTime& v)
{
    return v.toString(QString::fromLatin1(captionMoment));
}
} // namespace

std::optional<int> findCardN(db::Transaction& tr, qint32 code)
{
    const QVariant n = db::scalar(tr, QString::fromUtf8(mdmsql::QFindNbyCode), {code});
    if (n.isNull())
        return std::nullopt;
    return n.toInt();
}

// A ticked paper box with number 0 does not count, which leaves the card key free to apply.
bool usesPaper(const Keys& k)
{
    return k.paper && k.paperNum > 0;
}

// The code is signed, so a negative one is a usable key; only 0 means none.
bool usesCard(const Keys& k)
{
    return !usesPaper(k) && k.card && k.cardCode != 0;
}

// Placeholders are positional, so each condition must add its text and its value at the same
// moment. Goods out with goods 5 and partner 7 gives the values "1", 5, 7 in the order of their
// question marks.
Statement build(const Keys& k, Form form, std::optional<int> cardN)
{
    Statement s;
    // The condition on p.COD_FR drops documents without a matching line, although the join is a
    // left one. A document comes back once for each line that holds the goods.
    if (k.goods) {
        s.lines << QStringLiteral(
                       "select i.* from IMP_EXP_FREIGHT i left join POS_IMPEXP p on p.COD_IE=i.CODE")
                << QStringLiteral("where (i.TP=?) and (p.COD_FR=?)");
        s.params << tp(k.direction) << *k.goods;
    } else {
        s.lines << QStringLiteral("select i.* from IMP_EXP_FREIGHT i") << QStringLiteral("where (i.TP=?)");
        s.params << tp(k.direction);
    }
    auto add = [&s](const char* line, const QVariant& value) {
        s.lines << QString::fromUtf8(line);
        s.params << value;
    };
    const bool journal = form == Form::Journal;
    // An end date of 5 March becomes "before 6 March 00:00", so the whole day is taken whatever
    // the time of a document. A start date without an end date adds no condition.
    if (journal && k.d2.isValid()) {
        if (k.d1.isValid())
            add("and (i.DT >= ?)", QDateTime(k.d1, QTime(0, 0), Qt::UTC));
        add("and (i.DT < ?)", QDateTime(k.d2.addDays(1), QTime(0, 0), Qt::UTC));
    } else if (!journal && reportPeriod(k)) {
        // One minute is added to the end and the comparison is strict: 23:59 becomes "before 00:00
        // of the next day", which keeps documents stamped 23:59:30.
        add("and (i.DT >= ?)", reportStart(k));
        add("and (i.DT < ?)", reportEnd(k).addSecs(60));
    }
    if (k.dep)
        add("and (i.DEPARTMENT_ID=?)", *k.dep);
    else if (k.org)
        add("and (i.ORG_ID=?)", *k.org);
    // These small steps let the two forms add the same conditions in different orders. Text and
    // value travel together in add, so either order keeps the values in line.
    auto partner = [&] {
        if (k.partner)
            add("and (i.COD_PART=?)", *k.partner);
    };
    auto plant = [&] {
        if (k.plant)
            add("and (i.PLANT_ID=?)", *k.plant);
    };
    auto model = [&] {
        if (k.model)
            add("and (i.COD_MOD=?)", *k.model);
    };
    const QString plateValue = journal ? k.plate : k.plate.toUpper();
    auto plate = [&] {
        if (!plateValue.isEmpty())
            add("and (i.NUM_AUTO=?)", plateValue);
    };
    if (journal) {
        partner();
        plant();
        model();
        plate();
    } else {
        plant();
        partner();
        plate();
        model();
    }
    if (!k.driver.isEmpty())
        add("and (i.FIO_DR=?)", k.driver);
    if (!k.kpp.isEmpty())
        add("and (i.KPP=?)", k.kpp);
    if (!k.oper.isEmpty())
        add("and (i.FIO_OPER=?)", k.oper);
    // NUM_CARD is compared as text, hence the number is bound as a string.
    if (usesPaper(k))
        add("and (i.NUM_CARD=?)", QString::number(k.paperNum));
    else if (usesCard(k)) {
        // With no card found the journal adds nothing and lists by the remaining keys. The report
        // instead asks for -1, which relies on no document carrying that CLI_N.
        if (cardN)
            add("and (i.CLI_N=?)", *cardN);
        else if (!journal)
            add("and (i.CLI_N=?)", -1);
    }
    // This must stay the last line and hold no placeholder: inner cuts it off and the values are
    // still used unchanged.
    s.lines << QStringLiteral("order by i.CODE");
    return s;
}

// Left joins keep a document whose code is empty or missing from a book; its name is then null.
// The closing line break lets the caller append more joins or the order directly.
QString lookupJoins()
{
    return QStringLiteral("left join CLITAB c on c.N=d.CLI_N\n"
                          "left join MODEL_BOOK m on m.CODE=d.COD_MOD\n"
                          "left join PLANTS pl on pl.PLANT_ID=d.PLANT_ID\n"
                          "left join TYPE_DOC t on t.CODE=d.COD_TYPE\n"
                          "left join PARTNERS_BOOK pa on pa.CODE=d.COD_PART\n"
                          "left join DEPARTMENT dep on dep.CODE=d.DEPARTMENT_ID\n"
                          "left join AlienOrg org on org.ORG_ID=d.ORG_ID\n");
}

// Works only on a statement from build, because it drops the last line without looking at it.
QString inner(const Statement& s)
{
    return s.lines.mid(0, s.lines.size() - 1).join(u'\n');
}

// The start time is reported first when both are bad. Only validity is tested, not whether the
// start precedes the end.
QString timeError(const Keys& k)
{
    if (!k.t1.isValid())
        return QStringLiteral("Некорректно указано время начала периода!");
    if (!k.t2.isValid())
        return QStringLiteral("Некорректно указано время окончания периода!");
    return {};
}

// The department or organisation sends on goods out and receives on goods in; partnerGroupCaption
// is the mirror of this, and reportRow swaps its two name cells the same way.
QString depGroupCaption(int direction)
{
    return direction == 1 ? QStringLiteral("Отправитель") : QStringLiteral("Получатель");
}

QString partnerGroupCaption(int direction)
{
    return direction == 1 ? QStringLiteral("Получатель") : QStringLiteral("Отправитель");
}

// Goods "Sand" and checkpoint "2" alone give "Груз: Sand Через КПП: 2 ", with the blank at the end
// kept. A card key is printed by its code even when no card was found for it.
QString caption(const Keys& k)
{
    QStringList parts;
    if (k.goods)
        parts << QStringLiteral("Груз: ") + k.goodsName;
    if (reportPeriod(k))
        parts << QStringLiteral("За период с ") + text(reportStart(k)) + QStringLiteral(" по ") +
                     text(reportEnd(k));
    if (k.dep)
        parts << depGroupCaption(k.direction) + QStringLiteral(": ") + k.depName;
    else if (k.org)
        parts << depGroupCaption(k.direction) + QStringLiteral(": ") + k.orgName;
    if (k.plant)
        parts << QStringLiteral("Предприятие: ") + k.plantName;
    if (k.partner)
        parts << partnerGroupCaption(k.direction) + QStringLiteral(": ") + k.partnerName;
    // Make and plate share one part, so either alone is enough to print it. The plate is
    // upper-cased as in the report's condition.
    if (k.model || !k.plate.isEmpty()) {
        QStringList vehicle;
        if (k.model)
            vehicle << k.modelName;
        if (!k.plate.isEmpty())
            vehicle << k.plate.toUpper();
        parts << QStringLiteral("Тр.средство: ") + vehicle.join(u' ');
    }
    if (!k.driver.isEmpty())
        parts << QStringLiteral("Водитель: ") + k.driver;
    if (!k.kpp.isEmpty())
        parts << QStringLiteral("Через КПП: ") + k.kpp;
    if (!k.oper.isEmpty())
        parts << QStringLiteral("Операционист: ") + k.oper;
    if (usesPaper(k))
        parts << QStringLiteral("Пропуск №: ") + QString::number(k.paperNum);
    else if (usesCard(k))
        parts << QStringLiteral("Пропуск-карточка, dec: ") + QString::number(k.cardCode);
    QString c;
    for (const QString& p : parts)
        c += p + u' ';
    return c;
}

QString reportTitle(int direction)
{
    return direction == 1 ? QStringLiteral("Отчет о вывозе материальных ценностей")
                          : QStringLiteral("Отчет о ввозе материальных ценностей");
}

QString plantHeading(int direction)
{
    return direction == 1 ? QStringLiteral("С предприятия") : QStringLiteral("На предприятие");
}

Ticks allTicked()
{
    Ticks t;
    t.fill(true);
    return t;
}

// The order matters: deleting a column shifts those to its right, so going right to left keeps the
// remaining letters true. With ChComm and ChSch off the result is "AC", "K", and removing AC
// leaves K where it was. Column A is never listed.
QStringList deletedColumns(const Ticks& t)
{
    QStringList r;
    const struct {
        Tick tick;
        const char* range;
    } right[] = {{ChKPPReturn, "AF"}, {ChOper3, "AE"}, {ChDatReturn, "AD"}, {ChComm, "AC"}, {ChPol, "AB"},
                 {ChOform, "AA"},     {ChDoc, "Z"},    {ChBrutto, "W:Y"},   {ChFr, "V"},    {ChOper2, "U"},
                 {ChKPP, "T"},        {ChDat, "S"},    {ChForw, "R"},       {ChPlant, "Q"}, {ChTrail, "P"},
                 {ChDriv, "O"},       {ChOwn, "N"}};
    for (const auto& c : right)
        if (!t[c.tick])
            r << QString::fromLatin1(c.range);
    // L holds the plate and M the make. The plate goes only when owner and driver are unticked
    // too; otherwise it stays to say which vehicle they belong to.
    if (!t[ChAuto])
        r << ((!t[ChOwn] && !t[ChDriv]) ? QStringLiteral("L:M") : QStringLiteral("M"));
    const struct {
        Tick tick;
        const char* range;
    } middle[] = {{ChSch, "K"},      {ChOper1, "J"},   {ChBlank, "I"},
                  {ChTermin, "G:H"}, {ChResProp, "F"}, {ChDatProp, "E"}};
    for (const auto& c : middle)
        if (!t[c.tick])
            r << QString::fromLatin1(c.range);
    // B holds the pass number, C its kind and D the card code. The number stays while any of the
    // ticks tested here is still on.
    if (!t[ChProp]) {
        const bool passAlone = !t[ChDatProp] && !t[ChResProp] && !t[ChTermin] && !t[ChBlank] && !t[ChOper1];
        r << (passAlone ? QStringLiteral("B:D") : QStringLiteral("C:D"));
    }
    return r;
}

// Letters are read as a base-26 number with A as 1, so "AF" is 26 + 6 = 32 and "W:Y" is 25 - 23 +
// 1 = 3. A single column is both ends at once and gives 1. Only capital letters count correctly.
int rangeWidth(const QString& range)
{
    auto index = [](const QString& col) {
        int n = 0;
        for (QChar ch : col)
            n = n * 26 + (ch.unicode() - 'A' + 1);
        return n;
    };
    const QStringList ends = range.split(u':');
    return index(ends.last()) - index(ends.first()) + 1;
}

// These are the ticks whose cells reportRow fills from the pass journal row, the trailer among
// them. A new column taken from PassLog needs its tick here as well.
bool needsPassLog(const Ticks& t)
{
    for (Tick x : {ChDatProp, ChResProp, ChTermin, ChBlank, ChOper1, ChSch, ChTrail, ChDatReturn, ChOper3,
                   ChKPPReturn})
        if (t[x])
            return true;
    return false;
}

// The number follows the default locale with up to 12 significant digits, so 2.5 may print with a
// comma. The closing semicolon separates joined lines; readReportDocs removes the last one.
QString goodsLine(const QString& name, double quantity, const QString& units)
{
    return name + QStringLiteral(" - ") + QLocale().toString(quantity, 'g', 12) + u' ' + units + u';';
}

// Cell 0 is column A and cell 31 is AF, so an index changed here must change in deletedColumns
// too. Several cells are filled without asking their tick; their columns are expected to be
// removed afterwards.
QVariantList reportRow(int i, const ReportDoc& d, const Ticks& t, int direction)
{
    QVariantList r;
    // Every cell starts as an empty text, so the row keeps its width whatever the document lacks.
    for (int c = 0; c < 32; ++c)
        r << QString();
    auto moment = [](const QDateTime& v) { return v.isValid() ? QVariant(v) : QVariant(QString()); };
    // A missing weight stays blank and is not shown as 0.
    auto number = [](const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(QString()); };
    // A CLI_N of 0 means no card, just as null does; logCode and readReportDocs apply the same
    // rule.
    const bool card = d.cliN && *d.cliN != 0;
    r[0] = i;
    r[1] = d.numCard;
    if (t[ChProp]) {
        if (card)
            r[2] = QStringLiteral("Карточка");
        else if (!d.numCard.isEmpty())
            r[2] = QStringLiteral("Бумажный");
        if (card && !d.cardCode.isNull())
            r[3] = d.cardCode;
    }
    if (d.log) {
        const PassLog& l = *d.log;
        r[4] = moment(l.dt);
        r[5] = l.reason;
        r[6] = moment(l.dStart);
        r[7] = moment(l.dEnd);
        r[8] = l.blank.isNull() ? QVariant(QString()) : l.blank;
        r[9] = l.oper;
        r[10] = l.scheme;
        r[15] = l.trailer;
        // The three return cells hang on the return moment: without it the operator and checkpoint
        // of the return stay blank as well.
        if (l.dReturn.isValid()) {
            r[29] = l.dReturn;
            r[30] = l.operReturn;
            r[31] = l.kppReturn;
        }
    }
    r[11] = d.numAuto;
    if (t[ChAuto] && d.codMod)
        r[12] = d.modelName;
    if (t[ChOwn])
        r[13] = d.owner;
    r[14] = d.driver;
    r[16] = d.plant;
    r[17] = d.forwarder;
    r[18] = moment(d.dt);
    r[19] = d.kpp;
    r[20] = d.oper;
    if (t[ChFr])
        r[21] = d.lines;
    r[22] = number(d.brutto);
    r[23] = number(d.netto);
    r[24] = number(d.pack);
    if (t[ChDoc]) {
        QString doc = d.typeName;
        if (!d.numDoc.isEmpty())
            doc += QStringLiteral(" №") + d.numDoc;
        r[25] = doc;
    }
    // On goods out the department or organisation is the sender and the partner the recipient; on
    // goods in they change places.
    const QString& oform = direction == 1 ? d.depOrgName : d.partnerName;
    const QString& pol = direction == 1 ? d.partnerName : d.depOrgName;
    if (t[ChOform])
        r[26] = oform;
    if (t[ChPol])
        r[27] = pol;
    r[28] = d.comm;
    return r;
}

namespace
{
// The pass journal row of a card document: the latest of that card and
// plate at or before the document.
const char* const logCode =
    "(case when coalesce(d0.CLI_N, 0)<>0 then "
    "(select first 1 x.CODE from CARDLOG_AUTO x where (x.CLI_N=d0.CLI_N) and (x.NUM=d0.NUM_AUTO) and "
    "(x.DT<=d0.DT) order by x.DT desc, x.CODE desc) end)";
// passLog reads these eleven columns by position, so their order and its offsets must change
// together. A query using them must name CARDLOG_AUTO l.
const char* const logColumns =
    "l.DT, l.REASON, l.DT_START, l.DT_END, l.BLANK, l.FIO_OPER, l.SCHEME, l.TRAILER, l.DT_RETURN, "
    "l.FIO_OPER_RETURN, l.KPP_RETURN";

// at is the index of l.DT in the row: 1 after the pass number in paperLogs, 23 after l.CODE in
// readReportDocs. The row must reach at + 10.
PassLog passLog(const QVariantList& r, int at)
{
    PassLog l;
    l.dt = r[at].toDateTime();
    l.reason = r[at + 1].toString();
    l.dStart = r[at + 2].toDateTime();
    l.dEnd = r[at + 3].toDateTime();
    l.blank = r[at + 4];
    l.oper = r[at + 5].toString();
    l.scheme = r[at + 6].toString();
    l.trailer = r[at + 7].toString();
    l.dReturn = r[at + 8].toDateTime();
    l.operReturn = r[at + 9].toString();
    l.kppReturn = r[at + 10].toString();
    return l;
}

// Paper passes are journalled without a card: the first row of each
// number, read once for all documents.
QHash<QString, PassLog> paperLogs(db::Transaction& tr)
{
    // Rows arrive by falling CODE and insert overwrites, so the lowest CODE is what remains: rows
    // 9 and 4 of one number leave row 4.
    QHash<QString, PassLog> logs;
    for (const QVariantList& r :
         db::selectAll(tr, QStringLiteral("select l.NUMBER_, ") + QString::fromUtf8(logColumns) +
                               QStringLiteral(" from CARDLOG_AUTO l where (l.CLI_N is null) and "
                                              "(l.NUMBER_ is not null) order by l.CODE desc")))
        logs.insert(r[0].toString(), passLog(r, 1));
    return logs;
}

// Keeps null apart from a real 0, which reportRow needs to leave a cell blank.
std::optional<double> optDouble(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

std::optional<int> optInt(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}
} // namespace

// Runs the main statement, attaches journal rows to documents, then reads goods lines in a second
// pass. Only the innermost select holds placeholders, so the values from build fit however it is
// wrapped.
QList<ReportDoc> readReportDocs(db::Transaction& tr, const Keys& k, std::optional<int> cardN, bool withLog,
                                bool withLines)
{
    const Statement s = build(k, Form::Report, cardN);
    const QString from = inner(s);
    // The loop below reads these columns by number, so a new one must go in with every later index
    // moved. The owner is a subselect limited to the lowest CODE, because a join would repeat a
    // document whose plate is in the book twice.
    QString sql =
        QStringLiteral("select d.CODE, d.DT, d.NUM_CARD, d.CLI_N, c.CODE, d.NUM_AUTO, d.COD_MOD, m.NAME, "
                       "(select first 1 b.FIO_OWN from AUTO_BOOK b where b.NUM=d.NUM_AUTO order by b.CODE), "
                       "d.FIO_DR, d.FIO_FORW, pl.NAME, d.KPP, d.FIO_OPER, d.BRUTTO, d.NETTO, d.PACK, t.NAME, "
                       "d.NUM_DOC, pa.NAME, ") +
        QString::fromUtf8(DepOrg) + QStringLiteral(", d.COMM") +
        (withLog ? QStringLiteral(", l.CODE, ") + QString::fromUtf8(logColumns) : QString()) +
        QStringLiteral("\nfrom (") +
        (withLog ? QStringLiteral("select d0.*, ") + QString::fromUtf8(logCode) +
                       QStringLiteral(" as LOG_CODE from (") + from + QStringLiteral(") d0")
                 : from) +
        QStringLiteral(") d\n") + lookupJoins();
    if (withLog)
        sql += QStringLiteral("left join CARDLOG_AUTO l on l.CODE=d.LOG_CODE\n");
    // inner removed the original ordering, so it is set again on the outermost select.
    sql += QStringLiteral("order by d.CODE");

    QList<ReportDoc> docs;
    // Runs parallel to docs: codes[i] is the code of docs[i], which itself does not store it.
    QList<int> codes;
    // Stays empty until the first document that needs a paper pass, so a report without one skips
    // that read of the journal.
    std::optional<QHash<QString, PassLog>> paper;
    for (const QVariantList& r : db::selectAll(tr, sql, s.params)) {
        ReportDoc d;
        codes << r[0].toInt();
        d.dt = r[1].toDateTime();
        d.numCard = r[2].toString();
        d.cliN = optInt(r[3]);
        d.cardCode = r[4];
        d.numAuto = r[5].toString();
        d.codMod = optInt(r[6]);
        d.modelName = r[7].toString();
        d.owner = r[8].toString();
        d.driver = r[9].toString();
        d.forwarder = r[10].toString();
        d.plant = r[11].toString();
        d.kpp = r[12].toString();
        d.oper = r[13].toString();
        d.brutto = optDouble(r[14]);
        d.netto = optDouble(r[15]);
        d.pack = optDouble(r[16]);
        d.typeName = r[17].toString();
        d.numDoc = r[18].toString();
        d.partnerName = r[19].toString();
        d.depOrgName = r[20].toString();
        d.comm = r[21].toString();
        // Column 22 is the journal row's own CODE; null means the join found none. A card document
        // then stays without a log, while one without a card is looked up by its pass number.
        if (withLog && !r[22].isNull())
            d.log = passLog(r, 23);
        else if (withLog && !(d.cliN && *d.cliN != 0) && !d.numCard.isEmpty()) {
            if (!paper)
                paper = paperLogs(tr);
            auto found = paper->constFind(d.numCard);
            if (found != paper->constEnd())
                d.log = *found;
        }
        docs << d;
    }
    if (withLines && !docs.isEmpty()) {
        // One read of the lines of the documents' code range, kept for the
        // documents read.
        const QSet<int> wanted(codes.begin(), codes.end());
        // docs is not empty here, so both ends exist. Codes 12, 40 and 15 read the range 12 to 40,
        // and wanted drops the lines of, say, 13. Two bound values are enough for any number of
        // documents.
        const auto [lo, hi] = std::minmax_element(codes.begin(), codes.end());
        QHash<int, QString> lines;
        for (const QVariantList& r :
             db::selectAll(tr,
                           QStringLiteral("select p.COD_IE, f.NAME, p.QUANTITY, f.UNITS from POS_IMPEXP p "
                                          "left join FREIGHT_BOOK f on p.COD_FR=f.CODE "
                                          "where p.COD_IE between ? and ? order by p.COD_IE, p.CODE"),
                           {*lo, *hi})) {
            const int code = r[0].toInt();
            if (wanted.contains(code))
                lines[code] += goodsLine(r[1].toString(), r[2].toDouble(), r[3].toString());
        }
        for (int i = 0; i < docs.size(); ++i) {
            // A document without lines gives an empty text, which is left alone; otherwise "Sand -
            // 2 t;Lime - 1 t;" loses its last semicolon.
            const QString& l = lines.value(codes[i]);
            docs[i].lines = l.isEmpty() ? l : l.chopped(1);
        }
    }
    return docs;
}

} // namespace goodsfilter
