// velcora_logmove_child TARGET SOURCE: the log move between two database
// files, printing "committed P" for each window it commits. The kill test
// starts it and kills it mid-copy.

#include "shared/db.h"
#include "shared/messages.h"
#include "tools/yselde/logmove.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    db::ConnectParams t;
    t.database = QString::fromLocal8Bit(argv[1]);
    db::ConnectParams s;
    s.database = QString::fromLocal8Bit(argv[2]);
    db::Database target;
    db::Database source;
    target.connect(t);
    source.connect(s);
    ScriptedMessages messages;
    yselde::MoveHooks hooks;
    hooks.windowCommitted = [](qint64 p) {
        std::printf("committed %lld\n", static_cast<long long>(p));
        std::fflush(stdout);
    };
    return yselde::moveLog(target, source, messages, hooks) == yselde::MoveResult::Done ? 0 : 1;
}
