/*
 * Turns the keys of the journal filter into SQL, runs it and puts the same keys into words.
 * buildStatement lays a Statement out with the select first, the conditions in the middle and the
 * order last, and sortBy, gridText and countText all work on that layout. Values travel apart from
 * the text in params, in the order of the question marks, until readRows binds them. periodBounds
 * supplies the two moments of the keys, and readLookups with platesOf the choices a filter can
 * offer.
 */
#include "vehicles/journal/autojournal.h"

#include "core/data/TDMFirm.h"
#include "core/org/alienorg.h"
#include "shared/dbstop.h"
#include "shared/termination.h"
#include "shared/timefield.h"

#include <QTime>

namespace autojournal
{

namespace
{

const QString periodFormat = QStringLiteral("dd.MM.yyyy hh:mm");

// Adds one condition line, "where (" for the first, "and (" after.
class Lines
{
public:
    // Keeps a reference to the statement and writes straight into it. The select line must already
    // be in place, because lead() tells the first condition by the number of lines.
    explicit Lines(Statement& s) : m_s(s) {}
    void add(const QString& condition, const QVariant& value)
    {
        add(condition);
        m_s.params << value;
    }
    // The condition becomes part of the SQL as it stands, so it must be fixed text. A value
    // belongs in the other overload, which appends it to params along with its line.
    void add(const QString& condition) { m_s.lines << lead() + condition + u')'; }
    // The period's two lines share one outer bracket.
    void addPair(const QString& first, const QVariant& v1, const QString& second, const QVariant& v2)
    {
        // As the first key, a pair on DT_START gives "where ((DT_START >= ?)" and then "and
        // (DT_START < ?))". The bracket opened here is closed on the second line, so the two lines
        // must stay together.
        m_s.lines << lead() + u'(' + first + u')';
        m_s.lines << QStringLiteral("and (") + second + QStringLiteral("))");
        m_s.params << v1 << v2;
    }

private:
    // One line means that only the select is there, so this condition opens the where clause.
    QString lead() { return m_s.lines.size() == 1 ? QStringLiteral("where (") : QStringLiteral("and ("); }
    Statement& m_s;
};

QString quoted(const QString& s)
{
    return u'"' + s + u'"';
}

// The moment just past the minute of t.
QDateTime endOfMinute(const QDateTime& t)
{
    // Seconds are dropped before the minute is added: 17:30:42 becomes 17:31:00, and 23:59 gives
    // midnight of the next day. The result is an excluded bound, to be compared with "<".
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()), Qt::UTC).addSecs(60);
}

