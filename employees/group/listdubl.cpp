/*
 * Builds a report that pairs each closed card period with the holder's next one and writes the
 * pairs into a spreadsheet template. make() drives it: check() can refuse the request, then
 * templatereport::run copies the template and calls back twice. The first callback starts
 * collect() on a second thread, which queries, filters and sorts the lines; the second waits for
 * that result and hands it to fill(). title() words the request for both the sheet heading and the
 * file name, so a change to it alters both.
 */
#include "employees/group/listdubl.h"

#include "core/cardchange/cardmodel.h"
#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/officerun.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/termination.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <future>

namespace listdubl
{

namespace
{

// The format is fixed, so the heading in A1 reads the same under any locale, unlike the file name,
// whose dates follow the locale passed in.
QString dotted(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// Text kept as text by the spreadsheet.
QString asText(const QString& s)
{
    // The leading apostrophe is the spreadsheet's own text mark. Without it a value such as 00123
    // would be turned into the number 123.
    return QLatin1Char('\'') + s;
}

// A null code, as the left joins give for a period with no card row, becomes an empty text and not
// "0".
QString codeText(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// A name look-up by id, each id read once.
class Names
{
public:
    Names(db::Transaction& tr, const char* sqlText) : m_q(tr, QString::fromUtf8(sqlText)) {}
    // Null when there is no such row.
    QVariant operator()(int id)
    {
        // Null results are cached too, so an id with no row is also queried just once. The query
        // belongs to the transaction passed to the constructor, so look-ups have to happen while
        // that transaction is open.
        auto it = m_cache.constFind(id);
        if (it != m_cache.constEnd())
            return *it;
        m_q.exec({id});
        const QVariant v = m_q.next() ? QVariant(m_q.value(0).toString()) : QVariant();
        m_q.close();
        m_cache.insert(id, v);
        return v;
    }

private:
    db::Query m_q;
    QHash<int, QVariant> m_cache;
};

} // namespace

const templatereport::Report& report()
{
    static const templatereport::Report r{
        .templateName = TemplateName,
        .missingWording = templatereport::MissingWording::List,
        .copyWording = templatereport::CopyWording::CouldNotCreate,
        .onFailure = templatereport::OnFailure::Leave,
    };
    return r;
}

// Returns the first refusal found. Equal dates are accepted as a one-day period, and the reason is
// looked at only when byReason is set. The 0 to 3 range matters beyond the wording: title() uses
// the reason as an index into an array of four texts.
QString check(const Request& r)
{
    if (!r.d1.isValid() || !r.d2.isValid() || r.d1 > r.d2)
        return QStringLiteral("Некорректный период!");
    if (r.kind == Kind::Plant && r.plantId <= 0)
        return QStringLiteral("Выберите предприятие!");
    if (r.byReason && (r.reason < 0 || r.reason > 3))
        return QStringLiteral("Укажите какие карты учитывать при формировании отчета!");
    return {};
}

QString title(const Request& r)
{
    QString t = QStringLiteral("Список дубликатов");
    const bool reason = r.byReason && r.reason >= 0;
    if (reason) {
        static const char* const texts[] = {" неисправных карт", " утерянных карт",
                                            ", выданных по причине изменения персональных данных",
                                            ", выданных по причине изменения параметров доступа"};
        t += QString::fromUtf8(texts[r.reason]);
    }
    // Reasons 2 and 3 already end in a phrase with "выданных", so the kind follows without "по".
    // Staff with reason 1 gives "Список дубликатов утерянных карт по штатным сотрудникам", while
    // reason 2 ends in "персональных данных штатным сотрудникам".
    const bool short_ = reason && r.reason >= 2;
    switch (r.kind) {
    case Kind::Staff:
        t += short_ ? QStringLiteral(" штатным сотрудникам") : QStringLiteral(" по штатным сотрудникам");
        break;
    case Kind::Outside:
        t += short_ ? QStringLiteral(" арендаторам-подрядчикам")
                    : QStringLiteral(" по арендаторам-подрядчикам");
        break;
    case Kind::Plant:
        t +=
            (short_ ? QStringLiteral(", по предприятию ") : QStringLiteral(" по предприятию ")) + r.plantName;
        break;
    case Kind::All:
        break;
    }
    return t;
}

// Starting from the day before keeps a one-day request from collapsing to an empty range: with
// both dates on 5 March the bounds run from late on 4 March to late on 5 March, 24 hours apart.
QPair<QDateTime, QDateTime> span(const QDate& d1, const QDate& d2)
{
    const QTime end(23, 59, 59, 59);
    return {QDateTime(d1.addDays(-1), end, Qt::UTC), QDateTime(d2, end, Qt::UTC)};
}

QString reportPath(const QString& exeDir, const Request& r, const QLocale& locale)
{
    const QString name = title(r) + QLatin1Char(' ') + locale.toString(r.d1, QLocale::ShortFormat) +
                         QLatin1Char('-') + locale.toString(r.d2, QLocale::ShortFormat);
    // Only the name is cleaned, since the folder's own separators must survive. The folder is
    // joined as it stands, so exeDir has to end with a separator.
    return exeDir + TMainDM::DelForbidSimbol(name) + QStringLiteral(".xls");
}

QList<Line> collect(db::Database& database, const TOperatorSession& session, const Request& r,
                    const Progress& progress)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    const QPair<QDateTime, QDateTime> s = span(r.d1, r.d2);
    const bool reason = r.byReason && r.reason >= 0;
    QVariantList params;
    // Parameters are positional: the reason's placeholder comes before the two of the span, so it
    // must be added first. It is bound as text because REASON is compared with text literals.
    if (reason)
        params << QString::number(r.reason);
    params << s.first << s.second;
    // All rows are loaded before the loop, which gives the progress its total. Rows filtered out
    // below still count as steps.
    const QList<QVariantList> closed =
        db::selectAll(tr,
                      QString::fromUtf8(sql::QSelHist) +
                          QString::fromUtf8(reason ? sql::QSelHistReason : sql::QSelHistAll) +
                          QLatin1Char(' ') + QString::fromUtf8(sql::QSelHistSpan),
                      params);
    progress.begin(static_cast<int>(closed.size()));
    Names departments(tr, orgsql::QFNDep);
    Names professions(tr, orgsql::QNJob);
    Names orgs(tr, orgsql::QFNOrg);
    Names plants(tr, mdmsql::QNPlant);
    QList<Line> lines;
    for (const QVariantList& h : closed) {
        stopIfRequested();
        progress.next();
        // h: 0 HIST_ID .. 7 CODE; 8 F_NAME, 9 S_NAME, 10 M_NAME, 11 TABN, 12 NUM,
        // 13 JOB, 14 INDICATION, 15 DEPARTMENT_ID, 16 PROFESSION_ID, 17 ORG_ID,
        // 18 PLANT_ID; 19 DATE_START, 20 CELLPOSITION, 21 NUM_KD, 22 CODE.
        const int plant = h[18].toInt();
        // For kinds other than Plant, an operator who is not a super administrator sees the rows
        // of their own plant and those with none, as a null PLANT_ID reads as 0. With OperPlantId
        // 5, plants 5 and 0 stay and 7 is dropped.
        if (r.kind == Kind::Plant) {
            if (plant != r.plantId)
                continue;
        } else if (!session.IsSuperAdmin && plant > 0 && plant != session.OperPlantId) {
            continue;
        }
        const QString indication = h[14].toString();
        // Each kind drops just the opposite mark, so a row whose INDICATION is neither "0" nor "1"
        // passes both filters and is then laid out by the else branch below.
        if (r.kind == Kind::Staff && indication == QLatin1String("0"))
            continue;
        if (r.kind == Kind::Outside && indication == QLatin1String("1"))
            continue;
        Line l;
        l.issued = h[19].toDateTime().date();
        l.newCell = h[20].toString();
        l.newHex = h[21].toString();
        l.newCode = codeText(h[22]);
        // Holders marked "1" take department, profession and TABN, with the plant's name in front,
        // as in "Plant/ Department". The others take the organisation, NUM and the job text stored
        // in their own row.
        if (indication == QLatin1String("1")) {
            l.place = h[15].isNull() ? QString() : departments(h[15].toInt()).toString();
            if (plant != 0) {
                const QVariant plantName = plants(plant);
                if (!plantName.isNull())
                    l.place = plantName.toString() + QStringLiteral("/ ") + l.place;
            }
            l.num = h[11].toString();
            l.job = h[16].isNull() ? QString() : professions(h[16].toInt()).toString();
        } else {
            l.place = h[17].isNull() ? QString() : orgs(h[17].toInt()).toString();
            l.num = h[12].toString();
            l.job = h[13].toString();
        }
        l.fio = h[8].toString() + QLatin1Char(' ') + h[9].toString() + QLatin1Char(' ') + h[10].toString();
        l.oldCode = codeText(h[7]);
        l.oldHex = h[6].toString();
        l.oldCell = h[5].toString();
        l.reason = reasonText(h[2].toString());
        l.operEnd = h[4].toString();
        lines.append(l);
    }
    // The commit comes after the loop because the four name look-ups read through this same
    // transaction.
    tr.commit();
    sortLines(lines);
    return lines;
}

void sortLines(QList<Line>& lines)
{
    auto texts = [](const Line& l) {
        return QStringList{l.num,     l.job,    l.oldCode, l.oldHex, l.oldCell,
                           l.newCode, l.newHex, l.newCell, l.reason, l.operEnd};
    };
    // Returning false for fully equal lines keeps the strict ordering that std::stable_sort
    // requires. The remaining columns are compared as text and only on a tie, so "10" comes before
    // "9" there.
    std::stable_sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) {
        if (int c = a.place.compare(b.place, Qt::CaseInsensitive))
            return c < 0;
        if (int c = a.fio.compare(b.fio, Qt::CaseInsensitive))
            return c < 0;
        if (a.issued != b.issued)
            return a.issued < b.issued;
        const QStringList ta = texts(a);
        const QStringList tb = texts(b);
        for (int i = 0; i < ta.size(); ++i)
            if (int c = ta[i].compare(tb[i], Qt::CaseInsensitive))
                return c < 0;
        return false;
    });
}

