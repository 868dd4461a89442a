/*
 * Writes the operators' journal, builds the statement that reads it and exports the rows to a
 * spreadsheet. A filter becomes a condition with bound values and a matching title; the condition
 * and a sort line replace lines of the basic statement, which both the viewer and readProtoRows()
 * use. That function returns rows with their cells in protoColumns() order, and exportProto()
 * relies on the same order for its headers and cells. Column names and order are therefore shared
 * by reading, the grid's titles and the export, and have to change together.
 */
#include "core/journal/histuser.h"

#include "core/data/TMainDM.h"
#include "core/data/cardcode.h"
#include "core/data/session.h"
#include "core/office/officerun.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/fieldtext.h"
#include "shared/termination.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

namespace histuser
{

namespace
{

struct EventName {
    int code;
    const char* name;
};

// The order here is the order HistUserEvents() returns, and a code absent from the table has
// neither a place in that list nor a name.
const EventName eventNames[] = {
    {heUserAdded, "добавление пользователя"},
    {heUserDeleted, "удаление пользователя"},
    {hePhotoChanged, "изменение фото пользователя"},
    {heTurnstileMaskChanged, "изменение маски турникетов"},
    {heAccessLevelChanged, "изменение уровня доступа"},
    {heExpiryChanged, "изменение срока действия"},
    {heBlackListed, "внесение в черный список"},
    {heBlackListRemoved, "исключение из черного списка"},
    {heCardIssued, "выдача карты"},
    {heCardLost, "утеря/поломка карты"},
    {heCardReturned, "возврат карты"},
    {hePassNumberChanged, "изменение номера пропуска"},
    {heCardRegistered, "регистрация карты в системе"},
    {heCardMadeGuest, "превращение карты в гостевую"},
    {heUserTypeChanged, "изменение типа пользователя"},
};

// A text cut to its column, so that a long value never fails the write.
QString cut(const QString& text, int length)
{
    return text.size() > length ? text.left(length) : text;
}

const QString periodFormat = QStringLiteral("dd.MM.yyyy hh:mm");

} // namespace

QList<int> HistUserEvents()
{
    QList<int> codes;
    for (const EventName& e : eventNames)
        codes.append(e.code);
    return codes;
}

// Returns a null string for an unknown code, which the grid shows as an empty cell.
QString HistUserEventName(int code)
{
    for (const EventName& e : eventNames)
        if (e.code == code)
            return QString::fromUtf8(e.name);
    return {};
}

// Adds one row inside the caller's transaction and does not commit, so the journal entry is kept
// or undone together with the change it records.
void InsHistUser(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, const Row& r)
{
    db::Query q(tr, QString::fromUtf8(QInsHUser));
    // The values have to follow the order of the placeholders in QInsHUser. Each text is shortened
    // to its column, and a UID of 0 or less is written as null, so 0 stands for no user.
    q.exec({clock.now(), r.CEv, cut(r.SHex, len::NUM_KD), cut(r.FIO, len::FIO_USER), cut(r.UIN, len::UIN),
            r.UID > 0 ? QVariant(r.UID) : QVariant(), cut(r.NAuto, len::AUTO_NUM),
            cut(session.OperFio, len::FIO_OPER), cut(r.Ev, len::EVENT_), cut(r.Comm, len::COMM)});
}

QString commentCaption()
{
    return QStringLiteral("Комментарий");
}

// Unlike InsHistUser(), which shortens a long comment silently, this one checks the operator's
// text against the column length before a transaction is opened. It then commits in a transaction
// of its own.
void setComment(db::Database& database, int code, const QString& comment)
{
    QString text = comment;
    fieldtext::require({{commentCaption(), &text, len::COMM}});
    db::Transaction tr(database);
    {
        // The inner block ends the query's life before the commit.
        db::Query q(tr, QString::fromUtf8(QUpdComm));
        q.exec({text, code});
    }
    tr.commit();
}

// The lines are replaced by index: the select comes first, and the other two have to stand at
// WhereLine and OrderLine. Besides the displayed fields it selects CODE, which comment writing and
// the export need, and USER_ID.
QStringList protoStatement()
{
    return {
        QStringLiteral("select CODE, DT, COD_EVENT, FIO_OPER, NUM_KD, FIO_USER, UIN, AUTO_NUM, EVENT_, COMM, "
                       "USER_ID from HIST_USER"),
        QString::fromUtf8(NoFilter), QStringLiteral("order by DT, CODE")};
}

// Each criterion adds its clause and its values in the same step, because the placeholders are
// matched by position. Most title parts are put in front of what is already there, so the finished
// title reads operator, vehicle, card, person, period and then the event mark, the reverse of the
// order in which the values are checked.
ProtoCondition buildProtoCondition(const ProtoFilter& f)
{
    QStringList clauses;
    ProtoCondition c;
    // A null start means no period at all; the end is not looked at then.
    if (!f.DN.isNull()) {
        // The end is given to the minute and that minute counts whole.
        const QDateTime endMinute(f.DK.date(), QTime(f.DK.time().hour(), f.DK.time().minute()), Qt::UTC);
        // The upper bound is exclusive and one minute on. An end of 10:30 becomes DT < 10:31, so
        // an event at 10:30:59 is still found.
        clauses << QStringLiteral("((DT >= ?) and (DT < ?))");
        c.params << f.DN << endMinute.addSecs(60);
        c.title = QStringLiteral(" c ") + f.DN.toString(periodFormat) + QStringLiteral(" по ") +
                  f.DK.toString(periodFormat);
    }
    if (!f.events.isEmpty()) {
        // One placeholder per code: three chosen events give "(COD_EVENT in (?,?,?))" and three
        // values. An empty set adds no clause and so means all events.
        QStringList marks;
        for (int code : f.events) {
            marks << QStringLiteral("?");
            c.params << code;
        }
        clauses << QStringLiteral("(COD_EVENT in (") + marks.join(u',') + QStringLiteral("))");
        c.title += QStringLiteral(" (выборочно)");
    }
    if (!f.user.isEmpty()) {
        clauses << QStringLiteral("(FIO_USER=?)");
        c.params << f.user;
        c.title = QStringLiteral(" по пользователю ") + f.user + c.title;
    }
    if (!f.card.isEmpty()) {
        clauses << QStringLiteral("(NUM_KD=?)");
        c.params << f.card;
        c.title = QStringLiteral(" по карте с кодом ") + f.card + c.title;
    }
    if (!f.autoNum.isEmpty()) {
        clauses << QStringLiteral("(AUTO_NUM=?)");
        c.params << f.autoNum;
        c.title = QStringLiteral(" по транспортному средству с №") + f.autoNum + c.title;
    }
    if (!f.oper.isEmpty()) {
        clauses << QStringLiteral("(FIO_OPER=?)");
        c.params << f.oper;
        c.title = QStringLiteral(" оператора ") + f.oper + c.title;
    }
    // Without any criterion the line is the same NoFilter text the basic statement starts with,
    // and params stays empty.
    c.where = clauses.isEmpty() ? QString::fromUtf8(NoFilter)
                                : QStringLiteral("where ") + clauses.join(QStringLiteral(" and "));
    return c;
}

// The field name goes into the statement as text, so it is accepted only from this fixed list.
// CODE comes last in each order to settle rows with the same moment. An empty result tells the
// caller that the column cannot be sorted by.
QString protoOrderBy(const QString& field)
{
    if (field == u"DT")
        return QStringLiteral("order by DT, CODE");
    if (field == u"COD_EVENT" || field == u"FIO_OPER" || field == u"EVENT_")
        return QStringLiteral("order by ") + field + QStringLiteral(", DT, CODE");
    return {};
}

// The position in this list is the cell's position in the rows readProtoRows() returns and in the
// exported sheet. The export deletes sheet column C, which is the third entry, so moving entries
// means changing that letter too.
QList<ProtoColumn> protoColumns()
{
    const QString group = QStringLiteral("С чем связано событие|");
    return {
        {"DT", QStringLiteral("Дата")},
        {"COD_EVENT", QStringLiteral("Тип события")},
        {"FIO_OPER", QStringLiteral("Выполнил оператор")},
        {"NUM_KD", group + QStringLiteral("Hex-код карты")},
        {"FIO_USER", group + QStringLiteral("ФИО пользователя")},
        {"UIN", group + QStringLiteral("№ личной карты")},
        {"AUTO_NUM", group + QStringLiteral("№ и марка автомобиля")},
        {"EVENT_", QStringLiteral("Описание события")},
        {"COMM", QStringLiteral("Комментарий")},
    };
}

// Keeps what follows the first bar and drops the group name; a title without a bar comes back
// whole.
QString plainTitle(const QString& title)
{
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? title : title.mid(bar + 1);
}

// A title that begins with the operator's part continues the singular phrase, "Протокол действий
// оператора ...". Any other title, an empty one included, follows the plural heading.
QString exportHeading(const QString& title)
{
    if (title.startsWith(QStringLiteral(" оператора")))
        return QStringLiteral("Протокол действий") + title;
    return QStringLiteral("Протокол действий операторов") + title;
}

namespace
{

// The fields of an order line that the rows can be put in here exactly as
// the engine puts them: numbers and moments. Texts follow their column's
// collation and are left to the engine (false).
bool orderOfNumbers(const QString& orderLine, QStringList& fields)
{
    // An empty order line counts as sortable here with no fields, which leaves the rows as they
    // were read.
    fields.clear();
    if (orderLine.isEmpty())
        return true;
    static const QString prefix = QStringLiteral("order by ");
    if (!orderLine.startsWith(prefix))
        return false;
    // "order by COD_EVENT, DT, CODE" splits into three accepted fields. "order by FIO_OPER, DT,
    // CODE" fails on its first field and is left to the engine.
    fields = orderLine.mid(prefix.size()).split(QStringLiteral(", "));
    for (const QString& f : fields)
        if (f != u"DT" && f != u"CODE" && f != u"COD_EVENT")
            return false;
    return true;
}

// A value of such a field as the engine orders it: a null first, then by
// number, or by day and 1/10000 s.
struct OrderKey {
    bool present = false;
    qint64 major = 0;
    qint64 minor = 0;