std::optional<QTime> timeOf(const QString& text)
{
    const QTime t = timefield::read(text).time;
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

bool Keys::any() const
{
    // The ids count from 0 up, so 0 is a set key. plantName, tenantName and partnerName are left
    // out because they only describe an id. A key added to buildStatement has to be added here
    // too, or sentence() returns nothing when it is the only one set.
    return !model.isEmpty() || !plate.isEmpty() || !trailer.isEmpty() || !purpose.isEmpty() || plantId >= 0 ||
           passType >= 0 || !number.isEmpty() || blank.has_value() || !start.isNull() || !end.isNull() ||
           tenantId >= 0 || partnerId >= 0 || !kpp.isEmpty() || !oper.isEmpty() ||
           withdrawal != Withdrawal::Any;
}

Period periodBounds(const QDate& startDate, const QString& startTime, const QDate& endDate,
                    const QString& endTime)
{
    Period p;
    // Without a valid date the bound stays null and the time text is not even read, so a bad time
    // beside an empty date is no error.
    if (startDate.isValid()) {
        const std::optional<QTime> t = timeOf(startTime);
        if (!t)
            return {.error = QString::fromUtf8(BadStartTime)};
        // UTC serves as a plain wall clock here: no hour is skipped or repeated by summer time.
        // endOfMinute builds its result with the same spec.
        p.start = QDateTime(startDate, *t, Qt::UTC);
    }
    if (endDate.isValid()) {
        const std::optional<QTime> t = timeOf(endTime);
        // A fresh Period goes back, so a start converted above is not handed out together with the
        // error.
        if (!t)
            return {.error = QString::fromUtf8(BadEndTime)};
        p.end = QDateTime(endDate, *t, Qt::UTC);
    }
    return p;
}

Statement unfiltered()
{
    // Even without conditions there are two lines, which lets sortBy replace the last one and
    // makes filtered() false.
    return Statement{.lines = {QString::fromUtf8(SelectLine), QString::fromUtf8(FirstOrder)}, .params = {}};
}

Statement buildStatement(const Keys& k)
{
    Statement s;
    // This has to come before the first l.add, since lead() counts it.
    s.lines << QString::fromUtf8(SelectLine);
    Lines l(s);
    if (!k.model.isEmpty())
        l.add(QStringLiteral("MARK=?"), k.model);
    if (!k.plate.isEmpty())
        l.add(QStringLiteral("NUM=?"), k.plate);
    if (!k.trailer.isEmpty())
        l.add(QStringLiteral("TRAILER=?"), k.trailer);
    if (!k.purpose.isEmpty())
        l.add(QStringLiteral("PURPOSE=?"), k.purpose);
    if (k.plantId >= 0)
        l.add(QStringLiteral("PLANT_ID=?"), k.plantId);
    // The pass type is an int in the keys but is bound as text.
    if (k.passType >= 0)
        l.add(QStringLiteral("TP=?"), QString::number(k.passType));
    if (!k.number.isEmpty())
        l.add(QStringLiteral("NUMBER_=?"), k.number);
    // The optional itself is tested, not its number, so form number 0 can be searched for as well.
    if (k.blank)
        l.add(QStringLiteral("BLANK=?"), *k.blank);
    // Both bounds test DT_START; DT_END takes no part in the filter. A period from 08:00 to 17:30
    // asks for DT_START >= 08:00 and < 17:31, so a pass starting at 17:30:59 is still found.
    const QString from = QStringLiteral("DT_START >= ?");
    const QString upTo = QStringLiteral("DT_START < ?");
    if (!k.start.isNull() && !k.end.isNull())
        l.addPair(from, k.start, upTo, endOfMinute(k.end));
    else if (!k.start.isNull())
        l.add(from, k.start);
    else if (!k.end.isNull())
        l.add(upTo, endOfMinute(k.end));
    if (k.tenantId >= 0)
        l.add(QStringLiteral("ORG_ID=?"), k.tenantId);
    if (k.partnerId >= 0)
        l.add(QStringLiteral("COD_PART=?"), k.partnerId);
    if (!k.kpp.isEmpty())
        l.add(QStringLiteral("KPP=?"), k.kpp);
    if (!k.oper.isEmpty())
        l.add(QStringLiteral("FIO_OPER=?"), k.oper);
    // A null test has no question mark, so nothing is added to params. Any adds no line at all.
    if (k.withdrawal == Withdrawal::Withdrawn)
        l.add(QStringLiteral("DT_RETURN is not null"));
    else if (k.withdrawal == Withdrawal::NotWithdrawn)
        l.add(QStringLiteral("DT_RETURN is null"));
    // Added even when no key is set, because sortBy overwrites the last line and countText cuts it
    // off.
    s.lines << QString::fromUtf8(FirstOrder);
    return s;
}

std::optional<QString> orderLine(const QString& field)
{
    // The field name is put into the SQL text, so only names found in these lists get through. The
    // fields of this first list are ordered without CODE as a second key; gridText adds it where
    // it is needed.
    static const QStringList alone = {QStringLiteral("CODE"), QStringLiteral("BLANK"), QStringLiteral("MARK"),
                                      QStringLiteral("FIO_OWN")};
    static const QStringList withCode = {
        QStringLiteral("DT"),         QStringLiteral("NUMBER_"),   QStringLiteral("NUM"),
        QStringLiteral("FIO_DR"),     QStringLiteral("DT_START"),  QStringLiteral("DT_END"),
        QStringLiteral("PURPOSE"),    QStringLiteral("KPP"),       QStringLiteral("FIO_OPER"),
        QStringLiteral("COMP"),       QStringLiteral("SCHEME"),    QStringLiteral("TRAILER"),
        QStringLiteral("KPP_RETURN"), QStringLiteral("DT_RETURN"), QStringLiteral("FIO_OPER_RETURN")};
    if (alone.contains(field))
        return QStringLiteral("order by ") + field;
    if (withCode.contains(field))
        return QStringLiteral("order by ") + field + QStringLiteral(", CODE");
    // The calculated type column has no field of its own in the table, so it is sorted by the
    // stored TP.
    if (field == QLatin1String("TpP"))
        return QStringLiteral("order by TP");
    return std::nullopt;
}

bool sortBy(Statement& statement, const QString& field)
{
    const std::optional<QString> line = orderLine(field);
    // A field that does not sort leaves the statement as it was, with its former order.
    if (!line)
        return false;
    statement.lines.last() = *line;
    return true;
}

QString gridText(const Statement& statement)
{
    const QString text = statement.text();
    // "order by CODE" and "order by NUM, CODE" already end in CODE and pass unchanged, while
    // "order by MARK" becomes "order by MARK, CODE".
    return statement.lines.last().endsWith(QLatin1String("CODE")) ? text : text + QStringLiteral(", CODE");
}

QString countText(const Statement& statement)
{
    // The conditions name the journal's own columns only.
    QStringList lines = statement.lines.mid(1, statement.lines.size() - 2);
    // The mid() above drops the first and last lines: of four lines, the two conditions remain.
    // All the question marks are in those, so the statement's params fit the count unchanged. An
    // unfiltered statement leaves nothing, and the whole table is counted.
    lines.prepend(QStringLiteral("select count(*) from CARDLOG_AUTO"));
    return lines.join(u'\n');
}

QString passTypeName(const QVariant& tp, TypeNames names)
{
    // Trimmed so that a value padded with blanks is still recognised. A null or any other value
    // falls through to an empty name.
    const QString t = tp.toString().trimmed();
    if (t == QLatin1String("0"))
        return names == TypeNames::Journal ? QStringLiteral("Бумажный") : QStringLiteral("Разовый");
    if (t == QLatin1String("1"))
        return QStringLiteral("Карточка");
    return {};
}

QString partName(const QVariant& codPart, const QVariant& partnerName, const QVariant& orgId,
                 const QVariant& orgName)
{
    // Tested first, so a row with both ids shows the organisation. A null orgName gives empty text
    // and does not fall back to the partner.
    if (!orgId.isNull())
        return orgName.toString();
    if (!codPart.isNull())
        return partnerName.toString();
    return {};
}

QString sentence(const Keys& k)
{
    if (!k.any())
        return {};
    // The type stands as an adjective before the noun, so it is prepared before the withdrawal
    // state decides how the sentence begins. Card passes that were withdrawn give "только изъятые
    // пластиковые пропуска".
    const QString prefix = k.passType == 0   ? QStringLiteral("бумажные ")
                           : k.passType == 1 ? QStringLiteral("пластиковые ")
                                             : QString();
    QString s;
    switch (k.withdrawal) {
    case Withdrawal::Any:
        s = prefix + QStringLiteral("пропуска");
        break;
    case Withdrawal::Withdrawn:
        s = QStringLiteral("только изъятые ") + prefix + QStringLiteral("пропуска");
        break;
    case Withdrawal::NotWithdrawn:
        s = QStringLiteral("только не изъятые ") + prefix + QStringLiteral("пропуска");
        break;
    }
    if (k.plantId >= 0)
        s += QStringLiteral(" предприятия ") + k.plantName;
    // Used after an organisation, where "выданные" has already been said. The branches without an
    // organisation have to bring that word themselves.
    const auto kppAndOper = [&] {
        if (!k.kpp.isEmpty())
            s += QStringLiteral(" на ") + k.kpp;
        if (!k.oper.isEmpty())
            s += QStringLiteral(" оператором ") + k.oper;
    };
    if (k.tenantId >= 0) {
        s += QStringLiteral(" выданные сторонней организации ") + quoted(k.tenantName);
        kppAndOper();
    } else if (k.partnerId >= 0) {
        s += QStringLiteral(" выданные организации ") + quoted(k.partnerName);
        kppAndOper();
    } else if (!k.kpp.isEmpty()) {
        s += QStringLiteral(" выданные на ") + k.kpp;
        if (!k.oper.isEmpty())
            s += QStringLiteral(" оператором ") + k.oper;
    } else if (!k.oper.isEmpty()) {
        s += QStringLiteral(" выданные оператором ") + k.oper;
    }
    if (!k.plate.isEmpty()) {
        s += QStringLiteral(" на тр.средство ") + k.plate;
        if (!k.model.isEmpty())
            s += QStringLiteral(" - ") + k.model;
    } else if (!k.model.isEmpty()) {
        s += QStringLiteral(" на тр.средства марки ") + k.model;
    }
    if (!k.trailer.isEmpty())
        s += QStringLiteral(" с № прицепа ") + k.trailer;
    if (!k.start.isNull() || !k.end.isNull()) {
        s += QStringLiteral(" за период");
        if (!k.start.isNull())
            s += QStringLiteral(" с ") + k.start.toString(periodFormat);
        // The minute is shown as it was picked, for example 17:30, while the statement compares
        // with the minute after it.
        if (!k.end.isNull())
            s += QStringLiteral(" по ") + k.end.toString(periodFormat);
    }
    if (!k.purpose.isEmpty())
        s += QStringLiteral(" с направлением в ") + quoted(k.purpose);
    if (!k.number.isEmpty())
        s += QStringLiteral(" с номером ") + k.number;
    if (k.blank)
        s += QStringLiteral(" отпечатанные на бланке № ") + QString::number(*k.blank);
    return s;
}

Lookups readLookups(db::Database& database)
{
    Lookups l;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    l.models = TDMBuro::models(tr);
    l.plates = TDMBuro::autoNums(tr);
    l.purposes = TDMBuro::logPurposes(tr);
    l.partners = TDMBuro::partners(tr);
    l.checkpoints = TDMBuro::logCheckpoints(tr);
    l.operators = TDMBuro::logOperators(tr);
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(firmsql::QPlant)))
        l.plants << TDMBuro::CodeName{r.value(0).toInt(), r.value(1).toString()};
    tr.commit();
    // alienorg::read takes the database and not tr, so it is called once the transaction above is
    // committed.
    for (const alienorg::Org& o : alienorg::read(database))
        l.tenants << TDMBuro::CodeName{o.id, o.name};
    return l;
}

