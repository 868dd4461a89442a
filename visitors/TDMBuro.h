#pragma once
// The pass-bureau data module: look-ups of visitors, requests and the black
// list. Created after the main window.

#include <QDateTime>
#include <QString>
#include <QVariant>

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
} // namespace burosql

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
