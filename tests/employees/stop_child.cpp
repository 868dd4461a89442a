// A long run of the workstation in a process of its own, for the signal test:
// the department mask push (deptdefaults::pushMask, as the department door
// window runs it) or the start-up expiry pass (checkblock::CheckBlock, as the
// start-up runs it), with SIGTERM and SIGINT handled as the programs handle
// them. Prints "start" before the work and "done" or "stopped" after it;
// after "done" it waits in its event loop for the signal.
//
// velcora_stop_child DATABASE push DOORS  (doors 1..DOORS ticked)
// velcora_stop_child DATABASE push DOORS PORT  (the notices go over TCP to
//     the listener on 127.0.0.1:PORT; "sending" when the first goes)
// velcora_stop_child DATABASE expiry

#include "core/cardchange/cardpush.h"
#include "core/cardchange/serverlink.h"
#include "core/data/session.h"
#include "employees/defaults/deptdefaults.h"
#include "employees/expiry/checkblock.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "tests/support/childstart.h"

#include <QCoreApplication>

#include <cstdio>

namespace
{

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::Database database;
    if (!testsupport::startChild(app, database, 3, 1))
        return 2;
    const QStringList args = app.arguments();
    SystemClock clock;
    try {
        if (args.at(2) == QLatin1String("push")) {
            TOperatorSession session;
            session.OperFio = QStringLiteral("Петров П.П.");
            db::Transaction read(database, db::Transaction::ReadOnly);
            const QList<Door> doors = doormask::readDoors(read);
            read.commit();
            QList<bool> ticks;
            for (const Door& d : doors)
                ticks << (d.n <= args.value(3).toInt());
            ScriptedMessages messages;
            NoticeSender send = [](int) { return 1; };
            TcpServerLink link(static_cast<quint16>(args.value(4).toUInt()));
            if (args.size() > 4) {
                session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
                if (ConnectServer(link, session) < 1)
                    return 3;
                send = [&, first = true](int n) mutable {
                    if (first)
                        say("sending");
                    first = false;
                    return ipnsend(link, session, messages, n);
                };
            }
            cardpush::Context ctx{{database, session, messages, clock, send}};
            say("start");
            deptdefaults::pushMask(ctx, 7, QStringLiteral("Цех"), cardpush::DoorSet::fromTicks(doors, ticks));
        } else {
            say("start");
            checkblock::CheckBlock(database, clock);
        }
    } catch (const StopRequested&) {
        say("stopped");
        return 0;
    }
    say("done");
    return terminationRequested() ? 0 : app.exec();
}
