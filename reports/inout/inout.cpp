/*
 * Builds the entries and exits report: make checks the request, and the callback it gives to the
 * template run has collect read the data and fill write it to the first sheet. collect works in
 * two passes. The first lays out the blocks of headings and people and notes, by card, which block
 * a holding feeds and for what time; the second scans the period's events once and hands them out
 * to those blocks. The notes refer to blocks by position, so no block may be removed or reordered
 * until the scan is over.
 */
#include "reports/inout/inout.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/officerun.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "reports/departmentbranch.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/personname.h"
#include "shared/termination.h"

namespace inout
{

namespace
{

struct Person {
    int userId = 0;
    QString fio;
};

// Columns are taken by position: the three name parts from column 0 and USER_ID in column 3, so a
// query passed here must select them in that order.
QList<Person> people(db::Transaction& tr, const char* sqlText, const QVariantList& params)
{
    QList<Person> out;
    for (const QVariantList& row : db::selectAll(tr, QString::fromUtf8(sqlText), params))
        out.append({row[3].toInt(), personname::full(row, 0)});
    return out;
}

QString dotted(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// Only the side chosen by byOrg is tested; a code left over on the other side does no harm. A
// period of a single day passes, since d2 may equal d1.
QString check(const Request& r)
{
    if (!r.byOrg && r.depCode <= 0)
        return QStringLiteral("Выберите подразделение из выпадающего списка!");
    if (r.byOrg && r.orgId <= 0)
        return QStringLiteral("Выберите организацию из выпадающего списка!");
    if (!r.d1.isValid() || !r.d2.isValid() || r.d2 < r.d1)
        return QStringLiteral("Некорректно задан период!");
    return {};
}

QString subject(const Request& r)
{
    return r.byOrg ? QStringLiteral("организации ") + r.orgText
                   : QStringLiteral("подразделения ") + r.depText;
}

// exeDir is joined as it is and so must end with a separator. The period is not part of the name:
// two periods for one subject give the same path.
QString reportPath(const QString& exeDir, const Request& r)
{
    return exeDir + QStringLiteral("Отчет по входам-выходам сотрудников ") +
           TMainDM::DelForbidSimbol(subject(r)) + QStringLiteral(".xls");
}

// Gives at least one row for a block, and fill counts sheet rows by the length of this list. The
// heading test must come first: a heading has no moves either and would otherwise be written as a
// person without passages.
QList<QVariantList> cells(const Block& b)
{
    if (b.heading)
        return {{b.name}};
    if (b.noCard)
        return {{b.name, QVariant(), QVariant(), QVariant(), QStringLiteral("не выдана карта")}};
    if (b.moves.isEmpty())
        return {{b.name, QVariant(), QVariant(), QVariant(), QStringLiteral("входы-выходы не найдены")}};
    QList<QVariantList> rows;
    // The name stands in the first row only, because fill merges column A down the rest. The time
    // is cut to the minute, so 08:15:42 is written as 08:15.
    for (const passages::Passage& p : b.moves)
        rows.append({rows.isEmpty() ? QVariant(b.name) : QVariant(), p.dt.date(),
                     QTime(p.dt.time().hour(), p.dt.time().minute()), passages::kindWord(p.event),
                     p.pobjText});
    return rows;
}

// Without withSub the chosen department is returned as it stands, with neither the database nor
// the scope consulted.
QList<std::pair<int, QString>> departments(db::Transaction& tr, const Request& r, const orgtree::Scope& scope)
{
    if (!r.withSub)
        return {{r.depCode, r.depText}};
    return departmentBranch(tr, r.depCode, scope);
}

QList<Block> collect(db::Database& database, const Request& r, const orgtree::Scope& scope,
                     IMessages& messages, const Progress& progress)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    const passages::Period period = passages::days(r.d1, r.d2);
    QList<Block> blocks;
    // Each holding clipped to the period, by card: the block it feeds.
    struct Held {
        // A position instead of a pointer, because blocks keeps growing during the first pass and
        // may move its elements.
        qsizetype block = 0;
        db::Timestamp from;
        db::Timestamp until; // included
    };
    // One card can have several entries, for different people or for separate holdings of one
    // person.
    QHash<int, QList<Held>> byCard;
    auto personBlocks = [&](const QList<Person>& list) {
        progress.begin(static_cast<int>(list.size()));
        for (const Person& p : list) {
            Block b;
            b.name = p.fio;
            const QList<passages::Holding> held = passages::cardsHeld(tr, p.userId, period);
            b.noCard = held.isEmpty();
            for (const passages::Holding& h : held) {
                const passages::Clipped c = passages::clip(h, period);
                // blocks.size() is the position b takes when it is appended below, so the holdings
                // must be noted before the append: with three blocks in the list, b becomes block
                // 3.
                byCard[h.cliN].append({blocks.size(), c.from, c.until});
            }
            blocks.append(b);
            stepOrStop(progress.step);
        }
    };
    if (r.byOrg) {
        const QList<Person> list = people(tr, sql::QStOrg, {r.orgId});
        if (!list.isEmpty()) {
            progress.item(r.orgText);
            personBlocks(list);
        }
    } else {
        for (const auto& [code, text] : departments(tr, r, scope)) {
            progress.begin(0);
            progress.item(text);
            // The heading goes in before the employees are read, so a department without any still
            // shows its heading.
            if (r.withSub)
                blocks.append({true, text, false, {}});
            // The parameters follow the query's overlap test: a stay must begin no later than the
            // period's last moment and end no earlier than its start. For 1 to 10 March a stay
            // from 20 February to 5 March counts; swapping the last two values would break the
            // test.
            const QList<Person> list = r.history
                                           ? people(tr, sql::QStFromDep, {code, period.last(), period.start})
                                           : people(tr, sql::QStDep, {code});
            if (list.isEmpty() && !r.history)
                messages.information(QStringLiteral("В подразделении не числятся сотрудники!"));
            personBlocks(list);
        }
    }
    // The passages of every card held, in one read of the period.
    if (!byCard.isEmpty()) {
        progress.item(QString::fromUtf8(passages::ReadingText));
        progress.begin(0);
        passages::scan(tr, {passages::Entry, passages::Exit, passages::VehicleEntry, passages::VehicleExit},
                       db::Timestamp::fromDateTime(period.start), db::Timestamp::fromDateTime(period.end),
                       true, true, [&](const passages::LoggedEvent& e, const db::Timestamp& at) {
                           // The scan is not limited to the cards noted above, so events of other
                           // cards are dropped here.
                           const auto card = byCard.constFind(e.cliN);
                           if (card == byCard.constEnd())
                               return;
                           // One event is offered to the card's holdings in turn, so a repeat for
                           // the same block comes straight after the first and comparing with the
                           // last passage is enough. Both ends of a holding count: for one from
                           // 08:00 to 12:00 a passage at exactly 12:00 is kept. A person listed
                           // under two departments has two blocks, and each gets the passage.
                           for (const Held& h : *card) {
                               if (passages::earlier(at, h.from) || passages::earlier(h.until, at))
                                   continue;
                               QList<passages::Passage>& moves = blocks[h.block].moves;
                               // Two holdings of one card: the passage once.
                               if (moves.isEmpty() || moves.last().n != e.n)
                                   moves.append({e.n, e.dt, e.event, e.pobjN, e.pobjText, e.cliText});
                           }
                       });
    }
    tr.commit();
    // This has to wait for the scan, which fills moves and finds blocks by position. People
    // without a card go too, since their moves are empty; department headings stay even when
    // nobody is left under them.
    if (r.onlyMoves)
        blocks.removeIf([](const Block& b) { return !b.heading && b.moves.isEmpty(); });
    progress.item(QString());
    progress.begin(0);
    return blocks;
}

void fill(printing::Sheet& sheet, const Request& r, const QList<Block>& blocks)
{
    sheet.setCell(2, 1,
                  subject(r) + QStringLiteral(" за период с ") + dotted(r.d1) + QStringLiteral(" по ") +
                      dotted(r.d2));
    const QString pattern = QStringLiteral("A6:E6");
    // Every block's rows in one list, then each block's looks by its length.
    QList<QVariantList> all;
    // Runs parallel to blocks: lengths[i] is the number of sheet rows that block i takes.
    QList<int> lengths;
    for (const Block& b : blocks) {
        const QList<QVariantList> rows = cells(b);
        lengths.append(static_cast<int>(rows.size()));
        all += rows;
    }
    // The rows go in blocks, each given the pattern row's looks first; then
    // the headings bold and each person's block of several rows: the name
    // merged down it, at the top and wrapped, medium edges above and below;
    // all blocks' ranges in a few calls. A stop request is asked before
    // each block of rows or ranges and the pattern row's deletion.
    officerun::setRows(sheet, 7, 1, all, pattern);
    QStringList headings;
    QStringList names;
    QStringList firstRows;
    QStringList lastRows;
    // p is the sheet row where the current block starts. A heading, a person with three passages
    // and a person with one have lengths 1, 3 and 1 and start at rows 7, 8 and 11; the middle one
    // gives A8:A10 to merge, A8:E8 for the top edge and A10:E10 for the bottom edge.
    int p = 7;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const int l = lengths.at(i);
        if (blocks.at(i).heading)
            headings << QStringLiteral("A%1").arg(p);
        if (l > 1) {
            names << QStringLiteral("A%1:A%2").arg(p).arg(p + l - 1);
            firstRows << QStringLiteral("A%1:E%1").arg(p);
            lastRows << QStringLiteral("A%1:E%1").arg(p + l - 1);
        }
        p += l;
    }
    officerun::eachRanges(headings, [&](const QStringList& part) { sheet.formatEach(part, {.bold = true}); });
    officerun::eachRanges(names, [&](const QStringList& part) {
        sheet.mergeEach(part);
        sheet.formatEach(part, {.wrap = true, .vertical = printing::VAlign::Top});
    });
    const auto edges = [&](const QStringList& ranges, printing::BorderEdge edge) {
        officerun::eachRanges(ranges, [&](const QStringList& part) {
            sheet.setBordersEach(part, printing::LineStyle::Continuous, printing::BorderWeight::Medium, edge);
        });
    };
    edges(firstRows, printing::BorderEdge::Top);
    edges(lastRows, printing::BorderEdge::Bottom);
    stopIfRequested();
    // The pattern row must go last: it lends its looks to the rows, and its removal moves the data
    // up from row 7 to row 6, which would put the ranges worked out above one row off.
    sheet.deleteCells(pattern, printing::Shift::Up);
}

const templatereport::Report& report()
{
    static const templatereport::Report r{
        .templateName = TemplateName,
        .missingWording = templatereport::MissingWording::Bare,
        .startBox = templatereport::Box::Warning,
    };
    return r;
}

// A refused request returns before the template or the spreadsheet application is touched.
std::unique_ptr<printing::Workbook> make(db::Database& database, const TOperatorSession& session,
                                         printing::ExcelTemplateReport& excel, const Request& r,
                                         const orgtree::Scope& scope, IMessages& messages,
                                         const Progress& progress)
{
    progress.item(QString());
    progress.begin(0);
    const QString refused = check(r);
    if (!refused.isEmpty()) {
        messages.warning(refused);
        return nullptr;
    }
    return templatereport::run(report(), excel, session.ExeDir + QString::fromUtf8(TemplateName),
                               reportPath(session.ExeDir, r), messages, [&](printing::Workbook& wb) {
                                   // collect runs as an argument of fill, so the database is read
                                   // with the workbook already open, and the sheet is written only
                                   // once the reading has finished.
                                   fill(*wb.sheet(1), r, collect(database, r, scope, messages, progress));
                                   return true;
                               });
}

} // namespace inout
