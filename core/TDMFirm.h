#pragma once
// The organisation data module: departments, professions, enterprises and
// the organisation tree. Created right after the main data module.
// The look-ups limited to the operator's enterprise are kept as lines; the
// login rewrites their scoped line (core/rights.h).

#include "core/scopedsql.h"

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

class TDMFirm
{
public:
    explicit TDMFirm(TMainDM& mainDM) : m_mainDM(mainDM) {}
    TMainDM& mainDM() { return m_mainDM; }

    ScopedStatement QDep{firmsql::QDep(), 0};
    ScopedStatement QJob{firmsql::QJob(), 0};
    ScopedStatement QStruct{firmsql::QStruct(), 1};
    ScopedStatement QRoot{firmsql::QRoot(), 2};
    ScopedStatement QBranch{firmsql::QBranch(), 2};
    ScopedStatement QDepByCod{firmsql::QDepByCod(), 0};

private:
    TMainDM& m_mainDM;
};