    // Compares the members in the order they are declared. A missing value has present == false,
    // which is less than true, and so sorts ahead of every real one.
    auto operator<=>(const OrderKey&) const = default;
};

// A moment gives its day number and the ticks within that day, and any other value its integer
// with a minor part of 0. Keys are compared only within one field, so the two forms do not meet.
OrderKey orderKey(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<db::Timestamp>()) {
        const db::Timestamp t = v.value<db::Timestamp>();
        return {true, t.date.toJulianDay(), t.ticks};
    }
    return {true, v.toLongLong(), 0};
}

// Turns an exact moment back into a QDateTime, so the rows hold the same type whichever way they
// were ordered.
QVariant shown(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<db::Timestamp>()
               ? QVariant(v.value<db::Timestamp>().toDateTime())
               : v;
}

} // namespace

// Orders the rows in one of two ways. By numbers and moments, the full rows are read unordered and
// sorted here; by texts, a first statement fetches just the CODEs in the engine's order and the
// full rows are then put in their places. Both statements contain the same condition and therefore
// take the same params.
QList<QVariantList> readProtoRows(db::Database& database, const QStringList& lines,
                                  const QVariantList& params)
{
    const QList<ProtoColumn> columns = protoColumns();
    const QString where = lines.value(WhereLine);
    QStringList order;
    const bool here = orderOfNumbers(lines.value(OrderLine), order);
    // One snapshot for both statements: the keys and the rows are the same set.
    db::Transaction tr(database, db::Transaction::ReadOnlySnapshot);
    // Ordered by texts: the engine sorts only the rows' CODEs.
    QHash<int, qsizetype> place;
    if (!here) {
        db::Query keys(tr, QStringLiteral("select CODE from HIST_USER\n") + where + u'\n' +
                               lines.value(OrderLine));
        keys.exec(params);
        while (keys.next()) {
            // Checks for a stop request once in 4096 rows, which keeps a long read interruptible
            // at little cost.
            if (place.size() % 4096 == 4095)
                stopIfRequested();
            // Remembers each row's final position: CODEs arriving as 7, 3, 9 get places 0, 1, 2,
            // and the row with CODE 3 later goes to rows[1].
            place.insert(keys.value(0).toInt(), place.size());
        }
    }
    // Holds an empty slot for each key in the text case. When sorting here, place is empty, so
    // this starts with no rows and grows as they are read.
    QList<QVariantList> rows(place.size());
    // Ordered by numbers and moments: each row's keys, moments exact.
    std::vector<OrderKey> keys;
    {
        db::Query q(tr, lines.value(0) + u'\n' + where);
        // Exact moments are asked for only when they are compared here. QDateTime resolves
        // milliseconds, so two events within one millisecond would otherwise look equal and could
        // end up in a different order than the engine's.
        q.setExactTimestamps(here);
        q.exec(params);
        QList<int> at;
        for (const ProtoColumn& c : columns)
            at << q.columnIndex(QString::fromLatin1(c.field));
        QList<int> by;
        for (const QString& f : order)
            by << q.columnIndex(f);
        const int code = q.columnIndex(QStringLiteral("CODE"));
        qsizetype read = 0;
        while (q.next()) {
            if (++read % 4096 == 0)
                stopIfRequested();
            QVariantList* row = nullptr;
            if (here) {
                // The keys of all rows lie end to end in one vector, as many per row as there are
                // sort fields. They are pushed in step with rows, so row number r owns the keys
                // from r * k on.
                for (int i : by)
                    keys.push_back(orderKey(q.value(i)));
                row = &rows.emplace_back();
            } else {
                const auto it = place.constFind(q.value(code).toInt());
                // Both statements see one snapshot, so each row should have a place; a row without
                // one is left out.
                if (it == place.constEnd())
                    continue;
                row = &rows[*it];
            }
            row->reserve(at.size());
            for (int i : at)
                *row << (i < 0 ? QVariant() : shown(q.value(i)));
        }
    }
    tr.commit();
    if (here && !order.isEmpty()) {
        const size_t k = order.size();
        // Row numbers are sorted instead of the rows, because the keys are found by a row's
        // original number. With two sort fields, row 3 compares keys[6] and keys[7].
        std::vector<qsizetype> sorted(rows.size());
        std::iota(sorted.begin(), sorted.end(), 0);
        // Compares the fields in turn, a later one deciding only when the earlier are equal. Rows
        // equal in all of them keep the order they were read in.
        std::stable_sort(sorted.begin(), sorted.end(), [&](qsizetype a, qsizetype b) {
            return std::lexicographical_compare(keys.begin() + a * k, keys.begin() + (a + 1) * k,
                                                keys.begin() + b * k, keys.begin() + (b + 1) * k);
        });
        QList<QVariantList> inOrder;
        inOrder.reserve(rows.size());
        // Each number occurs once in sorted, so every row is moved out exactly once.
        for (qsizetype i : sorted)
            inOrder << std::move(rows[i]);
        rows = std::move(inOrder);
    }
    return rows;
}

