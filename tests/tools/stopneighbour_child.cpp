// One long phase of a tool in a process of its own, for the stop neighbours'
// test, with SIGTERM handled as the programs handle it and the connections
// watched as the tools' start watches them (db::ProgramStopWatch). Prints
// "start" right before the phase, "phase ended" once the phase's work is
// through, and "done", "stopped" or "failed" at the end; after "done" it waits in its
// event loop for the signal.
//
// velcora_stopneighbour_child wintrop DATABASE: the generator reset.
// velcora_stopneighbour_child logcheck TARGET SOURCE: Yselde's check of a
//   restored log, its first read and its end step.
// velcora_stopneighbour_child logmove TARGET SOURCE: Yselde's move, its
//   first read of the old log up to the first window.
// velcora_stopneighbour_child convert DATABASE: the first-run tool's
//   conversion up to the copy into CLITAB_TMP.
// velcora_stopneighbour_child photos DATABASE FOLDER: the import tools'
//   photo load of a folder onto the cards, its file loop.
// velcora_stopneighbour_child personphotos DATABASE FOLDER: the same onto
//   the employees by their personnel numbers.
// velcora_stopneighbour_child hadrellcheck NEW OLD: Hadrell's run from its
//   plan to its first write (the locks, the open-period date check).
// velcora_stopneighbour_child hadrellcommit NEW OLD: Hadrell's run from its
//   last write to its end (the two-holder check, the commit).
// velcora_stopneighbour_child staffclear DATABASE SHEET: Tessarin's replace
//   mode from the clearing of the register to its first row stored.
// velcora_stopneighbour_child staffrows DATABASE SHEET: Tessarin's replace
//   mode over its rows, from the first to the last.
// velcora_stopneighbour_child groupload DATABASE FOLDER: the workstation's
//   group load of outside staff, its first file; as in the workstation, no
//   stop watch, and a question after the request is answered as the window
//   answers it then (no box, "No").
// velcora_stopneighbour_child groupextend DATABASE FOLDER: the workstation's
//   extension of the outside staff's passes, its first file; no stop watch.

#include "employees/group/groupload.h"
#include "firstrun/convert.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/dbstop.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "tests/support/childstart.h"
#include "tests/support/tellingoffice.h"
#include "tools/hadrell/repair.h"
#include "tools/sheetimport/photoload.h"
#include "tools/tessarin/staffimport.h"
#include "tools/wintrop/generators.h"
#include "tools/yselde/logmove.h"

#include <QCoreApplication>

