// Runs one import and waits to be killed halfway through its writes: prints
// "half" once half the rows are written (the office already released), then
// waits. Arguments: staff|cards, add|replace, the database file, the sheet.
// Used by the import tools' kill test.

#include "core/cardchange/carddesk.h"
#include "core/cardchange/doormask.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "tools/lumbrik/cardimport.h"
#include "tools/tessarin/staffimport.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    db::Database database;
    db::ConnectParams params;
    params.database = args[3];
    database.connect(params);
    std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();

    const bool staff = args[1] == QLatin1String("staff");
    int rows = 0;
    int written = 0;
    sheetimport::Progress progress;
    // The count of the writes comes last; the staff import tells its
    // phases (the file opened, read) before it, and the writes by their item.
    progress.start = [&](qint64 maximum) {
        rows = int(maximum);
        if (!staff)
            office->release();
    };
    progress.label = [&](const QString& text) {
        if (staff && text == tessarin::importingText())
            office->release();
    };
    progress.step = [&] {
        if (++written == rows / 2) {
            std::printf("half\n");
            std::fflush(stdout);
            for (;;)
                pause();
        }
    };
    ScriptedMessages messages;
    if (staff) {
        tessarin::Settings s;
        s.file = args[4];
        tessarin::run(
            database, [&] { return office.get(); }, s,
            args[2] == QLatin1String("replace") ? tessarin::Mode::Replace : tessarin::Mode::Add, messages,
            progress);
    } else {
        TOperatorSession session;
        session.IsSuperAdmin = true;
        session.HasUsrDoorAccess = lumbrik::newDoorMask(database);
        SystemClock clock;
        CardDesk desk{database, session, messages, clock, {}};
        db::Transaction tr(database, db::Transaction::ReadOnly);
        const QList<Door> doors = doormask::readDoors(tr);
        tr.commit();
        lumbrik::Settings s;
        s.file = args[4];
        s.columns.TabN = 1;
        s.columns.Dec = 2;
        s.columns.Fn = 3;
        lumbrik::import(
            desk, doors, QList<bool>(doors.size(), true), [&] { return office.get(); }, s, progress);
    }
    std::fprintf(stderr, "the import ended before half: %s\n",
                 qPrintable(messages.texts().join(QLatin1Char('|'))));
    return 1;
}
