#pragma once
// The look-ups limited to the operator's enterprise. Created right after the
// organisation data module.

#include "shared/db.h"

#include <QString>
#include <QVariant>

#include <memory>

class TMainDM;

// QFindList's rows of VISITORS, edited by key N.
namespace visitorsql
{
// N, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, NAMESPEC, WHOLEDAY, APPLIER,
// APPDEPT, ISHOST, BLOCK, PASSPORT, WRPHONE, COMM
inline const char* const Insert =
    "insert into VISITORS (N, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, NAMESPEC, "
    "WHOLEDAY, APPLIER, APPDEPT, ISHOST, BLOCK, PASSPORT, WRPHONE, COMM) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// the columns of Insert but N, then N
inline const char* const Update =
    "update VISITORS set DEPTORENT=?, FAMNAME=?, GIVENNAME=?, MIDNAME=?, NAMESPEC=?, "
    "WHOLEDAY=?, APPLIER=?, APPDEPT=?, ISHOST=?, BLOCK=?, PASSPORT=?, WRPHONE=?, "
    "COMM=? where N=?";
inline const char* const Delete = "delete from VISITORS where N=?";
} // namespace visitorsql

// One row of QFindList.
struct VisitorRow {
    int N = 0;
    QString DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, NAMESPEC;
    QVariant WHOLEDAY, APPLIER, APPDEPT, ISHOST, BLOCK;
    QString PASSPORT, WRPHONE, COMM;
    QVariant PLANT_ID;
};

namespace findlist
{
// A new row's key from GEN_BPREQ, drawn when the row is created.
int newVisitorKey(db::Database& database);
void insertVisitor(db::Transaction& tr, const VisitorRow& row);
void updateVisitor(db::Transaction& tr, const VisitorRow& row);
void deleteVisitor(db::Transaction& tr, int N);
// FIO: the three names joined by blanks; Plant: the enterprise's name when
// PLANT_ID is set, else empty.
std::pair<QString, QString> QFindListCalcFields(db::Transaction& tr, const VisitorRow& row);
} // namespace findlist

class TDMOper
{
public:
    explicit TDMOper(TMainDM& mainDM) : m_mainDM(mainDM) {}
    ~TDMOper();
    TMainDM& mainDM() { return m_mainDM; }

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
