// Issues guest cards on an embedded database until it is killed: at random
// the desk by request or the desk by the visitor list, on a card with a pass
// number or without one, each by the function the desk's window calls.
// Prints "done" after each issue that committed. Arguments: the database
// file and a seed. Used by the kill test of the guest desks.

#include "core/cardchange/carddesk.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/scopedsql.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "visitors/desk/guestdesk.h"
#include "visitors/desk/listdesk.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

namespace
{

// The card of code cliN * 10 as the desk's look-up finds it.
guestdesk::HeldCard held(db::Database& d, const TOperatorSession& session, int cliN)
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    const guestdesk::LookUp found =
        guestdesk::lookUp(tr, session, guestdesk::guestTypes(tr), cardcode::toHex(cliN * 10));
    tr.commit();
    return found.card;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    TOperatorSession session;
    session.OperFio = QStringLiteral("Петров П.П.");
    session.OperNick = QStringLiteral("petrov");
    session.OperPriv = QStringLiteral("WDL");
    session.OperPlantId = 1;
    session.LocalHostName = QStringLiteral("PASS-01");
    ScriptedMessages messages;
    RecordingLauncher launcher;
    SystemClock clock;
    TMainDM dm(session, messages, launcher, clock);
    db::ConnectParams p;
    p.database = args.at(1);
    dm.connect(p);
    db::Database& d = dm.database();
    QRandomGenerator random(args.at(2).toUInt());
    CardDesk desk{d, session, messages, clock, [](int) { return 1; }};
    const listdesk::Context context =
        listdesk::context(session, ScopedStatement{opersql::QFindList(), 0}, false, QStringLiteral("Гость"));
    const listdesk::Questions questions{
        .hits = {}, .find = [](const QList<VisitorRow>& rows, bool) {
            return listvisitor::FindAnswer{listvisitor::Choice::UseExisting, rows.first().N};
        }};
    const QStringList surnames{QStringLiteral("Сидоров"), QStringLiteral("Орлов"), QStringLiteral("Белов")};
    for (;;) {
        messages.clear();
        // cards 1-3 carry a pass number, 4-6 none
        const int card = 1 + random.bounded(6);
        const QDate until = clock.now().date().addDays(1);
        bool done = false;
        if (random.bounded(2) == 0) {
            guestdesk::RequestIssue in;
            in.card = held(d, session, card);
            {
                db::Transaction tr(d, db::Transaction::ReadOnly);
                in.request = guestdesk::readRequest(tr, 101 + random.bounded(2));
                tr.commit();
            }
            in.typed = {in.request->F_NAME,   in.request->S_NAME, in.request->M_NAME, in.request->N_ORG,
                        in.request->PASSPORT, QString(),          QTime(19, 0),       until};
            in.rgMask = random.bounded(2);
            done = guestdesk::issueByRequest(desk, in, {});
        } else {
            listdesk::Typed t;
            t.f = surnames.at(random.bounded(static_cast<int>(surnames.size())));
            t.s = QStringLiteral("Иван");
            t.org = QStringLiteral("Лютик");
            t.dest = {listvisitor::DestKind::Department, 10};
            t.rgMask = random.bounded(2);
            t.endDate = until;
            t.endTime = QTime(19, 0);
            done = listdesk::issue(desk, context, held(d, session, card), t, {}, questions);
        }
        if (done) {
            std::puts("done");
            std::fflush(stdout);
        }
    }
}
