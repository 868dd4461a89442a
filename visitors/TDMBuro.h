#pragma once
// The pass-bureau data module: look-ups of visitors, requests and the black
// list. Created after the main window.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

class TMainDM;

namespace db
{
class Transaction;
}

namespace burosql
{
// pDt, pOrg, pF, pS, pM, pJob, pOper, pComm, pPass, pUID, pVID
inline const char* const QInsBL =
    "insert into BP_Black_List (DT, N_ORG, F_NAME, S_NAME, M_NAME, JOB, NickName, "
    "COMMENT, PASSPORT, USER_ID, VST_ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// pID: the person visited (APPLIER of a request or a regular visitor)
inline const char* const QFindZ = "select F_NAME, S_NAME, M_NAME, INDICATION, DEPARTMENT_ID, ORG_ID, "
                                  "PROFESSION_ID, JOB from PERSONNEL where USER_ID=?";
// pN: REASON_ID of a guest pass issued from the regular-visitor list
inline const char* const QFInList =
    "select PASSPORT, APPLIER, APPDEPT, ISHOST, NAMESPEC from VISITORS where N=?";
// pN: REASON_ID of a guest pass issued on a request
inline const char* const QFInZ =
    "select PASSPORT, JOB, APPLIER, APPDEPT, INDICATION from BP_REQUEST where N=?";
} // namespace burosql

// A row of QFindZ.
struct ApplierRow {
    QString F_NAME;
    QString S_NAME;
    QString M_NAME;
    QString INDICATION;
    QVariant DEPARTMENT_ID;
    QVariant ORG_ID;
    QVariant PROFESSION_ID;
    QString JOB;
};

// A row of QFInList.
struct ListVisitorRow {
    QString PASSPORT;
    QVariant APPLIER;
    QVariant APPDEPT;
    QVariant ISHOST;
    QString NAMESPEC;
};

// A row of QFInZ.
struct RequestRow {
    QString PASSPORT;
    QString JOB;
    QVariant APPLIER;
    QVariant APPDEPT;
    QString INDICATION;
};

// The look-ups in the caller's transaction; empty when there is no row.
std::optional<ApplierRow> findZ(db::Transaction& tr, int userId);
std::optional<ListVisitorRow> fInList(db::Transaction& tr, int n);
std::optional<RequestRow> fInZ(db::Transaction& tr, int n);

// One row of BP_Black_List as QInsBL binds it; an employee's has UID set and
// VID null, a visitor's the other way round.
struct BlackListRow {
    QDateTime DT;
    QString N_ORG;
    QString F_NAME;
    QString S_NAME;
    QString M_NAME;
    QString JOB;
    QString NickName;
    QString COMMENT;
    QString PASSPORT;
    QVariant UID;
    QVariant VID;
};

// Inserts the row in the caller's transaction; texts are cut to their
// columns.
void insertBlackList(db::Transaction& tr, const BlackListRow& row);

class TDMBuro
{
public:
    explicit TDMBuro(TMainDM& mainDM);
    TMainDM& mainDM() { return m_mainDM; }

private:
    TMainDM& m_mainDM;
};
