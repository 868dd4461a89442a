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
// velcora_reportstop_child blacklist DATABASE
// velcora_reportstop_child listusers DATABASE
// velcora_reportstop_child requests DATABASE
// velcora_reportstop_child vehiclecards DATABASE
//
// Each office it starts is told as "office pid N" (N its process).

#include "core/cardchange/doormask.h"
#include "core/data/orgtree.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "core/office/templatereport.h"
#include "employees/expiry/termin.h"
#include "employees/list/listusers.h"
#include "printing/spreadsheet.h"
#include "reports/inout/inout.h"
#include "reports/passages/passages.h"
#include "reports/travel/travel.h"
#include "reports/users/repusers.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "shared/termination.h"
#include "tests/printing/officeprocesses.h"
#include "tests/support/childstart.h"
#include "tests/support/tellingoffice.h"
#include "vehicles/cards/vehiclelist.h"
#include "vehicles/journal/autojournal.h"
#include "vehicles/journal/autoreport.h"
#include "visitors/blacklist/blacklist.h"
#include "visitors/requests/requests.h"

#include <QCoreApplication>

namespace
{

using testsupport::sayLine;

// The telling office, its processes told once started.
class TellingStarter : public testsupport::TellingStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        std::unique_ptr<printing::Spreadsheet> office = testsupport::TellingStarter::start();
        for (const qint64 pid : testsupport::childOffices())
            sayLine("office pid " + QByteArray::number(pid));
        return office;
    }
};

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

// The exports of the list windows, in their order: the office started,
// the rows read, the list made in a new workbook. The visitors' black list
// stands for the visitors' registers (their rows read alike, the list laid
// out by core/office/listsheet.h as every list window's).
bool blackList(db::Database& database)
{
    TellingStarter starter;
    printing::ExcelTemplateReport excel(starter);
    if (!excel.ensureStarted())
        return false;
    sayLine("start");
    const QList<blacklist::ExportRow> rows =
        blacklist::readExportRows(database, QStringLiteral("select * from BP_Black_List order by N"));
    sayLine("read");
    return blacklist::exportList(excel.Excel(), rows, QDateTime(QDate(2024, 3, 10), QTime(15, 0))) != nullptr;
}

bool listUsers(db::Database& database)
{
    TellingStarter starter;
    printing::ExcelTemplateReport excel(starter);
    if (!excel.ensureStarted())
        return false;
    sayLine("start");
    const listusers::Statement statement = listusers::withFilter(listusers::baseStatement({}), {});
    const QList<QVariantList> rows = listusers::readExportRows(database, statement);
    sayLine("read");
    return listusers::exportUsers(excel.Excel(), rows, QDateTime(QDate(2024, 3, 10), QTime(15, 0))) !=
           nullptr;
}

// The visitor requests' export: the list's rows read as the window reads
// them for its export, then laid out on a new workbook.
bool requestList(db::Database& database)
{
    TellingStarter starter;
    printing::ExcelTemplateReport excel(starter);
    if (!excel.ensureStarted())
        return false;
    TOperatorSession session;
    session.IsSuperAdmin = true;
    requests::ListState state;
    state.D1 = QDate(2024, 1, 1);
    state.D2 = QDate(2024, 12, 31);
    sayLine("start");
    const QList<QVariantList> rows =
        requests::readExportRows(database, requests::listStatement(session, state));
    sayLine("read");
    const requests::ExportHead head{.D1 = QStringLiteral("01.01.2024"), .D2 = QStringLiteral("31.12.2024")};
    return requests::exportList(excel.Excel(), head, rows, QDateTime(QDate(2024, 3, 10), QTime(15, 0))) !=
           nullptr;
}

// The issued vehicle cards' export: the list's grid read whole as the
// window reads it, its shown columns taken, then the workbook.
bool vehicleCards(db::Database& database)
{
    TellingStarter starter;
    printing::ExcelTemplateReport excel(starter);
    if (!excel.ensureStarted())
        return false;
    TOperatorSession session;
    session.IsSuperAdmin = true;
    sayLine("start");
    const vehiclelist::Statement st = vehiclelist::statement(vehiclelist::selection({3}, session), {});
    QueryModel model(database);
    model.setQuery(st.sql, st.params);
    model.fetchAll();
    QList<QVariantList> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < 15; ++c)
            row << model.valueAt(r, c);
        rows << row;
    }
    model.close();
    sayLine("read");
    return vehiclelist::exportList(excel.Excel(), rows, QDateTime(QDate(2024, 3, 10), QTime(15, 0))) !=
           nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::Database database;
    if (!testsupport::startChild(app, database, 3, 2))
        return 2;
    const QStringList args = app.arguments();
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
        else if (mode == QLatin1String("blacklist"))
            done = blackList(database);
        else if (mode == QLatin1String("listusers"))
            done = listUsers(database);
        else if (mode == QLatin1String("requests"))
            done = requestList(database);
        else if (mode == QLatin1String("vehiclecards"))
            done = vehicleCards(database);
        else
            done = autoCard(database, args.value(3));
    } catch (const StopRequested&) {
        // Told below.
    }
    // "done": the work finished whole; else it stopped on the request.
    sayLine(done ? "done" : terminationRequested() ? "stopped" : "failed");
    return terminationRequested() ? 0 : app.exec();
}
