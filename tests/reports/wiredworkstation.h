#pragma once
// The workstation as the report tests wire it: a schema database, an
// operator with the given rights (and settings file), the data modules, the
// main window and a starter of headless offices.

#include "core/coresupport.h"
#include "staffdoubles.h"

#include "core/base/appexception.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <memory>

namespace stafftest
{

inline TOperatorSession reportOperator(const QString& rights, IniFile* ini)
{
    TOperatorSession s;
    s.OperPriv = rights;
    s.TestMode = true;
    s.Ini = ini;
    return s;
}

struct WiredWorkstation {
    explicit WiredWorkstation(const QString& rights, IniFile* ini = nullptr)
        : t(coretest::schemaDb()), session(reportOperator(rights, ini)),
          dm(session, messages, launcher, clock), connected((dm.connect(t->params()), true)), firm(dm),
          oper(dm), handler(messages, &dm),
          window(dm, firm, oper, session, messages, launcher, clock, &handler)
    {
    }

    std::unique_ptr<testsupport::TestDb> t;
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 20))};
    TMainDM dm;
    bool connected; // dm connected before the modules over it are made
    TDMFirm firm;
    TDMOper oper;
    TAppException handler;
    HeadlessStarter office;
    TFMain window;
};

} // namespace stafftest