namespace
{

// Rows of a long export that the column widths are fitted on (the office
// measures every cell it fits, which for every row of a long export costs
// as much as writing them): per column, every distinct text whose estimated
// width comes near the widest one's, at most FitTextsPerColumn of them.
constexpr int FitTextsPerColumn = 64;
// A text counts as near the widest from 80 % of its estimated width: with the widest at 50, those
// from 40 up. The margin allows for the estimate being rough.
constexpr double FitMargin = 0.8;

// The width of a letter in the standard proportional font, roughly: narrow
// marks and letters half an average letter, capitals and the widest
// letters more.
double letterWidth(char16_t c)
{
    // The order of the tests matters: "I" is a capital but counts as narrow, and "M" gets 1.6 and
    // not the 1.25 of other capitals.
    static const QString narrow = QStringLiteral(" .,:;!'|()-ijlrtfI1");
    static const QString widest = QStringLiteral("MWmwЖШЩЮЫМФжшщюым");
    if (narrow.contains(QChar(c)))
        return 0.5;
    if (widest.contains(QChar(c)))
        return 1.6;
    if (QChar(c).isUpper())
        return 1.25;
    return 1.0;
}

double textWidth(const QString& text)
{
    // Latin and Cyrillic looked up, read once.
    static const std::vector<double> table = [] {
        // Covers the codes below 0x500, which include the basic Latin and Cyrillic blocks;
        // textWidth() computes anything above on the spot. As a static local it is filled on the
        // first call only.
        std::vector<double> t(0x500);
        for (char16_t c = 0; c < t.size(); ++c)
            t[c] = letterWidth(c);
        return t;
    }();
    double width = 0;
    for (const QChar c : text)
        width += c.unicode() < table.size() ? table[c.unicode()] : letterWidth(c.unicode());
    return width;
}

// Reads a stored string directly and converts only other types.
QString textOf(const QVariant& v)
{
    return v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : v.toString();
}

// Returns the row numbers in ascending order, each once, even if a row is wide in several columns.
// Each row of the block must have at least the given number of cells, which exportProto() ensures
// before the call.
QList<int> widestRows(const QList<QVariantList>& block, int columns)
{
    std::vector<int> picked;
    std::vector<std::pair<double, int>> widths;
    std::vector<std::pair<double, int>> near;
    for (int j = 0; j < columns; ++j) {
        widths.clear();
        double widest = 0;
        bool datePicked = false;
        for (int i = 0; i < block.size(); ++i) {
            const QVariant& v = block.at(i).at(j);
            if (v.isNull())
                continue;
            // Dates all show alike: one of them is enough.
            const int type = v.typeId();
            if (type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime) {
                if (!datePicked)
                    picked.push_back(i);
                datePicked = true;
                continue;
            }
            const double w = textWidth(textOf(v));
            widest = std::max(widest, w);
            widths.emplace_back(w, i);
        }
        // Only the texts near the widest are ranked, widest first.
        near.clear();
        // The widest value is known only after the whole column has been measured, hence the
        // second pass over the saved widths.
        for (const auto& wi : widths)
            if (wi.first >= widest * FitMargin)
                near.push_back(wi);
        std::stable_sort(near.begin(), near.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        QSet<QString> seen;
        for (const auto& [w, i] : near) {
            // The limit counts distinct texts: a text repeated in a thousand rows takes one place
            // of the 64 and contributes the first of its rows.
            if (seen.size() >= FitTextsPerColumn)
                break;
            const QString text = textOf(block.at(i).at(j));
            if (!seen.contains(text)) {
                seen.insert(text);
                picked.push_back(i);
            }
        }
    }
    std::sort(picked.begin(), picked.end());
    // unique() removes only neighbouring duplicates, so it depends on the sort just before it.
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    return QList<int>(picked.begin(), picked.end());
}

// How the export writes a column's values.
enum class CellKind { Moment, Code, Text };

CellKind cellKind(const char* field)
{
    if (qstrcmp(field, "DT") == 0)
        return CellKind::Moment;
    if (qstrcmp(field, "COD_EVENT") == 0)
        return CellKind::Code;
    return CellKind::Text;
}

// Converts a value to what the sheet should receive; a null becomes an empty cell. isCell() has to
// be kept in agreement with it, since rows it approves skip this conversion.
QVariant cell(const QVariant& v, CellKind kind)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (kind) {
    case CellKind::Moment:
        return v.toDateTime();
    case CellKind::Code:
        return v.toInt();
    case CellKind::Text:
        break;
    }
    const QString text = v.toString();
    // A spreadsheet takes a leading apostrophe as a mark for text and hides it. Doubling it keeps
    // the original visible: '12 is sent as ''12.
    return text.startsWith(u'\'') ? QStringLiteral("'") + text : text;
}

// True when cell(v, kind) is v itself.
bool isCell(const QVariant& v, CellKind kind)
{
    if (!v.isValid())
        return true;
    // A null that still carries a type is not passed as it is, because cell() would replace it
    // with an invalid value.
    if (v.isNull())
        return false;
    switch (kind) {
    case CellKind::Moment:
        return v.typeId() == QMetaType::QDateTime;
    case CellKind::Code:
        return v.typeId() == QMetaType::Int;
    case CellKind::Text:
        break;
    }
    // A text that begins with an apostrophe needs the doubling, so its row goes through cell().
    return v.typeId() == QMetaType::QString && !static_cast<const QString*>(v.constData())->startsWith(u'\'');
}

} // namespace

