/*
 * Writes the report on outside organisations, either one row for each organisation or one row for
 * each employee of a chosen one. make refuses a bad request, a missing template or an empty
 * selection first, then has the template run copy the workbook and call back to fill it. One
 * read-only transaction serves the opening count and the rows, and is committed as soon as the
 * sheet is filled. allRows and singleRows turn records into cells, and fillRows lays them out from
 * row 6 with a total line beneath.
 */
#include "reports/orgs/reporg.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/termination.h"

namespace reporg
{

namespace
{

// A date of AlienOrg when it is later than the zero date, else nothing.
QVariant dateCell(const QVariant& v)
{
    // NULL, an unreadable value and 30.12.1899 itself leave the cell blank; 01.01.1900 is written
    // as a date.
    const QDateTime dt = v.toDateTime();
    if (v.isNull() || !dt.isValid() || dt <= QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC))
        return {};
    return dt.date();
}

} // namespace

const templatereport::Report& report()
{
    static const templatereport::Report r{
        .templateName = TemplateName,
        .missingWording = templatereport::MissingWording::Quoted,
    };
    return r;
}

QString check(const Request& r)
{
    if (r.single && r.orgId <= 0)
        return QStringLiteral("Выберите организацию из выпадающего списка!");
    return {};
}

// Serves both as the sheet's heading and as the file name, which is why the organisation's name
// loses its forbidden characters in both places.
QString singleTitle(const QString& orgName)
{
    return QStringLiteral("Отчет по сотрудникам организации '") + TMainDM::DelForbidSimbol(orgName) +
           QLatin1Char('\'');
}

// Only the report on all organisations carries the date in its name; the report on a single one
// has the same path whatever the day.
QString reportPath(const QString& exeDir, const Request& r, const QDate& today)
{
    if (r.single)
        return exeDir + singleTitle(r.orgName) + QStringLiteral(".xls");
    return exeDir + QStringLiteral("Отчет по сторонним организациям ") +
           today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(".xls");
}

QList<QVariantList> allRows(db::Transaction& tr, const QDate& today, const std::function<void()>& step)
{
    QList<QVariantList> rows;
    const QList<QVariantList> orgs = db::selectAll(
        tr, QStringLiteral("select ORG_ID, NAME, DATE_START, DATE_END from AlienOrg order by Name"));
    // One query object is run again for each organisation, so it is closed after reading and
    // before the next exec.
    db::Query staff(tr, QString::fromUtf8(mdmsql::QStOrg));
    for (const QVariantList& o : orgs) {
        int employees = 0, cards = 0, blocked = 0, expired = 0;
        staff.exec({o[0]});
        // The card values are set aside first, so that staff is closed before cardState works on
        // the same transaction.
        QList<std::pair<QVariant, QVariant>> held;
        while (staff.next()) {
            ++employees;
            held.append({staff.value(QStringLiteral("CLI_N")), staff.value(QStringLiteral("CARD_STS"))});
        }
        staff.close();
        for (const auto& [cli, sts] : held) {
            const CardState s = cardState(tr, cli, sts, today);
            cards += s.card;
            blocked += s.blocked;
            expired += s.expired;
        }
        rows.append({static_cast<int>(rows.size()) + 1, o[1], dateCell(o[2]), dateCell(o[3]), employees,
                     cards, blocked, expired});
        stepOrStop(step);
    }
    return rows;
}

QList<QVariantList> singleRows(db::Transaction& tr, int orgId, const QDate& today,
                               const std::function<void()>& step)
{
    QList<QVariantList> rows;
    // F_NAME, S_NAME, M_NAME, CLI_N, CARD_STS, JOB
    for (const QVariantList& p : db::selectAll(tr, QString::fromUtf8(mdmsql::QStOrg), {orgId})) {
        const CardState s = cardState(tr, p[3], p[4], today);
        // The flags are turned into 0 or 1 because Excel's SUM passes over logical values in a
        // range; as numbers they add up to counts in the total line.
        rows.append(
            {static_cast<int>(rows.size()) + 1,
             p[0].toString() + QLatin1Char(' ') + p[1].toString() + QLatin1Char(' ') + p[2].toString(), p[5],
             int(s.card), int(s.blocked), int(s.expired)});
        stepOrStop(step);
    }
    return rows;
}

