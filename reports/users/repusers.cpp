/*
 * Builds the users report in three stages. prepare turns the choices into SQL, parameters, a title
 * and the final set of boxes, or into a refusal; collect reads the cards and makes a full row of
 * cells for each user; make fills a workbook through toWorkbook and shows the office. The stages
 * share one fixed layout, columns A to N followed by one column per door. The headings, the cells,
 * the letters to delete and the column constants all rely on it and must change together.
 */
#include "reports/users/repusers.h"

#include "core/cardchange/doormask.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/officerun.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "shared/termination.h"

#include <QHash>

#include <algorithm>

namespace repusers
{

namespace
{

// collect reads these columns by position, from c[0] for N to c[17] for FIRM_ID, so a new column
// belongs at the end. The text stops after "and", so a condition must follow. The first parameter
// is the guest name. A row whose F_NAME is null passes none of the three comparisons and is left
// out.
const char* const QCliHead =
    "select N, CODE, NUMBER_, NUM_KD, F_NAME, S_NAME, M_NAME, DEPAR, JOB, LEVEL_KD, "
    "CLI_KIND, DATE_KD, SERNO, H_ADDR, H_PHONE, W_PHON, ISSUEDAY, FIRM_ID from CLITAB "
    "where (F_NAME <> 'Свободная карта') and (F_NAME <> 'Карта утеряна (неисправна)') "
    "and (F_NAME <> ?) and ";
// pFirm: the first enterprise of an owner.
const char* const QPlantOfFirm = "select NAME from PLANTS where FIRM_ID=? order by PLANT_ID";
// A spreadsheet format: the first MM is the month, while the one right after HH is read as
// minutes.
const QString DateFormat = QStringLiteral("DD.MM.YY HH:MM");

// A step the report goes on after when the office cannot do it.
void guarded(const std::function<void()>& step)
{
    // Only SpreadsheetError is held back; another exception still ends the filling.
    try {
        step();
    } catch (const printing::SpreadsheetError&) {
        // A page or size setting the office refuses leaves the report as it is.
    }
}

} // namespace

// Conditions and parameters grow side by side: each added "?" has its value appended right after,
// which keeps the two in order. For a super administrator, mode 2 with department "A" gives "(N >
// 1)and (DEPAR=?)" and the parameters guest name, "A". The boxes in the result, not those of the
// request, decide the columns from here on.
Prepared prepare(const Request& r, const TOperatorSession& session, const QString& guestName)
{
    Prepared p;
    p.boxes = r.boxes;
    p.title = QStringLiteral("Список пользователей системы ТАВРЕН");
    QString filter = QStringLiteral("(N > 1)");
    QVariantList params{guestName};
    // Returns a copy of what has been built so far, so a refusal carries the boxes as changed up
    // to that point and an empty sql. The caller recognises it by the text; error chooses between
    // an error and a warning box.
    auto refuse = [&p](const QString& text, bool error) {
        p.refusal = text;
        p.error = error;
        return p;
    };
    if (r.mode == 2) {
        if (r.depText.isEmpty())
            return refuse(QStringLiteral("Укажите подразделение!"), false);
        filter += QStringLiteral("and (DEPAR=?)");
        params << r.depText;
        p.boxes[ChDep] = false;
        p.title += QStringLiteral(" по подразделению ") + r.depText;
    }
    // In mode 3 the owner of the chosen enterprise is the firm condition. In the other modes an
    // operator who is not a super administrator gets the cards of firm 0 and of the own firm: with
    // OperFirmId 5 the condition is FIRM_ID in (0,5), with 0 it is FIRM_ID=0. Cards with a null
    // FIRM_ID meet none of these.
    if (r.mode == 3) {
        if (r.plantText.isEmpty())
            return refuse(QStringLiteral("Укажите предприятие!"), false);
        if (r.plantFirm.isNull() || r.plantFirm.toString().isEmpty())
            return refuse(
                QStringLiteral("В справочнике предприятий указанному предприятию не сопоставлен владелец!"),
                false);
        filter += QStringLiteral("and (FIRM_ID=?)");
        params << r.plantFirm.toInt();
        p.title += QStringLiteral(" по предприятию ") + r.plantText;
    } else if (!session.IsSuperAdmin) {
        if (session.OperFirmId == 0) {
            filter += QStringLiteral("and (FIRM_ID=0)");
        } else {
            filter += QStringLiteral("and (FIRM_ID in (0,?))");
            params << session.OperFirmId;
        }
    }
    // The list is sorted by department, so its column is shown even when the box was not ticked.
    if (r.mode == 1)
        p.boxes[ChDep] = true;
    if (r.byType) {
        if (r.type.isNull())
            return refuse(QStringLiteral("Укажите тип пользователя!"), true);
        filter += QStringLiteral(" and (CLI_KIND=?)");
        params << r.type.toInt();
        // The title names the type, and each row would repeat it.
        p.boxes[ChTip] = false;
        p.title += QStringLiteral(" с типом пользователя \"") + r.typeText + QLatin1Char('"');
    }
    // The door adds no condition to the query: collect reads the access of each card and drops
    // those without it. The door columns are switched off as a group.
    if (r.byDoor) {
        if (r.door.isNull())
            return refuse(QStringLiteral("Укажите точку прохода!"), true);
        p.boxes[ChMask] = false;
        p.title += QStringLiteral(" имеющих доступ к точке прохода \"") + r.doorText + QLatin1Char('"');
    }
    // Set last, after the refusals. Mode 1 sorts by department first, the others by name.
    p.sql = QString::fromUtf8(QCliHead) + filter +
            (r.mode == 1 ? QStringLiteral(" order by DEPAR, F_NAME, S_NAME")
                         : QStringLiteral(" order by F_NAME, S_NAME"));
    p.params = params;
    return p;
}

QStringList headers()
{
    // The position gives the column letter of the whole layout: "№ паспорта" is twelfth, hence L
    // in deletedColumns.
    return {QStringLiteral("№ п/п"),
            QStringLiteral("ФИО пользователя"),
            QStringLiteral("Предприятие/ Подразделение"),
            QStringLiteral("Должность"),
            QStringLiteral("Номер карты"),
            QStringLiteral("Код карты (dec)"),
            QStringLiteral("Код карты (hex)"),
            QStringLiteral("Дата выдачи карты"),
            QStringLiteral("Тип пользователя"),
            QStringLiteral("Срок действия карты"),
            QStringLiteral("Уровень доступа"),
            QStringLiteral("№ паспорта"),
            QStringLiteral("Домашний адрес"),
            QStringLiteral("Телефон")};
}

QStringList deletedColumns(const Boxes& b)
{
    // From right to left, because a deletion moves the columns on its right. With D and G
    // unticked, G goes first and D is still D; the other way round, the old G would stand at F by
    // then. A and B are not listed, so the number and the name stay whatever is ticked. The door
    // columns are not listed either: they are simply not written when unticked.
    const std::pair<const char*, Box> order[] = {{"N", ChPhone}, {"M", ChAddr}, {"L", ChPasp}, {"K", ChLevel},
                                                 {"J", ChExp},   {"I", ChTip},  {"H", ChDat},  {"G", ChHex},
                                                 {"F", ChDec},   {"E", ChNumb}, {"D", ChJob},  {"C", ChDep}};
    QStringList out;
    for (const auto& [letter, box] : order)
        if (!b[box])
            out << QString::fromLatin1(letter);
    return out;
}

QList<User> collect(db::Transaction& tr, const Prepared& p, const Request& r, const QList<Door>& doors,
                    bool rowForm, const std::function<void(int total)>& start,
                    const std::function<void()>& step)
{
    const QList<QVariantList> rows = db::selectAll(tr, p.sql, p.params);
    // Called even for zero rows, so the caller learns that nobody was found.
    if (start)
        start(static_cast<int>(rows.size()));
    QHash<int, QString> types;
    if (p.boxes[ChTip])
        for (const QVariantList& t :
             db::selectAll(tr, QStringLiteral("select CLI_KIND, KIND_OPIS from CLITYPES "
                                              "where INDICATION is not null")))
            types.insert(t[0].toInt(), t[1].toString());
    // Enterprise names by FIRM_ID, each asked for once per report. A null answer is stored too, so
    // a firm without an enterprise is not looked up again for its next card.
    QHash<int, QVariant> plants;
    const bool doorColumns = p.boxes[ChMask];
    // Index of the wanted door in doors, the order in which the access marks come. If the door is
    // not in the list it stays -1 and no card passes the filter.
    int chosen = -1;
    if (r.byDoor)
        for (int i = 0; i < doors.size(); ++i)
            if (doors[i].n == r.door.toInt())
                chosen = i;
    QList<User> users;
    for (const QVariantList& c : rows) {
        QList<bool> access;
        // Access is read card by card, so it is skipped when neither the columns nor the filter
        // need it.
        if (doorColumns || r.byDoor)
            access = doormask::readCard(tr, doors, c[0].toInt(), rowForm).ticks;
        // Comes before the filter, so dropped cards count as well and the steps add up to the
        // total given to start.
        stepOrStop(step);
        if (r.byDoor && !(chosen >= 0 && access.value(chosen)))
            continue;
        // Department "Y" of a firm whose enterprise is "X" gives "X/ Y"; without a department it
        // is "X". A null or zero firm, or one with no enterprise name, leaves the department
        // alone.
        QString place = c[7].toString();
        if (!c[17].isNull() && c[17].toInt() != 0) {
            const int firm = c[17].toInt();
            if (!plants.contains(firm))
                plants.insert(firm, db::scalar(tr, QString::fromUtf8(QPlantOfFirm), {firm}));
            const QVariant name = plants.value(firm);
            if (!name.isNull())
                place = place.isEmpty() ? name.toString() : name.toString() + QStringLiteral("/ ") + place;
        }
        QVariant expires;
        if (p.boxes[ChExp]) {
            const QVariant e = db::scalar(tr, QString::fromUtf8(mdmsql::QExpire), {c[0]});
            // A date not later than 30.12.1899 00:00 UTC is treated like a missing one: the cell
            // stays blank.
            if (!e.isNull() && e.toDateTime() > QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC))
                expires = e.toDateTime();
        }
        QString phones;
        const QString home = c[14].toString().trimmed();
        const QString work = c[15].toString().trimmed();
        // Home 12 and work 34 give "д.т.12   р.т.34"; a blank number is left out together with its
        // label.
        if (!home.isEmpty())
            phones = QStringLiteral("д.т.") + home;
        if (!work.isEmpty())
            phones += QStringLiteral("   р.т.") + work;
        User u;
        // Cells A to N in the order of headers(). The number comes from the users kept so far, so
        // filtered cards leave no gaps. The leading apostrophe makes the spreadsheet take the
        // value as text: a card number keeps its leading zeros, and a hex code such as 12E5 is not
        // turned into a number.
        u.cells = {static_cast<int>(users.size()) + 1,
                   c[4].toString() + QLatin1Char(' ') + c[5].toString() + QLatin1Char(' ') + c[6].toString(),
                   place,
                   c[8],
                   QLatin1Char('\'') + c[2].toString(),
                   c[1],
                   QLatin1Char('\'') + c[3].toString(),
                   c[11],
                   p.boxes[ChTip] && !c[10].isNull() ? QVariant(types.value(c[10].toInt())) : QVariant(),
                   expires,
                   c[9],
                   c[12],
                   c[13],
                   phones};
        // One cell per door after the fixed fourteen, matching the door names that toWorkbook
        // appends to the headings.
        if (doorColumns)
            for (bool allowed : access)
                u.cells << (allowed ? QVariant(QStringLiteral("да")) : QVariant());
        users.append(u);
    }
    return users;
}

