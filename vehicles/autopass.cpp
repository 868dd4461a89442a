#include "vehicles/autopass.h"

#include "core/journal/histuser.h"
#include "core/session.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "vehicles/TDMAuto.h"

namespace autopass
{

QString endAutoComment(int Tp)
{
    return QStringLiteral("Изъят в связи с выдачей ") +
           (Tp == 1 ? QStringLiteral("сотруднику.") : QStringLiteral("сотруднику сторонней организации."));
}

int EndAutoCard(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int cliN,
                const QString& hexCode, const QString& comm)
{
    const QList<TDMAuto::Vehicle> vehicles = TDMAuto::autoByCli(tr, cliN);
    if (vehicles.isEmpty())
        return 0;
    const QList<TDMAuto::OpenPass> passes = TDMAuto::logCli(tr, cliN);
    const QDateTime now = clock.now();
    for (const TDMAuto::OpenPass& p : passes) {
        db::Query q(tr, QString::fromUtf8(sql::QReturn));
        q.exec({now, session.OperFio, session.LocalHostName, QString(),
                (p.comm + QLatin1Char(' ') + comm).left(histuser::len::COMM), p.code});
        histuser::InsHistUser(
            tr, session, clock,
            {.CEv = histuser::heCardReturned,
             .SHex = hexCode,
             .NAuto = p.gn + QLatin1Char(' ') + p.mark,
             .Ev = QStringLiteral("возврат транспортной карты в связи с выдачей сотруднику")});
    }
    for (const TDMAuto::Vehicle& v : vehicles)
        db::Query(tr, QString::fromUtf8(sql::QAutoCli)).exec({v.code});
    return static_cast<int>(passes.size());
}

} // namespace autopass
