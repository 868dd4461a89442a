#include "vehicles/TDMAuto.h"

#include "core/TMainDM.h"

TDMAuto::TDMAuto(TMainDM& mainDM) : m_mainDM(mainDM) {}

QList<TDMAuto::Vehicle> TDMAuto::autoByCli(db::Transaction& tr, int cli)
{
    QList<Vehicle> out;
    db::Query q(tr, QString::fromUtf8(QFAutoByCli));
    q.exec({cli});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    return out;
}

QList<TDMAuto::Vehicle> TDMAuto::autoByCli(int cli)
{
    db::Transaction tr(m_mainDM.database(), db::Transaction::ReadOnly);
    QList<Vehicle> out = autoByCli(tr, cli);
    tr.commit();
    return out;
}

QList<TDMAuto::OpenPass> TDMAuto::logCli(db::Transaction& tr, int cli)
{
    QList<OpenPass> out;
    db::Query q(tr, QString::fromUtf8(QFLogCli));
    q.exec({cli});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString()});
    return out;
}

QList<TDMAuto::OpenPass> TDMAuto::logCli(int cli)
{
    db::Transaction tr(m_mainDM.database(), db::Transaction::ReadOnly);
    QList<OpenPass> out = logCli(tr, cli);
    tr.commit();
    return out;
}
