/*
 * Hands out six transactions made on first use and writes VISITORS rows. The row functions work in
 * a transaction the caller passes in and leave the commit to it. Insert and update share values(),
 * which fixes the order of the columns they have in common.
 */
#include "core/data/TDMOper.h"

#include "core/data/TMainDM.h"
#include "shared/personname.h"

TDMOper::~TDMOper() = default;

// Only slot 2, pFIBTrFList, can write. i must be 0 to 5; it is not checked.
db::Transaction& TDMOper::tr(int i)
{
    if (!m_tr[i])
        m_tr[i] = std::make_unique<db::Transaction>(m_mainDM.database(), i == 2 ? db::Transaction::ReadWrite
                                                                                : db::Transaction::ReadOnly);
    return *m_tr[i];
}

void TDMOper::DataModuleDestroy()
{
    for (int i : {3, 4, 5, 1, 2, 0}) {
        if (!m_tr[i] || !m_tr[i]->active())
            continue;
        // Caught per transaction, so one failed commit does not keep the rest from being tried.
        try {
            m_tr[i]->commit();
        } catch (const std::exception&) {
            // shutting down: an error here changes nothing the operator can act on
        }
    }
}

namespace
{

// The 13 values follow the column order of visitorsql::Insert without N and PLANT_ID; the callers
// add those two, which makes 15 parameters in both statements.
QVariantList values(const VisitorRow& r)
{
    // A phone mark of spaces alone also becomes NULL; any other is stored untrimmed.
    const QVariant wrPhone = r.WRPHONE.trimmed().isEmpty() ? QVariant() : QVariant(r.WRPHONE);
    const auto text = [&](const char* column, const QVariant& typed) {
        return fieldtext::keptOr(r.kept, QLatin1String(column), typed);
    };
    return {text("DEPTORENT", r.DEPTORENT),
            text("FAMNAME", r.FAMNAME),
            text("GIVENNAME", r.GIVENNAME),
            text("MIDNAME", r.MIDNAME),
            text("NAMESPEC", r.NAMESPEC),
            r.WHOLEDAY,
            r.APPLIER,
            r.APPDEPT,
            r.ISHOST,
            r.BLOCK,
            text("PASSPORT", r.PASSPORT),
            wrPhone,
            text("COMM", r.COMM)};
}

} // namespace

namespace findlist
{

// A generator is not rolled back, so a key drawn for a row that is never saved leaves a gap.
int newVisitorKey(db::Database& database)
{
    return int(database.genId(QStringLiteral("GEN_BPREQ")));
}

void insertVisitor(db::Transaction& tr, const VisitorRow& row)
{
    db::Query q(tr, QString::fromUtf8(visitorsql::Insert));
    q.exec(QVariantList{row.N} + values(row) + QVariantList{row.PLANT_ID});
}

void updateVisitor(db::Transaction& tr, const VisitorRow& row)
{
    db::Query q(tr, QString::fromUtf8(visitorsql::Update));
    // N comes last here, for the where clause, but first in the insert.
    q.exec(values(row) + QVariantList{row.PLANT_ID, row.N});
}

void deleteVisitor(db::Transaction& tr, int N)
{
    db::Query q(tr, QString::fromUtf8(visitorsql::Delete));
    q.exec({N});
}

std::pair<QString, QString> QFindListCalcFields(db::Transaction& tr, const VisitorRow& row)
{
    const QString fio = personname::full(row.FAMNAME, row.GIVENNAME, row.MIDNAME);
    QString plant;
    if (!row.PLANT_ID.isNull()) {
        db::Query q(tr, QString::fromUtf8(mdmsql::QNPlant));
        q.exec({row.PLANT_ID});
        if (q.next())
            plant = q.value(0).toString();
    }
    return {fio, plant};
}

} // namespace findlist
