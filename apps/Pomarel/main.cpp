// Pomarel: runs an SQL script file against a database and lists the
// statements that failed. Started by hand; connects when asked, from its
// window's edits.

#include "core/appexception.h"
#include "shared/application.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/termination.h"
#include "tools/pomarel/TForm1.h"

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    quitOnTerminationSignals(app);
    setUpApplication(QStringLiteral("Pomarel"));

    QtMessages messages(nullptr, QStringLiteral("Pomarel"));
    TAppException errors(messages);
    errors.terminateApplication = [] { QCoreApplication::exit(1); };
    app.setExceptionHandler(&errors);

    IniFile ini(settings::filePath(QCoreApplication::applicationDirPath()));
    db::Database database;
    pomarel::TForm1 window(database, ini, messages, errors);
    messages.setParent(&window);
    if (terminationRequested())
        return 0;
    window.exec();
    return errors.connectionLost() ? 1 : 0;
}
