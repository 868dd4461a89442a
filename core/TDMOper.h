#pragma once
// The look-ups limited to the operator's enterprise. Created right after the
// organisation data module. Each statement is kept as lines; the login
// rewrites its scoped line (core/rights.h).

#include "core/scopedsql.h"

class TMainDM;

namespace opersql
{

// pFire
inline QStringList QStReal()
{
    return {QStringLiteral("select USER_ID, PLANT_ID, F_NAME||' '||S_NAME||' '||M_NAME as FIO"),
            QStringLiteral("from PERSONNEL where"), QStringLiteral(" CLI_KIND <> ?"),
            QStringLiteral("order by F_Name, S_Name")};
}
inline QStringList QMyPlant()
{
    return {QStringLiteral("select *"), QStringLiteral("from PLANTS"), QStringLiteral("order by PLANT_ID")};
}
// pF, pS, pM
inline QStringList QFindList()
{
    return {QStringLiteral("select * from VISITORS where"),
            QStringLiteral(" UPPER(FAMNAME)=? and UPPER(GIVENNAME)=? and"),
            QStringLiteral("((UPPER(MIDNAME) like ?) or (MIDNAME='') or (MIDNAME is null))"),
            QStringLiteral("order by FAMNAME, GIVENNAME")};
}
inline QStringList QTDep()
{
    return {QStringLiteral("select * from DEPARTMENT"), QStringLiteral("order by NAME")};
}
inline QStringList QTJob()
{
    return {QStringLiteral("select * from PROFESSION"), QStringLiteral("order by NAME")};
}
inline QStringList QBPWhom()
{
    return {QStringLiteral("select USER_ID, F_NAME||' '||S_NAME||' '||M_NAME as FioZ, F_NAME, S_NAME"),
            QStringLiteral("from PERSONNEL"),
            QStringLiteral("where USER_ID in (select APPLIER from BP_REQUEST)"),
            QStringLiteral("order by F_NAME, S_NAME")};
}
inline QStringList QBPOper()
{
    return {QStringLiteral("select distinct NICKNAME"), QStringLiteral("from BP_REQUEST"),
            QStringLiteral("order by NICKNAME")};
}
inline QStringList QBPOrg()
{
    return {QStringLiteral("select distinct N_ORG"), QStringLiteral("from BP_REQUEST where "),
            QStringLiteral(" (N_ORG <> '')"), QStringLiteral("order by N_ORG")};
}
inline QStringList QSchem()
{
    return {QStringLiteral("select CODE, NAME, LEVEL_KD"), QStringLiteral("from SCHEME_KPP"),
            QStringLiteral("order by NAME")};
}

} // namespace opersql

class TDMOper
{
public:
    explicit TDMOper(TMainDM& mainDM) : m_mainDM(mainDM) {}
    TMainDM& mainDM() { return m_mainDM; }

    ScopedStatement QStReal{opersql::QStReal(), 1};
    ScopedStatement QMyPlant{opersql::QMyPlant(), 1};
    ScopedStatement QFindList{opersql::QFindList(), 0};
    ScopedStatement QTDep{opersql::QTDep(), 0};
    ScopedStatement QTJob{opersql::QTJob(), 0};
    ScopedStatement QBPWhom{opersql::QBPWhom(), 2};
    ScopedStatement QBPOper{opersql::QBPOper(), 1};
    ScopedStatement QBPOrg{opersql::QBPOrg(), 1};
    ScopedStatement QSchem{opersql::QSchem(), 1};

private:
    TMainDM& m_mainDM;
};