namespace
{

// The columns of the whole layout (A to N, then the doors) once the
// unticked boxes' columns are gone: where each stands, 0 for one deleted.
class Kept
{
public:
    // Slot 0 is unused, hence columns + 1. With D and G gone, C stays 3, E becomes 4, F 5 and H 6,
    // while D and G hold 0. columns has to cover N, the last letter that can be deleted; the
    // fourteen fixed headings ensure that.
    Kept(const Boxes& boxes, int columns) : m_at(columns + 1, 0)
    {
        QList<bool> gone(columns + 1, false);
        // The parser is given a range, so one letter is written as "D:D"; its left edge is the
        // column number.
        for (const QString& letter : deletedColumns(boxes))
            gone[printing::CellRange::parse(letter + u':' + letter).left] = true;
        int next = 0;
        for (int c = 1; c <= columns; ++c)
            m_at[c] = gone[c] ? 0 : ++next;
        m_count = next;
    }

    int count() const { return m_count; }
    bool kept(int column) const { return m_at.value(column) > 0; }

    // The cells of the whole layout's row left in the kept columns.
    QVariantList row(const QVariantList& cells) const
    {
        // The result has count() cells even for a short input: value() gives an empty cell where
        // one is missing.
        QVariantList out;
        out.reserve(m_count);
        for (int c = 1; c < m_at.size(); ++c)
            if (m_at[c] > 0)
                out << cells.value(c - 1);
        return out;
    }

