/*
 * Selects the holders whose card runs out, lists them in Excel and moves their expiry date. read
 * joins the query text of QTerm with the clause from selection and the bounds from period, and its
 * rows are what exportList and extendAll work on. extend treats such a row as possibly stale: it
 * locks the card, compares the holder and does its writes in one CardChange, which takes effect
 * only at commit. extendAll calls it row by row and turns the failure of a single card into a
 * message.
 */
#include "employees/expiry/termin.h"

#include "core/office/officerun.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/cardchange/freecard.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/refusal.h"
#include "shared/termination.h"

namespace termin
{

namespace
{
QString moment(const QDateTime& t)
{
    return t.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

// The enterprise clause: the operator's enterprise and enterprise 0, or
// enterprise 0 alone when the operator has none.
void plantClause(const TOperatorSession& session, Selection& s)
{
    if (session.OperPlantId != 0) {
        s.line += QStringLiteral(" and (p.PLANT_ID in (0, ?))");
        s.params << session.OperPlantId;
    } else {
        s.line += QStringLiteral(" and (p.PLANT_ID=0)");
    }
}
} // namespace

// The captions are in the genitive plural because exportList puts them between "Список " and ", у
// которых срок действия"; a new group needs the same form.
QString groupCaption(Group group)
{
    switch (group) {
    case Staff:
        return QStringLiteral("штатных сотрудников");
    case Outside:
        return QStringLiteral("сотрудников сторонних организаций");
    case AllUsers:
        return QStringLiteral("всех пользователей");
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return {};
}

// Each clause starts with "and", as the first line of QTerm already ends in a where condition.
// Markers are matched by position, so a ? added to line needs its value appended to params in the
// same step: for Staff, an operator of enterprise 5 gets "p.PLANT_ID=?" and the single parameter
// 5.
Selection selection(Group group, const TOperatorSession& session)
{
    Selection s;
    switch (group) {
    case Staff:
        s.line = QStringLiteral("  and (p.INDICATION = '1')");
        // Own staff are compared strictly instead of through plantClause, so an operator of
        // enterprise 5 does not get persons of enterprise 0 here.
        if (!session.IsSuperAdmin) {
            s.line += QStringLiteral(" and (p.PLANT_ID=?)");
            s.params << session.OperPlantId;
        }
        break;
    case Outside:
        s.line = QStringLiteral("  and (p.INDICATION = '0')");
        // Outside staff are scoped as every other group: an operator sees
        // the persons of his enterprise and of none.
        if (!session.IsSuperAdmin)
            plantClause(session, s);
        break;
    case AllUsers:
        if (session.IsSuperAdmin)
            s.line = QStringLiteral("  and (p.INDICATION is not null)");
        else
            plantClause(session, s);
        break;
    }
    return s;
}

// With days = 3 and now = 10 March 14:00 the upper bound lies on 13 March at 23:59:59, so a card
// running out during that last day is still listed. days has no effect when expired is set.
Period period(bool expired, int days, const QDateTime& now)
{
    // The query has a between with two markers in both cases, so the expired list needs a lower
    // bound too: a date far in the past.
    if (expired)
        return {QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC), now};
    return {now, QDateTime(now.date().addDays(days), QTime(23, 59, 59, 59), Qt::UTC)};
}

// The match is exact and case-sensitive. An empty result makes read keep the order line that QTerm
// brings along. The name columns after the main one put rows with equal values in order of name.
QString orderBy(const QString& field)
{
    if (field == QLatin1String("FIO"))
        return QStringLiteral("order by p.F_NAME, p.S_NAME, p.M_NAME");
    if (field == QLatin1String("DEPAR"))
        return QStringLiteral("order by c.DEPAR, p.F_NAME, p.S_NAME");
    if (field == QLatin1String("LEVEL_KD"))
        return QStringLiteral("order by c.LEVEL_KD, p.F_NAME, p.S_NAME");
    if (field == QLatin1String("EXPDATETIME"))
        return QStringLiteral("order by EXPDATETIME, p.F_NAME, p.S_NAME");
    if (field == QLatin1String("PLANT"))
        return QStringLiteral("order by p.PLANT_ID, p.F_NAME, p.S_NAME");
    if (field == QLatin1String("TYPE"))
        return QStringLiteral("order by p.CLI_KIND, p.F_NAME, p.S_NAME");
    return {};
}

QList<Row> read(db::Transaction& tr, Group group, bool expired, int days, const TOperatorSession& session,
                const QDateTime& now, const QString& order)
{
    // QTerm builds a new list on each call, so the lines replaced below change this query only.
    QStringList sql = terminsql::QTerm();
    const Selection s = selection(group, session);
    sql[1] = s.line;
    if (!order.isEmpty())
        sql.last() = order;
    const Period pd = period(expired, days, now);
    // The group's clause stands before the period in the text, so its parameters come first and
    // the two bounds last. In another order the enterprise number would be bound to a date.
    QVariantList params = s.params;
    params << pd.from << pd.to;
    // The line break also separates the parts: the period and order lines have no leading blank of
    // their own.
    db::Query q(tr, sql.join(QLatin1Char('\n')));
    q.exec(params);
    QList<Row> rows;
    while (q.next()) {
        stopIfRequested();
        Row r;
        r.userId = q.value(QStringLiteral("USER_ID")).toInt();
        r.cliN = q.value(QStringLiteral("CLI_N")).toInt();
        r.FIO = QStringList{q.value(QStringLiteral("F_NAME")).toString(),
                            q.value(QStringLiteral("S_NAME")).toString(),
                            q.value(QStringLiteral("M_NAME")).toString()}
                    .join(QLatin1Char(' '));
        r.TABN = q.value(QStringLiteral("TABN")).toString();
        // Trimmed first, so blanks around the mark do not turn own staff into outside staff.
        // extend writes the number chosen here to the journal as UIN.
        r.TN = q.value(QStringLiteral("INDICATION")).toString().trimmed() == QLatin1String("1")
                   ? r.TABN
                   : q.value(QStringLiteral("NUM")).toString();
        r.NUM_KD = q.value(QStringLiteral("NUM_KD")).toString();
        r.expires = q.value(QStringLiteral("EXPDATETIME")).toDateTime();
        // Kept as a QVariant, so a null level stays distinct from level 0.
        r.level = q.value(QStringLiteral("LEVEL_KD"));
        r.DEPAR = q.value(QStringLiteral("DEPAR")).toString();
        r.typeName = q.value(QStringLiteral("KIND_OPIS")).toString();
        r.plantName = q.value(QStringLiteral("PLANT_NAME")).toString();
        rows.append(r);
    }
    return rows;
}

// Counted in days, not as a calendar year: 1 March 2023 gives 29 February 2024.
QDate proposedDate(const QDate& today)
{
    return today.addDays(365);
}

// extend sets the expiry to midnight at the start of the chosen day, which for today has already
// passed. On 10 March the earliest date accepted is 11 March.
bool dateAccepted(const QDate& chosen, const QDate& today)
{
    return chosen.isValid() && chosen > today;
}

QString dateRefusedText()
{
    return QStringLiteral("Дата должна быть больше сегодняшней!");
}

// newDate is used as given, so dateAccepted has to be asked beforehand. An exception before commit
// drops the writes made so far, the unblocking included.
void extend(db::Database& database, const NoticeSender& send, const TOperatorSession& session,
            const IClock& clock, const Row& row, const QDate& newDate, bool unblock)
{
    CardChange change(database, send);
    db::Transaction& tr = change.transaction();
    const CardSnapshot s = change.lock(row.cliN);
    // row comes from an earlier read. If the card has since gone to another person, going on would
    // extend that person's card and journal it under the old name.
    if (s.holderId != row.userId)
        throw Refusal(CardChange::changedText());
    // One moment serves both the closing and the opening of the card period, so the two meet
    // without a gap or an overlap.
    const QDateTime now = clock.now();
    const histuser::Row journal{.UID = row.userId, .SHex = row.NUM_KD, .FIO = row.FIO, .UIN = row.TN};
    // The level comes from the locked snapshot, not from row.level, which may be out of date. A
    // card that is not blocked keeps its level even when unblock is set.
    if (unblock && s.level == cardlevel::Blocked) {
        // The level to restore is looked up before QUpdSts runs, because that update sets the
        // holder's PERSONNEL.LEVEL_KD to null through the empty QVariant.
        const int level =
            cardfree::unblockLevel(db::scalar(tr, QString::fromUtf8(mdmsql::QGetLevel), {row.userId}));
        cardrows::setLevel(tr, row.cliN, level);
        db::Query(tr, QString::fromUtf8(terminsql::QUpdSts))
            .exec({static_cast<int>(csIssued), QVariant(), row.userId});
        cardperiod::close(tr, row.cliN, now, QString(), QStringLiteral("при продлении срока действия"));
        cardperiod::open(tr, {row.userId, row.cliN, now, csIssued, session.OperFio});
        histuser::Row r = journal;
        r.CEv = histuser::heAccessLevelChanged;
        r.Ev = QStringLiteral("новый уровень доступа - %1").arg(level);
        histuser::InsHistUser(tr, session, clock, r);
    }
    const QDateTime expiry(newDate, QTime(0, 0), Qt::UTC);
    if (!cardrows::updateValidity(tr, row.cliN, expiry))
        throw Refusal(CardChange::changedText());
    // A fresh copy of the common fields, so an unblocked card gets two separate journal rows: the
    // level change, then the new expiry.
    histuser::Row r = journal;
    r.CEv = histuser::heExpiryChanged;
    r.Ev = QStringLiteral("новый срок действия карты пользователя по ") + moment(expiry);
    histuser::InsHistUser(tr, session, clock, r);
    change.touch(row.cliN);
    change.commit();
}

// An empty error stands for success. step runs after a failed card too, so progress still reaches
// the number of rows. Exceptions not caught here end the run, and cards committed before that stay
// extended.
void extendAll(db::Database& database, const NoticeSender& send, const TOperatorSession& session,
               const IClock& clock, const QList<Row>& rows, const QDate& newDate, bool unblock,
               const std::function<void(const QString& text)>& failed, const std::function<void()>& step)
{
    for (const Row& row : rows) {
        // Each card commits alone: a stop request ends the run between two.
        stopIfRequested();
        QString error;
        try {
            extend(database, send, session, clock, row, newDate, unblock);
        } catch (const Refusal& e) {
            error = e.text();
        } catch (const db::Error& e) {
            // A lost connection ends the run, told once by the caller.
            passConnectionLost(e);
            error = e.text();
        }
        if (!error.isEmpty() && failed)
            failed(QStringLiteral("Ошибка при продлении срока действия карты пользователю ") + row.FIO +
                   QStringLiteral(": \r") + error);
        if (step)
            step();
    }
}

std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QList<Row>& rows,
                                               Group group, bool expired, int days,
                                               const std::function<void()>& step)
{
    using namespace printing;
    return officerun::addAndFill(excel, [&](printing::Sheet& sh) {
        // Rows 1 and 2 hold the caption, row 3 stays empty, row 4 has the headings and the data
        // start at row 5. The last row is therefore n + 4: three persons fill rows 5 to 7.
        const int n = static_cast<int>(rows.size());
        sh.setCell(1, 1,
                   QStringLiteral("Список ") + groupCaption(group) +
                       QStringLiteral(", у которых срок действия"));
        sh.setCell(2, 1,
                   expired ? QStringLiteral("карт уже истек")
                           : QStringLiteral("карты истекает в течение %1 дней").arg(days));
        for (const char* a : {"A1:G1", "A2:G2"}) {
            const QString range = QString::fromLatin1(a);
            sh.setBold(range);
            sh.merge(range);
            sh.setHorizontalAlignment(range, HAlign::Center);
            sh.setVerticalAlignment(range, VAlign::Center);
        }
        sh.setWrapText(QStringLiteral("A2:G2"));
        const QStringList heads{QStringLiteral("№ п/п"),
                                QStringLiteral("ФИО"),
                                QStringLiteral("Действительна до"),
                                QStringLiteral("Таб.№"),
                                QStringLiteral("Подразделение / Организация"),
                                QStringLiteral("Тип пользователя"),
                                QStringLiteral("Предприятие")};
        QVariantList headRow;
        for (const QString& h : heads)
            headRow << h;
        sh.setValues(4, 1, {headRow});
        const QString head = QStringLiteral("A4:G4");
        sh.setBold(head);
        sh.setHorizontalAlignment(head, HAlign::Center);
        sh.setVerticalAlignment(head, VAlign::Center);
        sh.setBorders(head, LineStyle::Continuous, BorderWeight::Medium);
        // With no rows the body range would be A5:G4 and reach back over the headings.
        if (n > 0) {
            QList<QVariantList> data;
            data.reserve(n);
            for (int i = 0; i < n; ++i) {
                const Row& r = rows[i];
                stepOrStop(step);
                // The seven values follow the order of heads; a column added to one must be added
                // to the other.
                data.append({i + 1, r.FIO, moment(r.expires), r.TABN, r.DEPAR, r.typeName, r.plantName});
            }
            officerun::setRows(sh, 5, 1, data);
            // Each look of a long list is a long call: a stop is asked before each.
            const QString body = QStringLiteral("A5:G%1").arg(n + 4);
            stopIfRequested();
            sh.setHorizontalAlignment(body, HAlign::Center);
            stopIfRequested();
            sh.setVerticalAlignment(body, VAlign::Center);
            stopIfRequested();
            // Names are set left only after the whole body is centred; the other way round they
            // would be centred again.
            sh.setHorizontalAlignment(QStringLiteral("B5:B%1").arg(n + 4), HAlign::Left);
        }
        stopIfRequested();
        // Starts at the headings, so the long captions above stay out of the measured range; an
        // empty list measures A4:G4 alone.
        sh.autoFitColumns(QStringLiteral("A4:G%1").arg(n + 4));
    });
}

} // namespace termin