// Lays out the heading in row 1, the column titles in row 3 and the data from row 4 on. All ranges
// are computed for the full set of columns, so the operator's column is deleted as the very last
// step; doing it earlier would shift the columns after it out of those ranges.
std::unique_ptr<printing::Workbook> exportProto(printing::Spreadsheet& excel, const QList<QVariantList>& rows,
                                                const QString& title)
{
    using namespace printing;
    const QList<ProtoColumn> columns = protoColumns();
    const int k = static_cast<int>(columns.size());
    const int n = static_cast<int>(rows.size());
    const QString last = TMainDM::ColumnName(k);
    // Three rows precede the data, so 10 rows of data end in row 13. With no rows this is row 3,
    // the titles themselves.
    const QString lastRow = QString::number(n + 3);

    return officerun::addAndFill(excel, [&](printing::Sheet& sh) {
        sh.setCell(1, 1, exportHeading(title));
        QVariantList header;
        for (const ProtoColumn& c : columns)
            header << plainTitle(c.title);
        sh.setValues(3, 1, {header});

        // Each value as it is stored: the moment as a date, the event as its
        // code, the texts as they are (a leading apostrophe kept). A row read
        // from the journal is all that already and goes as it is.
        QList<CellKind> kinds;
        for (const ProtoColumn& c : columns)
            kinds << cellKind(c.field);
        QList<QVariantList> block;
        block.reserve(n);
        for (const QVariantList& row : rows) {
            stopIfRequested();
            // A row is passed on unconverted only if it has exactly k cells and each is already in
            // its final form; the loop stops at the first that is not.
            bool stored = row.size() == k;
            for (int j = 0; stored && j < k; ++j)
                stored = isCell(row.at(j), kinds.at(j));
            if (stored) {
                block << row;
                continue;
            }
            QVariantList line;
            line.reserve(k);
            for (int j = 0; j < k; ++j)
                line << cell(j < row.size() ? row.at(j) : QVariant(), kinds.at(j));
            block << line;
        }
        const QString titleRow = QStringLiteral("A1:") + last + QStringLiteral("1");
        sh.setBold(titleRow);
        sh.merge(titleRow);
        sh.setHorizontalAlignment(titleRow, HAlign::Center);
        // A long export is fitted on its widest rows, written alone first and
        // cleared again (with the formats they got) before the whole block.
        const QList<int> fitRows = widestRows(block, k);
        // Sampling pays off when fewer than half of the rows were picked: 120 of 1000 gives 240 <
        // 1000, while 60 of 100 gives 120 and the whole block is fitted. Without rows 0 < 0 is
        // false, and just the titles are fitted.
        if (fitRows.size() * 2 < n) {
            QList<QVariantList> sample;
            for (int i : fitRows)
                sample << block.at(i);
            const QString sampleRange = QStringLiteral("A4:") + last + QString::number(3 + sample.size());
            sh.setValues(4, 1, sample);
            // The range starts at row 3 so that the titles count towards the widths, while the
            // long merged heading in row 1 does not.
            sh.autoFitColumns(QStringLiteral("A3:") + last + QString::number(3 + sample.size()));
            sh.clear(sampleRange);
            officerun::setRows(sh, 4, 1, block);
        } else {
            officerun::setRows(sh, 4, 1, block);
            sh.autoFitColumns(QStringLiteral("A3:") + last + lastRow);
        }
        const QString headerRow = QStringLiteral("A3:") + last + QStringLiteral("3");
        sh.setBorders(headerRow, LineStyle::Continuous, BorderWeight::Medium);
        sh.setBold(headerRow);
        sh.setWrapText(headerRow);
        sh.setHorizontalAlignment(headerRow, HAlign::Center);
        sh.setVerticalAlignment(headerRow, VAlign::Center);
        // Without data the range would run backwards from row 4 to row 3 and put thin borders on
        // the title row.
        if (n > 0)
            sh.setBorders(QStringLiteral("A4:") + last + lastRow, LineStyle::Continuous, BorderWeight::Thin);
        sh.setOrientation(Orientation::Landscape);
        // Column C: "Выполнил оператор".
        sh.deleteColumns(QStringLiteral("C"));
    });
}

// Keeps the low 32 bits and passes them on as a signed number with the same bits: 4294967295
// becomes -1, and 4294967296 becomes 0 because its upper bits are dropped.
QString decToHex(qint64 dec)
{
    return cardcode::toHex(static_cast<qint32>(static_cast<quint32>(dec & 0xFFFFFFFF)));
}

} // namespace histuser
