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

TDMBuro::TDMBuro(TMainDM& mainDM) : m_mainDM(mainDM) {}
