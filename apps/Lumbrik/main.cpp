// Lumbrik: moves cards already handed out from a spreadsheet into the ACS
// card table and loads the card photos. Started by hand; connects from
// Velcora.INI of its folder before its window.

#include "core/appexception.h"
#include "core/carddesk.h"
#include "core/session.h"
#include "printing/libreoffice.h"
#include "shared/application.h"
#include "shared/clock.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/termination.h"
#include "shared/toolconnection.h"
#include "tools/lumbrik/TFMain.h"

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    quitOnTerminationSignals(app);
    setUpApplication(QStringLiteral("Lumbrik"));

    QtMessages messages(nullptr, QStringLiteral("Lumbrik"));
    TAppException errors(messages);
    errors.terminateApplication = [] { QCoreApplication::exit(1); };
    app.setExceptionHandler(&errors);

    IniFile ini(settings::filePath(QCoreApplication::applicationDirPath()));
    db::Database database;
    const bool connected = toolconnection::connectAll(ini, messages, toolconnection::Tool::Lumbrik, database);
    if (terminationRequested())
        return 0;
    if (!connected)
        return toolconnection::kExitNoConnection;

    // No operator: every door may be ticked.
    TOperatorSession session;
    session.IsSuperAdmin = true;
    SystemClock clock;
    CardDesk desk{database, session, messages, clock, {}};
    printing::LibreOfficeStarter office;
    lumbrik::TFMain window(desk, ini, office);
    messages.setParent(&window);
    try {
        session.HasUsrDoorAccess = lumbrik::newDoorMask(database);
        window.FormCreate();
    } catch (const db::Error& e) {
        messages.error(e.text());
        return 1;
    }
    window.exec();
    return errors.connectionLost() ? 1 : 0;
}
