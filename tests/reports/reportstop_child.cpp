// A report in a process of its own, for the report stop test, with SIGTERM
// handled as the programs handle it: the entries and exits report, the
// system users report or the vehicle pass report. Prints "start" before
// the work, "read" once its rows are read, and "done" or "stopped" after
// it; after "done" it waits in its event loop for the signal. Its office
// tells what happens to it (tests/support/tellingoffice.h).
//
// velcora_reportstop_child inout DATABASE EXEDIR
// velcora_reportstop_child users DATABASE
// velcora_reportstop_child autocard DATABASE EXEDIR

#include "core/cardchange/doormask.h"
#include "core/data/orgtree.h"
#include "core/data/session.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "reports/inout/inout.h"
#include "reports/passages/passages.h"
#include "reports/users/repusers.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "tests/support/tellingoffice.h"
#include "vehicles/journal/autojournal.h"
#include "vehicles/journal/autoreport.h"

#include <QCoreApplication>

namespace
{

using testsupport::sayLine;
using testsupport::TellingStarter;

bool inOut(db::Database& database, const QString& exeDir)
{
    TellingStarter starter;
    printing::ExcelTemplateReport excel(starter);
    ScriptedMessages messages;
    TOperatorSession session;
    session.ExeDir = exeDir + u'/';
    session.IsSuperAdmin = true;
    inout::Request r;
    r.depCode = 10;
    r.depText = QStringLiteral("Цех");
    r.d1 = QDate(2024, 3, 1);
    r.d2 = QDate(2024, 3, 31);
    bool reading = false;
    Progress progress;
    // The log is read under its own label; the label emptied after it.
    progress.label = [&](const QString& text) {
        if (text == QString::fromUtf8(passages::ReadingText)) {
            reading = true;
        } else if (reading) {
            reading = false;
            sayLine("read");
        }
    };
    sayLine("start");
    if (inout::make(database, session, excel, r, orgtree::Scope::all(), messages, progress))
        return true;
    sayLine("failed: " + messages.texts().join(u'|').toUtf8());
    return false;
}

bool users(db::Database& database)
{
    TellingStarter starter;
    printing::ExcelTemplateReport excel(starter);
    TOperatorSession session;
    session.IsSuperAdmin = true;
    repusers::Request r;
    r.boxes[repusers::ChPasp] = false;
    r.boxes[repusers::ChAddr] = false;
    const repusers::Prepared p = repusers::prepare(r, session, QStringLiteral("Гость"));
    sayLine("start");
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    const QList<Door> doors = doormask::readDoors(tr);
    const QList<repusers::User> list = repusers::collect(tr, p, r, doors, false);
    tr.commit();
    sayLine("read");
    return repusers::make(excel, p, list, doors) != nullptr;
}

bool autoCard(db::Database& database, const QString& exeDir)
{
    TellingStarter starter;
    printing::ExcelTemplateReport excel(starter, autoreport::report().release);
    ScriptedMessages messages;
    const autojournal::Keys keys;
    sayLine("start");
    // As the journal's report command: the rows first, then the workbook.
    const QList<autojournal::Row> rows = autojournal::readRows(database, autojournal::buildStatement(keys));
    sayLine("read");
    if (autoreport::make(exeDir, QDate(2026, 3, 10), excel, autojournal::sentence(keys), rows, messages))
        return true;
    sayLine("failed: " + messages.texts().join(u'|').toUtf8());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    quitOnTerminationSignals(app);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    db::Database database;
    db::ConnectParams params;
    params.database = args.at(2);
    database.connect(params);
    bool done = false;
    try {
        const QString& mode = args.at(1);
        if (mode == QLatin1String("inout"))
            done = inOut(database, args.value(3));
        else if (mode == QLatin1String("users"))
            done = users(database);
        else
            done = autoCard(database, args.value(3));
    } catch (const StopRequested&) {
        // Told below.
    }
    // "done": the work finished whole; else it stopped on the request.
    sayLine(done ? "done" : terminationRequested() ? "stopped" : "failed");
    return terminationRequested() ? 0 : app.exec();
}
