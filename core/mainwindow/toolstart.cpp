/*
 * Gives the tools a common start and end: run builds the application, message and error objects
 * and connects the databases, and the window callback then passes its dialog to exec.
 */
#include "core/mainwindow/toolstart.h"

#include "core/mainwindow/appexception.h"
#include "shared/application.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/termination.h"
#include "shared/toolconnection.h"

#include <QDialog>

namespace toolstart
{

int run(int& argc, char** argv, const QString& name, const QList<connection::Form>& forms,
        const QList<db::Database*>& databases, const std::function<int(Tool& tool)>& window)
{
    TApplication app(argc, argv);
    quitOnTerminationSignals(app);
    setUpApplication(name);

    QtMessages messages(nullptr, name);
    TAppException errors(messages);
    errors.terminateApplication = [] { QCoreApplication::exit(1); };
    app.setExceptionHandler(&errors);

    IniFile ini(settings::filePath(QCoreApplication::applicationDirPath()));
    const bool connected = toolconnection::connectAll(ini, messages, forms, databases);
    // Tested before the connection result, so a request that interrupts connecting ends with 0,
    // not with the no-connection code.
    if (terminationRequested())
        return 0;
    if (!connected)
        return toolconnection::kExitNoConnection;
    // Holds references to locals of run, so it must not be kept after window returns.
    Tool tool{ini, messages, errors};
    return window(tool);
}

int exec(Tool& tool, QDialog& window, const std::function<bool()>& lost)
{
    tool.messages.setParent(&window);
    if (terminationRequested())
        return 0;
    window.exec();
    return tool.errors.connectionLost() || (lost && lost()) ? 1 : 0;
}

} // namespace toolstart
