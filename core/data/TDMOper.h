#pragma once
// The look-ups limited to the operator's enterprise. Created right after the
// organisation data module. Each statement is kept as lines; the login
// rewrites its scoped line (core/rights.h).

#include "core/data/scopedsql.h"

#include "shared/db.h"
#include "shared/fieldtext.h"

#include <QString>
#include <QVariant>

#include <memory>

class TMainDM;

namespace opersql
{

// pFire
inline QStringList QStReal()
{
    return {QStringLiteral("select USER_ID, PLANT_ID, F_NAME, S_NAME, M_NAME"),
            QStringLiteral("from PERSONNEL where"), QStringLiteral(" CLI_KIND <> ?"),
            QStringLiteral("order by F_Name, S_Name")};
}
inline QStringList QMyPlant()
{
    return {QStringLiteral("select *"), QStringLiteral("from PLANTS"), QStringLiteral("order by PLANT_ID")};
}
// pF, pS (upper-cased), pM: the upper-cased middle name with "\", "%" and
// "_" escaped by "\", or "%" for none
inline QStringList QFindList()
{
    return {QStringLiteral("select * from VISITORS where"),
            QStringLiteral(" UPPER(FAMNAME)=? and UPPER(GIVENNAME)=? and"),
            QStringLiteral("((UPPER(MIDNAME) like cast(? as varchar(200)) escape '\\') or (MIDNAME='') or "
                           "(MIDNAME is null))"),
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
    return {QStringLiteral("select USER_ID, F_NAME, S_NAME, M_NAME"), QStringLiteral("from PERSONNEL"),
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
// QFindList's rows of VISITORS, edited by key N.
namespace visitorsql
{
// N, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, NAMESPEC, WHOLEDAY, APPLIER,
// APPDEPT, ISHOST, BLOCK, PASSPORT, WRPHONE, COMM, PLANT_ID
inline const char* const Insert =
    "insert into VISITORS (N, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, NAMESPEC, "
    "WHOLEDAY, APPLIER, APPDEPT, ISHOST, BLOCK, PASSPORT, WRPHONE, COMM, PLANT_ID) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// the columns of Insert but N, then N
inline const char* const Update =
    "update VISITORS set DEPTORENT=?, FAMNAME=?, GIVENNAME=?, MIDNAME=?, NAMESPEC=?, "
    "WHOLEDAY=?, APPLIER=?, APPDEPT=?, ISHOST=?, BLOCK=?, PASSPORT=?, WRPHONE=?, "
    "COMM=?, PLANT_ID=? where N=?";
inline const char* const Delete = "delete from VISITORS where N=?";
} // namespace visitorsql

// One row of QFindList. NAMESPEC keeps NULL apart from an empty text; an
// empty WRPHONE ("W", "P" or none) is written NULL.
struct VisitorRow {
    int N = 0;
    QString DEPTORENT, FAMNAME, GIVENNAME, MIDNAME;
    QVariant NAMESPEC, WHOLEDAY, APPLIER, APPDEPT, ISHOST, BLOCK;
    QString PASSPORT, WRPHONE, COMM;
    QVariant PLANT_ID;
    fieldtext::Kept kept; // by column: texts left as loaded, updateVisitor writes them as read
};

namespace findlist
{
// A new row's key from GEN_BPREQ, drawn when the row is created.
int newVisitorKey(db::Database& database);
// The one writer of new VISITORS rows.
void insertVisitor(db::Transaction& tr, const VisitorRow& row);
void updateVisitor(db::Transaction& tr, const VisitorRow& row);
void deleteVisitor(db::Transaction& tr, int N);
// FIO: the name from its parts (shared/personname.h); Plant: the enterprise's name when
// PLANT_ID is set, else empty.
std::pair<QString, QString> QFindListCalcFields(db::Transaction& tr, const VisitorRow& row);
} // namespace findlist

class TDMOper
{
public:
    explicit TDMOper(TMainDM& mainDM) : m_mainDM(mainDM) {}
    ~TDMOper();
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
    // The module's transactions, made on first use.
    db::Transaction& pFIBTrStReal() { return tr(0); }
    db::Transaction& pFIBTrMyPlant() { return tr(1); }
    db::Transaction& pFIBTrFList() { return tr(2); }
    db::Transaction& pFIBTrBP() { return tr(3); }
    db::Transaction& pFIBTrTDep() { return tr(4); }
    db::Transaction& pFIBTrTJob() { return tr(5); }
    // Commits the active ones (pFIBTrBP, pFIBTrTDep, pFIBTrTJob,
    // pFIBTrMyPlant, pFIBTrFList, pFIBTrStReal), errors ignored.
    void DataModuleDestroy();

private:
    db::Transaction& tr(int i);
    TMainDM& m_mainDM;
    std::unique_ptr<db::Transaction> m_tr[6];
};
