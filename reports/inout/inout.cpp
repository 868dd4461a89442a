#include "reports/inout/inout.h"

#include "core/TMainDM.h"
#include "core/session.h"
#include "core/templatereport.h"
#include "printing/spreadsheet.h"
#include "reports/departmentbranch.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/termination.h"

namespace inout
{

namespace
{

struct Person {
    int userId = 0;
    QString fio;
};

QList<Person> people(db::Transaction& tr, const char* sqlText, const QVariantList& params)
{
    QList<Person> out;
    for (const QVariantList& row : db::selectAll(tr, QString::fromUtf8(sqlText), params))
        out.append({row[4].toInt(), row[0].toString()});
    return out;
}

QString dotted(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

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

QString reportPath(const QString& exeDir, const Request& r)
{
    return exeDir + QStringLiteral("Отчет по входам-выходам сотрудников ") +
           TMainDM::DelForbidSimbol(subject(r)) + QStringLiteral(".xls");
}

QList<QVariantList> cells(const Block& b)
{
    if (b.heading)
        return {{b.name}};
    if (b.noCard)
        return {{b.name, QVariant(), QVariant(), QVariant(), QStringLiteral("не выдана карта")}};
    if (b.moves.isEmpty())
        return {{b.name, QVariant(), QVariant(), QVariant(), QStringLiteral("входы-выходы не найдены")}};
    QList<QVariantList> rows;
    for (const passages::Passage& p : b.moves)
        rows.append({rows.isEmpty() ? QVariant(b.name) : QVariant(), p.dt.date(),
                     QTime(p.dt.time().hour(), p.dt.time().minute()), passages::kindWord(p.event),
                     p.pobjText});
    return rows;
}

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
    auto personBlocks = [&](const QList<Person>& list) {
        progress.begin(static_cast<int>(list.size()));
        for (const Person& p : list) {
            Block b;
            b.name = p.fio;
            const QList<passages::Holding> held = passages::cardsHeld(tr, p.userId, period);
            b.noCard = held.isEmpty();
            if (!b.noCard)
                b.moves = passages::read(tr, held, period);
            if (!r.onlyMoves || !b.moves.isEmpty())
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
            if (r.withSub)
                blocks.append({true, text, false, {}});
            const QList<Person> list = r.history
                                           ? people(tr, sql::QStFromDep, {code, period.last(), period.start})
                                           : people(tr, sql::QStDep, {code});
            if (list.isEmpty() && !r.history)
                messages.information(QStringLiteral("В подразделении не числятся сотрудники!"));
            personBlocks(list);
        }
    }
    tr.commit();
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
    int p = 7;
    for (const Block& b : blocks) {
        const QList<QVariantList> rows = cells(b);
        const int l = static_cast<int>(rows.size());
        const QString range = QStringLiteral("A%1:E%2").arg(p).arg(p + l - 1);
        sheet.copy(pattern, range);
        sheet.setValues(p, 1, rows);
        if (b.heading)
            sheet.setBold(QStringLiteral("A%1").arg(p));
        if (l > 1) {
            const QString names = QStringLiteral("A%1:A%2").arg(p).arg(p + l - 1);
            sheet.merge(names);
            sheet.setVerticalAlignment(names, printing::VAlign::Top);
            sheet.setWrapText(names);
            sheet.setBorders(QStringLiteral("A%1:E%1").arg(p), printing::LineStyle::Continuous,
                             printing::BorderWeight::Medium, printing::BorderEdge::Top);
            sheet.setBorders(QStringLiteral("A%1:E%1").arg(p + l - 1), printing::LineStyle::Continuous,
                             printing::BorderWeight::Medium, printing::BorderEdge::Bottom);
        }
        p += l;
    }
    sheet.deleteCells(pattern, printing::Shift::Up);
}

const templatereport::Report& report()
{
    static const templatereport::Report r{
        .templateName = TemplateName,
        .missingText = QStringLiteral("Шаблон отчета Template_RepInOut.xls не найден!"),
        .startBox = templatereport::Box::Warning,
    };
    return r;
}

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
                                   fill(*wb.sheet(1), r, collect(database, r, scope, messages, progress));
                                   return true;
                               });
}

} // namespace inout
