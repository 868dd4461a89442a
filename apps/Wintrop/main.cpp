// Wintrop: sets the database's key generators past the stored keys. Started
// by hand; connects from Velcora.INI of its folder before its window.

#include "core/appexception.h"
#include "shared/application.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/termination.h"
#include "shared/toolconnection.h"
#include "tools/wintrop/TForm1.h"

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    quitOnTerminationSignals(app);
    setUpApplication(QStringLiteral("Wintrop"));

    QtMessages messages(nullptr, QStringLiteral("Wintrop"));
    TAppException errors(messages);
    errors.terminateApplication = [] { QCoreApplication::exit(1); };
    app.setExceptionHandler(&errors);

    IniFile ini(settings::filePath(QCoreApplication::applicationDirPath()));
    db::Database database;
    const bool connected = toolconnection::connectAll(ini, messages, toolconnection::Tool::Wintrop, database);
    if (terminationRequested())
        return 0;
    if (!connected)
        return toolconnection::kExitNoConnection;

    wintrop::TForm1 window(database, messages, errors);
    messages.setParent(&window);
    window.exec();
    return errors.connectionLost() ? 1 : 0;
}
