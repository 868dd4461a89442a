// Yselde: copies the passage log from the old database (LoginOld) into the
// current one (LoginK). Started by hand; connects both from Velcora.INI of
// its folder before its window, the current database first.

#include "core/appexception.h"
#include "shared/application.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/termination.h"
#include "shared/toolconnection.h"
#include "tools/yselde/TFMain.h"

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    quitOnTerminationSignals(app);
    setUpApplication(QStringLiteral("Yselde"));

    QtMessages messages(nullptr, QStringLiteral("Yselde"));
    TAppException errors(messages);
    errors.terminateApplication = [] { QCoreApplication::exit(1); };
    app.setExceptionHandler(&errors);

    IniFile ini(settings::filePath(QCoreApplication::applicationDirPath()));
    db::Database target;
    db::Database source;
    const bool connected = toolconnection::connectAll(
        ini, messages, toolconnection::Tool::Yselde, [&](const QString& section, const db::ConnectParams& p) {
            if (section.compare(toolconnection::sectionLoginOld(), Qt::CaseInsensitive) == 0)
                source.connect(p);
            else
                target.connect(p);
        });
    if (terminationRequested())
        return 0;
    if (!connected)
        return toolconnection::kExitNoConnection;

    yselde::TFMain window(target, source, messages);
    messages.setParent(&window);
    window.exec();
    return window.connectionLost() || errors.connectionLost() ? 1 : 0;
}