namespace
{

void say(const QByteArray& line)
{
    testsupport::sayLine(line);
}

// Messages that tell the phase's end when `marker` is shown.
class MarkingMessages : public ScriptedMessages
{
public:
    explicit MarkingMessages(QString marker) : m_marker(std::move(marker)) {}
    void information(const QString& text) override
    {
        if (text == m_marker)
            say("phase ended");
        ScriptedMessages::information(text);
    }

private:
    QString m_marker;
};

// The window's messages once a stop was requested: no box, a question
// answered "No".
class WindowMessages : public ScriptedMessages
{
public:
    Answer ask(const QString& text) override
    {
        if (terminationRequested())
            return Answer::No;
        return ScriptedMessages::ask(text);
    }
};

// Hadrell's run with yesterday's date; commitPhase: the phase is its end
// (after the last write), else its start (after the plan).
bool hadrellRun(db::Database& newDb, const QString& oldPath, bool commitPhase)
{
    db::Database oldDb;
    db::ConnectParams p;
    p.database = oldPath;
    oldDb.connect(p);
    const db::ProgramStopWatch stops({&newDb, &oldDb});
    SystemClock clock;
    qint64 total = 0;
    qint64 written = 0;
    Progress progress;
    progress.start = [&](qint64 n) {
        total = n;
        if (!commitPhase)
            say("start");
    };
    progress.step = [&] {
        ++written;
        if (!commitPhase && written == 1)
            say("phase ended");
        if (commitPhase && written == total)
            say("start");
    };
    hadrell::run(newDb, oldDb, clock.now().date().addDays(-1), clock, progress);
    if (commitPhase)
        say("phase ended");
    return true;
}

// Tessarin's replace mode; rowsPhase: the phase is its rows, else the
// clearing up to the first row.
bool staffReplace(db::Database& database, const QString& sheet, bool rowsPhase)
{
    std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
    const db::ProgramStopWatch stops({&database});
    ScriptedMessages messages;
    tessarin::Settings s;
    s.file = sheet;
    qint64 total = 0;
    qint64 rows = 0;
    sheetimport::Progress progress;
    progress.start = [&](qint64 n) { total = n; };
    progress.label = [&](const QString& text) {
        if (!rowsPhase && text == tessarin::importingText())
            say("start");
    };
    progress.step = [&] {
        ++rows;
        if (rows == 1)
            say(rowsPhase ? "start" : "phase ended");
        if (rowsPhase && rows == total)
            say("phase ended");
    };
    const bool done =
        tessarin::run(
            database, [&] { return office.get(); }, s, tessarin::Mode::Replace, messages, progress)
            .imported;
    office->release();
    return done;
}

// The group load of the folder's forms as outside staff of card type 7.
bool groupLoad(db::Database& database, const QString& folder)
{
    std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
    WindowMessages messages;
    Progress progress;
    progress.start = [](qint64) { say("start"); };
    progress.step = [] { say("phase ended"); };
    const int loaded = groupload::load(database, office.get(), folder, 7, messages, progress);
    office->release();
    return loaded == 1;
}

// The extension of the passes of the folder's forms to 01.01.2030.
bool groupExtend(db::Database& database, const QString& folder)
{
    std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
    WindowMessages messages;
    Progress progress;
    progress.start = [](qint64) { say("start"); };
    progress.step = [] { say("phase ended"); };
    const int extended = groupload::extend(
        database, office.get(), folder, QDate(2030, 1, 1), [](int) { return 1; }, messages, progress);
    office->release();
    return extended == 1;
}

bool moveOrCheck(db::Database& target, const QString& sourcePath, bool move)
{
    db::Database source;
    db::ConnectParams p;
    p.database = sourcePath;
    source.connect(p);
    const db::ProgramStopWatch stops({&target, &source});
    ScriptedMessages messages;
    yselde::MoveHooks hooks;
    // The first window's line: the first read is through.
    hooks.progress.label = [](const QString& text) {
        if (text != yselde::checkText())
            say("phase ended");
    };
    say("start");
    if (move)
        return yselde::moveLog(target, source, messages, hooks) == yselde::MoveResult::Done;
    const bool done = yselde::restoreTrigger(target, source, messages, hooks);
    if (done)
        say("phase ended");
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::Database database;
    if (!testsupport::startChild(app, database, 3, 2))
        return 2;
    const QStringList args = app.arguments();
    const QString& mode = args.at(1);
    bool done = false;
    try {
        if (mode == QLatin1String("wintrop")) {
            const db::ProgramStopWatch stops({&database});
            say("start");
            done = wintrop::resetGenerators(database).failed.isEmpty();
            say("phase ended");
        } else if (mode == QLatin1String("logcheck") || mode == QLatin1String("logmove")) {
            done = moveOrCheck(database, args.value(3), mode == QLatin1String("logmove"));
        } else if (mode == QLatin1String("convert")) {
            const db::ProgramStopWatch stops({&database});
            MarkingMessages messages(QStringLiteral("Данные перенесены во временную таблицу!"));
            FixedClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30)));
            firstrun::ConvertOptions options;
            options.TFire = 5;
            say("start");
            done = firstrun::convertCards(database, options, messages, clock, {});
        } else if (mode == QLatin1String("photos") || mode == QLatin1String("personphotos")) {
            const db::ProgramStopWatch stops({&database});
            MarkingMessages messages(sheetimport::loadDoneText());
            say("start");
            const auto target = mode == QLatin1String("photos") ? sheetimport::PhotoTarget::Card
                                                                : sheetimport::PhotoTarget::Person;
            done = sheetimport::loadPhotos(database, target, args.value(3), messages).isEmpty();
        } else if (mode == QLatin1String("hadrellcheck") || mode == QLatin1String("hadrellcommit")) {
            done = hadrellRun(database, args.value(3), mode == QLatin1String("hadrellcommit"));
        } else if (mode == QLatin1String("staffclear") || mode == QLatin1String("staffrows")) {
            done = staffReplace(database, args.value(3), mode == QLatin1String("staffrows"));
        } else if (mode == QLatin1String("groupload")) {
            done = groupLoad(database, args.value(3));
        } else if (mode == QLatin1String("groupextend")) {
            done = groupExtend(database, args.value(3));
        }
    } catch (const StopRequested&) {
        // Told below.
    } catch (const std::exception& e) {
        say(QByteArray("error: ") + e.what());
    }
    say(done ? "done" : terminationRequested() ? "stopped" : "failed");
    return terminationRequested() ? 0 : app.exec();
}
