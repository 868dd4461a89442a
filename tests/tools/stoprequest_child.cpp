// A long run of the tools and the vehicle desk in a process of its own, for
// the stop request test, with SIGTERM handled as the programs handle it:
// the goods report, the staff import, the card import or the log move, the
// tools' connections watched as their start watches them.
// Prints "start" before the work and "done" or "stopped" after it; after
// "done" it waits in its event loop for the signal. The goods report's
// office tells what happens to it (tests/support/tellingoffice.h).
//
// velcora_stoprequest_child goods DATABASE EXEDIR
// velcora_stoprequest_child staff DATABASE SHEET
// velcora_stoprequest_child cards DATABASE SHEET
// velcora_stoprequest_child cardsask DATABASE SHEET
// velcora_stoprequest_child staffask DATABASE SHEET
//   the card import, the staff import in its replace mode, asking in real
//   boxes, "question" said as each is shown
// velcora_stoprequest_child logmove TARGET SOURCE

#include "core/cardchange/carddesk.h"
#include "core/cardchange/doormask.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/dbstop.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "tests/support/childstart.h"
#include "tests/support/tellingoffice.h"
#include "tools/lumbrik/cardimport.h"
#include "tools/tessarin/staffimport.h"
#include "tools/yselde/logmove.h"
#include "vehicles/goods/goodsreport.h"

#include <QApplication>

namespace
{

using testsupport::TellingStarter;

void say(const QByteArray& line)
{
    testsupport::sayLine(line);
}

bool goodsReport(db::Database& database, const QString& exeDir)
{
    TellingStarter starter;
    printing::ExcelTemplateReport excel(starter);
    ScriptedMessages messages;
    goodsfilter::Keys keys;
    keys.d1 = QDate(2025, 1, 1);
    keys.d2 = QDate(2027, 1, 1);
    say("start");
    if (goodsreport::make(database, excel, exeDir, QDate(2026, 3, 10), keys, goodsfilter::allTicked(),
                          messages))
        return true;
    say("failed: " + messages.texts().join(u'|').toUtf8());
    return false;
}

// The real boxes, each told as it is shown: a stop request leaves the box's
// loop with no button pressed, and no box is shown after it.
class TellingBoxes : public QtMessages
{
public:
    bool question(const QString& text) override
    {
        say("question");
        return QtMessages::question(text);
    }
    Answer ask(const QString& text) override
    {
        say("question");
        return QtMessages::ask(text);
    }
};

bool staffImport(db::Database& database, const QString& sheet, bool replace)
{
    std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
    TellingBoxes boxes;
    ScriptedMessages scripted;
    IMessages& messages = replace ? static_cast<IMessages&>(boxes) : scripted;
    tessarin::Settings s;
    s.file = sheet;
    say("start");
    return tessarin::run(database, [&] { return office.get(); }, s,
                         replace ? tessarin::Mode::Replace : tessarin::Mode::Add, messages, {})
        .imported;
}

bool cardImport(db::Database& database, const QString& sheet, bool pending)
{
    std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
    TOperatorSession session;
    session.IsSuperAdmin = true;
    session.HasUsrDoorAccess = lumbrik::newDoorMask(database);
    SystemClock clock;
    ScriptedMessages scripted;
    TellingBoxes boxes;
    IMessages& messages = pending ? static_cast<IMessages&>(boxes) : scripted;
    CardDesk desk{database, session, messages, clock, [](int) { return 1; }};
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QList<Door> doors = doormask::readDoors(tr);
    tr.commit();
    lumbrik::Settings s;
    s.file = sheet;
    s.columns.TabN = 1;
    s.columns.Dec = 2;
    s.columns.Fn = 3;
    say("start");
    return lumbrik::import(desk, doors, QList<bool>(doors.size(), true), [&] { return office.get(); }, s, {})
        .imported;
}

} // namespace

int main(int argc, char** argv)
{
    // Boxes for the card import's questions (the offscreen platform in tests).
    QApplication app(argc, argv);
    db::Database database;
    if (!testsupport::startChild(app, database, 4, 2))
        return 2;
    const QStringList args = app.arguments();
    bool done = false;
    try {
        const QString& mode = args.at(1);
        if (mode == QLatin1String("goods")) {
            done = goodsReport(database, args.at(3));
        } else if (mode == QLatin1String("staff") || mode == QLatin1String("staffask")) {
            const db::ProgramStopWatch stops({&database});
            done = staffImport(database, args.at(3), mode == QLatin1String("staffask"));
        } else if (mode == QLatin1String("cards") || mode == QLatin1String("cardsask")) {
            const db::ProgramStopWatch stops({&database});
            done = cardImport(database, args.at(3), mode == QLatin1String("cardsask"));
        } else {
            db::Database source;
            db::ConnectParams s;
            s.database = args.at(3);
            source.connect(s);
            const db::ProgramStopWatch stops({&database, &source});
            ScriptedMessages messages;
            say("start");
            done = yselde::moveLog(database, source, messages) == yselde::MoveResult::Done;
        }
    } catch (const StopRequested&) {
        // Told below.
    }
    // "done": the work finished whole; else it stopped on the request.
    say(done ? "done" : terminationRequested() ? "stopped" : "failed");
    return terminationRequested() ? 0 : app.exec();
}
