/*
 * Builds the SQL of the vehicle card list, checks its filter and find dialogs, searches the rows
 * and writes them to a workbook. A Selection, a where clause with its parameters, comes from the
 * transport types and the operator's rights; statement then adds a filter and the order to it. The
 * placeholders are positional, so the text and the parameter list must grow together and in the
 * same order. The find and the export work on rows the caller supplies and need no database.
 */
#include "vehicles/cards/vehiclelist.h"

#include "core/data/session.h"
#include "core/office/listsheet.h"
#include "core/office/officerun.h"
#include "printing/spreadsheet.h"
#include "shared/termination.h"
#include "visitors/TDMBuro.h"

namespace vehiclelist
{

const QList<Column>& columns()
{
    // Built on the first call and shared afterwards. sortable searches the same table, so a column
    // added here can be sorted by unless sortable excludes it by name.
    static const QList<Column> c{{"CELLPOSITION", "№ пропуска"},
                                 {"F_NAME", "№ автомобиля"},
                                 {"JOB", "Марка автомобиля"},
                                 {"S_NAME", "Владелец"},
                                 {"M_NAME", "Водитель"},
                                 {"DEPAR", "Организация"},
                                 {"H_PHONE", "Схема проезда"},
                                 {"DATE_KD", "Дата выдачи карты"},
                                 {"LEVEL_KD", "Уровень доступа"},
                                 {"CODE", "Код карты\ndec"},
                                 {"NUM_KD", "Код карты\nhex"},
                                 {"H_ADDR", "Основание выдачи"},
                                 {"DATE_EXP", "Действителен до"},
                                 {"NUMBER_", "Номер карты"},
                                 {"PLANT", "Предприятие - владелец карты"}};
    return c;
}

Selection selection(const QList<int>& transportTypes, const TOperatorSession& session)
{
    Selection s;
    // With no transport type configured the first letter of the pass number decides instead, and
    // byLetter lets the caller recognise this case.
    if (transportTypes.isEmpty()) {
        s.where = QStringLiteral("where (c.NUMBER_ like ?) and (c.F_NAME<>?)");
        s.params << QStringLiteral("Т%");
        s.byLetter = true;
    } else {
        QStringList marks;
        for (int type : transportTypes) {
            // A list cannot be bound to one placeholder, so each type gets its own: types 3 and 7
            // give "c.CLI_KIND in (?,?)" with 3 and 7 as parameters.
            marks << QStringLiteral("?");
            s.params << type;
        }
        s.where =
            QStringLiteral("where (c.CLI_KIND in (%1)) and (c.F_NAME<>?)").arg(marks.join(QLatin1Char(',')));
    }
    // Both where clauses above end with the test on F_NAME, so this value has to follow the letter
    // or the types and precede the firm.
    s.params << QStringLiteral("Свободная карта");
    // A super administrator gets no firm condition and sees the cards of all firms.
    if (session.IsSuperAdmin)
        return s;
    if (session.OperFirmId != 0) {
        // Cards of firm 0 are common to all operators: one of firm 4 sees firms 0 and 4, one
        // without a firm sees only firm 0.
        s.where += QStringLiteral(" and (c.FIRM_ID in (0,?))");
        s.params << session.OperFirmId;
    } else {
        s.where += QStringLiteral(" and (c.FIRM_ID=0)");
    }
    return s;
}

Selection selection(db::Transaction& tr, const TOperatorSession& session)
{
    QList<int> types;
    for (const TDMBuro::CardType& t : TDMBuro::vehicleCardTypes(tr))
        types << t.CLI_KIND;
    return selection(types, session);
}

QString noTypeText()
{
    return QStringLiteral(
        "Не определен тип пользователя для транспортной карты! Выполните настройки в диалоге "
        "\"Параметры\".");
}

QString filterCheck(const Filter& filter)
{
    // A filled value passes for any kind; the messages below are for an empty one, and kind None
    // passes either way.
    if (!filter.value.isEmpty())
        return {};
    switch (filter.kind) {
    case FilterKind::Model:
        return QStringLiteral("Укажите марку транспортного средства!");
    case FilterKind::Org:
        return QStringLiteral("Укажите организацию!");
    case FilterKind::Scheme:
        return QStringLiteral("Укажите схему проезда!");
    case FilterKind::None:
        break;
    }
    return {};
}

bool sortable(const QString& field)
{
    // statement writes the order as "c." plus the field, and these two are not columns of c: one
    // comes from the joined table, the other from a subquery.
    if (field == QLatin1String("DATE_EXP") || field == QLatin1String("PLANT"))
        return false;
    // The name goes into the SQL text unbound, so only names from the fixed table may pass.
    for (const Column& c : columns())
        if (field == QLatin1String(c.field))
            return true;
    return false;
}

Statement statement(const Selection& selection, const Filter& filter, const QString& order)
{
    Statement s{QString::fromUtf8(QWork) + QLatin1Char(' ') + selection.where, selection.params};
    if (!filter.value.isEmpty()) {
        // Stays null for kind None, so a value without a kind adds neither a condition nor a
        // parameter.
        const char* field = nullptr;
        switch (filter.kind) {
        case FilterKind::Model:
            field = "JOB";
            break;
        case FilterKind::Org:
            field = "DEPAR";
            break;
        case FilterKind::Scheme:
            field = "H_PHONE";
            break;
        case FilterKind::None:
            break;
        }
        if (field) {
            // A column name cannot be bound, so it comes from the constants above; the value
            // itself is bound as the last parameter.
            s.sql += QStringLiteral(" and (c.%1=?)").arg(QLatin1String(field));
            s.params << filter.value;
        }
    }
    // The order is checked here again because it becomes part of the text: both "DATE_EXP" and an
    // empty order end as "order by c.NUMBER_".
    s.sql += QStringLiteral(" order by c.") + (sortable(order) ? order : QStringLiteral("NUMBER_"));
    return s;
}

QString findCheck(const Find& find)
{
    switch (find.mode) {
    case FindMode::Hex:
        return find.text.isEmpty() ? QStringLiteral("Укажите код карты!") : QString();
    case FindMode::Dec:
        return find.dec == 0 ? QStringLiteral("Укажите код карты!") : QString();
    case FindMode::Number:
        return find.text.isEmpty() ? QStringLiteral("Укажите номер карты!") : QString();
    case FindMode::Plate:
        return find.text.isEmpty() ? QStringLiteral("Укажите номер транспортного средства!") : QString();
    case FindMode::Driver:
        return find.text.isEmpty() ? QStringLiteral("Укажите ФИО водителя!") : QString();
    }
    return {};
}

namespace
{

// Texts are compared without regard to case. Hex, number and driver must begin with the text, a
// plate may contain it anywhere, so "12" finds "A123", and the decimal code must be equal. An
// empty text would match any filled field, so findCheck has to come first.
bool matches(const Find& f, const Row& r)
{
    const QString text = f.text.toUpper();
    switch (f.mode) {
    case FindMode::Hex:
        return r.hex.toUpper().startsWith(text);
    case FindMode::Dec:
        return r.dec == f.dec;
    case FindMode::Number:
        return r.number.toUpper().startsWith(text);
    case FindMode::Plate:
        return r.plate.toUpper().contains(text);
    case FindMode::Driver:
        return r.driver.toUpper().startsWith(text);
    }
    return false;
}

} // namespace

Found find(const Find& f, bool next, int current, int rows, const std::function<Row(int)>& rowAt)
{
    // The codes always look from the first row; number, plate and driver
    // go on after the current row when asked for the next.
    const bool fromStart = !next || f.mode == FindMode::Hex || f.mode == FindMode::Dec;
    // A next search with current 4 begins at row 5, and with current -1 at row 0. Rows are fetched
    // one at a time up to the first match, and there is no wrapping round to the top.
    for (int i = fromStart ? 0 : current + 1; i < rows; ++i)
        if (matches(f, rowAt(i)))
            return {i, {}};
    // A locate that finds nothing tells so; a scan ends at its start.
    if (fromStart && f.mode != FindMode::Plate)
        return {-1, f.mode == FindMode::Driver ? QStringLiteral("Водитель не найден!")
                                               : QStringLiteral("Карта не найдена!")};
    // Reached by a next search that ran out of rows, and by a plate search from the first row too.
    return {-1, QStringLiteral("Поиск закончен!")};
}

namespace
{

QString moment(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd.MM.yy hh:mm"));
}

} // namespace

std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QList<QVariantList>& rows,
                                               const QDateTime& now, const std::function<void()>& step)
{
    using namespace printing;
    return officerun::addAndFill(excel, [&](printing::Sheet& sh) {
        QList<QVariantList> lines;
        for (const QVariantList& r : rows) {
            // QWork: CELLPOSITION 0, F_NAME 1, JOB 2, S_NAME 3, M_NAME 4, DEPAR 5,
            // H_PHONE 6, DATE_KD 7, LEVEL_KD 8, CODE 9, NUM_KD 10, H_ADDR 11,
            // DATE_EXP 12, NUMBER_ 13
            if (r.value(1).toString() != QStringLiteral("Свободная карта"))
                lines.append(
                    {r.value(13), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5), r.value(6),
                     r.value(7).isNull() ? QString()
                                         : r.value(7).toDate().toString(QStringLiteral("dd.MM.yyyy")),
                     r.value(8), r.value(9), r.value(10), r.value(11), moment(r.value(12))});
            // Called for the free cards left out as well, so progress counts the rows of the list
            // and not the lines written.
            stepOrStop(step);
        }
        // These 13 titles must keep the order of the values in lines, columns A to M. The list's
        // CELLPOSITION and PLANT are not exported, and NUMBER_, index 13, moves to the front.
        const QString body = listsheet::lay(
            sh, QStringLiteral("Список выданных транспортных карт"),
            {QStringLiteral("Номер карты"), QStringLiteral("№ автомобиля"),
             QStringLiteral("Марка автомобиля"), QStringLiteral("Владелец"), QStringLiteral("Водитель"),
             QStringLiteral("Организация"), QStringLiteral("Схема проезда"), QStringLiteral("Дата выдачи"),
             QStringLiteral("Ур. доступа"), QStringLiteral("Код карты(dec)"),
             QStringLiteral("Код карты(hex)"), QStringLiteral("Основание выдачи"),
             QStringLiteral("Действителен до")},
            lines);
        if (body.isEmpty())
            return;
        const int n = static_cast<int>(lines.size());
        // The lines begin in row 4, so 10 of them end in row 13 and the moment below them goes to
        // row 15.
        const int last = n + 3;
        sh.setCell(n + 5, 1, now.toString(QStringLiteral("dd.MM.yy hh:mm")));
        sh.setFontSize(QStringLiteral("A3:M%1").arg(last), 9);
        sh.setHorizontalAlignment(QStringLiteral("G3:K%1").arg(last), HAlign::Center);
        try {
            sh.setColumnWidth(QStringLiteral("A3:A%1").arg(last), 10);
            sh.setColumnWidth(QStringLiteral("C3:C%1").arg(last), 14);
            sh.setColumnWidth(QStringLiteral("I3:I%1").arg(last), 7);
            sh.setColumnWidth(QStringLiteral("J3:K%1").arg(last), 11);
            sh.setOrientation(Orientation::Landscape);
            sh.setMargins({28, 28, 28, 28});
        } catch (const SpreadsheetError&) {
            // Widths and page set-up are looks; the page set-up needs a printer.
        }
        // The titles wrap in the narrowed columns: row 3 grows to show them whole.
        sh.autoFitRows(QStringLiteral("A3:M3"));
    });
}

} // namespace vehiclelist
