/*
 * Ends the open passes of a card that is being given to someone else. Both EndAutoCard forms run
 * through endPasses and differ in the event text and in the closing statement they hand it as a
 * callback. The question is built from the same two lookups, in a read-only transaction of its
 * own, so the ending reads vehicles and passes again in the caller's transaction.
 */
#include "vehicles/autopass.h"

#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "vehicles/TDMAuto.h"

#include <functional>

namespace autopass
{

namespace
{

// Ends the open passes of a card held by a vehicle: close(pass) writes the
// return, then the journal row; the vehicles are unbound last.
int endPasses(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int cliN,
              const QString& hexCode, const QString& event,
              const std::function<void(const TDMAuto::OpenPass&, const QDateTime&)>& close)
{
    // The vehicle binding decides: with no vehicle on the card, its open passes are not even
    // looked up and stay as they are.
    const QList<TDMAuto::Vehicle> vehicles = TDMAuto::autoByCli(tr, cliN);
    if (vehicles.isEmpty())
        return 0;
    const QList<TDMAuto::OpenPass> passes = TDMAuto::logCli(tr, cliN);
    // One moment is taken for the whole card, so all its passes get the same DT_RETURN.
    const QDateTime now = clock.now();
    for (const TDMAuto::OpenPass& p : passes) {
        close(p, now);
        histuser::InsHistUser(tr, session, clock,
                              {.CEv = histuser::heCardReturned,
                               .SHex = hexCode,
                               .NAuto = p.gn + QLatin1Char(' ') + p.mark,
                               .Ev = event});
    }
    // This also runs when the card had no open pass, so a result of 0 can still mean that vehicles
    // were unbound.
    for (const TDMAuto::Vehicle& v : vehicles)
        TDMAuto::QAutoCli(tr, v.code, std::nullopt);
    return static_cast<int>(passes.size());
}

} // namespace

// Any Tp other than 1 gets the text for another organisation.
QString endAutoComment(int Tp)
{
    return QStringLiteral("Изъят в связи с выдачей ") +
           (Tp == 1 ? QStringLiteral("сотруднику.") : QStringLiteral("сотруднику сторонней организации."));
}

int EndAutoCard(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int cliN,
                const QString& hexCode, const QString& comm)
{
    return endPasses(tr, session, clock, cliN, hexCode,
                     QStringLiteral("возврат транспортной карты в связи с выдачей сотруднику"),
                     [&](const TDMAuto::OpenPass& p, const QDateTime& now) {
                         // This is the statement of autopass::sql, which rewrites COMM; the one in
                         // TDMAuto fills COMM_RETURN instead.
                         db::Query q(tr, QString::fromUtf8(sql::QReturn));
                         // The old comment comes first, so the cut falls on the new text: with 250
                         // characters already there, the space and 4 characters of comm fit into
                         // 255.
                         q.exec({now, session.OperFio, session.LocalHostName, QString(),
                                 (p.comm + QLatin1Char(' ') + comm).left(histuser::len::COMM), p.code});
                     });
}

QString endAutoCardQuestion(db::Transaction& tr, int cliN)
{
    if (TDMAuto::autoByCli(tr, cliN).isEmpty())
        return {};
    // A vehicle bound without an open pass raises no question, though endPasses would still unbind
    // it.
    const QList<TDMAuto::OpenPass> passes = TDMAuto::logCli(tr, cliN);
    if (passes.isEmpty())
        return {};
    QString text =
        QStringLiteral("Эта карта уже выдана транспортному средству гос.номер: ") + passes.first().gn;
    if (!passes.first().number.isEmpty())
        text += QStringLiteral(" номер пропуска: ") + passes.first().number;
    return text + QStringLiteral("\nПродолжить новую выдачу?");
}

bool askEndAutoCard(db::Database& database, IMessages& messages, int cliN)
{
    // The inner block ends the transaction before the dialog appears, so none stays open while the
    // operator decides.
    QString question;
    {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        question = endAutoCardQuestion(tr, cliN);
        tr.commit();
    }
    return question.isEmpty() || messages.question(question);
}

int EndAutoCard(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int cliN,
                const QString& hexCode)
{
    return endPasses(tr, session, clock, cliN, hexCode, QStringLiteral("возврат транспортной карты"),
                     [&](const TDMAuto::OpenPass& p, const QDateTime& now) {
                         TDMAuto::QReturn(
                             tr, {.code = p.code,
                                  .dt = now,
                                  .oper = session.OperFio,
                                  .comp = session.LocalHostName,
                                  .comm = QStringLiteral("Изъят в связи с выдачей другому тр.средству.")});
                     });
}

} // namespace autopass
