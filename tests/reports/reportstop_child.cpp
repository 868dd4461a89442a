// A report in a process of its own, for the report stop test, with SIGTERM
// handled as the programs handle it: the entries and exits report, the
// system users report, the vehicle pass report, or the exports of the card
// expiry list, of one person's entries and exits and of the operator
// journal. Prints "start" before the work, "read" once its rows are read,
// and "done" or "stopped" after it; after "done" it waits in its event loop
// for the signal. Its office tells what happens to it
// (tests/support/tellingoffice.h).
//
// velcora_reportstop_child inout DATABASE EXEDIR
// velcora_reportstop_child users DATABASE
// velcora_reportstop_child autocard DATABASE EXEDIR
// velcora_reportstop_child expiry DATABASE
// velcora_reportstop_child travel DATABASE
// velcora_reportstop_child journal DATABASE

#include "core/cardchange/doormask.h"
#include "core/data/orgtree.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "core/office/templatereport.h"
#include "employees/expiry/termin.h"
#include "printing/spreadsheet.h"
#include "reports/inout/inout.h"
#include "reports/passages/passages.h"
#include "reports/travel/travel.h"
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

// The exports of the windows that add a workbook: the rows read as the
// window reads them, then the export into the office.
bool expiry(db::Database& database)
{
    TellingStarter starter;
    printing::ExcelTemplateReport excel(starter);
    TOperatorSession session;
    session.IsSuperAdmin = true;
    sayLine("start");
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    const QList<termin::Row> rows =
        termin::read(tr, termin::AllUsers, false, 3, session, QDateTime(QDate(2024, 3, 10), QTime(15, 0)));
    tr.commit();
    sayLine("read");
    return excel.ensureStarted() &&
           termin::exportList(excel.Excel(), rows, termin::AllUsers, false, 3, {}) != nullptr;
}

bool travelExport(db::Database& database)
{
    TellingStarter starter;
    printing::ExcelTemplateReport excel(starter);
    ScriptedMessages messages;
    travel::Request r;
    r.userId = 1;
    r.fio = QStringLiteral("Фамилия1 Имя Отчество");
    r.from = QDate(2024, 3, 1);
    r.to = QDate(2024, 3, 31);
    sayLine("start");
    const std::optional<QList<passages::Passage>> moves = travel::run(database, r, messages);
    if (!moves) {
        sayLine("failed: " + messages.texts().join(u'|').toUtf8());
        return false;
    }
    sayLine("read");
    return excel.ensureStarted() && travel::toWorkbook(excel.Excel(), r.fio, QStringLiteral("01.03.2024"),
                                                       QStringLiteral("31.03.2024"), *moves) != nullptr;
}

bool journal(db::Database& database)
{
    TellingStarter starter;
    printing::ExcelTemplateReport excel(starter);
    QStringList lines = histuser::protoStatement();
    lines[histuser::WhereLine] = QString::fromUtf8(histuser::NoFilter);
    sayLine("start");
    const QList<QVariantList> rows = histuser::readProtoRows(database, lines, {});
    sayLine("read");
    return excel.ensureStarted() &&
           histuser::exportProto(excel.Excel(), rows, QStringLiteral(" всех операторов")) != nullptr;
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
        else if (mode == QLatin1String("expiry"))
            done = expiry(database);
        else if (mode == QLatin1String("travel"))
            done = travelExport(database);
        else if (mode == QLatin1String("journal"))
            done = journal(database);
        else
            done = autoCard(database, args.value(3));
    } catch (const StopRequested&) {
        // Told below.
    }
    // "done": the work finished whole; else it stopped on the request.
    sayLine(done ? "done" : terminationRequested() ? "stopped" : "failed");
    return terminationRequested() ? 0 : app.exec();
}
