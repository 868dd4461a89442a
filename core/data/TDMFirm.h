#pragma once
// The organisation data module: departments, professions, enterprises and
// the organisation tree. Created right after the main data module.
// The look-ups limited to the operator's enterprise are kept as lines; the
// login rewrites their scoped line (core/rights.h).

#include "core/data/orgtree.h"
#include "core/data/scopedsql.h"

#include <QString>

#include <memory>
#include <utility>

class QTreeWidget;
class TMainDM;

namespace firmsql
{

// All enterprises by PLANT_ID.
inline const char* const QPlant =
    "select PLANT_ID, NAME, FIRM_ID, CLI_KIND, SCHEM_ID from PLANTS order by PLANT_ID";

inline QStringList QDep()
{
    return {QStringLiteral("select * from DEPARTMENT"), QStringLiteral("order by NAME")};
}
inline QStringList QJob()
{
    return {QStringLiteral("select * from PROFESSION"), QStringLiteral("order by NAME")};
}
inline QStringList QStruct()
{
    return {QStringLiteral("select CHILD_ID, Parent_ID"), QStringLiteral("from STRUCTURE"),
            QStringLiteral("order by  Child_ID")};
}
inline QStringList QRoot()
{
    return {QStringLiteral("select s.Child_ID, d.NAME, d.FULL_NAME"),
            QStringLiteral("from STRUCTURE s left join DEPARTMENT d on s.Child_ID=d.CODE"),
            QStringLiteral("where (Parent_ID=0) or (Parent_ID is null)"), QStringLiteral("order by Pos")};
}
// pFCh
inline QStringList QBranch()
{
    return {QStringLiteral("select s.Child_ID, d.Name, d.FULL_NAME"),
            QStringLiteral("from STRUCTURE s, DEPARTMENT d"),
            QStringLiteral("where (s.Child_Id = d.CODE) and"), QStringLiteral("s.Parent_ID = ?"),
            QStringLiteral("order by s.Pos")};
}
inline QStringList QDepByCod()
{
    return {QStringLiteral("select NAME, CODE, FULL_NAME from DEPARTMENT"), QStringLiteral("order by CODE")};
}

} // namespace firmsql
// The organisation look-ups read by one department, profession or
// organisation; "?" stands for the parameter named in the comment.
namespace orgsql
{
inline const char* const QFirm = "select FIRM_ID, OPIS from USFIRMTAB order by FIRM_ID";
// pdep
inline const char* const QFNDep = "select NAME, FULL_NAME from DEPARTMENT where CODE=?";
// pjob
inline const char* const QNJob = "select NAME from PROFESSION where PROFESSION_ID=?";
// pID
inline const char* const QFNOrg = "select NAME from AlienOrg where ORG_ID=?";
// pPar
inline const char* const QDepChild = "select CHILD_ID from STRUCTURE where Parent_ID=?";
// pRoot
inline const char* const QParents = "select CHILD_ID from STRUCTURE where Parent_ID=? order by Pos";
inline const char* const QFullDep = "select FULLDEP from OperFactors";
// pdep
inline const char* const QStDep = "select USER_ID, F_NAME, S_NAME, M_NAME, TABN from PERSONNEL "
                                  "where DEPARTMENT_ID=? order by F_NAME, S_NAME";
// pOrg
inline const char* const QStAlOrg = "select USER_ID, F_NAME, S_NAME, M_NAME from PERSONNEL "
                                    "where ORG_ID=? order by F_NAME, S_NAME";
// pcod
inline const char* const QFindDepDoor = "select DOORS, LEVEL_KD from DEPARTMENT where CODE=?";
// pDep, pJob
inline const char* const QFindStateDoor =
    "select Level_KD, DOORS from STATE where COD_Dep=? and PROFESSION_ID=?";
// pDep, pJob
inline const char* const QFindStateL = "select Level_KD from STATE where COD_Dep=? and PROFESSION_ID=?";
// pID
inline const char* const QFindOrgL = "select LEVEL_KD from ALIENORG where ORG_ID=?";
} // namespace orgsql

class TDMFirm
{
public:
    explicit TDMFirm(TMainDM& mainDM) : m_mainDM(mainDM) {}
    ~TDMFirm();
    TMainDM& mainDM() { return m_mainDM; }

    ScopedStatement QDep{firmsql::QDep(), 0};
    ScopedStatement QJob{firmsql::QJob(), 0};
    ScopedStatement QStruct{firmsql::QStruct(), 1};
    ScopedStatement QRoot{firmsql::QRoot(), 2};
    ScopedStatement QBranch{firmsql::QBranch(), 2};
    ScopedStatement QDepByCod{firmsql::QDepByCod(), 0};
    // Clears tree and fills it with the whole organisation tree (CDep 0) or
    // department CDep with its branch, in the logged-in operator's view.
    void BuildTree(QTreeWidget* tree, int CDep);
    // CDep and the codes of its branch joined by ",", CDep first.
    QString FindDepChild(int CDep);
    // NAME of outside organisation CDep (FOrg) or of department CDep; empty
    // when there is no such row.
    QString FindNDep(int CDep, bool FOrg);
    // Name and FN of department childId; both empty when it is missing.
    std::pair<QString, QString> QParentsCalcFields(int childId);
    // The enterprise the tree statements are limited to.
    orgtree::Scope scope() const;

    db::Transaction& pFIBTransactionSelF();
    db::Transaction& pFIBTransactionSelS();
    // Commits what is still active; errors ignored.
    void DataModuleDestroy();

private:
    TMainDM& m_mainDM;
    std::unique_ptr<db::Transaction> m_selF;
    std::unique_ptr<db::Transaction> m_selS;
};
