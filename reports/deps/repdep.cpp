/*
 * Builds the passes workbook from a template with a summary sheet and a detail sheet. make()
 * checks the request, resolves it to a list of departments, and then, inside the callback given to
 * templatereport::run, reads each department and writes it to both sheets before going on to the
 * next. One read-only transaction spans the department list and all the counts. Row 6 of each
 * sheet is the format pattern: it is copied for the data and removed at the very end.
 */
#include "reports/deps/repdep.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "reports/cardstate.h"
#include "reports/departmentbranch.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/termination.h"

#include <QHash>

namespace repdep
{

namespace
{

const QString Section = QStringLiteral("Params");
const QString Key = QStringLiteral("Выбыл");

// A name by id, each id read once.
QVariant nameOf(db::Transaction& tr, const char* sqlText, const QVariant& id, QHash<int, QVariant>& cache)
{
    if (id.isNull())
        return {};
    auto it = cache.constFind(id.toInt());
    if (it != cache.constEnd())
        return *it;
    const QVariant v = db::scalar(tr, QString::fromUtf8(sqlText), {id});
    // A null answer is cached too, so an id without a name is not queried again.
    cache.insert(id.toInt(), v);
    return v;
}

// The totals row of a sheet at row r: the pattern's formats, bold, "ИТОГО"
// in B and the sums of the columns from first to G.
void totals(printing::Sheet& sheet, int r, int first)
{
    sheet.copy(QStringLiteral("A6:G6"), QStringLiteral("A%1:G%1").arg(r));
    sheet.setBold(QStringLiteral("A%1:G%1").arg(r));
    sheet.setCell(r, 2, QStringLiteral("ИТОГО"));
    for (int c = first; c <= 7; ++c) {
        const QString l = printing::columnLetters(c);
        // For column 3 and r = 9 this gives "=SUM(C7:C8)": from the first data row to the row just
        // above the totals.
        sheet.setFormula(r, c, QStringLiteral("=SUM(%1%2:%1%3)").arg(l).arg(7).arg(r - 1));
    }
}

} // namespace

const templatereport::Report& report()
{
    static const templatereport::Report r{
        .templateName = TemplateName,
        .missingWording = templatereport::MissingWording::Quoted,
        .copyWording = templatereport::CopyWording::CreatingFile,
    };
    return r;
}

int firedType(const IniFile& ini)
{
    return ini.readInteger(Section, Key, DefaultFiredType);
}

void writeFiredType(IniFile& ini, int type)
{
    ini.writeInteger(Section, Key, type);
}

QString reportPath(const QString& exeDir, const Request& r, const QDate& today)
{
    // The directory is joined without a separator, so exeDir must end with one. The name holds
    // only the day, so a repeat of the same report on that day gets the same path.
    const QString day = today.toString(QStringLiteral("dd.MM.yyyy"));
    if (r.byDep)
        return exeDir + TMainDM::DelForbidSimbol(r.depText + QStringLiteral("_пропуска_") + day) +
               QStringLiteral(".xls");
    return exeDir + QStringLiteral("Пропуска по подразделениям ") + day + QStringLiteral(".xls");
}

QList<std::pair<int, QString>> departments(db::Transaction& tr, const Request& r, const orgtree::Scope& scope)
{
    // A single department needs no tree: the code and text from the request are enough.
    if (r.byDep && !r.withSub)
        return {{r.depCode, r.depText}};
    return departmentBranch(tr, r.byDep ? r.depCode : 0, scope);
}

Department department(db::Transaction& tr, int code, const QString& name, int firedType, const QDate& today,
                      const std::function<void(int maximum)>& start, const std::function<void()>& step)
{
    Department d;
    d.name = name;
    // A department without holders returns early with no rows, and make() leaves it out of both
    // sheets.
    const QList<QVariantList> holders = db::selectAll(tr, QString::fromUtf8(sql::QStDep), {code});
    if (holders.isEmpty())
        return d;
    // The maximum equals the number of rows, matching the one step made per holder below.
    if (start)
        start(static_cast<int>(holders.size()));
    QHash<int, QVariant> jobs, types;
    for (const QVariantList& p : holders) {
        // F_NAME, S_NAME, M_NAME, USER_ID, CLI_N, CARD_STS, PROFESSION_ID, CLI_KIND
        const CardState s = cardState(tr, p[4], p[5], today);
        ++d.cards;
        d.blocked += s.blocked;
        d.expired += s.expired;
        // The seven values fill columns A to G. E holds 1 and F and G hold 1 or nothing, so the
        // column sums act as counts: three holders with one blocked give 3 in E and 1 in F.
        d.rows.append(
            {static_cast<int>(d.rows.size()) + 1,
             p[0].toString() + QLatin1Char(' ') + p[1].toString() + QLatin1Char(' ') + p[2].toString(),
             nameOf(tr, orgsql::QNJob, p[6], jobs), nameOf(tr, mdmsql::QTip, p[7], types), 1,
             s.blocked ? QVariant(1) : QVariant(), s.expired ? QVariant(1) : QVariant()});
        stepOrStop(step);
    }
    d.employees = db::scalar(tr, QString::fromUtf8(sql::QAllWork), {code}).toInt();
    d.fired = db::scalar(tr, QString::fromUtf8(sql::QAllFire), {code, firedType}).toInt();
    return d;
}

std::unique_ptr<printing::Workbook> make(db::Database& database, const TOperatorSession& session,
                                         IniFile* ini, printing::ExcelTemplateReport& excel, const Request& r,
                                         const orgtree::Scope& scope, const QDate& today, IMessages& messages,
                                         const Progress& progress)
{
    // Saved before the checks, so the choice is remembered even when the report is then refused.
    if (ini)
        writeFiredType(*ini, r.firedType);
    if (r.byDep && r.depCode <= 0) {
        messages.error(QStringLiteral("Выберите подразделение из выпадающего списка!"));
        return nullptr;
    }
    const QString templ = session.ExeDir + QString::fromUtf8(TemplateName);
    if (!templatereport::templateExists(report(), templ, messages))
        return nullptr;
    // Started outside the callback because the department list is needed before the workbook is
    // made; the callback goes on reading through it and commits after the last department.
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    const QList<std::pair<int, QString>> deps = departments(tr, r, scope);
    if (deps.isEmpty()) {
        messages.error(QStringLiteral("Подразделения не выбраны!"));
        return nullptr;
    }
    templatereport::Steps steps;
    steps.notCopied = [&] {
        if (excel.IXLS())
            excel.ReleaseExcel();
    };
    return templatereport::run(
        report(), excel, templ, reportPath(session.ExeDir, r, today), messages,
        [&](printing::Workbook& wb) {
            std::unique_ptr<printing::Sheet> itog = wb.sheet(QStringLiteral("Itog"));
            std::unique_ptr<printing::Sheet> det = wb.sheet(QStringLiteral("Det"));
            // For a report on all departments, cell A1 keeps the title that the template has.
            if (r.byDep) {
                const QString suffix = r.withSub ? QStringLiteral(", включая вложенные") : QString();
                itog->setCell(1, 1, QStringLiteral("Отчет по подразделению ") + r.depText + suffix);
                det->setCell(1, 1,
                             QStringLiteral("Отчет о выдаче пропусков сотрудникам подразделения ") +
                                 r.depText + suffix);
            }
            itog->setCell(2, 1, today);
            det->setCell(2, 1, today);
            // r1 and r2 are the next free rows of the summary and the detail sheet; data starts at
            // 7, below the pattern row.
            int r1 = 7, r2 = 7, number = 0;
            for (const auto& [code, name] : deps) {
                progress.item(name);
                const Department d =
                    department(tr, code, name, r.firedType, today, progress.start, progress.step);
                const int n = static_cast<int>(d.rows.size());
                if (n > 0) {
                    // Numbered only when it has rows, so skipped departments leave no gaps in the
                    // summary.
                    ++number;
                    itog->copy(QStringLiteral("A6:G6"), QStringLiteral("A%1:G%1").arg(r1));
                    // One heading row plus n holder rows. With r2 = 7 and n = 3 the formats go to
                    // A7:G10, the heading to row 7 and the holders to rows 8 to 10, and the next
                    // department starts at 11.
                    det->copy(QStringLiteral("A6:G6"), QStringLiteral("A%1:G%2").arg(r2).arg(r2 + n));
                    const QString heading = QStringLiteral("A%1:G%1").arg(r2);
                    det->merge(heading);
                    det->setBold(heading);
                    det->setCell(r2, 1, name);
                    det->setValues(r2 + 1, 1, d.rows);
                    r2 += n + 1;
                    itog->setValues(r1, 1,
                                    {{number, name, d.employees, d.fired, d.cards, d.blocked, d.expired}});
                    ++r1;
                }
                progress.item(QString());
                progress.begin(0);
            }
            tr.commit();
            // A counter still at 7 means nothing was written, and the sum would then run
            // backwards, from row 7 to row 6. The summary adds up columns C to G, the detail sheet
            // E to G, where the merged heading rows hold no numbers.
            if (r1 > 7)
                totals(*itog, r1, 3);
            if (r2 > 7)
                totals(*det, r2, 5);
            // Must come last, since the copies above, including those for the totals, read this
            // row. The rows below move up by one, so the first data row ends at 6, and the
            // spreadsheet adjusts the sum formulas to match.
            itog->deleteCells(QStringLiteral("A6:G6"), printing::Shift::Up);
            det->deleteCells(QStringLiteral("A6:G6"), printing::Shift::Up);
            return true;
        },
        steps);
}

} // namespace repdep
