#pragma once
// A workstation's start on a database as the program runs it: a program
// folder of its own whose settings file names the database, scripted
// messages and the start sequence with those settings read; the test runs
// the steps it checks (connectDatabase() first).

#include "core/base/appexception.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/startup.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QTemporaryDir>

namespace testsupport
{

struct WorkstationStart {
    explicit WorkstationStart(const QString& database)
        : dm(session, messages, launcher, clock), errors(messages, &dm),
          startup(dm, session, messages, launcher, errors)
    {
        {
            IniFile ini(exeDir() + settings::fileName());
            settings::writeConnection(ini, {database, QStringLiteral("SYSDBA"), QString()});
        }
        startup.openSettings(exeDir());
    }
    QString exeDir() const { return exe.path() + QLatin1Char('/'); }

    QTemporaryDir exe;
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    TMainDM dm;
    TAppException errors;
    TStartup startup;
};

} // namespace testsupport