QList<QVariantList> cells(const QList<Line>& lines, const std::function<void()>& step)
{
    QList<QVariantList> out;
    out.reserve(lines.size());
    int n = 0;
    for (const Line& l : lines) {
        stepOrStop(step);
        // The order of values must match the template's columns A to N. The number is given after
        // sorting, from 1, and the issue date stays a date value, or an empty cell when invalid.
        out.append({++n, l.issued.isValid() ? QVariant(l.issued) : QVariant(), l.place, l.fio, asText(l.num),
                    l.job, asText(l.oldCode), asText(l.oldHex), asText(l.oldCell), asText(l.newCode),
                    asText(l.newHex), asText(l.newCell), l.reason, l.operEnd});
    }
    return out;
}

void fill(printing::Sheet& sheet, const Request& r, const QList<Line>& lines,
          const std::function<void()>& step)
{
    sheet.setCell(1, 1,
                  title(r) + QStringLiteral(" за период ") + dotted(r.d1) + QLatin1Char('-') + dotted(r.d2));
    const int n = static_cast<int>(lines.size());
    if (n == 0)
        return;
    // Lines fill rows 6 to n + 5, so three lines copy row 6 to A7:N8. A single line would give the
    // backward range A7:N6, hence the check. The copy has to come before setRows, or it would
    // overwrite the later lines with the first.
    if (n > 1)
        sheet.copy(QStringLiteral("A6:N6"), QStringLiteral("A7:N%1").arg(n + 5));
    officerun::setRows(sheet, 6, 1, cells(lines, step));
}

