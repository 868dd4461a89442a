#pragma once
// The black list of people: entering a person (the flag of the person's
// row, the row of BP_Black_List and the journal row, written together) and
// taking a person off it.

#include "shared/db.h"

#include <QDate>
#include <QString>

class IClock;
struct TOperatorSession;

namespace addblack
{

namespace sql
{
// pID
inline const char* const QAdd = "update PERSONNEL set BLACK_LIST='1' where USER_ID=?";
// pID
inline const char* const QFindUser = "select INDICATION, ORG_ID, DEPARTMENT_ID, F_NAME, S_NAME, M_NAME, JOB, "
                                     "PROFESSION_ID, P_ISSUED, P_ISSUEDAY, P_NUM, USER_ID, TABN, NUM "
                                     "from PERSONNEL where USER_ID=?";
// pID
inline const char* const QBlackL = "update PERSONNEL set BLACK_LIST=null where USER_ID=?";
// pID
inline const char* const QDelBLUser = "delete from BP_Black_List where USER_ID=?";
} // namespace sql

constexpr int ReasonLength = 255;

// The passport text of the black-list row: number, blank, issuer, and a
// blank and the issue day when there is one.
QString passportText(const QString& number, const QString& issuer, const QDate& issueDay);

// Puts person userId on the black list with the reason: flag set, a
// BP_Black_List row with the person's department or organisation, job and
// passport, journal row 7; all in one transaction. A person who is not
// there gets nothing. Database errors after the rollback.
void enter(db::Database& database, const TOperatorSession& session, const IClock& clock, int userId,
           const QString& reason);

QString removeBlackErrorText(const QString& reason);

// Takes person userId off the black list: flag cleared, every black-list
// row of the person deleted and journal row 8 written, in one transaction.
void removeFromBlackList(db::Database& database, const TOperatorSession& session, const IClock& clock,
                         int userId, const QString& fio, const QString& uin);

} // namespace addblack
