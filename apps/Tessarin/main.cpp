// Tessarin: moves the employee register from a spreadsheet into the pass
// office and loads the employees' photos. Started by hand; connects from
// Velcora.INI of its folder before its window.

#include "core/appexception.h"
#include "printing/libreoffice.h"
#include "shared/application.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/termination.h"
#include "shared/toolconnection.h"
#include "tools/tessarin/TFMain.h"

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    quitOnTerminationSignals(app);
    setUpApplication(QStringLiteral("Tessarin"));

    QtMessages messages(nullptr, QStringLiteral("Tessarin"));
    TAppException errors(messages);
    errors.terminateApplication = [] { QCoreApplication::exit(1); };
    app.setExceptionHandler(&errors);

    IniFile ini(settings::filePath(QCoreApplication::applicationDirPath()));
    db::Database database;
    const bool connected =
        toolconnection::connectAll(ini, messages, toolconnection::Tool::Tessarin, database);
    if (terminationRequested())
        return 0;
    if (!connected)
        return toolconnection::kExitNoConnection;

    printing::LibreOfficeStarter office;
    tessarin::TFMain window(database, ini, messages, office);
    messages.setParent(&window);
    window.exec();
    return errors.connectionLost() ? 1 : 0;
}