    // Rows top to bottom of the whole layout's columns left to right, as
    // they stand now; empty when none of those columns is kept.
    QString range(int left, int right, int top, int bottom) const
    {
        // Kept columns are numbered without gaps, so first to last covers exactly those kept
        // between left and right. B to D over rows 4 to 9 with C gone gives B4:C9, where C now
        // holds the old D.
        int first = 0;
        int last = 0;
        for (int c = left; c <= right; ++c)
            if (kept(c)) {
                if (first == 0)
                    first = m_at[c];
                last = m_at[c];
            }
        if (first == 0)
            return {};
        return printing::cellAddress(top, first) + u':' + printing::cellAddress(bottom, last);
    }

private:
    QList<int> m_at; // by column of the whole layout, 1-based
    int m_count = 0;
};

// Columns of the whole layout.
constexpr int ColA = 1, ColB = 2, ColD = 4, ColE = 5, ColH = 8, ColJ = 10, ColM = 13, ColN = 14;

// Runs step on a range that is there.
void on(const QString& range, const std::function<void(const QString&)>& step)
{
    if (!range.isEmpty())
        step(range);
}

} // namespace

std::unique_ptr<printing::Workbook> toWorkbook(printing::Spreadsheet& excel, const Prepared& p,
                                               const QList<User>& users, const QList<Door>& doors)
{
    return officerun::addAndFill(excel, [&](printing::Sheet& sheet) {
        sheet.setCell(1, 1, p.title);
        QVariantList head;
        for (const QString& h : headers())
            head << h;
        const bool doorColumns = p.boxes[ChMask];
        if (doorColumns)
            for (const Door& d : doors)
                head << d.name;
        // The full heading row is written before the deletions, so the headings leave with their
        // columns. The rows below are shortened by Kept instead.
        sheet.setValues(3, 1, {head});
        // The unticked boxes' columns go before the rows are written: a
        // deletion over written rows takes as long as the rows. The looks below
        // go to where the columns stand then.
        for (const QString& column : deletedColumns(p.boxes))
            sheet.deleteColumns(column);
        // Counts the whole layout, doors included, as it was before the deletions; the number of
        // columns left is kept.count().
        const int columns = static_cast<int>(head.size());
        const Kept kept(p.boxes, columns);
        const QString last = printing::columnLetters(kept.count());
        const int k = static_cast<int>(users.size());
        // Users start at row 4, so two of them end at row 5 and an empty list gives 3, the heading
        // row.
        const int end = k + 3;
        // The rows in blocks, each with the looks that go row by row; a stop
        // request is asked before each block.
        for (int first = 0; first < k; first += officerun::BlockRows) {
            stopIfRequested();
            // The last block may be shorter. With first 0 and count 50 the rows are 4 to 53, and
            // the next block starts at 54.
            const int count = std::min(officerun::BlockRows, k - first);
            QList<QVariantList> rows;
            rows.reserve(count);
            for (int i = first; i < first + count; ++i)
                rows << kept.row(users[i].cells);
            const int top = first + 4;
            const int bottom = top + count - 1;
            sheet.setValues(top, 1, rows);
            // Not empty, since A is kept in any layout; that is why it is used without the check
            // in on(). The single columns below may be gone and need it.
            const QString data = kept.range(ColA, columns, top, bottom);
            sheet.setBorders(data, printing::LineStyle::Continuous, printing::BorderWeight::Thin);
            sheet.setFontName(data, QStringLiteral("Arial"));
            sheet.setFontSize(data, 9);
            on(kept.range(ColH, ColH, top, bottom),
               [&](const QString& r) { sheet.setNumberFormat(r, DateFormat); });
            on(kept.range(ColJ, ColJ, top, bottom),
               [&](const QString& r) { sheet.setNumberFormat(r, DateFormat); });
            on(kept.range(ColB, ColD, top, bottom), [&](const QString& r) { sheet.setWrapText(r); });
            on(kept.range(ColM, ColM, top, bottom), [&](const QString& r) { sheet.setWrapText(r); });
            on(kept.range(ColN, ColN, top, bottom), [&](const QString& r) { sheet.setWrapText(r); });
        }
        stopIfRequested();
        // last is the letter after the deletions, so the merged title spans just the columns that
        // remain.
        const QString title = QStringLiteral("A1:") + last + QStringLiteral("1");
        sheet.setBold(title);
        sheet.merge(title);
        sheet.setWrapText(title);
        guarded([&] { sheet.setRowHeight(title, 36); });
        sheet.setHorizontalAlignment(title, printing::HAlign::Center);
        sheet.setVerticalAlignment(title, printing::VAlign::Center);
        // Starts at row 3 so that the long title in A1 does not set the width of the number
        // column.
        sheet.autoFitColumns(QStringLiteral("A3:A%1").arg(end));
        // Without users the ranges would run from row 4 back to row 3 and take in the headings.
        if (k > 0) {
            on(kept.range(ColB, ColD, 4, end),
               [&](const QString& r) { guarded([&] { sheet.setColumnWidth(r, 20); }); });
            on(kept.range(ColM, ColM, 4, end),
               [&](const QString& r) { guarded([&] { sheet.setColumnWidth(r, 20); }); });
            // Row heights fitted in blocks too.
            for (int top = 4; top <= end; top += officerun::BlockRows) {
                // The heights depend on how the text wraps, so this follows the fixed widths of B
                // to D and M.
                stopIfRequested();
                on(kept.range(ColB, ColM, top, std::min(end, top + officerun::BlockRows - 1)),
                   [&](const QString& r) { sheet.autoFitRows(r); });
            }
            stopIfRequested();
            // Fitted from row 4, so the widths follow the data; long headings wrap instead. These
            // cells are not wrapped, so changing their widths now does not upset the row heights.
            on(kept.range(ColE, ColJ, 4, end), [&](const QString& r) { sheet.autoFitColumns(r); });
        }
        stopIfRequested();
        const QString headRange = QStringLiteral("A3:") + last + QStringLiteral("3");
        sheet.setFontName(headRange, QStringLiteral("Arial"));
        sheet.setFontSize(headRange, 9);
        sheet.setBorders(headRange, printing::LineStyle::Continuous, printing::BorderWeight::Medium);
        sheet.setBold(headRange);
        sheet.setWrapText(headRange);
        sheet.setHorizontalAlignment(headRange, printing::HAlign::Center);
        sheet.setVerticalAlignment(headRange, printing::VAlign::Center);
        // Needs the final column widths and the wrapping, which together decide how many lines a
        // heading takes.
        sheet.autoFitRows(headRange);
        sheet.select(QStringLiteral("A3"));
        // Guarded one by one, so a refused orientation does not also cost the margins.
        guarded([&] { sheet.setOrientation(printing::Orientation::Landscape); });
        guarded([&] { sheet.setMargins({20, 2, 20, 20}); });
    });
}

