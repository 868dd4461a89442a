// Hadrell: repairs the card-issue history after the ACS was reloaded into a
// new database. Started by hand; connects the new database (LoginK) and then
// the old one (LoginOld) from Velcora.INI of its folder before its window.

#include "core/appexception.h"
#include "shared/application.h"
#include "shared/clock.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/termination.h"
#include "shared/toolconnection.h"
#include "tools/hadrell/TFMain.h"

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    quitOnTerminationSignals(app);
    setUpApplication(QStringLiteral("Hadrell"));

    QtMessages messages(nullptr, QStringLiteral("Hadrell"));
    TAppException errors(messages);
    errors.terminateApplication = [] { QCoreApplication::exit(1); };
    app.setExceptionHandler(&errors);

    IniFile ini(settings::filePath(QCoreApplication::applicationDirPath()));
    db::Database newDb;
    db::Database oldDb;
    const bool connected = toolconnection::connectAll(
        ini, messages, toolconnection::Tool::Hadrell,
        [&](const QString& section, const db::ConnectParams& p) {
            (section == toolconnection::sectionLoginOld() ? oldDb : newDb).connect(p);
        });
    if (terminationRequested())
        return 0;
    if (!connected)
        return toolconnection::kExitNoConnection;

    SystemClock clock;
    hadrell::TFMain window(newDb, oldDb, messages, clock);
    messages.setParent(&window);
    window.exec();
    return errors.connectionLost() ? 1 : 0;
}
