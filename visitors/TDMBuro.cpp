#include "visitors/TDMBuro.h"

#include "shared/db.h"

namespace
{

QVariant cut(const QString& text, int length)
{
    return text.left(length);
}

} // namespace

void insertBlackList(db::Transaction& tr, const BlackListRow& row)
{
    db::Query q(tr, QString::fromUtf8(burosql::QInsBL));
    q.exec({row.DT, cut(row.N_ORG, 100), cut(row.F_NAME, 64), cut(row.S_NAME, 64), cut(row.M_NAME, 64),
            cut(row.JOB, 100), cut(row.NickName, 25), cut(row.COMMENT, 255), cut(row.PASSPORT, 128), row.UID,
            row.VID});
}

std::optional<ApplierRow> findZ(db::Transaction& tr, int userId)
{
    db::Query q(tr, QString::fromUtf8(burosql::QFindZ));
    q.exec({userId});
    if (!q.next())
        return std::nullopt;
    return ApplierRow{q.value(0).toString(),
                      q.value(1).toString(),
                      q.value(2).toString(),
                      q.value(3).toString(),
                      q.value(4),
                      q.value(5),
                      q.value(6),
                      q.value(7).toString()};
}

std::optional<ListVisitorRow> fInList(db::Transaction& tr, int n)
{
    db::Query q(tr, QString::fromUtf8(burosql::QFInList));
    q.exec({n});
    if (!q.next())
        return std::nullopt;
    return ListVisitorRow{q.value(0).toString(), q.value(1), q.value(2), q.value(3), q.value(4).toString()};
}

std::optional<RequestRow> fInZ(db::Transaction& tr, int n)
{
    db::Query q(tr, QString::fromUtf8(burosql::QFInZ));
    q.exec({n});
    if (!q.next())
        return std::nullopt;
    return RequestRow{q.value(0).toString(), q.value(1).toString(), q.value(2), q.value(3),
                      q.value(4).toString()};
}

TDMBuro::TDMBuro(TMainDM& mainDM) : m_mainDM(mainDM) {}