std::unique_ptr<printing::Workbook> make(printing::ExcelTemplateReport& excel, const Prepared& prepared,
                                         const QList<User>& users, const QList<Door>& doors,
                                         const std::function<void()>& ending)
{
    // Runs once on each way out, ahead of showing the office or passing on an exception, so the
    // caller can close its progress window in time. An empty ending is allowed.
    const auto end = [&] {
        if (ending)
            ending();
    };
    // When the application cannot be renewed there is no workbook, and the caller gets null
    // instead of an exception.
    if (!excel.renew()) {
        end();
        return nullptr;
    }
    printing::Spreadsheet& office = excel.Excel();
    std::unique_ptr<printing::Workbook> wb;
    try {
        wb = toWorkbook(office, prepared, users, doors);
    } catch (const StopRequested&) {
        // The unfinished workbook is closed: the office goes with it.
        end();
        // There is no workbook to pass: toWorkbook threw before returning one. The exception goes
        // on, so the caller still learns of the stop.
        officerun::abandon(excel, nullptr);
        throw;
    } catch (...) {
        // After other failures the office is shown rather than abandoned, and the exception goes
        // on to the caller.
        end();
        office.setVisible(true);
        throw;
    }
    end();
    office.setVisible(true);
    return wb;
}

} // namespace repusers