// Needs at least one row; make turns an empty selection away beforehand. Three rows with eight
// columns fill rows 6 to 8, the looks of row 6 are copied to A7:H9 so that the total line gets
// them too, and the totals stand in row 9, with =SUM(E6:E8) in column E when firstSum is 5.
void fillRows(printing::Sheet& sheet, const QList<QVariantList>& rows, int columns, int firstSum)
{
    const int n = static_cast<int>(rows.size());
    const QString last = printing::columnLetters(columns);
    if (n > 1)
        sheet.copy(QStringLiteral("A6:") + last + QStringLiteral("6"),
                   QStringLiteral("A7:%1%2").arg(last).arg(n + 6));
    sheet.setValues(6, 1, rows);
    sheet.setCell(n + 6, 2, QStringLiteral("ИТОГО"));
    for (int c = firstSum; c <= columns; ++c) {
        const QString l = printing::columnLetters(c);
        sheet.setFormula(n + 6, c, QStringLiteral("=SUM(%1%2:%1%3)").arg(l).arg(6).arg(n + 5));
    }
}

std::unique_ptr<printing::Workbook> make(db::Database& database, const TOperatorSession& session,
                                         printing::ExcelTemplateReport& excel, const Request& r,
                                         const QDate& today, IMessages& messages, const Progress& progress)
{
    const QString refused = check(r);
    if (!refused.isEmpty()) {
        messages.error(refused);
        return nullptr;
    }
    const QString templ = session.ExeDir + QString::fromUtf8(TemplateName);
    if (!templatereport::templateExists(report(), templ, messages))
        return nullptr;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    // The count has two uses: zero ends the run with a message before anything is copied, and any
    // other value is the maximum of the progress.
    const int n = db::scalar(tr,
                             r.single ? QStringLiteral("select count(*) from PERSONNEL where ORG_ID=?")
                                      : QStringLiteral("select count(*) from AlienOrg"),
                             r.single ? QVariantList{r.orgId} : QVariantList{})
                      .toInt();
    if (n == 0) {
        tr.commit();
        messages.information(r.single ? QStringLiteral("В организации нет ни одного сотрудника.")
                                      : QStringLiteral("Нет ни одной сторонней организации в справочнике."));
        return nullptr;
    }
    // Finishes the progress on any way out of make, an exception included, but only if it was
    // begun.
    struct End {
        const Progress& p;
        bool begun = false;
        ~End()
        {
            if (begun)
                p.finish();
        }
    } end{progress};
    templatereport::Steps steps;
    // The progress begins in this step and not earlier, so a run that ends before reaching it
    // leaves the guard nothing to finish. The step refers to n and end, which live until run has
    // returned.
    steps.afterCopy = [&] {
        progress.begin(n);
        end.begun = true;
    };
    return templatereport::run(
        report(), excel, templ, reportPath(session.ExeDir, r, today), messages,
        [&](printing::Workbook& wb) {
            // Sheet 1 of the template is for all organisations and sheet 2 for a single one; the
            // sheet not used is hidden below.
            std::unique_ptr<printing::Sheet> own = wb.sheet(r.single ? 2 : 1);
            std::unique_ptr<printing::Sheet> other = wb.sheet(r.single ? 1 : 2);
            if (r.single) {
                own->setCell(1, 1, singleTitle(r.orgName));
                own->setCell(2, 6, today);
                // Six columns with sums from D here, against eight with sums from E for all
                // organisations, where two date columns come before the figures.
                fillRows(*own, singleRows(tr, r.orgId, today, progress.step), 6, 4);
            } else {
                own->setCell(2, 8, today);
                fillRows(*own, allRows(tr, today, progress.step), 8, 5);
            }
            tr.commit();
            // The filled sheet is made active before the other is hidden, so the sheet being
            // hidden is not the active one.
            own->activate();
            other->setVisible(false);
            return true;
        },
        steps);
}

} // namespace reporg
