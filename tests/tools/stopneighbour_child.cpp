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

#include "firstrun/convert.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/dbstop.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "tests/support/childstart.h"
#include "tests/support/tellingoffice.h"
#include "tools/sheetimport/photoload.h"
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
        } else if (mode == QLatin1String("photos")) {
            const db::ProgramStopWatch stops({&database});
            MarkingMessages messages(sheetimport::loadDoneText());
            say("start");
            done = sheetimport::loadPhotos(database, sheetimport::PhotoTarget::Card, args.value(3), messages)
                       .isEmpty();
        }
    } catch (const StopRequested&) {
        // Told below.
    } catch (const std::exception& e) {
        say(QByteArray("error: ") + e.what());
    }
    say(done ? "done" : terminationRequested() ? "stopped" : "failed");
    return terminationRequested() ? 0 : app.exec();
}