std::unique_ptr<printing::Workbook> make(db::Database& database, const TOperatorSession& session,
                                         printing::ExcelTemplateReport& excel, const Request& r,
                                         IMessages& messages, const Progress& progress, const QLocale& locale)
{
    const QString refused = check(r);
    if (!refused.isEmpty()) {
        messages.warning(refused);
        return nullptr;
    }
    // Declared outside both callbacks because the first one fills it and the second one empties
    // it.
    std::future<QList<Line>> reading;
    templatereport::Steps steps;
    // The duplicates are read while the office opens the copy. Until the
    // result is taken the database is the reading thread's alone: nothing
    // here runs the event loop meanwhile, and leaving early waits for it.
    steps.afterCopy = [&] {
        progress.begin(-1);
        // collect() gets no progress here, so the worker thread does not touch the progress hooks;
        // the endless display is started before it, on the calling thread.
        reading = std::async(std::launch::async, [&] { return collect(database, session, r); });
    };
    return templatereport::run(
        report(), excel, session.ExeDir + QString::fromUtf8(TemplateName),
        reportPath(session.ExeDir, r, locale), messages,
        [&](printing::Workbook& wb) {
            // get() blocks until the reading ends and rethrows here whatever collect() threw. It
            // works once, and only after afterCopy has run.
            const QList<Line> lines = reading.get();
            progress.begin(lines.size());
            fill(*wb.sheet(1), r, lines, progress.step);
            return true;
        },
        steps);
}

} // namespace listdubl