QStringList platesOf(const Lookups& lookups, int model)
{
    QStringList plates;
    // With a model given, a plate that has no model is skipped; it appears only when all plates
    // are asked for.
    for (const TDMBuro::AutoNum& a : lookups.plates)
        if (model < 0 || (!a.COD_MOD.isNull() && a.COD_MOD.toInt() == model))
            plates << a.NUM;
    // One number can stand in several records; the first is kept, so the order of the list does
    // not change.
    plates.removeDuplicates();
    return plates;
}

QList<Row> readRows(db::Database& database, const Statement& statement)
{
    QList<Row> rows;
    // A stop asked for earlier ends the read before a transaction is opened.
    stopIfRequested();
    // A stop also cancels a statement the engine still sorts.
    db::StopWatch watch(database);
    try {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        db::Query q(tr, statement.text());
        q.exec(statement.params);
        // Both helpers read the row q stands on, so they are good only after q.next() has returned
        // true. A null column gives empty text or a null moment.
        const auto text = [&](const char* name) { return q.value(QString::fromLatin1(name)).toString(); };
        const auto moment = [&](const char* name) { return q.value(QString::fromLatin1(name)).toDateTime(); };
        while (q.next()) {
            // Looked at once in a thousand rows, first when 999 are already in the list, so that a
            // long read can be stopped at little cost.
            if (rows.size() % 1000 == 999)
                stopIfRequested();
            Row r;
            r.code = q.value(QStringLiteral("CODE")).toInt();
            r.tp = text("TP");
            r.number = text("NUMBER_");
            // Kept as a QVariant so that a missing form number stays different from 0.
            r.blank = q.value(QStringLiteral("BLANK"));
            r.dt = moment("DT");
            r.num = text("NUM");
            r.mark = text("MARK");
            r.trailer = text("TRAILER");
            r.fioDr = text("FIO_DR");
            r.fioOwn = text("FIO_OWN");
            r.dtStart = moment("DT_START");
            r.dtEnd = moment("DT_END");
            r.purpose = text("PURPOSE");
            r.plant = text("PLANT_NAME");
            r.part = partName(q.value(QStringLiteral("COD_PART")), q.value(QStringLiteral("PART_NAME")),
                              q.value(QStringLiteral("ORG_ID")), q.value(QStringLiteral("ORG_NAME")));
            r.reason = text("REASON");
            r.scheme = text("SCHEME");
            // The select looks CARD_CODE up by CLI_N for rows of every type, so it is taken over
            // for card passes only. For the others cardCode stays null and the report leaves the
            // cell empty.
            if (r.tp == QLatin1String("1"))
                r.cardCode = q.value(QStringLiteral("CARD_CODE"));
            r.fioOper = text("FIO_OPER");
            r.kpp = text("KPP");
            r.comp = text("COMP");
            r.dtReturn = moment("DT_RETURN");
            r.fioOperReturn = text("FIO_OPER_RETURN");
            r.kppReturn = text("KPP_RETURN");
            r.compReturn = text("COMP_RETURN");
            r.commReturn = text("COMM_RETURN");
            r.comm = text("COMM");
            rows << r;
        }
        q.close();
        tr.commit();
    } catch (const db::Error&) {
        db::StopWatch::rethrow();
    }
    return rows;
}

} // namespace autojournal
