/*
 * Puts a person of PERSONNEL on the black list and takes one off it. Both directions change the
 * flag in PERSONNEL, the rows of BP_Black_List and the journal inside one transaction whose commit
 * is the last statement, so an exception on the way leaves none of the three changed. The USER_ID
 * stored in the black-list row on entry is the key by which removal finds it again.
 */
#include "visitors/blacklist/addblack.h"

#include "core/data/TDMFirm.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "shared/clock.h"
#include "shared/fieldtext.h"
#include "shared/personname.h"
#include "visitors/TDMBuro.h"

namespace addblack
{

// The blank after the number is added even when a part is empty. A day up to 30.12.1899, the zero
// of OLE dates, counts as no date. So "4509 123456", "ОВД" and 3 May 2001 give "4509 123456 ОВД
// 03.05.2001", and with a zero date just "4509 123456 ОВД".
QString passportText(const QString& number, const QString& issuer, const QDate& issueDay)
{
    QString s = number + u' ' + issuer;
    if (issueDay.isValid() && issueDay > QDate(1899, 12, 30))
        s += u' ' + issueDay.toString(QStringLiteral("dd.MM.yyyy"));
    return s;
}

void enter(db::Database& database, const TOperatorSession& session, const IClock& clock, int userId,
           const QString& reason)
{
    // Prepared before the transaction opens, so a reason that is refused here leaves nothing to
    // roll back.
    const QString comment = fieldtext::column(QStringLiteral("Причина занесения в черный список"), reason,
                                              ReasonLength, fieldtext::Lines::Multi)
                                .toString();
    db::Transaction tr(database);
    db::Query find(tr, QString::fromUtf8(sql::QFindUser));
    find.exec({userId});
    if (!find.next()) {
        tr.rollback();
        return;
    }
    const auto text = [&find](const char* column) {
        return find.value(QString::fromLatin1(column)).toString();
    };
    const QVariant ind = find.value(QStringLiteral("INDICATION"));
    bool ok = false;
    // Only an INDICATION that reads as the number 1 marks an employee; NULL or a text that is no
    // number fails the conversion and the person is treated as a visitor. The choice decides where
    // the number, the organisation and the job come from.
    const bool staff = ind.toString().trimmed().toInt(&ok) == 1 && ok;
    const QVariant dep = find.value(QStringLiteral("DEPARTMENT_ID"));
    const QVariant org = find.value(QStringLiteral("ORG_ID"));
    const QVariant job = find.value(QStringLiteral("PROFESSION_ID"));
    const QString fName = text("F_NAME");
    const QString sName = text("S_NAME");
    const QString mName = text("M_NAME");
    const QString freeJob = text("JOB");
    const QString pass = passportText(text("P_NUM"), text("P_ISSUED"),
                                      find.value(QStringLiteral("P_ISSUEDAY")).toDateTime().date());
    const QString uin = staff ? text("TABN") : text("NUM");
    // Everything needed is already copied into locals; the text lambda reads from this query and
    // must not be called after the close.
    find.close();

    QString depN;
    if (staff && !dep.isNull())
        depN = db::scalar(tr, QString::fromUtf8(orgsql::QFNDep), {dep}).toString();
    else if (!staff && !org.isNull())
        depN = db::scalar(tr, QString::fromUtf8(orgsql::QFNOrg), {org}).toString();
    // The free JOB text serves visitors only. An employee's job comes from the PROFESSION_ID
    // lookup, and without one it stays empty even if JOB is filled.
    QString jobN = freeJob;
    if (staff)
        jobN = job.isNull() ? QString() : db::scalar(tr, QString::fromUtf8(orgsql::QNJob), {job}).toString();

    db::Query add(tr, QString::fromUtf8(sql::QAdd));
    add.exec({userId});
    insertBlackList(tr, {.DT = clock.now(),
                         .N_ORG = depN,
                         .F_NAME = fName,
                         .S_NAME = sName,
                         .M_NAME = mName,
                         .JOB = jobN,
                         .NickName = session.OperNick,
                         .COMMENT = comment,
                         // Number, issuer and date together may run past the column.
                         .PASSPORT = pass.left(blacklistlen::Passport),
                         .UID = userId,
                         .VID = QVariant()});
    const QString fio = personname::full(fName, sName, mName);
    histuser::InsHistUser(tr, session, clock,
                          {.CEv = histuser::heBlackListed,
                           .UID = userId,
                           .FIO = fio,
                           .UIN = uin,
                           .Ev = QStringLiteral("внесение пользователя в черный список")});
    tr.commit();
}

QString removeBlackErrorText(const QString& reason)
{
    return QStringLiteral("Ошибка при удалении сотрудника из черного списка: \n") + reason;
}

void removeFromBlackList(db::Database& database, const TOperatorSession& session, const IClock& clock,
                         int userId, const QString& fio, const QString& uin)
{
    db::Transaction tr(database);
    db::Query q(tr, QString::fromUtf8(sql::QBlackL));
    q.exec({userId});
    // The same query object is given the second statement; the delete goes by USER_ID, so several
    // rows of one person leave together.
    q.setSql(QString::fromUtf8(sql::QDelBLUser));
    q.exec({userId});
    histuser::InsHistUser(tr, session, clock,
                          {.CEv = histuser::heBlackListRemoved,
                           .UID = userId,
                           .FIO = fio,
                           .UIN = uin,
                           .Ev = QStringLiteral("исключение пользователя из черного списка")});
    tr.commit();
}

} // namespace addblack
