/*
 * Reads the organisation tree and department names through two read-only transactions, each made
 * on first use and then reused. One serves the tree and structure reads, the other the single-name
 * look-ups. Each read starts its transaction when needed and commits it when done.
 */
#include "core/data/TDMFirm.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"

#include <QTreeWidget>

TDMFirm::~TDMFirm() = default;

db::Transaction& TDMFirm::pFIBTransactionSelF()
{
    if (!m_selF)
        m_selF = std::make_unique<db::Transaction>(m_mainDM.database(), db::Transaction::ReadOnly);
    return *m_selF;
}

db::Transaction& TDMFirm::pFIBTransactionSelS()
{
    if (!m_selS)
        m_selS = std::make_unique<db::Transaction>(m_mainDM.database(), db::Transaction::ReadOnly);
    return *m_selS;
}

void TDMFirm::DataModuleDestroy()
{
    for (db::Transaction* tr : {m_selF.get(), m_selS.get()}) {
        if (!tr || !tr->active())
            continue;
        try {
            tr->commit();
        } catch (const std::exception&) {
            // shutting down: nothing was written in these read transactions
        }
    }
}

// Taken from the session at each call, so the tree follows whoever is logged in at that moment.
orgtree::Scope TDMFirm::scope() const
{
    const TOperatorSession& s = m_mainDM.session();
    return orgtree::Scope::forOperator(s.IsSuperAdmin, s.OperPlantId);
}

// Filling the tree lies inside the try as well, so an error there also ends the transaction before
// it reaches the caller.
void TDMFirm::BuildTree(QTreeWidget* tree, int CDep)
{
    db::Transaction& tr = pFIBTransactionSelF();
    tr.ensureStarted();
    try {
        if (CDep == 0) {
            orgtree::readInto(tr, tree, scope());
        } else {
            const orgtree::OrgRows rows = orgtree::read(tr);
            orgtree::fill(tree, orgtree::build(rows, CDep, scope()));
        }
        tr.commit();
    } catch (...) {
        tr.rollback();
        throw;
    }
}

QString TDMFirm::FindDepChild(int CDep)
{
    db::Transaction& tr = pFIBTransactionSelF();
    tr.ensureStarted();
    QList<orgtree::StructRow> rows;
    try {
        rows = orgtree::readStructure(tr);
        tr.commit();
    } catch (...) {
        tr.rollback();
        throw;
    }
    // Works on the rows in memory, after the transaction has ended.
    return orgtree::depChildren(rows, CDep);
}

QString TDMFirm::FindNDep(int CDep, bool FOrg)
{
    db::Transaction& tr = pFIBTransactionSelS();
    tr.ensureStarted();
    db::Query q(tr, QString::fromUtf8(FOrg ? orgsql::QFNOrg : orgsql::QFNDep));
    // QFNDep selects two columns, of which scalar's single value is NAME; a missing row ends as an
    // empty text.
    const QVariant v = q.scalar({CDep});
    q.close();
    tr.commit();
    return v.toString();
}

std::pair<QString, QString> TDMFirm::QParentsCalcFields(int childId)
{
    db::Transaction& tr = pFIBTransactionSelS();
    tr.ensureStarted();
    db::Query q(tr, QString::fromUtf8(orgsql::QFNDep));
    q.exec({childId});
    std::pair<QString, QString> out;
    if (q.next())
        out = {q.value(0).toString(), q.value(1).toString()};
    q.close();
    tr.commit();
    return out;
}
